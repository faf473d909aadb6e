#include <QtTest>
#include "TestSupport.h"
#include "pos/CartProvider.h"
#include "format/Amounts.h"
#include "providers/OrderProvider.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QUuid>

using Response = FakeHttpServer::Response;
using namespace SaleOrderRecord;

namespace {
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Checkout as the till runs it: the cart's lines and figures, with the cart's sale reference.
QCoro::Task<QJsonObject> checkout(OrderProvider &orders, CartProvider &cart, double paid)
{
    SaleDraft sale = cart.draft();
    sale.payments = {SalePayment{QStringLiteral("Cash"), Amounts::toPaise(paid)}};
    return orders.placeSale(sale);
}

SaleDraft teaAndBuns()
{
    SaleDraft sale;
    // The first line's code travels with it; the second's is malformed and stays off the bill.
    sale.lines = {SaleLine{"p1", "Tea", 1, 1000, 5, "0902"}, SaleLine{"p2", "Bun", 3, 550, 0, "12345"}};
    sale.customer = CustomerInfo{"Asha", "+919876543210"};
    sale.payments = {SalePayment{"Online", 3000}};
    sale.itemsPaise = 2650;
    sale.taxPaise = 150;
    sale.discountPaise = 250;
    sale.totalPaise = 2550;
    sale.creditUsedPaise = 2500;
    return sale;
}

PosProduct tea() { return PosProduct("p1", "Tea", {}, {}, 10, {}, "Drinks", 50, 5); }
} // namespace

class TstOrderProvider : public QObject {
    Q_OBJECT
private slots:
    // A new sale is posted; one that completes a held order is put on that order. Both send
    // the same body, in the same order.
    void placeSaleSendsTheSaleInOrder_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("new sale") << QString() << QByteArray("POST") << "/api/orders";
        QTest::newRow("held order") << "h 1" << QByteArray("PUT") << "/api/orders/h%201";
    }
    void placeSaleSendsTheSaleInOrder()
    {
        QFETCH(QString, held);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        ApiFixture f;
        f.server.on(method, path, Response::json(201, R"({"_id":"o1","status":"completed"})"));
        OrderProvider orders{f.client};
        QSignalSpy spy(&orders, &OrderProvider::changed);
        SaleDraft sale = teaAndBuns();
        if (!held.isEmpty())
            sale.heldOrderId = held;
        const QJsonObject order = await(orders.placeSale(sale));
        QCOMPARE(order.value("_id").toString(), QStringLiteral("o1"));
        QCOMPARE(spy.count(), 2);
        const auto sent = f.server.requestsTo(method, path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body,
                 QByteArray(R"({"orderItems":[{"name":"Tea","qty":1,"price":10,"product":"p1","gstRate":5,"hsnCode":"0902"},)"
                            R"({"name":"Bun","qty":3,"price":5.5,"product":"p2","gstRate":0}],)"
                            R"("itemsPrice":26.5,"taxPrice":1.5,"discountPrice":2.5,"totalPrice":25.5,)"
                            R"("paymentMethod":"Online","payedAmount":30,"creditUsed":25,"status":"completed",)"
                            R"("customerInfo":{"name":"Asha","phone":"+919876543210"},)"
                            R"("payments":[{"method":"Online","amount":30}]})"));
    }

    void failuresAreRaisedAfterNotifying_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"boom"})") << "ServerException";
        QTest::newRow("rejected") << 400 << QByteArray(R"({"message":"Insufficient stock"})") << "ApiException";
        QTest::newRow("list instead of an order") << 200 << QByteArray("[]") << "ApiException";
    }
    void failuresAreRaisedAfterNotifying()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ApiFixture f;
        f.server.on("POST", "/api/orders", Response::json(status, body));
        f.server.on("PUT", "/api/orders/h1", Response::json(status, body));
        OrderProvider orders{f.client};
        QSignalSpy spy(&orders, &OrderProvider::changed);
        const Failure created = failureOf([&] {
            await(orders.placeSale(SaleDraft()));
        });
        QTEST(created.type, "type");
        QCOMPARE(spy.count(), 2);
        const Failure updated = failureOf([&] { await(orders.updateOrder("h1", OrderedJson())); });
        QTEST(updated.type, "type");
        QCOMPARE(spy.count(), 4);
        if (status != 200) {
            const Failure held = failureOf([&] { await(orders.holdSale(SaleDraft())); });
            QTEST(held.type, "type");
            QCOMPARE(spy.count(), 6);
        }
    }

    // A sale whose answer was lost is retried with the same reference, so the server can answer
    // with the first booking; another cart, or the next sale, gets a new one.
    void saleCarriesTheCartsReference_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("new sale") << false;
        QTest::newRow("held order completed") << true;
    }
    void saleCarriesTheCartsReference()
    {
        QFETCH(bool, held);
        ApiFixture f;
        const QByteArray method = held ? "PUT" : "POST";
        const QString path = held ? "/api/orders/h1" : "/api/orders";
        bool answer = false;
        // Answers are lost (the client gives up soon) or delivered (in all the time there is).
        const auto losing = [&](bool lose) {
            answer = !lose;
            f.client.setTimeout(std::chrono::milliseconds(lose ? 300 : 20000));
        };
        f.server.on(method, path, [&](const FakeHttpServer::Request &) {
            Response r = Response::json(201, R"({"_id":"o1","status":"completed"})");
            r.hang = !answer;
            return r;
        });
        OrderProvider orders{f.client};
        CartProvider cart;
        if (held)
            cart.restoreHeldOrder(obj(R"({"_id":"h1","orderItems":[{"product":"p1","qty":2}]})"), {tea()});
        else
            cart.addItem(tea());
        const auto keys = [&] {
            QList<QByteArray> out;
            for (const auto &r : f.server.requestsTo(method, path))
                out << r.header("Idempotency-Key");
            return out;
        };

        // The answer is lost; the cashier tries again with the same cart.
        losing(true);
        QCOMPARE(failureOf([&] { await(checkout(orders, cart, 25)); }).type, QStringLiteral("NetworkException"));
        losing(false);
        QCOMPARE(await(checkout(orders, cart, 25)).value("_id").toString(), QStringLiteral("o1"));
        QCOMPARE(keys().size(), 2);
        QVERIFY(!QUuid::fromString(QString::fromLatin1(keys()[0])).isNull());
        QCOMPARE(keys()[1], keys()[0]);

        // The till clears the cart after a sale: the next sale is another one.
        cart.clearCart();
        if (held)
            cart.restoreHeldOrder(obj(R"({"_id":"h1","orderItems":[{"product":"p1","qty":2}]})"), {tea()});
        else
            cart.addItem(tea());
        await(checkout(orders, cart, 25));
        QCOMPARE(keys().size(), 3);
        QVERIFY(keys()[2] != keys()[0]);

        // A cart changed after a failed attempt is another sale too.
        losing(true);
        cart.addItem(tea());
        QVERIFY(!failureOf([&] { await(checkout(orders, cart, 25)); }).ok());
        cart.addItem(tea());
        losing(false);
        await(checkout(orders, cart, 25));
        QCOMPARE(keys().size(), 5);
        QVERIFY(keys()[3] != keys()[2]);
        QVERIFY(keys()[4] != keys()[3]);
    }

    // One sale on its way at a time: a second create or complete while the first is unanswered
    // is refused before anything is sent.
    void secondSaleWhileOneIsSentIsRefused_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("create, create") << "create" << "create";
        QTest::newRow("create, complete held") << "create" << "update";
        QTest::newRow("complete held, complete held") << "update" << "update";
        QTest::newRow("complete held, create") << "update" << "create";
    }
    void secondSaleWhileOneIsSentIsRefused()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        ApiFixture f;
        const Response hung{201, R"({"_id":"o1"})", "application/json", true};
        f.server.on("POST", "/api/orders", hung);
        f.server.on("PUT", "/api/orders/h1", hung);
        OrderProvider orders{f.client};
        const auto start = [&](const QString &which) {
            SaleDraft sale = teaAndBuns();
            sale.saleReference = "ref-1";
            if (which == "update")
                sale.heldOrderId = "h1";
            return orders.placeSale(sale);
        };
        auto running = start(first);
        QTRY_COMPARE(f.server.hungCount(), 1);
        QVERIFY(orders.isSaving());
        const Failure refused = failureOf([&] { await(start(second)); });
        QCOMPARE(refused.type, QStringLiteral("ApiException"));
        QCOMPARE(refused.text, QStringLiteral("A sale is already being recorded. Please wait for it to finish."));
        QCOMPARE(f.server.requests().size(), 1);

        QVERIFY(f.server.answerHung(Response::json(201, R"({"_id":"o1"})")));
        await(std::move(running));
        QVERIFY(!orders.isSaving());
        f.server.on("POST", "/api/orders", Response::json(201, R"({"_id":"o2"})"));
        f.server.on("PUT", "/api/orders/h1", Response::json(200, R"({"_id":"h1"})"));
        await(start(second)); // free again
        QCOMPARE(f.server.requests().size(), 2);
    }

    void holdSaleParksTheCart()
    {
        ApiFixture f;
        f.server.on("POST", "/api/orders", Response::json(201, R"({"_id":"h1"})"));
        OrderProvider orders{f.client};
        QSignalSpy spy(&orders, &OrderProvider::changed);
        CartProvider cart;
        cart.addItem(PosProduct("p1", "Tea", {}, {}, 100, {}, "Drinks", 5, 5));
        await(orders.holdSale(cart.draft("Table 5")));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(f.server.last().body,
                 QByteArray(R"({"orderItems":[{"name":"Tea","qty":1,"price":100,"product":"p1","gstRate":5}],)"
                            R"("itemsPrice":100,"taxPrice":5,"discountPrice":0,"totalPrice":105,)"
                            R"("customerInfo":{"name":"Table 5","phone":""},"status":"hold"})"));
    }

    void updateOrderPutsTheBodyAsGiven()
    {
        ApiFixture f;
        f.server.on("PUT", "/api/orders/h1", Response::json(200, R"({"_id":"h1","status":"completed"})"));
        OrderProvider orders{f.client};
        const OrderedJson body = OrderedJson().add("status", "completed").add("paymentMethod", "Card");
        const QJsonObject order = await(orders.updateOrder("h1", body));
        QCOMPARE(order.value("status").toString(), QStringLiteral("completed"));
        QCOMPARE(f.server.last().method, QByteArray("PUT"));
        QCOMPARE(f.server.last().body, QByteArray(R"({"status":"completed","paymentMethod":"Card"})"));
    }

    // The window closed while a sale or a hold was on its way: the answer that comes later
    // finds no holder to notify and leaves the caller its outcome.
    void answerAfterTheHolderIsGone_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<int>("status");
        QTest::newRow("sale booked") << false << 201;
        QTest::newRow("sale refused") << false << 400;
        QTest::newRow("hold") << true << 201;
    }
    void answerAfterTheHolderIsGone()
    {
        QFETCH(bool, hold);
        QFETCH(int, status);
        ApiFixture f;
        f.server.on("POST", "/api/orders", Response{201, "{}", "application/json", true});
        auto *orders = new OrderProvider{f.client};
        const Failure outcome = [&] {
            if (hold) {
                auto task = orders->holdSale(teaAndBuns());
                [&] { QTRY_COMPARE(f.server.hungCount(), 1); }();
                delete orders;
                f.server.answerHung(Response::json(status, R"({"_id":"o1"})"));
                return failureOf([&] { await(std::move(task)); });
            }
            auto task = orders->placeSale(teaAndBuns());
            [&] { QTRY_COMPARE(f.server.hungCount(), 1); }();
            delete orders;
            f.server.answerHung(Response::json(status, R"({"_id":"o1","message":"No stock"})"));
            return failureOf([&] { await(std::move(task)); });
        }();
        QCOMPARE(outcome.ok(), status < 400);
    }

    void heldDeleteAndReturnDoNotNotify()
    {
        ApiFixture f;
        f.server.on("GET", "/api/orders/held", Response::json(200, R"([{"_id":"h1","status":"hold"}])"));
        f.server.on("DELETE", "/api/orders/h1", Response::json(200, R"({"message":"deleted"})"));
        f.server.on("PUT", "/api/orders/o1/return", Response::json(200, R"({"_id":"o1","status":"returned"})"));
        OrderProvider orders{f.client};
        QSignalSpy spy(&orders, &OrderProvider::changed);
        QCOMPARE(await(orders.getHeldOrders()).size(), 1);
        await(orders.deleteOrder("h1"));
        QCOMPARE(f.server.last().method, QByteArray("DELETE"));
        const QJsonObject returned = await(orders.returnOrder("o1"));
        QCOMPARE(returned.value("status").toString(), QStringLiteral("returned"));
        QCOMPARE(f.server.last().body, QByteArray("{}"));
        // A credit note goes with the return only when there is one.
        await(orders.returnOrder("o1", "A-CN/26-27/0001"));
        QCOMPARE(f.server.last().body, QByteArray(R"({"creditNoteNo":"A-CN/26-27/0001"})"));
        QCOMPARE(spy.count(), 0);
    }

    void heldDeleteAndReturnRaise()
    {
        ApiFixture f;
        f.server.on("GET", "/api/orders/held", Response::json(200, R"({"orders":[]})"));
        f.server.on("DELETE", "/api/orders/h1", Response::json(404, R"({"message":"Order not found"})"));
        f.server.on("PUT", "/api/orders/o1/return", Response::json(400, R"({"message":"Already returned"})"));
        OrderProvider orders{f.client};
        QCOMPARE(failureOf([&] { await(orders.getHeldOrders()); }).type, QStringLiteral("ApiException"));
        QCOMPARE(failureOf([&] { await(orders.deleteOrder("h1")); }).text, QStringLiteral("Order not found"));
        QCOMPARE(failureOf([&] { await(orders.returnOrder("o1")); }).text, QStringLiteral("Already returned"));
    }

    void getAllOrdersQuery_data()
    {
        QTest::addColumn<QVariant>("phone");
        QTest::addColumn<QVariant>("endDate");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("startDate");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("query");
        QTest::newRow("no filter") << QVariant() << QVariant() << "" << QVariant() << "" << "";
        QTest::newRow("status only") << QVariant() << QVariant() << "" << QVariant() << "returned" << "status=returned&";
        QTest::newRow("dates and method, in order")
            << QVariant() << QVariant("2025-03-31T23:59:59.000") << "Cash" << QVariant("2025-03-01T00:00:00.000") << ""
            << "startDate=2025-03-01T00%3A00%3A00.000&endDate=2025-03-31T23%3A59%3A59.000&paymentMethod=Cash&";
        QTest::newRow("plus encoded") << QVariant("+919876543210") << QVariant() << "" << QVariant() << ""
                                      << "customerPhone=%2B919876543210&";
        QTest::newRow("empty phone left out") << QVariant("") << QVariant() << "Card" << QVariant() << "completed"
                                              << "paymentMethod=Card&status=completed&";
    }
    void getAllOrdersQuery()
    {
        QFETCH(QVariant, phone);
        QFETCH(QVariant, endDate);
        QFETCH(QString, method);
        QFETCH(QVariant, startDate);
        QFETCH(QString, status);
        const auto opt = [](const QVariant &v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
        ApiFixture f;
        f.server.on("GET", "/api/orders", Response::json(200, R"([{"_id":"o1"}])"));
        OrderProvider orders{f.client};
        const QJsonArray list = await(orders.getAllOrders(opt(phone), opt(endDate), method, opt(startDate), status));
        QCOMPARE(list.size(), 1);
        QFETCH(QString, query);
        QCOMPARE(f.server.last().target, "/api/orders?" + query);
    }

    void getAllOrdersNeverRaises_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("object") << 200 << QByteArray(R"({"orders":[]})");
        QTest::newRow("failure") << 500 << QByteArray(R"({"message":"boom"})");
    }
    void getAllOrdersNeverRaises()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ApiFixture f;
        f.server.on("GET", "/api/orders", Response::json(status, body));
        OrderProvider orders{f.client};
        QJsonArray list{1};
        QVERIFY(failureOf([&] { list = await(orders.getAllOrders({}, {}, "", {}, "")); }).ok());
        QVERIFY(list.isEmpty());
    }
};

QTEST_MAIN(TstOrderProvider)
#include "tst_orderprovider.moc"
