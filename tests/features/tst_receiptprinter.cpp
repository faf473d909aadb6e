// Receipt printing, checked through the text and page size of the PDF it writes.
#include "models/UpiLink.h"
#include "receipts/ReceiptPrinter.h"
#include "services/KeyValueStore.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using SaleReceipt::Receipt;
using Paper = ReceiptPrinter::Paper;

namespace {
const QDateTime kNow(QDate(2025, 3, 10), QTime(18, 45), Qt::LocalTime);

QJsonObject item(const QString &name, int qty, double price)
{
    return {{"name", name}, {"qty", qty}, {"price", price}};
}

// Due 465.28: a round-off row and a debt row.
Receipt fixture()
{
    const QJsonObject order{{"_id", "ORD-2025-0042"},
                            {"customerInfo", QJsonObject{{"name", "Asha Verma"}, {"phone", "+919876543210"}}},
                            {"orderItems", QJsonArray{item("Basmati Rice 5kg", 2, 650), item("Toor Dal <b>&", 1, 95.5)}},
                            {"itemsPrice", 1395.5},
                            {"taxPrice", 69.78},
                            {"totalPrice", 1465.28},
                            {"payedAmount", 1000},
                            {"paymentMethod", "Card"}};
    return Receipt::of(order, kNow);
}

// A registered shop's bill: the same sale with its lines' rates and codes and an invoice number.
Receipt taxInvoiceFixture()
{
    QJsonObject rice = item("Basmati Rice 5kg", 2, 650);
    rice.insert("gstRate", 5);
    rice.insert("hsnCode", "1006");
    QJsonObject dal = item("Toor Dal", 1, 95.5);
    dal.insert("gstRate", 0);
    const QJsonObject order{{"_id", "ORD-2025-0042"}, {"invoiceNo", "A/2024-25/00042"},
                            {"orderItems", QJsonArray{rice, dal}}, {"itemsPrice", 1395.5}, {"taxPrice", 65},
                            {"totalPrice", 1460.5}, {"payedAmount", 1460.5}, {"paymentMethod", "Cash"}};
    const auto seller = TaxInvoice::Seller::fromUser(QJsonObject{{"shopLegalName", "Sharma General Stores"},
        {"shopAddress", "12 MG Road\nBengaluru 560001"}, {"shopState", "29"}, {"gstin", "29AAGCB7383J1Z4"}});
    return Receipt::of(order, kNow).withTaxInvoice(TaxInvoice::of(order, seller));
}

// Paid in part by cash and UPI, ₹465 due later: the bill prints each line and a UPI code for the due.
QJsonObject splitOrderWithDue()
{
    return {{"_id", "65f0a1b2c3d4e5f6a7b8c9d0"},
            {"customerInfo", QJsonObject{{"name", "Asha Verma"}, {"phone", "+919876543210"}}},
            {"orderItems", QJsonArray{item("Basmati Rice 5kg", 2, 650), item("Toor Dal", 1, 95.5)}},
            {"itemsPrice", 1395.5}, {"taxPrice", 69.78}, {"totalPrice", 1465.28}, {"payedAmount", 1000},
            {"paymentMethod", "Online"},
            {"payments", QJsonArray{QJsonObject{{"method", "Cash"}, {"amount", 400}, {"tendered", 500}, {"change", 100}},
                                    QJsonObject{{"method", "Online"}, {"amount", 600}, {"reference", "T2612150001"}}}}};
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdfinfo's "Page size:  226.77 x 345.2 pts".
QSizeF pageSizePts(const QString &info)
{
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

int pageCount(const QString &info)
{
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

// A line of the laid-out text holding `label` and, to its right, `amount`.
bool hasLine(const QString &text, const QString &label, const QString &amount)
{
    const QStringList lines = text.split(u'\n');
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
        const qsizetype at = line.indexOf(label);
        return at >= 0 && line.indexOf(amount, at + label.size()) > 0;
    });
}

constexpr double kPtPerMm = 72 / 25.4;
} // namespace

class TstReceiptPrinter : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    void requirePoppler()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdftotext/pdfinfo (poppler-utils) not installed: scripts/setup.sh installs them");
    }

private slots:
    void pdfContent_data()
    {
        QTest::addColumn<Paper>("paper");
        QTest::addColumn<double>("widthMm");
        QTest::addColumn<double>("minHeightMm");
        QTest::addColumn<double>("maxHeightMm");
        QTest::newRow("80 mm roll, cut to fit") << Paper::Roll80mm << 80.0 << 60.0 << 200.0;
        QTest::newRow("A4") << Paper::A4 << 210.0 << 297.0 << 297.0;
    }
    void pdfContent()
    {
        requirePoppler();
        QFETCH(Paper, paper);
        QFETCH(double, widthMm);
        QFETCH(double, minHeightMm);
        QFETCH(double, maxHeightMm);
        const QString path = m_dir.filePath(QStringLiteral("receipt-%1.pdf").arg(int(paper)));
        QCOMPARE(ReceiptPrinter::printToPdf(fixture(), paper, path), QString());

        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("ORD-2025-0042")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Asha Verma")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("+919876543210")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("10 Mar 2025, 06:45 PM")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("Basmati Rice 5kg x2"), QStringLiteral("₹1,300")), qPrintable(text));
        // Outside text is escaped, so it comes out literally.
        QVERIFY2(hasLine(text, QStringLiteral("Toor Dal <b>& x1"), QStringLiteral("₹95.5")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("2) Tax"), QStringLiteral("+ ₹69.78")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("4) Point Removed (Round Off)"), QStringLiteral("- ₹0.28")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("6) Order Amount"), QStringLiteral("₹1,465.28")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("7) Paid Amount"), QStringLiteral("₹1,000")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("10) Debt Added / Due"), QStringLiteral("₹465")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("Final Amount Settled For This Bill"), QStringLiteral("₹1,000")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("5) Discount")), qPrintable(text));

        const QString info = run(QStringLiteral("pdfinfo"), {path});
        const QSizeF size = pageSizePts(info);
        QVERIFY2(qAbs(size.width() - widthMm * kPtPerMm) < 1, qPrintable(info));
        QVERIFY2(size.height() >= minHeightMm * kPtPerMm - 1 && size.height() <= maxHeightMm * kPtPerMm + 1,
                 qPrintable(info));
        QCOMPARE(pageCount(info), 1);
    }

    // The printed bill lists each payment line, and a bill with money due carries a UPI code
    // that reads back as the link for exactly that amount (the page rasterised, then scanned).
    void splitBillWithDueQr_data()
    {
        QTest::addColumn<Paper>("paper");
        QTest::newRow("80 mm roll") << Paper::Roll80mm;
        QTest::newRow("A4") << Paper::A4;
    }
    void splitBillWithDueQr()
    {
        requirePoppler();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("pdftoppm (poppler-utils) or zbarimg (zbar-tools) not installed: scripts/setup.sh installs them");
        QFETCH(Paper, paper);
        const ShopDetails shop{.legalName = "Sharma General Stores", .upiId = "sharmastore@okaxis", .upiPayeeName = "Sharma & Sons किराना"};
        const QString link = UpiLink::forReceipt(shop, splitOrderWithDue());
        QVERIFY(link.contains("&am=465.00&"));
        const Receipt receipt = Receipt::of(splitOrderWithDue(), kNow).withUpiLink(link);
        const QString path = m_dir.filePath(QStringLiteral("due-%1.pdf").arg(int(paper)));
        QCOMPARE(ReceiptPrinter::printToPdf(receipt, paper, path), QString());

        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Cash + Online (UPI)")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("Cash · tendered ₹500, change ₹100"), QStringLiteral("₹400")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("Online (UPI) · ref T2612150001"), QStringLiteral("₹600")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Scan to pay ₹465 by UPI")), qPrintable(text));

        const QString png = m_dir.filePath(QStringLiteral("due-%1").arg(int(paper)));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), QStringLiteral("-singlefile"), path, png});
        QCOMPARE(run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png + QStringLiteral(".png")}).trimmed(), link);
        // The preview draws the same code.
        const QString preview = m_dir.filePath(QStringLiteral("preview-%1.png").arg(int(paper)));
        QVERIFY(ReceiptPrinter::toImage(receipt, paper, 203).save(preview));
        QCOMPARE(run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), preview}).trimmed(), link);
    }

    // Without a link (no UPI id, nothing due) the bill has no code.
    void noCodeWithoutALink()
    {
        QVERIFY(!ReceiptPrinter::html(fixture(), Paper::A4).contains(QStringLiteral("<img")));
    }

    // A registered shop's receipt is a tax invoice on either paper: seller, GSTIN, number,
    // place of supply, each line's HSN and rate, the tax by rate in halves, the total in words.
    void taxInvoicePdf_data()
    {
        QTest::addColumn<Paper>("paper");
        QTest::newRow("80 mm") << Paper::Roll80mm;
        QTest::newRow("A4") << Paper::A4;
    }
    void taxInvoicePdf()
    {
        requirePoppler();
        QFETCH(Paper, paper);
        const QString path = m_dir.filePath(QStringLiteral("invoice-%1.pdf").arg(int(paper)));
        QCOMPARE(ReceiptPrinter::printToPdf(taxInvoiceFixture(), paper, path), QString());
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        for (const char *expected : {"Tax Invoice", "Sharma General Stores", "Bengaluru 560001", "GSTIN 29AAGCB7383J1Z4",
                                     "A/2024-25/00042", "29 Karnataka", "HSN 1006"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(expected + QStringLiteral(" in ") + text));
        QVERIFY2(hasLine(text, QStringLiteral("Taxable at 5%"), QStringLiteral("₹1,300.00")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("CGST 2.5%"), QStringLiteral("₹32.50")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("SGST 2.5%"), QStringLiteral("₹32.50")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("Taxable at 0%"), QStringLiteral("₹95.50")), qPrintable(text));
        QVERIFY2(hasLine(text, QStringLiteral("Total Tax"), QStringLiteral("₹65.00")), qPrintable(text));
        QVERIFY2(text.simplified().contains(QStringLiteral("Rupees One Thousand Four Hundred Sixty and Fifty Paise Only")),
                 qPrintable(text));
        QCOMPARE(pageCount(run(QStringLiteral("pdfinfo"), {path})), 1);
        // A plain receipt stays as it was: no invoice block.
        QVERIFY(!ReceiptPrinter::html(fixture(), paper).contains(QStringLiteral("GSTIN")));
        QVERIFY(ReceiptPrinter::html(fixture(), paper).contains(QStringLiteral("Order Receipt")));
    }

    // Many lines: every item is printed once, none lost or doubled where pages break.
    void longReceipt_data()
    {
        QTest::addColumn<Paper>("paper");
        QTest::addColumn<bool>("severalPages");
        QTest::newRow("roll grows") << Paper::Roll80mm << false;
        QTest::newRow("A4 breaks pages") << Paper::A4 << true;
    }
    void longReceipt()
    {
        requirePoppler();
        QFETCH(Paper, paper);
        QFETCH(bool, severalPages);
        QJsonArray items;
        for (int i = 1; i <= 120; ++i)
            items.append(item(QStringLiteral("Product %1").arg(i, 3, 10, QLatin1Char('0')), 1, i));
        const Receipt receipt = Receipt::of(QJsonObject{{"orderItems", items}, {"totalPrice", 7260}}, kNow);
        const QString path = m_dir.filePath(QStringLiteral("long-%1.pdf").arg(int(paper)));
        QCOMPARE(ReceiptPrinter::printToPdf(receipt, paper, path), QString());

        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        for (int i = 1; i <= 120; ++i) {
            const QString name = QStringLiteral("Product %1 x1").arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY2(text.count(name) == 1, qPrintable(name));
        }
        QVERIFY(hasLine(text, QStringLiteral("Final Amount Settled For This Bill"), QStringLiteral("₹7,260")));
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        QCOMPARE(pageCount(info) > 1, severalPages);
    }

    void unwritablePath()
    {
        const QString path = m_dir.filePath(QStringLiteral("missing/folder/receipt.pdf"));
        QCOMPARE(ReceiptPrinter::printToPdf(fixture(), Paper::A4, path), QStringLiteral("Could not write ") + path);
    }

    void unknownPrinter()
    {
        QCOMPARE(ReceiptPrinter::print(fixture(), Paper::Roll80mm, QStringLiteral("Counter Printer 9")),
                 QStringLiteral("Printer Counter Printer 9 is not available"));
        ReceiptPrinter printer({QStringLiteral("Counter Printer 9"), Paper::A4});
        QSignalSpy finished(&printer, &ReceiptPrinter::finished);
        printer.printReceipt(fixture());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("Printer Counter Printer 9 is not available"));
    }

    // Without a printer set, the dialog opens and the call returns at once.
    void dialogWhenNoPrinterSet()
    {
        ReceiptPrinter printer;
        QSignalSpy cancelled(&printer, &ReceiptPrinter::cancelled);
        QSignalSpy finished(&printer, &ReceiptPrinter::finished);
        printer.printReceipt(fixture());
        QPrintDialog *dialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible())
                dialog = d;
        QVERIFY(dialog);
        QPointer<QPrintDialog> guard(dialog);
        dialog->reject();
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(finished.size(), 0);
        QTRY_VERIFY(guard.isNull());
    }

    void settingsFromPreferences_data()
    {
        QTest::addColumn<QVariant>("printer"); // invalid QVariant: key absent
        QTest::addColumn<QVariant>("paper");
        QTest::addColumn<QString>("expectedPrinter");
        QTest::addColumn<Paper>("expectedPaper");
        QTest::newRow("absent") << QVariant() << QVariant() << "" << Paper::Roll80mm;
        QTest::newRow("printer and A4") << QVariant(" TVS RP3160 ") << QVariant("A4") << "TVS RP3160" << Paper::A4;
        QTest::newRow("a4 in lower case") << QVariant() << QVariant("a4") << "" << Paper::A4;
        QTest::newRow("80mm") << QVariant("Epson") << QVariant("80mm") << "Epson" << Paper::Roll80mm;
        QTest::newRow("unknown paper") << QVariant() << QVariant("Letter") << "" << Paper::Roll80mm;
    }
    void settingsFromPreferences()
    {
        QFETCH(QVariant, printer);
        QFETCH(QVariant, paper);
        QFETCH(QString, expectedPrinter);
        QFETCH(Paper, expectedPaper);
        MemoryStore prefs;
        if (printer.isValid())
            prefs.setValue(QStringLiteral("pos/printer"), printer);
        if (paper.isValid())
            prefs.setValue(QStringLiteral("pos/paper"), paper);
        const auto s = ReceiptPrinter::Settings::fromPreferences(prefs);
        QCOMPARE(s.printer, expectedPrinter);
        QCOMPARE(s.paper, expectedPaper);
    }
};

QTEST_MAIN(TstReceiptPrinter)
#include "tst_receiptprinter.moc"
