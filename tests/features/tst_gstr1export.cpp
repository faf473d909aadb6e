// "GSTR-1 files" of the orders register against a recording fake server: the month chosen (in
// India time), what is asked for (every page of the month, the returns made in it, the
// buyers, the catalogue), the folder written, and what a failure leaves behind (nothing).
#include "TestSupport.h"
#include "orders/Gstr1ExportModel.h"
#include "providers/AuthProvider.h"
#include "providers/OrderProvider.h"
#include "providers/ProductProvider.h"
#include "shell/MessageBar.h"
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using Response = FakeHttpServer::Response;

namespace {
class FixedClock : public Clock {
public:
    QDateTime at = QDateTime(QDate(2027, 1, 4), QTime(10, 0), QTimeZone(19800));
    QDateTime now() const override { return at; }
};

const char *kShop = R"({"token":"tok-1","_id":"u1","name":"Asha","email":"asha@shop.in","role":"admin","shopState":"29",
    "gstin":"29AAGCB7383J1Z4","shopLegalName":"Sharma Stores"})";

// December's sales; the register answers newest first.
const char *kSales = R"([
 {"_id":"o2","status":"completed","createdAt":"2026-12-20T06:00:00.000Z","invoiceNo":"A/2026-27/00002",
  "taxPrice":10.62,"totalPrice":69.62,"orderItems":[{"product":"biscuits","name":"Biscuits","qty":1,"price":59}]},
 {"_id":"o1","status":"completed","createdAt":"2026-12-02T05:30:00.000Z","invoiceNo":"A/2026-27/00001",
  "customer":"c1","customerInfo":{"name":"Ravi","phone":"9876543210"},"taxPrice":5,"totalPrice":105,
  "orderItems":[{"product":"tea","name":"Tea","qty":1,"price":100,"gstRate":5,"hsnCode":"0902"}]}
])";

// A November sale to the same buyer, returned in December, and one returned in November.
const char *kReturns = R"([
 {"_id":"o3","status":"returned","createdAt":"2026-11-28T06:00:00.000Z","returnedAt":"2026-12-03T07:00:00.000Z",
  "invoiceNo":"A/2026-27/00000","creditNoteNo":"A-CN/26-27/0001","customer":"c1","taxPrice":18,"totalPrice":118,
  "orderItems":[{"product":"soap","name":"Soap","qty":1,"price":100,"gstRate":18,"hsnCode":"3401"}]},
 {"_id":"o4","status":"returned","createdAt":"2026-11-01T06:00:00.000Z","returnedAt":"2026-11-03T07:00:00.000Z",
  "customer":"c9","taxPrice":18,"totalPrice":118,
  "orderItems":[{"product":"soap","name":"Soap","qty":1,"price":100,"gstRate":18,"hsnCode":"3401"}]}
])";

struct Register {
    ApiFixture api;
    MessageBar messages;
    FixedClock clock;
    QTemporaryDir dir;
    FixedFolders folders{dir.path()};
    OrderProvider orders{api.client};
    ProductProvider products{api.client};
    AuthProvider auth{api.client, &api.prefs, nullptr};
    Gstr1ExportModel model;
    explicit Register(const char *user = kShop)
    {
        api.server.on("POST", "/api/auth/login", Response::json(200, user));
        await(auth.login("asha@shop.in", "secret"));
        api.server.on("GET", "/api/orders", [](const FakeHttpServer::Request &r) {
            const bool returns = QUrlQuery(r.query).queryItemValue("status") == "returned";
            return Response::json(200, returns ? kReturns : kSales);
        });
        api.server.on("GET", "/api/customers/c1",
                      Response::json(200, R"({"_id":"c1","name":"Ravi Traders","gstin":"29AABCR1234K1ZD"})"));
        api.server.on("GET", "/api/products", [](const FakeHttpServer::Request &r) {
            if (QUrlQuery(r.query).queryItemValue("page") != "1")
                return Response::json(200, "[]");
            return Response::json(200, R"([{"_id":"biscuits","name":"Biscuits","gstRate":18,"hsnCode":"1905"},
                {"_id":"tea","name":"Tea","gstRate":5,"hsnCode":"0902"}])");
        });
        model.setContext({.messages = &messages, .clock = &clock, .folders = &folders, .api = &api.client});
        model.setHolders(&orders, &products, &auth);
        model.reset();
    }
    QString file(const QString &folder, const QString &name) const
    {
        QFile f(QDir(dir.path()).filePath(folder + "/" + name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList folders_() const { return QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }
};
} // namespace

class TstGstr1Export : public QObject {
    Q_OBJECT
private slots:
    // Last month in India time; forward up to this month, back no earlier than July 2017.
    void monthChoice_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("month");
        QTest::addColumn<bool>("forward");
        QTest::newRow("default: last month") << QDateTime(QDate(2027, 1, 4), QTime(10, 0), QTimeZone(19800)) << 0
                                             << "December 2026" << true;
        // 20:00 on 31 December in UTC is already 1 January in India.
        QTest::newRow("India's new year") << QDateTime(QDate(2026, 12, 31), QTime(20, 0), Qt::UTC) << 0
                                          << "December 2026" << true;
        QTest::newRow("no later than this month") << QDateTime(QDate(2027, 1, 4), QTime(10, 0), QTimeZone(19800)) << 5
                                                  << "January 2027" << false;
        QTest::newRow("a year back") << QDateTime(QDate(2027, 1, 4), QTime(10, 0), QTimeZone(19800)) << -12
                                     << "December 2025" << true;
        QTest::newRow("no earlier than GST") << QDateTime(QDate(2027, 1, 4), QTime(10, 0), QTimeZone(19800)) << -240
                                             << "July 2017" << true;
    }
    void monthChoice()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, step);
        QFETCH(QString, month);
        QFETCH(bool, forward);
        Register r;
        r.clock.at = now;
        r.model.reset();
        r.model.step(step);
        QCOMPARE(r.model.monthText(), month);
        QCOMPARE(r.model.canGoForward(), forward);
        QCOMPARE(r.model.canGoBack(), month != "July 2017");
    }

    // Every request the writing needs, and the folder it leaves: the buyer's GSTIN from the
    // customer book, the old line's rate from the catalogue (and said so), the return of a
    // November sale as a credit note.
    void writesTheMonth()
    {
        Register r;
        await(r.model.writeAsync());
        QVERIFY2(!r.model.failed(), qPrintable(r.model.statusText()));

        const auto orders = r.api.server.requestsTo("GET", "/api/orders");
        QCOMPARE(orders.size(), 2);
        const QUrlQuery sales(orders[0].query), returns(orders[1].query);
        QCOMPARE(sales.queryItemValue("startDate", QUrl::FullyDecoded), QString("2026-12-01T00:00:00.000+05:30"));
        // A sale sent late by an offline till is booked after its moment: up to now.
        QCOMPARE(sales.queryItemValue("endDate", QUrl::FullyDecoded), QString("2027-01-04T10:00:00.000+05:30"));
        QVERIFY(!sales.hasQueryItem("status"));
        QCOMPARE(returns.queryItemValue("status"), QString("returned"));
        QCOMPARE(returns.queryItemValue("startDate", QUrl::FullyDecoded), QString("2025-04-01T00:00:00.000+05:30"));
        QCOMPARE(returns.queryItemValue("endDate", QUrl::FullyDecoded), QString("2027-01-01T00:00:00.000+05:30"));
        // One look-up per buyer of the month; the November return's buyer is not asked for.
        QCOMPARE(r.api.server.requestsTo("GET", "/api/customers/c1").size(), 1);
        QCOMPARE(r.api.server.requestsTo("GET", "/api/customers/c9").size(), 0);

        QCOMPARE(r.folders_(), QStringList{"GSTR-1 2026-12"});
        QCOMPARE(QDir(r.dir.filePath("GSTR-1 2026-12")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"b2b,sez,de.csv", "b2cs.csv", "cdnr.csv", "docs.csv", "hsn(b2b).csv", "hsn(b2c).csv", "notes.txt"}));
        QCOMPARE(r.file("GSTR-1 2026-12", "b2b,sez,de.csv").split("\r\n").value(1),
                 QString("29AABCR1234K1ZD,Ravi Traders,A/2026-27/00001,02-Dec-2026,105.00,29-Karnataka,N,,Regular B2B,,5,100.00,"));
        QCOMPARE(r.file("GSTR-1 2026-12", "b2cs.csv").split("\r\n").value(1), QString("OE,29-Karnataka,18,,59.00,,"));
        QCOMPARE(r.model.warnings()->stringList().size(), 1);
        QVERIFY(r.model.warnings()->stringList()[0].contains("Biscuits taken from the catalogue"));
        QVERIFY(r.file("GSTR-1 2026-12", "notes.txt").contains("Biscuits taken from the catalogue"));
        QVERIFY(r.model.statusText().startsWith("Wrote 6 files for December 2026 (sales: 2, returns: 1)"));
        QVERIFY(r.messages.text().startsWith("GSTR-1 files for December 2026 saved to "));

        // Written again, into a folder of its own.
        await(r.model.writeAsync());
        QCOMPARE(r.folders_(), (QStringList{"GSTR-1 2026-12", "GSTR-1 2026-12 (2)"}));
    }

    // A page that fails writes nothing that could pass for the whole month.
    void failureWritesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("the register") << "/api/orders";
        QTest::newRow("a buyer") << "/api/customers/c1";
    }
    void failureWritesNothing()
    {
        QFETCH(QString, path);
        Register r;
        r.api.server.on("GET", path, Response::json(500, R"({"message":"Database is busy"})"));
        await(r.model.writeAsync());
        QVERIFY(r.model.failed());
        QVERIFY2(r.model.statusText().contains("Database is busy"), qPrintable(r.model.statusText()));
        QVERIFY(r.folders_().isEmpty());
        QVERIFY(!r.model.writing());
    }

    // An unregistered shop is told what to do, and nothing is asked of the backend.
    void unregisteredShop()
    {
        Register r(R"({"token":"tok-1","_id":"u1","name":"Asha","email":"asha@shop.in","role":"admin","shopState":"29"})");
        r.api.server.clear();
        await(r.model.writeAsync());
        QVERIFY(r.model.failed());
        QVERIFY(r.model.statusText().contains("GSTIN"));
        QVERIFY(r.api.server.requests().isEmpty());
    }
};

QTEST_MAIN(TstGstr1Export)
#include "tst_gstr1export.moc"
