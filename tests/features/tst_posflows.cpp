// The till's dialog flows with a scripted dialog host against a recording fake server: what
// is sent, what the cart keeps, and what the cashier is told.
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "platform/QuietPlatform.h"
#include "pos/PosDialogs.h"
#include "pos/PosScreenModel.h"
#include "providers/CartProvider.h"
#include "providers/CustomerProvider.h"
#include "providers/OrderProvider.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <functional>

using Response = FakeHttpServer::Response;

namespace {
constexpr auto reply = &ScriptedDialogs::reply;

struct Till {
    ApiFixture api;
    ScriptedDialogs dialogs;
    MessageBar messages;
    OrderProvider orders;
    CustomerProvider customers;
    RecordingUrlLauncher launcher;
    PosScreenModel model;
    Till()
    {
        api.signIn();
        model.setOrders(&orders);
        model.setCustomers(&customers);
        model.setDialogs(&dialogs);
        model.setMessages(&messages);
        model.setUrlLauncher(&launcher);
        // Two units of a ₹100 product at 18 %: ₹236.
        const PosProduct tea("p1", "Masala Tea", QString("P-1"), QString("8901"), 100, std::nullopt, "Drinks", 5, 18);
        model.cart()->addItem(tea);
        model.cart()->addItem(tea);
    }
};

QByteArray stored(const FakeHttpServer::Request &r)
{
    QJsonObject order = r.json().toObject();
    order.insert("_id", "o-1");
    return QJsonDocument(order).toJson(QJsonDocument::Compact);
}
} // namespace

class TstPosFlows : public QObject {
    Q_OBJECT
private slots:
    // A lost or refused sale keeps the cart and the checkout entries; the retry carries the
    // same sale reference, so the server can tell it from a second sale.
    void failedCheckoutKeepsTheCartAndRetriesWithTheSameReference()
    {
        Till t;
        int calls = 0;
        t.api.server.on("POST", "/api/orders", [&](const FakeHttpServer::Request &r) {
            return ++calls == 1 ? Response::json(500, R"({"message":"Database busy"})") : Response::json(201, stored(r));
        });
        t.dialogs.script = {reply("complete"), reply("complete"), reply(QVariant())};
        await(t.model.checkoutFlow());

        QCOMPARE(t.dialogs.opened, (QStringList{"posCheckout", "posCheckout", "posReceipt"}));
        const auto sales = t.api.server.requestsTo("POST", "/api/orders");
        QCOMPARE(sales.size(), 2);
        QCOMPARE(sales[0].header("Idempotency-Key"), sales[1].header("Idempotency-Key"));
        QCOMPARE(sales[1].json().toObject().value("totalPrice").toDouble(), 236.0);
        QCOMPARE(t.model.cart()->lineCount(), 0);
        QVERIFY(!t.model.busy());
    }

    void checkoutWithDueNeedsACustomerAndCancelKeepsTheCart()
    {
        Till t;
        // 200 received of 236 with no customer: the dialog will not complete; Cancel ends it.
        t.dialogs.script = {[](const QVariantMap &args) {
                                auto *m = ScriptedDialogs::modelOf<PosCheckoutModel>(args);
                                m->setReceivedText("200");
                                return QVariant(m->customerNeeded() ? "complete" : "wrong");
                            },
                            reply(QVariant())};
        await(t.model.checkoutFlow());
        QCOMPARE(t.dialogs.opened, (QStringList{"posCheckout", "posCheckout"}));
        QVERIFY(t.api.server.requestsTo("POST", "/api/orders").isEmpty());
        QCOMPARE(t.model.cart()->lineCount(), 1);
    }

    void holdSendsTheReferenceAndClearsOnlyAfterTheServerTookIt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("linesAfter");
        QTest::newRow("held") << 201 << 0;
        QTest::newRow("refused") << 500 << 1;
    }
    void holdSendsTheReferenceAndClearsOnlyAfterTheServerTookIt()
    {
        QFETCH(int, status);
        Till t;
        t.api.server.on("POST", "/api/orders", Response::json(status, status == 201 ? R"({"_id":"h1"})" : R"({"message":"no"})"));
        t.dialogs.script = {[](const QVariantMap &args) {
            auto *m = ScriptedDialogs::modelOf<PosHoldModel>(args);
            m->setReference("Table 5");
            bool held = false;
            QObject::connect(m, &PosHoldModel::held, [&held] { held = true; });
            await(m->holdAsync());
            return QVariant(held ? "held" : "");
        }};
        await(t.model.holdFlow());
        const QJsonObject body = t.api.server.last().json().toObject();
        QCOMPARE(body.value("status").toString(), QString("hold"));
        QCOMPARE(body.value("customerInfo").toObject().value("name").toString(), QString("Table 5"));
        QTEST(t.model.cart()->lineCount(), "linesAfter");
    }

    // A walk-in receipt: no customer picked, a number typed; the sale gets the buyer and the
    // message goes to that number's click-to-chat address.
    void sharingAWalkInReceiptAsksForTheNumber()
    {
        Till t;
        t.api.server.on("PUT", "/api/orders/o-9", [](const FakeHttpServer::Request &r) {
            QJsonObject order = r.json().toObject();
            order.insert("_id", "o-9");
            order.insert("totalPrice", 236);
            return Response::json(200, QJsonDocument(order).toJson(QJsonDocument::Compact));
        });
        t.api.server.on("GET", "/api/customers", Response::json(200, "[]"));
        t.api.server.on("POST", "/api/customers", Response::json(201, R"({"_id":"c1"})"));
        t.dialogs.script = {reply(QVariant()), reply("+919876543210")};
        const QJsonObject order{{"_id", "o-9"}, {"customerInfo", QJsonObject{{"name", "Customer"}, {"phone", ""}}},
                                {"totalPrice", 236}, {"payedAmount", 236}};
        await(t.model.shareOnWhatsApp(order));

        QCOMPARE(t.dialogs.opened, (QStringList{"posCustomerSearch", "posPhonePrompt"}));
        const QList<FakeHttpServer::Request> attached = t.api.server.requestsTo("PUT", "/api/orders/o-9");
        QCOMPARE(attached.size(), 1);
        const QJsonObject info = attached.first().json().toObject().value("customerInfo").toObject();
        QCOMPARE(info.value("phone").toString(), QString("+919876543210"));
        QCOMPARE(info.value("name").toString(), QString("Customer"));
        QCOMPARE(t.api.server.requestsTo("POST", "/api/customers").size(), 1);
        QCOMPARE(t.launcher.launched.size(), 1);
        QVERIFY(t.launcher.launched.first().toString(QUrl::FullyEncoded).startsWith("https://wa.me/919876543210?text=Hello%20Customer"));
    }

    void scanAddsByCodeOrSaysNothingMatched()
    {
        Till t;
        // Without a catalogue nothing matches.
        QVERIFY(!t.model.addByCode("12345"));
        QCOMPARE(t.messages.text(), QString("No product with code 12345"));
    }
};

QTEST_GUILESS_MAIN(TstPosFlows)
#include "tst_posflows.moc"
