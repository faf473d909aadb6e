// GSTR-1 files from the reference backend: what it stores of a sale (lines' rates and HSN codes,
// the moment of an offline sale, the customer it links by mobile, credit-note numbers) is what
// the files are made of, and its date filter takes the month's bounds in India time.
#include "ReferenceBackend.h"
#include "TestSupport.h"
#include "orders/Gstr1ExportModel.h"
#include "providers/AuthProvider.h"
#include "providers/OrderProvider.h"
#include "providers/ProductProvider.h"
#include "shell/MessageBar.h"
#include <QJsonArray>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

namespace {
OrderedJson line(const QString &product, const QString &name, int qty, double price)
{
    return OrderedJson().add("product", product).add("name", name).add("qty", qty).add("price", price);
}

// A completed cash sale, paid in full, sold at `soldAt` (as a till that was offline sends it).
OrderedJson sale(const QList<OrderedJson> &lines, double items, double tax, const QString &buyer, const QString &phone,
                 const QString &invoiceNo, const QDateTime &soldAt)
{
    return OrderedJson()
        .add("orderItems", lines)
        .add("itemsPrice", items)
        .add("taxPrice", tax)
        .add("discountPrice", 0)
        .add("totalPrice", items + tax)
        .add("paymentMethod", "Cash")
        .add("payedAmount", items + tax)
        .add("creditUsed", 0)
        .add("status", "completed")
        .add("customerInfo", OrderedJson().add("name", buyer).add("phone", phone))
        .add("invoiceNo", invoiceNo)
        .add("soldAt", soldAt.toString(Qt::ISODate));
}

QStringList linesOf(const QString &folder, const QString &file)
{
    QFile f(QDir(folder).filePath(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    lines.removeAll(QString());
    return lines;
}
} // namespace

class Gstr1Backend : public QObject {
    Q_OBJECT
    ReferenceBackend m_backend;

private slots:
    void initTestCase() { QVERIFY2(m_backend.start(), qPrintable(m_backend.error())); }
    void cleanupTestCase() { m_backend.finish(); }

    void lastMonthAndThisMonthsReturn()
    {
        ApiService &api = m_backend.client;
        AuthProvider auth(api, &m_backend.prefs, nullptr);
        await(auth.registerAccount("Kaveri Stores", "kaveri@gst.in", "secret1", "Grocery"));
        const ShopDetails shop{.legalName = "Kaveri Stores LLP", .address = "Mysuru", .state = "29", .gstin = "29AAGCB7383J1Z4"};
        await(auth.updateProfile("Kaveri", "kaveri@gst.in", "", "Grocery", shop));
        ProductProvider products{api};
        await(products.addProduct(OrderedJson().add("name", "Tea").add("price", 100).add("gstRate", 5).add("hsnCode", "0902")
                                      .add("stock", 100).add("category", "Tea").add("sale_unit", "Piece (pc)")));
        await(products.addProduct(OrderedJson().add("name", "Soap").add("price", 40).add("gstRate", 18).add("hsnCode", "3401")
                                      .add("stock", 100).add("category", "Soap")));
        await(products.fetchProducts(true));
        QString tea, soap;
        for (const PackedRecord &p : products.products())
            (p.value("name").toString() == "Tea" ? tea : soap) = p.value("_id").toString();
        await(api.post("/customers", OrderedJson().add("name", "Ravi Traders").add("mobile", "9876543210")
                                         .add("gstin", "29AABCR1234K1ZD")));

        // Two sales in the middle of last month (India time): one to the registered buyer, found
        // by the backend through the mobile number; the first is returned today with a credit note.
        const QDate lastMonth = Gstr1ExportModel::lastMonth(QDateTime::currentDateTime());
        const QDateTime mid(lastMonth.addDays(14), QTime(12, 0), QTimeZone(19800));
        const QString fy = Gst::financialYear(lastMonth);
        const QJsonObject b2b = (await(api.post("/orders", sale({line(tea, "Tea", 2, 100), line(soap, "Soap", 1, 40)}, 240,
                                                                        17.2, "Ravi", "+91 98765 43210",
                                                                        "A/" + fy + "/00001", mid)))).toObject();
        QVERIFY2(!b2b.value("customer").toString().isEmpty(), "the backend linked no customer");
        await(api.post("/orders", sale({line(soap, "Soap", 3, 40)}, 120, 21.6, "Walk-in", "", "A/" + fy + "/00003",
                                       mid.addSecs(3600))));
        const QString cn = "A-CN/" + Gst::financialYear(QDate::currentDate()).mid(2) + "/0001";
        await(api.put("/orders/" + b2b.value("_id").toString() + "/return", OrderedJson().add("creditNoteNo", cn)));

        QTemporaryDir dir;
        FixedFolders folders(dir.path());
        MessageBar messages;
        OrderProvider orders{api};
        Gstr1ExportModel model;
        model.setContext({.messages = &messages, .folders = &folders, .api = &api});
        model.setHolders(&orders, &products, &auth);
        model.reset();
        await(model.writeAsync());
        QVERIFY2(!model.failed(), qPrintable(model.statusText()));
        const QString last = dir.filePath("GSTR-1 " + lastMonth.toString("yyyy-MM"));
        const QString day = QLocale::c().toString(mid.date(), "dd-MMM-yyyy");
        QCOMPARE(linesOf(last, "b2b,sez,de.csv").mid(1),
                 (QStringList{"29AABCR1234K1ZD,Ravi Traders,A/" + fy + "/00001," + day + ",257.20,29-Karnataka,N,,Regular B2B,,5,200.00,",
                              "29AABCR1234K1ZD,Ravi Traders,A/" + fy + "/00001," + day + ",257.20,29-Karnataka,N,,Regular B2B,,18,40.00,"}));
        QCOMPARE(linesOf(last, "b2cs.csv").mid(1), QStringList{"OE,29-Karnataka,18,,120.00,,"});
        QCOMPARE(linesOf(last, "hsn(b2c).csv").mid(1),
                 QStringList{"3401,Soap,NOS-NUMBERS,3,141.60,18,120.00,0.00,10.80,10.80,"});
        // 00002 was never booked.
        QCOMPARE(linesOf(last, "docs.csv").mid(1),
                 QStringList{"Invoices for outward supply,A/" + fy + "/00001,A/" + fy + "/00003,3,1"});
        QCOMPARE(model.warnings()->stringList(), QStringList{});

        // This month: the credit note only.
        model.step(1);
        await(model.writeAsync());
        QVERIFY2(!model.failed(), qPrintable(model.statusText()));
        const QString now = dir.filePath("GSTR-1 " + lastMonth.addMonths(1).toString("yyyy-MM"));
        const QString today = QLocale::c().toString(QDateTime::currentDateTime().toTimeZone(QTimeZone(19800)).date(), "dd-MMM-yyyy");
        QCOMPARE(linesOf(now, "cdnr.csv").mid(1),
                 (QStringList{"29AABCR1234K1ZD,Ravi Traders," + cn + "," + today + ",C,29-Karnataka,N,Regular B2B,257.20,,5,200.00,",
                              "29AABCR1234K1ZD,Ravi Traders," + cn + "," + today + ",C,29-Karnataka,N,Regular B2B,257.20,,18,40.00,"}));
        QVERIFY(!QFile::exists(QDir(now).filePath("b2b,sez,de.csv")));
    }
};

QTEST_GUILESS_MAIN(Gstr1Backend)
#include "tst_gstr1backend.moc"
