// The sales register against a recording fake server: what a reload asks for, which orders the
// search keeps, the chips, the pages of a long range, returns (asked, sent once, refused) and
// the export file's exact bytes.
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "lists/OrderPager.h"
#include "orders/OrdersScreenModel.h"
#include "providers/OrderProvider.h"
#include "shell/MessageBar.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

using Response = FakeHttpServer::Response;

namespace {
class FixedClock : public Clock {
public:
    QDateTime at = QDateTime(QDate(2026, 12, 14), QTime(15, 0));
    QDateTime now() const override { return at; }
};

struct Register {
    ApiFixture api;
    ScriptedDialogs dialogs;
    MessageBar messages;
    FixedClock clock;
    OrderProvider orders{api.client};
    FixedFolders folders;
    OrdersScreenModel model;
    Register()
    {
        api.signIn();
        model.setContext({.messages = &messages, .dialogs = &dialogs, .clock = &clock, .folders = &folders});
        model.setOrders(&orders);
    }
    QUrlQuery lastQuery() const { return QUrlQuery(api.server.requestsTo("GET", "/api/orders").last().query); }
};

QByteArray threeOrders()
{
    return R"([
      {"_id":"aaaa0000A1B2","status":"completed","totalPrice":500,"createdAt":"2026-12-10T10:00:00Z","customerInfo":{"name":"Asha","phone":"+919876543210"}},
      {"_id":"bbbb1111c3d4","status":"Completed","totalPrice":200,"createdAt":"2026-12-09T10:00:00Z","customerInfo":{"name":"Ravi"}},
      {"_id":"cccc2222a1b2","status":"returned","totalPrice":100,"createdAt":"2026-12-08T10:00:00Z"}])";
}

QStringList ids(OrdersScreenModel &m)
{
    QStringList list;
    for (int i = 0; i < m.orders()->rowCount(); ++i)
        list << m.orders()->index(i).data(OrderListModel::IdRole).toString();
    return list;
}
} // namespace

class TstOrdersScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    // The query of a reload and the orders the search keeps.
    void reloadAsksAndFilters_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filterPhone");
        QTest::addColumn<QString>("sentPhone");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no search") << "customer" << "" << "" << "" << QStringList{"aaaa0000A1B2", "bbbb1111c3d4", "cccc2222a1b2"};
        QTest::newRow("order id, any case") << "orderId" << "a1b2" << "" << "" << QStringList{"aaaa0000A1B2", "cccc2222a1b2"};
        QTest::newRow("customer name") << "customer" << "RAV" << "" << "" << QStringList{"bbbb1111c3d4"};
        QTest::newRow("walk-in has no name to match") << "customer" << "walk" << "" << "" << QStringList{};
        QTest::newRow("phone search wins over the filter") << "phone" << "98765" << "11111" << "98765"
                                                           << QStringList{"aaaa0000A1B2", "bbbb1111c3d4", "cccc2222a1b2"};
        QTest::newRow("filter phone") << "customer" << "" << "11111" << "11111"
                                      << QStringList{"aaaa0000A1B2", "bbbb1111c3d4", "cccc2222a1b2"};
    }
    void reloadAsksAndFilters()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QString, filterPhone);
        QFETCH(QString, sentPhone);
        QFETCH(QStringList, shown);
        Register r;
        r.api.server.on("GET", "/api/orders", Response::json(200, threeOrders()));
        r.model.setSearchType(type);
        r.model.setSearchText(text);
        r.model.setCustomerPhone(filterPhone);
        r.model.setStatus("completed");
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        QCOMPARE(ids(r.model), shown);
        const QUrlQuery q = r.lastQuery();
        QCOMPARE(q.queryItemValue("customerPhone"), sentPhone);
        QCOMPARE(q.queryItemValue("status"), QString("completed"));
        QVERIFY(!q.hasQueryItem("paymentMethod"));
        QCOMPARE(q.queryItemValue("startDate", QUrl::FullyDecoded), QString("2026-11-14T15:00:00.000"));
        QCOMPARE(q.queryItemValue("endDate", QUrl::FullyDecoded), QString("2026-12-14T15:00:00.000"));
    }

    // Chips appear only with a filter or search; removing one reloads without it. A picked
    // range runs from the first day's midnight to the end of the last day.
    void chipsAndRange()
    {
        Register r;
        r.api.server.on("GET", "/api/orders", Response::json(200, "[]"));
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        QVERIFY(r.model.chips().isEmpty());
        r.model.setStatus("completed");
        QStringList texts;
        for (const QVariant &c : r.model.chips())
            texts << c.toMap().value("text").toString();
        QCOMPARE(texts, (QStringList{"Nov 14 - Dec 14", "completed"}));
        const int before = r.api.server.requestsTo("GET", "/api/orders").size();
        r.model.removeChip("status");
        QTRY_COMPARE(int(r.api.server.requestsTo("GET", "/api/orders").size()), before + 1);
        QVERIFY(!r.lastQuery().hasQueryItem("status"));
        QVERIFY(r.model.chips().isEmpty());

        r.model.setRangeIso("2026-12-01", "2026-12-31");
        QCOMPARE(r.model.startDate(), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        // Days after today cannot be picked.
        QCOMPARE(r.model.endDate(), QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 999)));
        r.model.setSearchType("orderId");
        r.model.setSearchText("x");
        r.model.setSearchType("phone");
        QCOMPARE(r.model.searchText(), QString());
    }

    // More orders than one page: each further page asks up to the oldest order seen, orders
    // sharing that moment are not counted twice, and the pages end at a short one.
    void longRangeComesPageByPage()
    {
        Register r;
        QList<QJsonObject> all;
        for (int i = 0; i < 7; ++i) {
            // Two orders share each timestamp.
            const QDateTime t = QDateTime(QDate(2026, 12, 10), QTime(12, 0), Qt::UTC).addSecs(-3600 * (i / 2));
            all << QJsonObject{{"_id", QString("o%1").arg(i)}, {"status", "completed"},
                               {"createdAt", t.toString(Qt::ISODateWithMs)}};
        }
        r.api.server.on("GET", "/api/orders", [&](const FakeHttpServer::Request &req) {
            const QUrlQuery q(req.query);
            const int limit = q.queryItemValue("limit").toInt();
            const QDateTime end = QDateTime::fromString(q.queryItemValue("endDate", QUrl::FullyDecoded), Qt::ISODateWithMs);
            QJsonArray page;
            for (const QJsonObject &o : all)
                if (page.size() < limit && (!end.isValid() || QDateTime::fromString(o["createdAt"].toString(), Qt::ISODateWithMs) <= end))
                    page.append(o);
            return Response{200, QJsonDocument(page).toJson()};
        });
        QList<double> progress;
        OrderQuery query;
        const QJsonArray got = await(OrderPager::fetchAll(
            &r.orders, query, QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC),
            QDateTime(QDate(2026, 12, 10), QTime(12, 0), Qt::UTC),
            [&](const QJsonArray &, double p) { progress << p; }, 3));
        QStringList gotIds;
        for (const QJsonValue &v : got)
            gotIds << v.toObject().value("_id").toString();
        QCOMPARE(gotIds, (QStringList{"o0", "o1", "o2", "o3", "o4", "o5", "o6"}));
        QVERIFY(progress.size() >= 3);
        QCOMPARE(progress.last(), 1.0);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    }

    // A failed page fails the export (no file that looks complete); the first page failing
    // shows "No orders found" without a message, as a failed load does.
    void failedPages()
    {
        Register r;
        QTemporaryDir dir;
        r.folders.path = dir.path();
        r.api.server.on("GET", "/api/orders", Response::json(500, R"({"message":"Database is down"})"));
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        QCOMPARE(r.model.orders()->rowCount(), 0);
        QVERIFY(!r.messages.visible());
        await(r.model.exportAsync());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(r.messages.text(), QString("Error: Database is down"));
    }

    // Return: asked first, sent once however often it is asked for, only for a completed
    // order; a refused return changes nothing and brings the sheet back.
    void returnOrder_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariantList>("answers"); // sheet, question, [sheet again]
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("puts");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("returned") << 0 << QVariantList{"return", true} << 200 << 1 << "Order returned successfully"
                                  << QStringList{"orderDetail", "confirm"};
        QTest::newRow("any letter case") << 1 << QVariantList{"return", true} << 200 << 1 << "Order returned successfully"
                                         << QStringList{"orderDetail", "confirm"};
        QTest::newRow("cancelled") << 0 << QVariantList{"return", false, QVariant()} << 200 << 0 << ""
                                   << QStringList{"orderDetail", "confirm", "orderDetail"};
        QTest::newRow("refused") << 0 << QVariantList{"return", true, QVariant()} << 400 << 1
                                 << "Error: This order has already been returned"
                                 << QStringList{"orderDetail", "confirm", "orderDetail"};
        QTest::newRow("server away") << 0 << QVariantList{"return", true, QVariant()} << 503 << 1
                                     << "A return needs the server, which cannot be reached now. Try again when the connection is back."
                                     << QStringList{"orderDetail", "confirm", "orderDetail"};
        // No question and no request: the sheet simply comes back.
        QTest::newRow("not completed") << 2 << QVariantList{"return", QVariant()} << 200 << 0 << ""
                                       << QStringList{"orderDetail", "orderDetail"};
    }
    void returnOrder()
    {
        QFETCH(int, row);
        QFETCH(QVariantList, answers);
        QFETCH(int, status);
        QFETCH(int, puts);
        QFETCH(QString, message);
        QFETCH(QStringList, opened);
        Register r;
        r.api.server.on("GET", "/api/orders", Response::json(200, threeOrders()));
        r.api.server.setFallback([status](const FakeHttpServer::Request &req) {
            if (req.method == "PUT" && req.path.endsWith("/return"))
                return Response::json(status, status == 200 ? R"({"_id":"x","status":"returned"})"
                                                            : R"({"message":"This order has already been returned"})");
            return Response::json(404, "{}");
        });
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        for (const QVariant &a : answers)
            r.dialogs.script << ScriptedDialogs::reply(a);
        await(r.model.detailFlow(row));
        QCOMPARE(r.dialogs.opened, opened);
        int sent = 0;
        for (const auto &req : r.api.server.requests())
            sent += req.method == "PUT";
        QCOMPARE(sent, puts);
        QCOMPARE(r.messages.text(), message);
        QTRY_VERIFY(!r.model.loading());
        QCOMPARE(r.model.orders()->rowCount(), 3);
    }

    // Two quick presses on Return: one request.
    void returnIsSentOnce()
    {
        Register r;
        r.api.server.on("GET", "/api/orders", Response::json(200, threeOrders()));
        r.api.server.on("PUT", "/api/orders/aaaa0000A1B2/return", [](const FakeHttpServer::Request &) {
            Response hang;
            hang.hang = true;
            return hang;
        });
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        const QJsonObject order = r.model.orders()->recordAt(0);
        r.dialogs.script << ScriptedDialogs::reply(true) << ScriptedDialogs::reply(true);
        auto first = r.model.returnFlow(order);
        QTRY_VERIFY(r.model.returning());
        QCOMPARE(await(r.model.returnFlow(order)), false);
        QTRY_COMPARE(r.api.server.hungCount(), 1);
        QVERIFY(r.api.server.answerHung(Response::json(200, "{}")));
        QCOMPARE(await(std::move(first)), true);
        QCOMPARE(int(r.api.server.requestsTo("PUT", "/api/orders/aaaa0000A1B2/return").size()), 1);
    }

    // The accountant's file, byte for byte: BOM, CRLF, local time, quoted names, due worked out.
    void exportFileBytes()
    {
        QJsonArray orders = QJsonDocument::fromJson(R"([
            {"_id":"o1","createdAt":"2026-12-01T10:00:00Z","paymentMethod":"Online",
             "status":"completed","itemsPrice":847.46,"taxPrice":152.54,"discountPrice":0,"totalPrice":1000,"payedAmount":600,"creditUsed":100},
            {"_id":"o2","createdAt":"2026-12-02T18:45:00Z","status":"returned","itemsPrice":"50","totalPrice":50,"payedAmount":50}])").array();
        QJsonObject first = orders[0].toObject();
        first.insert("customerInfo", QJsonObject{{"name", QStringLiteral("Sharma, R \"Raju\"")}});
        orders[0] = first;
        const QByteArray expected = "\xEF\xBB\xBF"
            "Order,Date,Customer,Payment Method,Status,Items Price,Tax,Discount,Total,Paid,Wallet Used,Due\r\n"
            "o1,2026-12-01 15:30,\"Sharma, R \"\"Raju\"\"\",Online,completed,847.46,152.54,0.00,1000.00,600.00,100.00,300.00\r\n"
            "o2,2026-12-03 00:15,Walk-in,Cash,returned,50.00,0.00,0.00,50.00,50.00,0.00,0.00\r\n";
        QCOMPARE(OrdersScreenModel::ordersCsv(orders, QDateTime()), expected);
    }

    // The export lands in the folder under a free name with the whole range.
    void exportSavesTheFile()
    {
        Register r;
        QTemporaryDir dir;
        r.folders.path = dir.path();
        r.api.server.on("GET", "/api/orders", Response::json(200, threeOrders()));
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        await(r.model.exportAsync());
        await(r.model.exportAsync());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Orders 2026-11-14 to 2026-12-14 (2).csv", "Orders 2026-11-14 to 2026-12-14.csv"}));
        QFile file(dir.filePath("Orders 2026-11-14 to 2026-12-14.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("\r\n"), 4);
        QVERIFY(r.messages.text().startsWith("Saved 3 orders to "));
    }
};

QTEST_MAIN(TstOrdersScreen)
#include "tst_ordersscreen.moc"
