// The client against the reference backend: accounts, and a sale from catalogue to records.
#include "ReferenceServer.h"
#include "TestSupport.h"
#include "errors/AppException.h"
#include "models/PosModels.h"
#include "models/SaleOrderRecord.h"
#include "providers/AuthProvider.h"
#include "providers/CartProvider.h"
#include "providers/CustomerProvider.h"
#include "providers/OrderProvider.h"
#include "providers/ProductProvider.h"

#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QJsonObject findById(const QJsonArray &list, const QString &id)
{
    for (const QJsonValue &v : list)
        if (v.toObject().value("_id").toString() == id)
            return v.toObject();
    return {};
}
}

class Backend : public QObject {
    Q_OBJECT
    ReferenceServer m_server;
    MemoryStore m_prefs;
    MemoryCredentialStore m_credentials;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        ApiService::resetForTesting();
        SessionToken::setStore(&m_credentials);
        m_prefs.setValue("api_server_base_url", m_server.url());
        await(ApiService::hydrateFromPrefs(&m_prefs));
    }
    void cleanupTestCase()
    {
        SessionToken::setStore(nullptr);
        ApiService::resetForTesting();
    }

    void registerSignOutAndSignIn()
    {
        AuthProvider auth(&m_prefs, nullptr);
        await(auth.registerAccount("Meena Stores", "meena@shop.in", "secret1", "Grocery"));
        QVERIFY(auth.isAuthenticated());
        QCOMPARE(auth.role(), QString("admin"));
        QVERIFY(!m_credentials.m_values.value("token").isEmpty());
        await(auth.logout());
        QVERIFY(m_credentials.m_values.value("token").isEmpty());

        int expiries = 0;
        ApiService::setOnUnauthorized([&expiries]() -> QCoro::Task<void> { ++expiries; co_return; });
        const Failure wrong = failureOf([&] { await(auth.login("meena@shop.in", "wrong-password")); });
        QCOMPARE(wrong.type, QString("ApiException")); // no token was sent: not a session expiry
        QVERIFY(!wrong.text.isEmpty());
        QCOMPARE(expiries, 0);

        await(auth.login("meena@shop.in", "secret1"));
        QVERIFY(auth.isAuthenticated());
        // The restored session of a later start reads the same account.
        AuthProvider restored(&m_prefs, nullptr);
        await(restored.checkAuth());
        QVERIFY(restored.isAuthenticated());
        QCOMPARE(restored.userId(), auth.userId());
        ApiService::setOnUnauthorized(nullptr);
    }

    void saleFromCatalogueToRecords()
    {
        AuthProvider auth(&m_prefs, nullptr);
        await(auth.registerAccount("Ravi Kirana", "ravi@shop.in", "secret1", "Grocery"));

        // Catalogue: one product as JSON, one with a picture (multipart).
        ProductProvider products;
        await(products.addProduct(OrderedJson()
                                      .add("name", "Masala Chai 250g")
                                      .add("price", 120)
                                      .add("costPrice", 90)
                                      .add("gstRate", 5)
                                      .add("stock", 10)
                                      .add("category", "Beverages")));
        QTemporaryDir pictures;
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString picturePath = pictures.filePath("biscuits.png");
        QVERIFY(picture.save(picturePath));
        await(products.addProduct(OrderedJson().add("name", "Biscuits").add("price", 30).add("stock", 50)
                                      .add("category", "Snacks"), picturePath));
        await(products.fetchProducts(true));
        QCOMPARE(products.products().size(), 2);
        QJsonObject chai;
        for (const QJsonObject &p : products.products())
            if (p.value("name").toString() == "Masala Chai 250g")
                chai = p;
            else
                QVERIFY2(p.value("image").toString().startsWith("/uploads/"), "picture stored by the server");
        QVERIFY(!chai.isEmpty());

        CustomerProvider customers;
        const QJsonObject customer =
            (await(customers.createCustomer(OrderedJson().add("name", "Lakshmi").add("mobile", "98765 43210"))))
                .toObject();
        const QString customerId = customer.value("_id").toString();
        QVERIFY(!customerId.isEmpty());

        // The till: two units of chai for a known customer, part paid.
        CartProvider cart;
        const auto product = PosProduct::fromMap(chai);
        QVERIFY(product);
        QCOMPARE(cart.addItem(*product), QString());
        QCOMPARE(cart.addItem(*product), QString());
        cart.setCustomer(PosCustomer::fromMap(customer));
        QCOMPARE(cart.total(), 252.0); // 2 × 120 + 5 % tax

        OrderProvider orders;
        const double paid = 200;
        const QJsonObject order = await(orders.createOrder(
            SaleOrderRecord::orderItemsFromCart(cart.items()), {"Lakshmi", "9876543210"}, "Cash", 0,
            cart.discountAmount(), cart.subtotal(), paid, cart.tax(), cart.total()));
        const QString orderId = order.value("_id").toString();
        QVERIFY(!orderId.isEmpty());
        QCOMPARE(order.value("status").toString(), QString("completed"));
        QCOMPARE(order.value("paymentStatus").toString(), QString("partial_paid"));
        QCOMPARE(order.value("payLaterAmount").toDouble(), 52.0);

        // It shows in the register, the customer's history, and the stock.
        const QJsonArray all = await(orders.getAllOrders(std::nullopt, std::nullopt, "", std::nullopt, ""));
        QVERIFY(!findById(all, orderId).isEmpty());
        await(customers.getCustomerOrders(customerId));
        QVERIFY(!findById(customers.customerOrders(), orderId).isEmpty());
        await(products.fetchProducts(true));
        for (const QJsonObject &p : products.products())
            if (p.value("_id") == chai.value("_id"))
                QCOMPARE(p.value("stock").toInt(), 8);
    }
};

QTEST_MAIN(Backend)
#include "tst_backend.moc"
