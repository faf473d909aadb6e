#include <QtTest>
#include "format/CsvReader.h"
#include "models/Gstr1.h"

#include <QJsonDocument>

namespace {
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QJsonArray arr(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

// Sharma Stores, Bengaluru (Karnataka, 29).
TaxInvoice::Seller shop()
{
    return TaxInvoice::Seller::fromUser(obj(R"({"shopLegalName":"Sharma Stores","shopState":"29","gstin":"29AAGCB7383J1Z4"})"));
}

QHash<QString, Gstr1::Product> catalogue()
{
    return Gstr1::productsById({
        obj(R"j({"_id":"tea","name":"Tea","gstRate":5,"hsnCode":"0902","sale_unit":"Piece (pc)"})j"),
        obj(R"j({"_id":"biscuits","name":"Biscuits","gstRate":18,"hsnCode":"1905","sale_unit":"Piece (pc)"})j"),
        obj(R"j({"_id":"rice","name":"Rice","gstRate":5,"hsnCode":"10063020","sale_unit":"Kilogram (kg)"})j"),
        obj(R"j({"_id":"dal","name":"Dal","gstRate":5,"hsnCode":"0713","sale_unit":"Kilogram (kg)"})j"),
        obj(R"j({"_id":"soap","name":"Soap","gstRate":18,"hsnCode":"3401","sale_unit":"Piece (pc)"})j"),
        obj(R"({"_id":"pen","name":"Pen","gstRate":5,"hsnCode":"9608"})"),
        obj(R"({"_id":"milk","name":"Milk","gstRate":0,"hsnCode":"0401"})"),
        obj(R"j({"_id":"tv","name":"Television","gstRate":18,"hsnCode":"8528","sale_unit":"Piece (pc)"})j"),
        obj(R"j({"_id":"kettle","name":"Kettle","gstRate":18,"hsnCode":"8516","sale_unit":"Piece (pc)"})j"),
    });
}

// December 2026 at the shop, with what was fetched around it.
const char *kMonth = R"([
 {"_id":"o5","status":"completed","createdAt":"2026-11-30T19:00:00.000Z","invoiceNo":"A/2026-27/00100",
  "taxPrice":10,"totalPrice":210,"customerInfo":{"name":"Walk-in","phone":""},
  "orderItems":[{"product":"tea","name":"Tea","qty":2,"price":100,"gstRate":5,"hsnCode":"0902"}]},
 {"_id":"o1","status":"completed","createdAt":"2026-12-02T05:30:00.000Z","invoiceNo":"A/2026-27/00101",
  "customer":"c1","customerInfo":{"name":"Ravi","phone":"9876543210"},"taxPrice":26.24,"totalPrice":244.24,
  "orderItems":[{"product":"tea","name":"Tea","qty":1,"price":100,"gstRate":5,"hsnCode":"0902"},
                {"product":"biscuits","name":"Biscuits","qty":2,"price":59,"gstRate":18,"hsnCode":"1905"}]},
 {"_id":"o2","status":"completed","createdAt":"2026-12-05T06:00:00.000Z","invoiceNo":"A/2026-27/00102",
  "customerInfo":{"name":"Pune Wholesale","phone":"","gstin":"27aapfu0939f1zv"},"taxPrice":26.67,"totalPrice":560,
  "orderItems":[{"product":"rice","name":"Rice","qty":10,"price":50,"gstRate":5,"hsnCode":"10063020"},
                {"product":"dal","name":"Dal","qty":1,"price":33.33,"gstRate":5,"hsnCode":"0713"}]},
 {"_id":"o3","status":"returned","createdAt":"2026-11-28T06:00:00.000Z","returnedAt":"2026-12-03T07:00:00.000Z",
  "invoiceNo":"A/2026-27/00088","creditNoteNo":"A-CN/26-27/0001","customer":"c1","taxPrice":21.6,"totalPrice":141.6,
  "orderItems":[{"product":"soap","name":"Soap","qty":3,"price":40,"gstRate":18,"hsnCode":"3401"}]},
 {"_id":"o4","status":"completed","createdAt":"2026-12-10T08:00:00.000Z","invoiceNo":"A/2026-27/00103",
  "taxPrice":0.51,"totalPrice":40.61,
  "orderItems":[{"product":"pen","name":"Pen","qty":1,"price":10.1,"gstRate":5,"hsnCode":"9608"},
                {"product":"milk","name":"Milk","qty":1,"price":30,"gstRate":0,"hsnCode":"0401"}]},
 {"_id":"h1","status":"hold","createdAt":"2026-12-11T08:00:00.000Z","taxPrice":5,"totalPrice":105,
  "orderItems":[{"product":"tea","name":"Tea","qty":1,"price":100}]},
 {"_id":"o8","status":"returned","createdAt":"2026-11-20T06:00:00.000Z","returnedAt":"2026-12-15T06:00:00.000Z",
  "invoiceNo":"A/2026-27/00090","creditNoteNo":"A-CN/26-27/0002","taxPrice":5,"totalPrice":105,
  "orderItems":[{"product":"tea","name":"Tea","qty":1,"price":100,"gstRate":5,"hsnCode":"0902"}]},
 {"_id":"64f0c0ffee0000000000o9ab","status":"completed","createdAt":"2026-12-18T06:00:00.000Z",
  "taxPrice":10.62,"totalPrice":69.62,"orderItems":[{"product":"biscuits","name":"Biscuits","qty":1,"price":59}]},
 {"_id":"o10","status":"completed","createdAt":"2026-12-22T06:00:00.000Z","invoiceNo":"B/2026-27/00001",
  "placeOfSupply":"07","taxPrice":18000,"totalPrice":118000,
  "orderItems":[{"product":"tv","name":"Television","qty":1,"price":100000,"gstRate":18,"hsnCode":"8528"}]},
 {"_id":"o11","status":"completed","createdAt":"2026-12-23T06:00:00.000Z","invoiceNo":"B/2026-27/00002",
  "placeOfSupply":"07","taxPrice":180,"totalPrice":1180,
  "orderItems":[{"product":"kettle","name":"Kettle","qty":1,"price":1000,"gstRate":18,"hsnCode":"8516"}]},
 {"_id":"o12","status":"returned","createdAt":"2026-11-25T06:00:00.000Z","returnedAt":"2026-12-28T06:00:00.000Z",
  "invoiceNo":"B/2026-27/00000","creditNoteNo":"B-CN/26-27/0001","placeOfSupply":"07","taxPrice":27000,"totalPrice":177000,
  "orderItems":[{"product":"tv","name":"Television","qty":1,"price":150000,"gstRate":18,"hsnCode":"8528"}]},
 {"_id":"o7","status":"completed","soldAt":"2026-12-30T10:00:00+05:30","createdAt":"2027-01-02T04:00:00.000Z",
  "invoiceNo":"A/2026-27/00105","taxPrice":10.62,"totalPrice":69.62,
  "orderItems":[{"product":"biscuits","name":"Biscuits","qty":1,"price":59,"gstRate":18,"hsnCode":"1905"}]},
 {"_id":"o6","status":"completed","createdAt":"2026-12-31T20:00:00.000Z","invoiceNo":"A/2026-27/00106",
  "taxPrice":5,"totalPrice":105,
  "orderItems":[{"product":"tea","name":"Tea","qty":1,"price":100,"gstRate":5,"hsnCode":"0902"}]},
 {"_id":"o1","status":"completed","createdAt":"2026-12-02T05:30:00.000Z","invoiceNo":"A/2026-27/00101",
  "customer":"c1","taxPrice":26.24,"totalPrice":244.24,
  "orderItems":[{"product":"tea","name":"Tea","qty":1,"price":100,"gstRate":5,"hsnCode":"0902"}]}
])";

Gstr1::Input december()
{
    Gstr1::Input in;
    in.seller = shop();
    in.month = QDate(2026, 12, 1);
    in.orders = arr(kMonth);
    in.customers = {{"c1", {"Ravi Traders", "29AABCR1234K1ZD"}}, {"c2", {"Pune Wholesale", "27AAPFU0939F1ZV"}}};
    in.products = catalogue();
    return in;
}

using Rows = QList<QStringList>;

Rows rowsOf(const Gstr1::Result &r, const QString &name)
{
    for (const Gstr1::File &f : r.files) {
        if (f.name != name)
            continue;
        Rows rows;
        for (const Csv::Record &rec : Csv::parse(QString::fromUtf8(f.bytes), QLatin1Char(',')))
            rows << rec.fields;
        return rows;
    }
    return {};
}

QByteArray fileOf(const Gstr1::Result &r, const QString &name)
{
    for (const Gstr1::File &f : r.files)
        if (f.name == name)
            return f.bytes;
    return {};
}
} // namespace

class TstGstr1 : public QObject {
    Q_OBJECT
private slots:
    // The month's files, cell by cell: header, then every row.
    void monthFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<Rows>("rows");

        // A mixed-rate bill gives one row per rate; the inter-state buyer's place of supply is
        // its GSTIN's state, named by the GSTIN on the order.
        QTest::newRow("B2B") << "b2b,sez,de.csv" << Gstr1::Header::b2b() << Rows{
            {"29AABCR1234K1ZD", "Ravi Traders", "A/2026-27/00101", "02-Dec-2026", "244.24", "29-Karnataka", "N", "",
             "Regular B2B", "", "5", "100.00", ""},
            {"29AABCR1234K1ZD", "Ravi Traders", "A/2026-27/00101", "02-Dec-2026", "244.24", "29-Karnataka", "N", "",
             "Regular B2B", "", "18", "118.00", ""},
            {"27AAPFU0939F1ZV", "Pune Wholesale", "A/2026-27/00102", "05-Dec-2026", "560.00", "27-Maharashtra", "N", "",
             "Regular B2B", "", "5", "533.33", ""}};
        // Inter-state to a consumer above ₹1,00,000 only; the ₹1,180 one is B2C (Small).
        QTest::newRow("B2C Large") << "b2cl.csv" << Gstr1::Header::b2cl() << Rows{
            {"B/2026-27/00001", "22-Dec-2026", "118000.00", "07-Delhi", "", "18", "100000.00", "", ""}};
        // Summed by place and rate: 5 % in Karnataka is 200.00 (sold 00:30 on the 1st, India
        // time) + 10.10 − 100.00 (a November sale returned this month); 18 % adds the sale sent
        // late by an offline till (sold on the 30th) and the one the backend kept no rate for.
        QTest::newRow("B2C Small") << "b2cs.csv" << Gstr1::Header::b2cs() << Rows{
            {"OE", "07-Delhi", "18", "", "1000.00", "", ""},
            {"OE", "29-Karnataka", "5", "", "110.10", "", ""},
            {"OE", "29-Karnataka", "18", "", "118.00", "", ""}};
        // A November sale to the registered buyer, returned on 3 December.
        QTest::newRow("credit notes, registered") << "cdnr.csv" << Gstr1::Header::cdnr() << Rows{
            {"29AABCR1234K1ZD", "Ravi Traders", "A-CN/26-27/0001", "03-Dec-2026", "C", "29-Karnataka", "N",
             "Regular B2B", "141.60", "", "18", "120.00", ""}};
        // A November B2C (Large) sale returned in December.
        QTest::newRow("credit notes, unregistered") << "cdnur.csv" << Gstr1::Header::cdnur() << Rows{
            {"B2CL", "B-CN/26-27/0001", "28-Dec-2026", "C", "07-Delhi", "177000.00", "", "18", "150000.00", ""}};
        QTest::newRow("nil rated") << "exemp.csv" << Gstr1::Header::exemp() << Rows{
            {"Intra-State supplies to unregistered persons", "30.00", "", ""}};
        // Each rate's tax as its bill split it; Rice and Dal share one bill's 26.67 of IGST by
        // their taxable value (25.00 and 1.67); the return comes off in negative figures.
        QTest::newRow("HSN, B2B") << "hsn(b2b).csv" << Gstr1::Header::hsn() << Rows{
            {"0713", "Dal", "KGS-KILOGRAMS", "1", "35.00", "5", "33.33", "1.67", "0.00", "0.00", ""},
            {"0902", "Tea", "PCS-PIECES", "1", "105.00", "5", "100.00", "0.00", "2.50", "2.50", ""},
            {"10063020", "Rice", "KGS-KILOGRAMS", "10", "525.00", "5", "500.00", "25.00", "0.00", "0.00", ""},
            {"1905", "Biscuits", "PCS-PIECES", "2", "139.24", "18", "118.00", "0.00", "10.62", "10.62", ""},
            {"3401", "Soap", "PCS-PIECES", "-3", "-141.60", "18", "-120.00", "0.00", "-10.80", "-10.80", ""}};
        // The pen's 5 % of ₹10.10 is 50.5 paise: booked as 51, its odd paisa to the central half.
        QTest::newRow("HSN, B2C") << "hsn(b2c).csv" << Gstr1::Header::hsn() << Rows{
            {"0401", "Milk", "NOS-NUMBERS", "1", "30.00", "0", "30.00", "0.00", "0.00", "0.00", ""},
            {"0902", "Tea", "PCS-PIECES", "1", "105.00", "5", "100.00", "0.00", "2.50", "2.50", ""},
            {"1905", "Biscuits", "PCS-PIECES", "2", "139.24", "18", "118.00", "0.00", "10.62", "10.62", ""},
            {"8516", "Kettle", "PCS-PIECES", "1", "1180.00", "18", "1000.00", "180.00", "0.00", "0.00", ""},
            {"8528", "Television", "PCS-PIECES", "0", "-59000.00", "18", "-50000.00", "-9000.00", "0.00", "0.00", ""},
            {"9608", "Pen", "NOS-NUMBERS", "1", "10.61", "5", "10.10", "0.00", "0.26", "0.25", ""}};
        // 00104 was taken and never booked: reported as cancelled. 00106 was sold in January
        // (India time) and the November numbers belong to November.
        QTest::newRow("documents") << "docs.csv" << Gstr1::Header::docs() << Rows{
            {"Invoices for outward supply", "A/2026-27/00100", "A/2026-27/00105", "6", "1"},
            {"Invoices for outward supply", "B/2026-27/00001", "B/2026-27/00002", "2", "0"},
            {"Credit Note", "A-CN/26-27/0001", "A-CN/26-27/0002", "2", "0"},
            {"Credit Note", "B-CN/26-27/0001", "B-CN/26-27/0001", "1", "0"}};
    }
    void monthFiles()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, header);
        QFETCH(Rows, rows);
        const Gstr1::Result r = Gstr1::build(december());
        const Rows got = rowsOf(r, file);
        QVERIFY2(!got.isEmpty(), qPrintable(file + " was not written"));
        QCOMPARE(got.first(), header);
        QCOMPARE(got.size() - 1, rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            for (qsizetype c = 0; c < header.size(); ++c)
                QVERIFY2(got[i + 1].value(c) == rows[i].value(c),
                         qPrintable(QStringLiteral("%1 row %2, %3: %4, expected %5")
                                        .arg(file).arg(i + 1).arg(header[c], got[i + 1].value(c), rows[i].value(c))));
    }

    // Counts, the sections left out for having no rows, the one warning and its note; the
    // bytes are what the utility reads: no byte-order mark, CRLF, the header as its first line.
    void monthSummary()
    {
        const Gstr1::Result r = Gstr1::build(december());
        QCOMPARE(r.invoices, 8);
        QCOMPARE(r.creditNotes, 3);
        QStringList names;
        for (const Gstr1::File &f : r.files)
            names << f.name;
        QCOMPARE(names, (QStringList{"b2b,sez,de.csv", "b2cl.csv", "b2cs.csv", "cdnr.csv", "cdnur.csv", "exemp.csv",
                                     "hsn(b2b).csv", "hsn(b2c).csv", "docs.csv"}));
        QCOMPARE(r.warnings.size(), 1);
        QVERIFY2(r.warnings[0].startsWith("Sale #0000o9ab: rate or HSN code of Biscuits taken from the catalogue"),
                 qPrintable(r.warnings[0]));
        QVERIFY(r.notes.contains("GSTR-1 for December 2026, GSTIN 29AAGCB7383J1Z4"));
        QVERIFY(r.notes.contains("b2cs.csv, rows: 3"));
        QVERIFY(r.notes.contains(r.warnings[0].toUtf8()));
        QVERIFY(fileOf(r, "docs.csv").startsWith("Nature of Document,Sr. No. From,Sr. No. To,Total Number,Cancelled\r\n"));
    }

    // The B2C (Large) line: above the threshold of the invoice's day, strictly, and only
    // between states and for a consumer.
    void largeInvoice_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("file");
        QTest::newRow("₹1,00,000.01 in Delhi") << "2026-12-05" << 100000.01 << "07" << "b2cl.csv";
        QTest::newRow("₹1,00,000 exactly") << "2026-12-05" << 100000.0 << "07" << "b2cs.csv";
        QTest::newRow("same state") << "2026-12-05" << 500000.0 << "29" << "b2cs.csv";
        QTest::newRow("July 2024: ₹2,50,000") << "2024-07-10" << 200000.0 << "07" << "b2cs.csv";
        QTest::newRow("August 2024: ₹1,00,000") << "2024-08-10" << 200000.0 << "07" << "b2cl.csv";
    }
    void largeInvoice()
    {
        QFETCH(QString, day);
        QFETCH(double, price);
        QFETCH(QString, place);
        QFETCH(QString, file);
        QJsonObject o = obj(R"({"_id":"x","status":"completed","invoiceNo":"A/2026-27/00001","taxPrice":0,
            "orderItems":[{"product":"tv","name":"Television","qty":1,"gstRate":18,"hsnCode":"8528"}]})");
        o["createdAt"] = day + "T06:00:00.000Z";
        o["placeOfSupply"] = place;
        QJsonArray items = o["orderItems"].toArray();
        QJsonObject item = items[0].toObject();
        item["price"] = price;
        items[0] = item;
        o["orderItems"] = items;
        // The whole bill is its taxable value: the threshold is on the invoice value.
        o["totalPrice"] = price;
        Gstr1::Input in = december();
        in.month = QDate::fromString(day, Qt::ISODate);
        in.orders = {o};
        const Gstr1::Result r = Gstr1::build(in);
        QCOMPARE(rowsOf(r, file).size(), 2);
    }

    // Before the May 2025 period the HSN summary is one table: the same sale to a business and
    // to a consumer share a row.
    void hsnSummaryBeforeItsSplit_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("April 2025") << "2025-04-10" << QStringList{"hsn.csv"};
        QTest::newRow("May 2025") << "2025-05-10" << QStringList{"hsn(b2b).csv", "hsn(b2c).csv"};
    }
    void hsnSummaryBeforeItsSplit()
    {
        QFETCH(QString, day);
        QFETCH(QStringList, files);
        Gstr1::Input in = december();
        in.month = QDate::fromString(day, Qt::ISODate);
        for (const char *customer : {"c1", ""}) {
            QJsonObject o = obj(R"({"status":"completed","taxPrice":5,"totalPrice":105,
                "orderItems":[{"product":"tea","name":"Tea","qty":1,"price":100,"gstRate":5,"hsnCode":"0902"}]})");
            o["_id"] = QString("s") + customer;
            o["customer"] = customer;
            o["createdAt"] = day + "T06:00:00Z";
            in.orders.append(o);
        }
        const Gstr1::Result r = Gstr1::build(in);
        QStringList names;
        for (const Gstr1::File &f : r.files)
            if (f.name.startsWith("hsn"))
                names << f.name;
        QCOMPARE(names, files);
        if (files.size() == 1)
            QCOMPARE(rowsOf(r, "hsn.csv").value(1),
                     (QStringList{"0902", "Tea", "PCS-PIECES", "2", "210.00", "5", "200.00", "0.00", "5.00", "5.00", ""}));
    }

    // What cannot go where it belongs is said, not dropped in silence.
    void needsALook_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        QTest::newRow("B2B sale without a number")
            << R"({"_id":"aaaa1111","status":"completed","createdAt":"2026-12-04T06:00:00Z","customer":"c1",
                   "taxPrice":18,"totalPrice":118,"orderItems":[{"product":"soap","qty":1,"price":100,"gstRate":18,"hsnCode":"3401"}]})"
            << "Sale #aaaa1111 (04-Dec-2026): a B2B sale without an invoice number is left out of b2b,sez,de.csv"
            << "hsn(b2b).csv" << 1;
        QTest::newRow("B2B return without a credit-note number")
            << R"({"_id":"bbbb2222","status":"returned","createdAt":"2026-11-04T06:00:00Z","returnedAt":"2026-12-06T06:00:00Z",
                   "invoiceNo":"A/2026-27/00050","customer":"c1","taxPrice":18,"totalPrice":118,
                   "orderItems":[{"product":"soap","qty":1,"price":100,"gstRate":18,"hsnCode":"3401"}]})"
            << "Invoice A/2026-27/00050, returned 06-Dec-2026: the return has no credit-note number and is left out of cdnr.csv"
            << "hsn(b2b).csv" << 1;
        QTest::newRow("product gone, rate from the bill")
            << R"({"_id":"cccc3333","status":"completed","createdAt":"2026-12-04T06:00:00Z","invoiceNo":"A/2026-27/00060",
                   "taxPrice":12,"totalPrice":112,"orderItems":[{"product":"gone","name":"Old Stock","qty":1,"price":100}]})"
            << "Invoice A/2026-27/00060: no rate with the sale nor in the catalogue for Old Stock; taken as 12% from the bill's tax"
            << "b2cs.csv" << 1;
        QTest::newRow("no HSN code")
            << R"({"_id":"dddd4444","status":"completed","createdAt":"2026-12-04T06:00:00Z","invoiceNo":"A/2026-27/00061",
                   "taxPrice":5,"totalPrice":105,"orderItems":[{"product":"loose","name":"Loose Sugar","qty":1,"price":100,"gstRate":5,"hsnCode":""}]})"
            << "Invoice A/2026-27/00061: no HSN code for Loose Sugar" << "hsn(b2c).csv" << 1;
    }
    void needsALook()
    {
        QFETCH(QString, order);
        QFETCH(QString, warning);
        QFETCH(QString, file);
        QFETCH(int, rows);
        Gstr1::Input in = december();
        in.orders = {QJsonDocument::fromJson(order.toUtf8()).object()};
        const Gstr1::Result r = Gstr1::build(in);
        QVERIFY2(std::any_of(r.warnings.cbegin(), r.warnings.cend(), [&](const QString &w) { return w.startsWith(warning); }),
                 qPrintable(r.warnings.join('\n')));
        QCOMPARE(rowsOf(r, file).size() - 1, rows);
    }

    // Names a spreadsheet would run, or the utility's patterns refuse, are cleaned.
    void textCells()
    {
        Gstr1::Input in = december();
        in.customers["c1"].name = "=HYPERLINK(\"x\") Ravi & Sons, Pvt. Ltd.™";
        in.orders = {obj(R"({"_id":"e1","status":"completed","createdAt":"2026-12-04T06:00:00Z","invoiceNo":"A/2026-27/00070",
            "customer":"c1","taxPrice":5,"totalPrice":105,
            "orderItems":[{"product":"x","name":"@Tea (Assam), 1kg — fresh","qty":1,"price":100,"gstRate":5,"hsnCode":"0902"}]})")};
        const Gstr1::Result r = Gstr1::build(in);
        QCOMPARE(rowsOf(r, "b2b,sez,de.csv").value(1).value(1), QStringLiteral("HYPERLINK(x) Ravi & Sons, Pvt. Ltd."));
        QCOMPARE(rowsOf(r, "hsn(b2b).csv").value(1).value(1), QStringLiteral("Tea Assam 1kg fresh"));
    }

    void unregisteredShop()
    {
        Gstr1::Input in = december();
        in.seller = TaxInvoice::Seller::fromUser(obj(R"({"shopState":"29"})"));
        const Gstr1::Result r = Gstr1::build(in);
        QVERIFY(r.files.isEmpty());
        QCOMPARE(r.warnings.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstGstr1)
#include "tst_gstr1.moc"
