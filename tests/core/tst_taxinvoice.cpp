#include <QtTest>
#include "models/TaxInvoice.h"

#include <QJsonDocument>

namespace {
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// ₹100 of tea at 5 % and ₹118 of biscuits at 18 % (two at ₹59), booked tax ₹26.24.
const char *kOrder = R"({"invoiceNo":"A/2026-27/00042","taxPrice":26.24,"discountPrice":0,"totalPrice":244.24,
    "orderItems":[{"product":"p1","name":"Tea","qty":1,"price":100,"gstRate":5,"hsnCode":"0902"},
                  {"product":"p2","name":"Biscuits","qty":2,"price":59,"gstRate":18,"hsnCode":"1905"}]})";

// Returned later: tea at 5 %, biscuits at 18 %, and salt at 5 % whose single packet's tax is
// 52.5 paise. The bill booked ₹27.82 (₹27.815 rounded once).
QJsonObject creditSale(double discount = 0)
{
    QJsonObject o = obj(R"({"_id":"o1","invoiceNo":"A/2026-27/00042","creditNoteNo":"A-CN/26-27/0003",
        "createdAt":"2026-06-10T10:00:00.000Z","taxPrice":27.82,
        "orderItems":[{"product":"p1","name":"Tea","qty":1,"price":100,"gstRate":5,"hsnCode":"0902"},
                      {"product":"p2","name":"Biscuits","qty":2,"price":59,"gstRate":18,"hsnCode":"1905"},
                      {"product":"p3","name":"Salt","qty":3,"price":10.5,"gstRate":5,"hsnCode":"2501"}]})");
    o.insert("discountPrice", discount);
    o.insert("totalPrice", (27732 - qRound(discount * 100)) / 100.0);
    return o;
}

TaxInvoice::Seller karnataka()
{
    return TaxInvoice::Seller::fromUser(obj(R"({"shopLegalName":"Sharma Stores","shopAddress":"12 MG Road",
        "shopState":"29","gstin":"29aagcb7383j1z4"})"));
}
} // namespace

class TstTaxInvoice : public QObject {
    Q_OBJECT
private slots:
    // Same state: each rate's tax in halves; the rates add up to the booked tax.
    void intraStateBill()
    {
        const auto inv = TaxInvoice::of(obj(kOrder), karnataka());
        QVERIFY(inv);
        QCOMPARE(inv->seller.gstin, QStringLiteral("29AAGCB7383J1Z4"));
        QCOMPARE(inv->invoiceNo, QStringLiteral("A/2026-27/00042"));
        QCOMPARE(inv->placeOfSupply, QStringLiteral("29 Karnataka"));
        QCOMPARE(inv->lines.size(), 2);
        QCOMPARE(inv->lines[1].taxablePaise, qint64(11800));
        QCOMPARE(inv->lines[1].hsnCode, QStringLiteral("1905"));
        QCOMPARE(inv->rates, (QList<Gst::RateTotal>{{5, 10000, 500, 250, 250, 0}, {18, 11800, 2124, 1062, 1062, 0}}));
        QCOMPARE(inv->centralLabel(18), QStringLiteral("CGST 9%"));
        QCOMPARE(inv->stateLabel(5), QStringLiteral("SGST 2.5%"));
        QCOMPARE(inv->totalInWords, QStringLiteral("Rupees Two Hundred Forty Four and Twenty Four Paise Only"));
    }

    // A registered buyer in another state: integrated tax at the full rate.
    void interStateBuyer()
    {
        const auto inv = TaxInvoice::of(obj(kOrder), karnataka(), {"27aapfu0939f1zv", "Plot 4, MIDC, Pune"});
        QVERIFY(inv);
        QCOMPARE(inv->buyer.gstin, QStringLiteral("27AAPFU0939F1ZV"));
        QCOMPARE(inv->buyer.address, QStringLiteral("Plot 4, MIDC, Pune"));
        QCOMPARE(inv->supply, Gst::Supply::InterState);
        QCOMPARE(inv->placeOfSupply, QStringLiteral("27 Maharashtra"));
        QCOMPARE(inv->rates[1].integrated, qint64(2124));
        QCOMPARE(inv->rates[1].central + inv->rates[1].state, qint64(0));
        QCOMPARE(inv->integratedLabel(18), QStringLiteral("IGST 18%"));
    }

    // A buyer whose GSTIN does not check is a consumer: the shop's state, no buyer block.
    void unregisteredBuyer()
    {
        const auto inv = TaxInvoice::of(obj(kOrder), karnataka(), {"27AAPFU0939F1ZW", "Pune"});
        QVERIFY(inv);
        QCOMPARE(inv->supply, Gst::Supply::IntraState);
        QVERIFY(inv->buyer.gstin.isEmpty() && inv->buyer.address.isEmpty());
    }

    // A union territory without a legislature charges UTGST for the state half.
    void unionTerritoryShop()
    {
        const auto seller = TaxInvoice::Seller::fromUser(obj(R"({"shopState":"04","gstin":"04AABCU9603R1ZV"})"));
        const auto inv = TaxInvoice::of(obj(kOrder), seller);
        QVERIFY(inv);
        QCOMPARE(inv->stateLabel(18), QStringLiteral("UTGST 9%"));
    }

    // An unregistered shop (no GSTIN, or one that does not check) prints a plain bill.
    void unregisteredShop_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("no GSTIN") << R"({"shopState":"29"})";
        QTest::newRow("a broken GSTIN") << R"({"shopState":"29","gstin":"29AAGCB7383J1Z5"})";
    }
    void unregisteredShop()
    {
        QFETCH(QString, user);
        QVERIFY(!TaxInvoice::of(obj(kOrder), TaxInvoice::Seller::fromUser(obj(user.toUtf8()))));
    }

    // A backend that keeps no rate or code with its lines: what the till sold the products at.
    void linesWithoutRatesUseWhatWasSold()
    {
        const QJsonObject order = obj(R"({"taxPrice":5,"totalPrice":105,
            "orderItems":[{"product":"p1","name":"Tea","qty":1,"price":100}]})");
        const auto bare = TaxInvoice::of(order, karnataka());
        QVERIFY(bare);
        QVERIFY(!bare->lines[0].rateKnown);
        const auto inv = TaxInvoice::of(order, karnataka(), {}, {{"p1", {5, "0902"}}});
        QVERIFY(inv->lines[0].rateKnown);
        QCOMPARE(inv->lines[0].hsnCode, QStringLiteral("0902"));
        QCOMPARE(inv->rates, (QList<Gst::RateTotal>{{5, 10000, 500, 250, 250, 0}}));
    }

    // A return's credit note: its own number, the invoice it credits, the returned lines'
    // tax by rate. The whole sale gives back exactly what the invoice charged; a part rounds
    // each rate once and takes its share of the bill's discount.
    void creditNote_data()
    {
        using Totals = QList<Gst::RateTotal>;
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("buyerGstin");
        QTest::addColumn<QList<qint64>>("returned");
        QTest::addColumn<Totals>("rates");
        QTest::addColumn<qint64>("discountPaise");
        QTest::addColumn<qint64>("totalPaise");
        // 5 %: 657.5 paise, 18 %: 2124; the booked 2782 puts the paisa on 5 %.
        const Totals invoice{{5, 13150, 658, 329, 329, 0}, {18, 11800, 2124, 1062, 1062, 0}};
        QTest::newRow("the whole sale repeats the invoice") << 0.0 << "" << QList<qint64>{} << invoice << qint64(0) << qint64(27732);
        QTest::newRow("every line in full is the whole sale")
            << 0.0 << "" << QList<qint64>{1, 2, 3} << invoice << qint64(0) << qint64(27732);
        QTest::newRow("one biscuit of two")
            << 0.0 << "" << QList<qint64>{0, 1} << Totals{{18, 5900, 1062, 531, 531, 0}} << qint64(0) << qint64(6962);
        QTest::newRow("half a paisa rounds up, the odd paisa central")
            << 0.0 << "" << QList<qint64>{0, 0, 1} << Totals{{5, 1050, 53, 27, 26, 0}} << qint64(0) << qint64(1103);
        // 5 %: 11050 × 5 % = 552.5 → 553; 18 %: 1062.
        QTest::newRow("mixed rates, one of each")
            << 0.0 << "" << QList<qint64>{1, 1, 1} << Totals{{5, 11050, 553, 277, 276, 0}, {18, 5900, 1062, 531, 531, 0}}
            << qint64(0) << qint64(18565);
        QTest::newRow("inter-state buyer: integrated tax")
            << 0.0 << "27AAPFU0939F1ZV" << QList<qint64>{0, 0, 1} << Totals{{5, 1050, 53, 0, 0, 53}} << qint64(0) << qint64(1103);
        QTest::newRow("inter-state whole sale")
            << 0.0 << "27AAPFU0939F1ZV" << QList<qint64>{} << Totals{{5, 13150, 658, 0, 0, 658}, {18, 11800, 2124, 0, 0, 2124}}
            << qint64(0) << qint64(27732);
        // ₹27.73 off ₹277.32: the biscuit's ₹69.62 takes 2773 × 6962 / 27732 = 696.15 paise.
        QTest::newRow("a part takes its share of the discount")
            << 27.73 << "" << QList<qint64>{0, 1} << Totals{{18, 5900, 1062, 531, 531, 0}} << qint64(696) << qint64(6266);
        QTest::newRow("the whole sale keeps the discount")
            << 27.73 << "" << QList<qint64>{} << invoice << qint64(2773) << qint64(24959);
        QTest::newRow("more than was sold is what was sold")
            << 0.0 << "" << QList<qint64>{5, 0, -2} << Totals{{5, 10000, 500, 250, 250, 0}} << qint64(0) << qint64(10500);
    }
    void creditNote()
    {
        QFETCH(double, discount);
        QFETCH(QString, buyerGstin);
        QFETCH(QList<qint64>, returned);
        QFETCH(QList<Gst::RateTotal>, rates);
        const auto note = TaxInvoice::creditNote(creditSale(discount), karnataka(), {buyerGstin, {}}, returned);
        QVERIFY(note);
        QVERIFY(note->isCreditNote());
        QCOMPARE(note->title(), QStringLiteral("Credit Note"));
        QCOMPARE(note->invoiceNo, QStringLiteral("A-CN/26-27/0003"));
        QCOMPARE(note->originalInvoiceNo, QStringLiteral("A/2026-27/00042"));
        QCOMPARE(note->originalInvoiceDate, QDate(2026, 6, 10));
        QCOMPARE(note->rates, rates);
        qint64 tax = 0;
        qint64 taxable = 0;
        for (const Gst::RateTotal &t : rates) {
            tax += t.tax;
            taxable += t.taxable;
        }
        QCOMPARE(note->taxPaise, tax);
        QTEST(note->discountPaise, "discountPaise");
        QTEST(note->totalPaise, "totalPaise");
        QCOMPARE(note->totalPaise, taxable + tax - note->discountPaise);
        QCOMPARE(note->totalInWords, Gst::amountInWords(note->totalPaise));
        qint64 lineTaxable = 0;
        for (const TaxInvoice::Line &line : note->lines)
            lineTaxable += line.taxablePaise;
        QCOMPARE(lineTaxable, taxable);
    }

    // Only a tax invoice is credited: a sale without an invoice number (before the shop
    // registered, or through a backend that keeps none) and an unregistered shop issue none.
    void creditNoteNeedsAnInvoice_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<bool>("issued");
        const QString registered = R"({"shopState":"29","gstin":"29AAGCB7383J1Z4"})";
        QTest::newRow("registered, numbered") << registered << true << true;
        QTest::newRow("registered, sold without a number") << registered << false << false;
        QTest::newRow("unregistered") << R"({"shopState":"29"})" << true << false;
    }
    void creditNoteNeedsAnInvoice()
    {
        QFETCH(QString, user);
        QFETCH(bool, numbered);
        QJsonObject order = creditSale();
        if (!numbered)
            order.remove("invoiceNo");
        const auto seller = TaxInvoice::Seller::fromUser(obj(user.toUtf8()));
        QTEST(TaxInvoice::creditsInvoice(order, seller), "issued");
        QTEST(TaxInvoice::creditNote(order, seller).has_value(), "issued");
    }
};

QTEST_MAIN(TstTaxInvoice)
#include "tst_taxinvoice.moc"
