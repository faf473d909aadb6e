#include <QtTest>
#include "TestSupport.h"
#include "ModelProbe.h"
#include "lists/CustomerListModel.h"
#include "lists/NotificationListModel.h"
#include "lists/OrderListModel.h"
#include "lists/PurchaseOrderListModel.h"
#include "lists/SupplierListModel.h"
#include "providers/CustomerProvider.h"
#include "providers/NotificationProvider.h"
#include "providers/OrderProvider.h"
#include "providers/ProductProvider.h"
#include "providers/PurchaseOrderProvider.h"
#include "providers/SupplierProvider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <ctime>

using Response = FakeHttpServer::Response;
using Request = FakeHttpServer::Request;

namespace {

QByteArray json(const QJsonArray &array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }
QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
QJsonObject object(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// Plays the server's part of the notification channel.
class FakeSocket : public NotificationSocketService {
public:
    Handlers handlers;
    void connect(QString, Handlers h) override { handlers = std::move(h); }
    void disconnect() override { handlers = {}; }
};

QByteArray note(const char *id, const char *type, bool isRead, bool isActive, const char *updatedAt)
{
    return QStringLiteral(R"({"_id":"%1","type":"%2","title":"T %1","message":"M","isRead":%3,"isActive":%4,"updatedAt":"%5"})")
        .arg(QLatin1String(id), QLatin1String(type), isRead ? QStringLiteral("true") : QStringLiteral("false"),
             isActive ? QStringLiteral("true") : QStringLiteral("false"), QLatin1String(updatedAt))
        .toUtf8();
}

struct FixedClock : Clock {
    QDateTime at;
    QDateTime now() const override { return at; }
};

PosProduct posProduct(const QString &id, double price, qint64 stock, double gst = 18)
{
    return PosProduct(id, "Item " + id, std::nullopt, std::nullopt, price, std::nullopt, "Snacks", stock, gst);
}

} // namespace

class TstListModels : public QObject {
    Q_OBJECT
private slots:
    // Times on cards are the shop's local time: pinned to India here.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    // --- customers, suppliers, purchase orders ---

    void customersFollowSearchEditAndDelete()
    {
        ApiFixture f;
        QByteArray answer = R"([{"_id":"c1","name":"Asha"},{"_id":"c2","name":"Ravi"},{"_id":"c3","name":"Meena"}])";
        f.server.on("GET", "/api/customers", [&](const Request &) { return Response::json(200, answer); });
        f.server.on("PUT", "/api/customers/c2", Response::json(200, "{}"));
        f.server.on("DELETE", "/api/customers/c2", Response::json(200, "{}"));
        CustomerProvider customers{f.client};
        CustomerListModel model(&customers);
        attachTester(&model);
        ChangeLog log(&model);
        QSignalSpy loading(&model, &ListModelBase::loadingChanged);

        await(customers.searchCustomers(""));
        QCOMPARE(log.take(), QStringList{"insert 0-2"});
        QCOMPARE(loading.count(), 2);

        await(customers.updateCustomer("c2", OrderedJson().add("name", "Ravi K")));
        QCOMPARE(log.take(), QStringList{"change 1-1"});
        QCOMPARE(column(model, "name"), (QStringList{"Asha", "Ravi K", "Meena"}));

        await(customers.deleteCustomer("c2"));
        QCOMPARE(log.take(), QStringList{"remove 1-1"});

        // A narrower search keeps the rows it still finds.
        answer = R"([{"_id":"c3","name":"Meena"}])";
        await(customers.searchCustomers("mee"));
        QCOMPARE(log.take(), QStringList{"remove 0-0"});

        // A failed search empties the list.
        f.server.on("GET", "/api/customers", Response::json(500, R"({"message":"down"})"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Search Customers Error: "));
        await(customers.searchCustomers(""));
        QCOMPARE(log.take(), QStringList{"remove 0-0"});
        QCOMPARE(model.count(), 0);
    }

    void customerRoles_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QVariantList>("expected");
        const QStringList balance{"balanceLabel", "balanceText", "hasDebt"};
        QTest::newRow("debt") << QByteArray(R"({"creditBalance":-250.4})") << balance << QVariantList{"Debt", "₹250", true};
        QTest::newRow("nothing owed") << QByteArray(R"({"creditBalance":0})") << balance << QVariantList{"Wallet", "₹0", false};
        QTest::newRow("no balance") << QByteArray(R"({})") << balance << QVariantList{"Wallet", "₹0", false};
        QTest::newRow("credit rounds") << QByteArray(R"({"creditBalance":99.5})") << balance << QVariantList{"Wallet", "₹100", false};
        QTest::newRow("blank name") << QByteArray(R"({"name":"   "})") << QStringList{"name", "badgeLetter"}
                                    << QVariantList{"Unknown Customer", "U"};
        QTest::newRow("name and mobile") << QByteArray(R"({"name":" asha ","mobile":"+919876543210"})")
                                         << QStringList{"name", "badgeLetter", "mobile"}
                                         << QVariantList{"asha", "A", "+919876543210"};
    }
    void customerRoles()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, roles);
        QFETCH(QVariantList, expected);
        ApiFixture f;
        QJsonObject c = object(record);
        c.insert("_id", "c1");
        f.server.on("GET", "/api/customers", Response::json(200, json(QJsonArray{c})));
        CustomerProvider customers{f.client};
        CustomerListModel model(&customers);
        attachTester(&model);
        await(customers.searchCustomers(""));
        for (int i = 0; i < roles.size(); ++i)
            QCOMPARE(value(model, 0, roles[i].toUtf8()), expected[i]);
        QCOMPARE(value(model, 0, "customerId").toString(), QStringLiteral("c1"));
    }

    void suppliersFollowFetchAndDelete()
    {
        ApiFixture f;
        f.server.on("GET", "/api/supplier",
                    Response::json(200, R"([{"_id":"s1","company":"Agro","name":"Ravi","phone":"98765"},{"_id":"s2","company":""},{"_id":"s3"}])"));
        f.server.on("DELETE", "/api/supplier/s1", Response::json(200, "{}"));
        SupplierProvider suppliers{f.client};
        SupplierListModel model(&suppliers);
        attachTester(&model);
        ChangeLog log(&model);

        await(suppliers.fetchSuppliers("u1"));
        QCOMPARE(log.take(), QStringList{"insert 0-2"});
        QCOMPARE(column(model, "title"), (QStringList{"Agro", "", "Unknown"}));
        QCOMPARE(column(model, "avatarLetter"), (QStringList{"A", "S", "S"}));
        QCOMPARE(column(model, "contactName"), (QStringList{"Ravi", "N/A", "N/A"}));
        QCOMPARE(column(model, "phone"), (QStringList{"98765", "N/A", "N/A"}));

        await(suppliers.deleteSupplier("s1"));
        QCOMPARE(log.take(), QStringList{"remove 0-0"});

        // A failed listing leaves no suppliers.
        f.server.on("GET", "/api/supplier", Response::json(500, "{}"));
        await(suppliers.fetchSuppliers("u1"));
        QCOMPARE(log.take(), QStringList{"remove 0-1"});
    }

    void purchaseOrdersFollowListCreateAndReceive()
    {
        ApiFixture f;
        const auto order = [](const char *id, const char *status, const char *supplier) {
            return QStringLiteral(R"({"_id":"%1","order_no":"PO-%1","status":"%2","supplier":{"supplier_id":"s1","name":"%3"},)"
                                  R"("total_order_price":1249.5,"total_items":3,"createdAt":"2025-01-05T10:00:00"})")
                .arg(QLatin1String(id), QLatin1String(status), QLatin1String(supplier))
                .toUtf8();
        };
        f.server.on("GET", "/api/purchaseOrders",
                    Response::json(200, R"({"purchaseOrders":[)" + order("o1", "pending", "agro") + ","
                                            + order("o2", "Completed", "") + R"(],"page":1,"totalPages":1,"totalCount":2})"));
        f.server.on("POST", "/api/purchaseOrders", Response::json(201, order("o3", "pending", "Mills")));
        f.server.on("PUT", "/api/purchaseOrders/o1/receive", Response::json(200, order("o1", "partial", "agro")));
        PurchaseOrderProvider orders{f.client};
        PurchaseOrderListModel model(&orders);
        attachTester(&model);
        ChangeLog log(&model);

        await(orders.fetchPurchaseOrders());
        QCOMPARE(log.take(), QStringList{"insert 0-1"});
        QCOMPARE(column(model, "badgeLetter"), (QStringList{"A", "S"}));
        QCOMPARE(column(model, "statusText"), (QStringList{"PENDING", "COMPLETED"}));
        QCOMPARE(column(model, "statusKey"), (QStringList{"pending", "completed"}));
        QCOMPARE(column(model, "canReceive"), (QStringList{"true", "false"}));
        QCOMPARE(value(model, 0, "dateText").toString(), QStringLiteral("Jan 05, 2025"));
        QCOMPARE(value(model, 0, "itemsText").toString(), QStringLiteral("3 items"));
        QCOMPARE(value(model, 0, "totalText").toString(), QStringLiteral("₹1250"));

        // A created order goes to the front.
        await(orders.createPurchaseOrder("s1", {POItem{"p1", "Tea", "", 10, 2}}));
        QCOMPARE(log.take(), QStringList{"insert 0-0"});

        await(orders.receivePurchaseOrder("o1", {ReceiptEntry{"p1", 1}}));
        QCOMPARE(log.take(), QStringList{"change 1-1"});
        QCOMPARE(value(model, 1, "statusText").toString(), QStringLiteral("PARTIAL"));

        // A failed listing empties the list (the screen shows the holder's error).
        f.server.on("GET", "/api/purchaseOrders", Response::json(500, "{}"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Fetch Purchase Orders Error: "));
        await(orders.fetchPurchaseOrders());
        QCOMPARE(log.take(), QStringList{"remove 0-2"});
    }

    // --- orders register ---

    void ordersFollowReloads()
    {
        ApiFixture f;
        QByteArray answer = R"([{"_id":"o1","status":"completed","customerInfo":{"name":"Asha"}},)"
                            R"({"_id":"o2","status":"pending","customerInfo":{"name":"Ravi"}}])";
        f.server.on("GET", "/api/orders", [&](const Request &) { return Response::json(200, answer); });
        auto *holder = new OrderProvider{f.client};
        OrderListModel model(holder);
        attachTester(&model);
        ChangeLog log(&model);
        QSignalSpy loading(&model, &ListModelBase::loadingChanged);

        const OrderQuery query{std::nullopt, QString("2025-03-31T00:00:00.000"), "Cash", QString("2025-03-01T00:00:00.000"), ""};
        await(model.reload(query));
        QVERIFY(f.server.last().query.startsWith("startDate=2025-03-01T00"));
        QVERIFY(f.server.last().query.contains("&paymentMethod=Cash&"));
        QCOMPARE(log.take(), QStringList{"insert 0-1"});
        QCOMPARE(loading.count(), 2);
        QVERIFY(!model.loading());

        // The same orders again, one of them returned since.
        answer.replace("pending", "returned");
        await(model.reload(query));
        QCOMPARE(log.take(), QStringList{"change 1-1"});
        QCOMPARE(value(model, 1, "statusText").toString(), QStringLiteral("RETURNED"));

        // The screen's own search narrows what is shown.
        await(model.reload(query, [](const QJsonObject &o) { return o.value("_id") == QJsonValue("o2"); }));
        QCOMPARE(log.take(), QStringList{"remove 0-0"});
        QCOMPARE(column(model, "orderId"), QStringList{"o2"});

        delete holder;
        QCOMPARE(log.take(), QStringList{"remove 0-0"});
    }

    void onlyTheLastOrdersReloadIsShown()
    {
        ApiFixture f;
        int calls = 0;
        f.server.on("GET", "/api/orders", [&](const Request &) {
            return ++calls == 1 ? Response{200, R"([{"_id":"old"}])", "application/json", true}
                                : Response::json(200, R"([{"_id":"new"}])");
        });
        OrderProvider holder{f.client};
        OrderListModel model(&holder);
        attachTester(&model);
        auto first = model.reload({});
        QTRY_COMPARE(f.server.hungCount(), 1);
        await(model.reload({}));
        QCOMPARE(column(model, "orderId"), QStringList{"new"});
        QVERIFY(f.server.answerHung(Response::json(200, R"([{"_id":"old"}])")));
        await(std::move(first));
        QCOMPARE(column(model, "orderId"), QStringList{"new"});
        QVERIFY(!model.loading());
    }

    void orderRoles_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("partial paid") << QByteArray(R"({"paymentStatus":"partial_paid"})") << QByteArray("paymentStatusText") << QVariant("PARTIAL PAID");
        QTest::newRow("refunded") << QByteArray(R"({"paymentStatus":"refunded"})") << QByteArray("paymentStatusText") << QVariant("REFUNDED");
        QTest::newRow("paid from isPaid") << QByteArray(R"({"isPaid":true})") << QByteArray("paymentStatusText") << QVariant("PAID");
        QTest::newRow("unpaid without either") << QByteArray(R"({})") << QByteArray("paymentStatusText") << QVariant("UNPAID");
        QTest::newRow("payment key") << QByteArray(R"({"paymentStatus":"Partial_Paid"})") << QByteArray("paymentStatusKey") << QVariant("partial_paid");
        QTest::newRow("return for Completed") << QByteArray(R"({"status":"Completed"})") << QByteArray("canReturn") << QVariant(true);
        QTest::newRow("no return for returned") << QByteArray(R"({"status":"returned"})") << QByteArray("canReturn") << QVariant(false);
        QTest::newRow("status defaults to pending") << QByteArray(R"({})") << QByteArray("statusText") << QVariant("PENDING");
        QTest::newRow("short number") << QByteArray(R"({"_id":"65f0c0ffee1234abcd"})") << QByteArray("shortNumber") << QVariant("#1234abcd");
        QTest::newRow("walk-in") << QByteArray(R"({})") << QByteArray("customerName") << QVariant("Walk-in");
        QTest::newRow("cash by default") << QByteArray(R"({})") << QByteArray("isCash") << QVariant(true);
        QTest::newRow("online") << QByteArray(R"({"paymentMethod":"Online"})") << QByteArray("isCash") << QVariant(false);
        QTest::newRow("whole rupees") << QByteArray(R"({"totalPrice":1249.5})") << QByteArray("totalText") << QVariant("₹1250");
        QTest::newRow("item count") << QByteArray(R"({"orderItems":[{"name":"a"},{"name":"b"}]})") << QByteArray("itemsText") << QVariant("2 items");
        QTest::newRow("time with an offset") << QByteArray(R"({"createdAt":"2025-01-05T14:30:00+05:30"})")
                                             << QByteArray("timeText") << QVariant("Jan 05, 2025 • 02:30 PM");
        QTest::newRow("UTC time shown locally") << QByteArray(R"({"createdAt":"2025-01-05T04:30:00.000Z"})")
                                                << QByteArray("timeText") << QVariant("Jan 05, 2025 • 10:00 AM");
        QTest::newRow("local day after the UTC one") << QByteArray(R"({"createdAt":"2025-01-04T19:30:00Z"})")
                                                     << QByteArray("timeText") << QVariant("Jan 05, 2025 • 01:00 AM");
        QTest::newRow("no time: the clock's") << QByteArray(R"({})") << QByteArray("timeText") << QVariant("Mar 01, 2025 • 09:05 AM");
    }
    void orderRoles()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, role);
        QFETCH(QVariant, expected);
        QJsonObject o = object(record);
        if (!o.contains("_id"))
            o.insert("_id", "o1");
        FixedClock clock;
        clock.at = QDateTime(QDate(2025, 3, 1), QTime(9, 5));
        ApiService api;
        OrderProvider holder{api};
        OrderListModel model(&holder);
        model.setClock(&clock);
        attachTester(&model);
        model.setOrders(QJsonArray{o});
        QCOMPARE(value(model, 0, role), expected);
    }

    // --- notifications ---

    void notificationsFollowTheFeed()
    {
        ApiFixture api;
        // Already in feed order: active newest first, then the inactive one.
        api.server.on("GET", "/api/notifications",
                      Response::json(200, "[" + note("n3", "order", false, true, "2025-01-04T00:00:00Z") + ","
                                              + note("n1", "low_stock", false, true, "2025-01-03T00:00:00Z") + ","
                                              + note("n2", "low_stock", true, false, "2025-01-05T00:00:00Z") + "]"));
        api.server.on("PUT", "/api/notifications/n1/read",
                      Response::json(200, note("n1", "low_stock", true, true, "2025-01-07T00:00:00Z")));
        auto *socket = new FakeSocket;
        NotificationProvider feed{api.client, std::unique_ptr<NotificationSocketService>(socket)};
        NotificationListModel model(&feed);
        attachTester(&model);
        ChangeLog log(&model);

        api.signIn("tok");
        feed.bindAuth(NotificationSession{true, QString("tok"), QString("owner-1")});
        QTRY_COMPARE(model.count(), 3);
        QTRY_VERIFY(!model.loading());
        QCOMPARE(log.take(), QStringList{"insert 0-2"});
        QCOMPARE(column(model, "notificationId"), (QStringList{"n3", "n1", "n2"}));

        // A pushed notification takes its place in the feed.
        socket->handlers.onNotificationUpsert(object(R"({"notification":)" + note("n4", "order", false, true, "2025-01-06T00:00:00Z") + "}"));
        QCOMPARE(log.take(), QStringList{"insert 0-0"});

        // Read now, so the newest: it moves to the top and shows as read.
        await(feed.markAsRead("n1"));
        QCOMPARE(log.take(), (QStringList{"move 2-2>0", "change 0-0"}));
        QCOMPARE(column(model, "notificationId"), (QStringList{"n1", "n4", "n3", "n2"}));
        QCOMPARE(column(model, "isRead"), (QStringList{"true", "false", "false", "true"}));

        // Cleared by type: the order notifications are read and inactive, in place.
        socket->handlers.onNotificationsClear(object(R"({"type":"order"})"));
        QCOMPARE(log.take(), QStringList{"change 1-2"});
        QCOMPARE(column(model, "isActive"), (QStringList{"true", "false", "false", "false"}));

        // Signed out: the feed empties.
        feed.bindAuth(NotificationSession{});
        QTRY_COMPARE(model.count(), 0);
        QCOMPARE(log.take(), QStringList{"remove 0-3"});
    }

    void notificationRoles_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("timeText");
        QTest::addColumn<QVariantList>("products");
        QTest::newRow("last triggered first")
            << QByteArray(R"({"lastTriggeredAt":"2025-01-05T14:30:00","updatedAt":"2025-02-01T10:00:00","createdAt":"2025-03-01T10:00:00"})")
            << "05 Jan, 02:30 PM" << QVariantList{};
        QTest::newRow("then updated") << QByteArray(R"({"updatedAt":"2025-02-01T09:05:00","createdAt":"2025-03-01T10:00:00"})")
                                      << "01 Feb, 09:05 AM" << QVariantList{};
        QTest::newRow("then created") << QByteArray(R"({"createdAt":"2025-03-01T22:00:00"})") << "01 Mar, 10:00 PM" << QVariantList{};
        QTest::newRow("no time at all") << QByteArray(R"({})") << "" << QVariantList{};
        QTest::newRow("summary lines")
            << QByteArray(R"({"summary":{"products":[{"name":"Tea","productCode":"P-1","stock":3,"lowStockAlert":10},)"
                          R"({"name":"Dal","productCode":"","stock":0,"lowStockAlert":5},{"name":"Salt","stock":2.9,"lowStockAlert":4}]}})")
            << ""
            << QVariantList{QVariantMap{{"label", "P-1 • Tea"}, {"levelText", "3/10"}},
                            QVariantMap{{"label", "Dal"}, {"levelText", "0/5"}},
                            QVariantMap{{"label", "Salt"}, {"levelText", "2/4"}}};
    }
    void notificationRoles()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, timeText);
        QFETCH(QVariantList, products);
        QJsonObject n = object(record);
        n.insert("_id", "n1");
        ApiService api;
        NotificationProvider feed{api, std::unique_ptr<NotificationSocketService>(new FakeSocket)};
        NotificationListModel model(&feed);
        attachTester(&model);
        feed._upsertNotification(AppNotification::fromJson(n));
        QCOMPARE(value(model, 0, "timeText").toString(), timeText);
        QCOMPARE(value(model, 0, "products").toList(), products);
    }
};

QTEST_GUILESS_MAIN(TstListModels)
#include "tst_listmodels.moc"
