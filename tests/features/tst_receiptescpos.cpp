// The receipt and the tax invoice as the thermal printer prints them, read back from the bytes.
#include "EscPosReader.h"
#include "pos/ReceiptEscPos.h"

#include <QJsonArray>
#include <QtTest>
#include <ctime>

using EscPos::Format;
using EscPos::RupeeGlyph;
using SaleReceipt::Receipt;

namespace {
const QDateTime kNow(QDate(2025, 3, 10), QTime(18, 45), Qt::LocalTime);
constexpr std::pair<int, int> kRupeeAt{61, 0xa5};

QJsonObject item(const QString &name, int qty, double price, double rate = -1, const QString &hsn = {})
{
    QJsonObject o{{"name", name}, {"qty", qty}, {"price", price}};
    if (rate >= 0)
        o.insert("gstRate", rate);
    if (!hsn.isEmpty())
        o.insert("hsnCode", hsn);
    return o;
}

QJsonObject plainOrder()
{
    return {{"_id", "ORD-2025-0042"},
            {"customerInfo", QJsonObject{{"name", "Asha Verma"}, {"phone", "+919876543210"}}},
            {"orderItems", QJsonArray{item("Basmati Rice 5kg", 2, 650),
                                      item("Organic Unpolished Toor Dal Premium Family Pack", 1, 95.5)}},
            {"itemsPrice", 1395.5}, {"taxPrice", 69.78}, {"totalPrice", 1465.28}, {"payedAmount", 1000},
            {"paymentMethod", "Cash"}};
}

// A registered shop's sale at two rates, one of them 5% in the same state (CGST and SGST).
Receipt taxInvoice()
{
    const QJsonObject order{{"_id", "ORD-2025-0043"}, {"invoiceNo", "A/2024-25/00042"},
                            {"orderItems", QJsonArray{item("Basmati Rice 5kg", 2, 650, 5, "1006"),
                                                      item("Toor Dal", 1, 95.5, 0)}},
                            {"itemsPrice", 1395.5}, {"taxPrice", 65}, {"totalPrice", 1460.5}, {"payedAmount", 1460.5},
                            {"paymentMethod", "Card"}};
    const auto seller = TaxInvoice::Seller::fromUser(QJsonObject{{"shopLegalName", "Sharma General Stores"},
        {"shopAddress", "12 MG Road\nBengaluru 560001"}, {"shopState", "29"}, {"gstin", "29AAGCB7383J1Z4"}});
    return Receipt::of(order, kNow).withTaxInvoice(TaxInvoice::of(order, seller));
}

// The line after the first one that reads `text` (or starts with it, with `prefix`).
QString lineAfter(const EscPosPrint &p, const QString &text, bool prefix = false)
{
    const QStringList t = p.texts();
    for (qsizetype i = 0; i + 1 < t.size(); ++i)
        if (prefix ? t[i].startsWith(text) : t[i] == text)
            return t[i + 1];
    return {};
}
} // namespace

class TstReceiptEscPos : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    void receipt_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("rupeeSign");
        QTest::addColumn<QString>("riceLine");
        const QString rice = QStringLiteral("Basmati Rice 5kg x2");
        // Flush right: "Rs." takes three columns, the printer's own sign one.
        QTest::newRow("58 mm, Rs.") << 32 << false << rice + QString(5, u' ') + QStringLiteral("Rs.1,300");
        QTest::newRow("80 mm, Rs.") << 48 << false << rice + QString(21, u' ') + QStringLiteral("Rs.1,300");
        QTest::newRow("58 mm, the printer's rupee") << 32 << true << rice + QString(7, u' ') + QStringLiteral("₹1,300");
        QTest::newRow("80 mm, the printer's rupee") << 48 << true << rice + QString(23, u' ') + QStringLiteral("₹1,300");
    }
    void receipt()
    {
        QFETCH(int, columns);
        QFETCH(bool, rupeeSign);
        QFETCH(QString, riceLine);
        const auto glyph = rupeeSign ? std::optional<RupeeGlyph>(RupeeGlyph{kRupeeAt.first, kRupeeAt.second}) : std::nullopt;
        const Receipt receipt = Receipt::of(plainOrder(), kNow);
        const EscPosPrint p = readEscPos(ReceiptEscPos::render(receipt, Format::ofColumns(columns, glyph)), kRupeeAt);
        QCOMPARE(p.errors, QStringList());
        QCOMPARE(p.initialisations, 1);
        QVERIFY2(p.widest() <= columns, qPrintable(p.texts().join(u'\n')));

        const EscPosPrint::Line *title = p.find(QStringLiteral("Order Receipt"));
        QVERIFY(title && title->bold && title->large && title->align == 1);
        QVERIFY2(p.texts().contains(riceLine), qPrintable(p.texts().join(u'\n')));
        QVERIFY(p.find(QStringLiteral("Customer: Asha Verma"))->bold);
        QVERIFY(p.find(QStringLiteral("Date: 10 Mar 2025, 06:45 PM")));
        // Rows of the breakdown and the payment, amounts flush right; what is owed in bold.
        const QString rupee = rupeeSign ? QStringLiteral("₹") : QStringLiteral("Rs.");
        QVERIFY(p.find(QStringLiteral("10) Debt Added / Due"))->text.endsWith(u' ' + rupee + QStringLiteral("465")));
        QVERIFY(p.find(QStringLiteral("10) Debt Added / Due"))->bold);
        QVERIFY(p.find(QStringLiteral("2) Tax"))->text.endsWith(QStringLiteral("+ ") + rupee + QStringLiteral("69.78")));
        QVERIFY(p.find(QStringLiteral("Final Amount Settled"))->bold);
        QVERIFY(!p.texts().join(u'\n').contains(QChar(0xfffd)));

        // The long name wraps inside the width and its amount ends its last line.
        const QStringList t = p.texts();
        qsizetype at = t.indexOf(p.find(QStringLiteral("Organic"))->text);
        QString name;
        for (; at < t.size() && !t[at].endsWith(u' ' + rupee + QStringLiteral("95.5")); ++at)
            name += t[at] + u' ';
        QVERIFY2(at < t.size(), qPrintable(t.join(u'\n')));
        name += t[at].chopped(rupee.size() + 4).trimmed();
        QCOMPARE(name, QStringLiteral("Organic Unpolished Toor Dal Premium Family Pack x1"));

        // No invoice number, no payment link: neither barcode nor QR code; fed and cut at the end.
        QVERIFY(p.barcodes.isEmpty());
        QVERIFY(p.qrCodes.isEmpty());
        QCOMPARE(p.cuts, 1);
        QCOMPARE(p.events.last(), QStringLiteral("cut"));
        QVERIFY(p.fedLines >= 3);
        QCOMPARE(p.drawerPulses, 0);
    }

    void taxInvoice_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("58 mm") << 32;
        QTest::newRow("80 mm") << 48;
    }
    // Seller, number (also as a barcode), each line's HSN, quantity × rate, GST rate and taxable
    // value in the table's columns, the tax by rate in halves, the total in words.
    void taxInvoice()
    {
        QFETCH(int, columns);
        const EscPosPrint p = readEscPos(ReceiptEscPos::render(::taxInvoice(), Format::ofColumns(columns)));
        QCOMPARE(p.errors, QStringList());
        QVERIFY2(p.widest() <= columns, qPrintable(p.texts().join(u'\n')));
        QVERIFY(p.find(QStringLiteral("Tax Invoice"))->large);
        const EscPosPrint::Line *seller = p.find(QStringLiteral("Sharma General Stores"));
        QVERIFY(seller && seller->bold && seller->align == 1);
        QVERIFY(p.find(QStringLiteral("GSTIN 29AAGCB7383J1Z4")));
        QVERIFY(p.find(QStringLiteral("Invoice No: A/2024-25/00042"))->bold);
        QVERIFY(p.find(QStringLiteral("Place of Supply: 29")));

        // The table: a header, then per line its name (with HSN) and its figures in columns.
        const QString header = p.find(QStringLiteral("Qty x Rate"))->text;
        QVERIFY(p.find(QStringLiteral("Qty x Rate"))->bold);
        QVERIFY(header.endsWith(QStringLiteral("GST      Taxable")));
        QCOMPARE(lineAfter(p, QStringLiteral("Basmati Rice 5kg (HSN 1006)")),
                 QStringLiteral("2 x 650.00") + QString(columns - 10 - 19, u' ') + QStringLiteral("    5%     1,300.00"));
        QCOMPARE(lineAfter(p, QStringLiteral("Toor Dal")),
                 QStringLiteral("1 x 95.50") + QString(columns - 9 - 19, u' ') + QStringLiteral("    0%        95.50"));

        // The tax by rate, each half on its own row, and the total.
        const auto amountOf = [&p](const QString &label) {
            const EscPosPrint::Line *l = p.find(label);
            return l ? l->text.mid(l->text.lastIndexOf(u' ') + 1) : QString();
        };
        QCOMPARE(amountOf(QStringLiteral("Taxable at 5%")), QStringLiteral("Rs.1,300.00"));
        QCOMPARE(amountOf(QStringLiteral("CGST 2.5%")), QStringLiteral("Rs.32.50"));
        QCOMPARE(amountOf(QStringLiteral("SGST 2.5%")), QStringLiteral("Rs.32.50"));
        QCOMPARE(amountOf(QStringLiteral("Taxable at 0%")), QStringLiteral("Rs.95.50"));
        QCOMPARE(amountOf(QStringLiteral("Total Tax")), QStringLiteral("Rs.65.00"));
        QVERIFY(p.find(QStringLiteral("Total Tax"))->bold);
        QVERIFY(p.texts().join(u' ').contains(QStringLiteral("Rupees One Thousand Four Hundred")));

        QCOMPARE(p.barcodes.size(), 1);
        QCOMPARE(p.barcodes[0].data, QStringLiteral("A/2024-25/00042"));
        QCOMPARE(p.events.last(), QStringLiteral("cut"));
    }

    void paymentLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("with a link") << QStringLiteral("upi://pay?pa=sharma@okaxis&pn=Sharma&am=1465.28&cu=INR");
        QTest::newRow("without") << QString();
    }
    void paymentLink()
    {
        QFETCH(QString, link);
        Receipt receipt = Receipt::of(plainOrder(), kNow);
        receipt.upiLink = link;
        const EscPosPrint p = readEscPos(ReceiptEscPos::render(receipt, Format::ofColumns(32)));
        QCOMPARE(p.errors, QStringList());
        QCOMPARE(p.qrCodes.size(), link.isEmpty() ? 0 : 1);
        QCOMPARE(bool(p.find(QStringLiteral("Scan to pay"))), !link.isEmpty());
        if (!link.isEmpty()) {
            QCOMPARE(p.qrCodes[0].payload, link);
            QVERIFY(p.events.indexOf(QStringLiteral("qr")) < p.events.indexOf(QStringLiteral("cut")));
        }
    }

    // A sale waiting to be sent prints with the note the dialog shows.
    void pendingSale()
    {
        Receipt receipt = Receipt::of(plainOrder(), kNow);
        receipt.pendingNote = SaleReceipt::kPendingNote;
        const EscPosPrint p = readEscPos(ReceiptEscPos::render(receipt, Format::ofColumns(32)));
        QCOMPARE(p.errors, QStringList());
        QVERIFY2(p.widest() <= 32, qPrintable(p.texts().join(u'\n')));
        QVERIFY(p.find(SaleReceipt::kPendingNote.left(12))->bold);
        QVERIFY(!readEscPos(ReceiptEscPos::render(Receipt::of(plainOrder(), kNow), Format::ofColumns(32)))
                     .find(SaleReceipt::kPendingNote.left(12)));
    }

    // The drawer opens as the receipt starts printing, not after it.
    void drawerFirst()
    {
        const QByteArray bytes = ReceiptEscPos::render(Receipt::of(plainOrder(), kNow), Format::ofColumns(48), true);
        const EscPosPrint p = readEscPos(bytes);
        QCOMPARE(p.errors, QStringList());
        QCOMPARE(p.drawerPulses, 1);
        QCOMPARE(p.events.first(), QStringLiteral("drawer"));
    }

    void takesCash_data()
    {
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<bool>("cash");
        QTest::newRow("cash, paid") << QJsonObject{{"paymentMethod", "Cash"}, {"totalPrice", 500}, {"payedAmount", 500}} << true;
        QTest::newRow("cash, nothing paid (all on credit)")
            << QJsonObject{{"paymentMethod", "Cash"}, {"totalPrice", 500}, {"payedAmount", 0}} << false;
        QTest::newRow("cash, no paid amount: the total") << QJsonObject{{"paymentMethod", "cash"}, {"totalPrice", 500}} << true;
        QTest::newRow("card") << QJsonObject{{"paymentMethod", "Card"}, {"totalPrice", 500}, {"payedAmount", 500}} << false;
        QTest::newRow("split with a cash part")
            << QJsonObject{{"paymentMethod", "Online"}, {"totalPrice", 500},
                           {"payments", QJsonArray{QJsonObject{{"method", "Online"}, {"amount", 300}},
                                                   QJsonObject{{"method", "Cash"}, {"amount", 200}}}}}
            << true;
        QTest::newRow("split without cash")
            << QJsonObject{{"paymentMethod", "Cash"}, {"totalPrice", 500},
                           {"payments", QJsonArray{QJsonObject{{"method", "Card"}, {"amount", 500}},
                                                   QJsonObject{{"method", "Cash"}, {"amount", 0}}}}}
            << false;
    }
    void takesCash()
    {
        QFETCH(QJsonObject, order);
        QFETCH(bool, cash);
        QCOMPARE(ReceiptEscPos::takesCash(order), cash);
    }
};

QTEST_GUILESS_MAIN(TstReceiptEscPos)
#include "tst_receiptescpos.moc"
