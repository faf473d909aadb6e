#include <QtTest>
#include "format/Amounts.h"
#include "format/QrCode.h"
#include "models/SaleDraft.h"
#include "models/SaleOrderRecord.h"
#include "models/SplitTender.h"
#include "models/UpiLink.h"
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// "Cash:500;Online:200/ref" → entries (amounts in rupees as typed).
QList<SplitTender::Entry> entries(const QString &typed)
{
    QList<SplitTender::Entry> out;
    for (const QString &part : typed.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = part.split(u':');
        const QStringList amount = f.at(1).split(u'/');
        out.append({f.at(0), Amounts::toPaise(amount.at(0).toDouble()), amount.value(1)});
    }
    return out;
}

// The lines as sent, "Cash:236.00-264.00;Online:200.00": kept amount, then the change of cash.
QString sent(const QList<SalePayment> &payments)
{
    QStringList out;
    for (const SalePayment &p : payments)
        out << p.method + u':' + Amounts::fixedAmountText(Amounts::fromPaise(p.amountPaise), 2)
                + (p.isCash() ? u'-' + Amounts::fixedAmountText(Amounts::fromPaise(p.changePaise), 2) : QString());
    return out.join(u';');
}

// What zbarimg reads from the image, or why it could not.
QString decoded(const QImage &image, QString *why)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    if (!image.save(file)) {
        *why = QStringLiteral("could not write the image");
        return {};
    }
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!zbar.waitForFinished(20000) || zbar.exitCode() != 0) {
        *why = QStringLiteral("zbarimg read nothing: ") + QString::fromUtf8(zbar.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}
} // namespace

class TstPayments : public QObject {
    Q_OBJECT
private slots:
    // Lines settled against what is due: change comes out of cash only, from the last cash
    // line back; a named customer's excess stays as wallet credit unless handed back.
    void settle_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("due");
        QTest::addColumn<bool>("toWallet");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<qint64>("change");
        QTest::addColumn<qint64>("wallet");
        QTest::addColumn<bool>("refused");
        QTest::newRow("exact, one line") << "Cash:236" << qint64(23600) << false << "Cash:236.00-0.00" << qint64(23600) << qint64(0) << qint64(0) << false;
        QTest::newRow("walk-in gives 500 for 236") << "Cash:500" << qint64(23600) << false << "Cash:236.00-264.00" << qint64(23600) << qint64(26400) << qint64(0) << false;
        QTest::newRow("three ways, exact") << "Cash:100;Online:150.50;Card:50" << qint64(30050) << false
                                           << "Cash:100.00-0.00;Online:150.50;Card:50.00" << qint64(30050) << qint64(0) << qint64(0) << false;
        QTest::newRow("UPI first, cash over") << "Online:200;Cash:100" << qint64(25965) << false
                                              << "Online:200.00;Cash:59.65-40.35" << qint64(25965) << qint64(4035) << qint64(0) << false;
        QTest::newRow("change from the last cash line back") << "Cash:100;Cash:50" << qint64(12000) << false
                                                             << "Cash:100.00-0.00;Cash:20.00-30.00" << qint64(12000) << qint64(3000) << qint64(0) << false;
        QTest::newRow("cash all handed back is left out") << "Online:100;Cash:50" << qint64(10000) << false
                                                          << "Online:100.00" << qint64(10000) << qint64(5000) << qint64(0) << false;
        QTest::newRow("named customer: excess to the wallet") << "Cash:500;Online:100" << qint64(23600) << true
                                                              << "Cash:500.00-0.00;Online:100.00" << qint64(60000) << qint64(0) << qint64(36400) << false;
        QTest::newRow("UPI beyond the bill cannot be handed back") << "Cash:50;Online:300" << qint64(23600) << false
                                                                    << "Cash:50.00-0.00;Online:300.00" << qint64(35000) << qint64(0) << qint64(0) << true;
        QTest::newRow("UPI beyond the bill is a customer's credit") << "Online:300" << qint64(23600) << true
                                                                     << "Online:300.00" << qint64(30000) << qint64(0) << qint64(6400) << false;
        QTest::newRow("part paid, the rest later") << "Cash:100;Card:0" << qint64(30000) << true
                                                   << "Cash:100.00-0.00" << qint64(10000) << qint64(0) << qint64(0) << false;
        QTest::newRow("nothing paid") << "Cash:0" << qint64(30000) << true << "" << qint64(0) << qint64(0) << qint64(0) << false;
    }
    void settle()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, due);
        QFETCH(bool, toWallet);
        QFETCH(bool, refused);
        const SplitTender::Settled s = SplitTender::settle(entries(typed), due, toWallet ? SplitTender::Excess::Wallet : SplitTender::Excess::Change);
        QTEST(sent(s.payments), "sent");
        QTEST(s.paidPaise, "paid");
        QTEST(s.changePaise, "change");
        QTEST(s.walletPaise, "wallet");
        QCOMPARE(!s.error.isEmpty(), refused);
    }

    // The sale's body: `payedAmount` the lines' sum, the largest line's method, and the
    // additive list: references trimmed, tendered and change on cash, lines that kept nothing
    // left out; no list at all when nothing was paid.
    void saleBodyCarriesTheLines()
    {
        SaleDraft sale;
        sale.totalPaise = 59650;
        sale.payments = {{"Cash", 20000, "", 30000}, {"Online", 29650, "  UPI 4123  "}, {"Card", 10000, "slip 42"}, {"Card", 0}};
        const QJsonObject body = sale.saleBody().toOrderedJson().toObject();
        QCOMPARE(body.value("payedAmount").toDouble(), 596.5);
        QCOMPARE(body.value("paymentMethod").toString(), QString("Online"));
        const QJsonArray expected = QJsonDocument::fromJson(R"([
            {"method":"Cash","amount":200,"tendered":500,"change":300},
            {"method":"Online","amount":296.5,"reference":"UPI 4123"},
            {"method":"Card","amount":100,"reference":"slip 42"}])").array();
        QCOMPARE(body.value("payments").toArray(), expected);

        sale.payments = {{"Cash", 0}};
        QVERIFY(!sale.saleBody().toOrderedJson().toObject().contains("payments"));
        QVERIFY(!sale.holdBody().toOrderedJson().toObject().contains("payments"));
    }

    // Reading the lines back, with their fallbacks, and how each is written.
    void storedLinesAndTheirTexts()
    {
        const QJsonObject order = QJsonDocument::fromJson(R"({"payments":[
            {"method":"Cash","amount":236,"tendered":500,"change":264},
            {"method":"Online","amount":1200.5,"reference":" T2612 "},
            "junk", {"amount":"10"}, {"method":"Card","amount":50}]})").object();
        const QList<SaleOrderRecord::PaymentLine> lines = SaleOrderRecord::payments(order);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(1), (SaleOrderRecord::PaymentLine{"Online", 1200.5, "T2612", 0, 0}));
        QCOMPARE(lines.at(2).method, QString("Cash"));
        QCOMPARE(lines.at(2).amount, 10.0);
        QCOMPARE(SaleOrderRecord::paymentLineLabel(lines.at(0)), QString("Cash · tendered ₹500, change ₹264"));
        QCOMPARE(SaleOrderRecord::paymentLineLabel(lines.at(1)), QString("Online (UPI) · ref T2612"));
        QCOMPARE(SaleOrderRecord::paymentLinesText(order),
                 QString("Cash 236.00 (tendered 500.00, change 264.00); Online 1200.50 (ref T2612); Cash 10.00; Card 50.00"));
        QVERIFY(SaleOrderRecord::payments(QJsonObject{{"payments", "Cash"}}).isEmpty());
    }

    // The UPI link, value by value percent-encoded; the amount from paise with two decimals.
    void upiLink_data()
    {
        QTest::addColumn<QString>("upiId");
        QTest::addColumn<QString>("payee");
        QTest::addColumn<double>("rupees");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("link");
        QTest::newRow("plain") << "sharmastore@okaxis" << "Sharma Store" << 236.0 << "A/2026-27/00042"
                               << "upi://pay?pa=sharmastore%40okaxis&pn=Sharma%20Store&am=236.00&cu=INR&tn=A%2F2026-27%2F00042";
        QTest::newRow("ampersand and Devanagari") << "ram.kirana-1@ybl" << QString::fromUtf8("Ram & Sons किराना") << 1200.5 << "#a1b2c3d4"
                               << "upi://pay?pa=ram.kirana-1%40ybl&pn=Ram%20%26%20Sons%20%E0%A4%95%E0%A4%BF%E0%A4%B0%E0%A4%BE%E0%A4%A8%E0%A4%BE"
                                  "&am=1200.50&cu=INR&tn=%23a1b2c3d4";
        QTest::newRow("rounds half away from zero") << "shop@upi" << "Shop" << 1.005 << "x" << "upi://pay?pa=shop%40upi&pn=Shop&am=1.01&cu=INR&tn=x";
        QTest::newRow("a sum that is not exact in binary") << "shop@upi" << "Shop" << (0.1 + 0.2) << "x" << "upi://pay?pa=shop%40upi&pn=Shop&am=0.30&cu=INR&tn=x";
        QTest::newRow("paise") << "shop@upi" << "Shop" << 0.05 << "x" << "upi://pay?pa=shop%40upi&pn=Shop&am=0.05&cu=INR&tn=x";
        QTest::newRow("no name, no note") << "shop@upi" << "" << 10.0 << " " << "upi://pay?pa=shop%40upi&am=10.00&cu=INR";
        QTest::newRow("nothing to pay") << "shop@upi" << "Shop" << 0.0 << "x" << "";
        QTest::newRow("not a UPI id") << "shop upi" << "Shop" << 10.0 << "x" << "";
    }
    void upiLink()
    {
        QFETCH(QString, upiId);
        QFETCH(QString, payee);
        QFETCH(double, rupees);
        QFETCH(QString, note);
        QTEST(UpiLink::payLink(upiId, payee, Amounts::toPaise(rupees), note), "link");
    }

    // The code drawn for a link reads back as exactly that link, at a small and a large scale.
    void qrReadsBackAsTheLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("scale");
        const QString devanagari = UpiLink::payLink("ram.kirana-1@ybl", QString::fromUtf8("Ram & Sons किराना"), Amounts::toPaise(1200.5), "#a1b2c3d4");
        QTest::newRow("spaces, & and Devanagari, 3 px") << devanagari << 3;
        QTest::newRow("spaces, & and Devanagari, 11 px") << devanagari << 11;
        QTest::newRow("an amount that rounds") << UpiLink::payLink("sharmastore@okaxis", "Sharma General Store", Amounts::toPaise(199.995),
                                                                   "3f2a9c1e-7b4d-4e8f-9a6b-1c2d3e4f5a6b") << 4;
        QTest::newRow("a long payee name") << UpiLink::payLink("shop@upi", QString(60, u'W'), 1, "n") << 4;
    }
    void qrReadsBackAsTheLink()
    {
        QFETCH(QString, link);
        QFETCH(int, scale);
        if (QStandardPaths::findExecutable("zbarimg").isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed: the codes cannot be read back");
        const QrMatrix matrix = QrCode::encode(link);
        QVERIFY(!matrix.isEmpty());
        QString why;
        QCOMPARE(decoded(QrCode::image(matrix, scale), &why), link);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Drawn in whole device pixels: at a size that does not divide evenly every module is
    // still the same number of pixels, and nothing is grey.
    void modulesAreWholePixels()
    {
        const QrMatrix matrix = QrCode::encode("upi://pay?pa=shop%40upi&am=1.00&cu=INR");
        QImage image(203, 203, QImage::Format_RGB32);
        QPainter painter(&image);
        QrCode::paint(painter, QRectF(0, 0, 203, 203), matrix);
        painter.end();
        const int module = 203 / (matrix.size + 8);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                QVERIFY2(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255), "a blurred edge");
            }
        // The finder pattern's top-left corner: seven modules dark along the first row.
        const int origin = (203 - (matrix.size + 8) * module) / 2 + 4 * module;
        QCOMPARE(image.pixel(origin, origin), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(origin + 7 * module - 1, origin), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(origin + 7 * module, origin), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(origin - 1, origin), qRgb(255, 255, 255));
        QVERIFY(QrCode::encode(QString()).isEmpty());
    }

    // A bill with money due: the link for the whole rupees due, with the invoice number (or
    // the short order number) as the note; none when nothing is due or no UPI id is set.
    void receiptLink_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QString>("upiId");
        QTest::addColumn<QString>("link");
        QTest::newRow("due, with an invoice number") << QByteArray(R"({"_id":"65f0a1b2c3d4e5f6a7b8c9d0","invoiceNo":"A/2026-27/00042","totalPrice":1000.65,"payedAmount":600,"creditUsed":100})")
                                                     << "sharmastore@okaxis"
                                                     << "upi://pay?pa=sharmastore%40okaxis&pn=Sharma%20Store&am=300.00&cu=INR&tn=A%2F2026-27%2F00042";
        QTest::newRow("due, no invoice") << QByteArray(R"({"_id":"65f0a1b2c3d4e5f6a7b8c9d0","totalPrice":500,"payedAmount":0})")
                                         << "sharmastore@okaxis" << "upi://pay?pa=sharmastore%40okaxis&pn=Sharma%20Store&am=500.00&cu=INR&tn=%23a7b8c9d0";
        QTest::newRow("paid in full") << QByteArray(R"({"_id":"o1","totalPrice":500,"payedAmount":500})") << "sharmastore@okaxis" << "";
        QTest::newRow("only the round-off left") << QByteArray(R"({"_id":"o1","totalPrice":259.65,"payedAmount":259})") << "sharmastore@okaxis" << "";
        QTest::newRow("no UPI id") << QByteArray(R"({"_id":"o1","totalPrice":500,"payedAmount":0})") << "" << "";
    }
    void receiptLink()
    {
        QFETCH(QByteArray, order);
        QFETCH(QString, upiId);
        const ShopDetails shop{.legalName = "Sharma General Store Pvt Ltd", .upiId = upiId, .upiPayeeName = "Sharma Store"};
        QTEST(UpiLink::forReceipt(shop, QJsonDocument::fromJson(order).object()), "link");
    }
};

QTEST_GUILESS_MAIN(TstPayments)
#include "tst_payments.moc"
