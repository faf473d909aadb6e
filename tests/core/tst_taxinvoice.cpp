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
};

QTEST_MAIN(TstTaxInvoice)
#include "tst_taxinvoice.moc"
