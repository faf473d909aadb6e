// The client against the reference backend: accounts, and a sale from catalogue to records.
#include "ReferenceBackend.h"
#include "ScriptedDialogs.h"
#include "customers/CustomerDetailModel.h"
#include "dashboard/SalesSummaryModel.h"
#include "customers/CustomerListScreenModel.h"
#include "lists/DisplayRowsModel.h"
#include "orders/CreditNoteModel.h"
#include "orders/OrdersScreenModel.h"
#include "providers/InvoiceSeries.h"
#include "pos/TillCardsModel.h"
#include "pos/PosDialogs.h"
#include "pos/PosScreenModel.h"
#include "pos/TillCatalogueView.h"
#include "shell/MessageBar.h"
#include "TestSupport.h"
#include "Sales.h"
#include "lists/CustomerListModel.h"
#include "errors/AppException.h"
#include "models/PosModels.h"
#include "models/SaleOrderRecord.h"
#include "providers/AuthProvider.h"
#include "providers/CashierProvider.h"
#include "pos/CartProvider.h"
#include "providers/CustomerProvider.h"
#include "providers/OrderProvider.h"
#include "providers/ProductProvider.h"

#include <QImage>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Linear scan that returns the first match, or an empty object when the id is absent. Callers
// therefore test presence with isEmpty(); a record without an "_id" reads as an empty string and
// does not match a real id.
QJsonObject findById(const QJsonArray &list, const QString &id)
{
    for (const QJsonValue &v : list)
        if (v.toObject().value("_id").toString() == id)
            return v.toObject();
    return {};
}

// The till screen as the app wires it, opened.
struct TillScreen {
    // dialogs and messages stand before model on purpose: members are destroyed in reverse order,
    // so the two objects whose addresses go into the model's context outlive it.
    ScriptedDialogs dialogs;
    MessageBar messages;
    PosScreenModel model;
    // The four providers are borrowed by address, so a test has to declare them before its
    // TillScreen. startAsync() comes last because it needs the wiring above it, and it is awaited
    // so that a test can tap or scan as soon as the constructor returns.
    TillScreen(ProductProvider &products, OrderProvider &orders, CustomerProvider &customers, AuthProvider &auth)
    {
        model.setProducts(&products);
        model.setOrders(&orders);
        model.setCustomers(&customers);
        model.setAuth(&auth);
        model.setContext({.messages = &messages, .dialogs = &dialogs});
        await(model.startAsync());
    }
};
}

// Sits between the client and the backend and passes everything on, except that the answer to
// the first `dropOrders` sale postings never comes back: the sale is booked, the client times out.
class LossyProxy : public QObject {
    Q_OBJECT
public:
    // Number of sale postings whose answer is still to be swallowed. It goes down by one as such a
    // posting passes through; at 0 the proxy forwards everything on new connections.
    int dropOrders = 0;
    explicit LossyProxy(const QUrl &upstream) : m_upstream(upstream)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &LossyProxy::onConnection);
        // Port 0 lets the system pick a free port, so parallel runs do not collide. url() reads
        // the chosen port back and is therefore usable once the constructor has run.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void onConnection()
    {
        // One newConnection signal can stand for several waiting sockets, so the queue is drained
        // until nextPendingConnection() returns null.
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            // The upstream socket is a child of the client socket: deleting the client at the end
            // of its connection takes its partner along.
            auto *upstream = new QTcpSocket(client);
            // One flag for this pair of sockets, shared by the two lambdas that outlive this
            // function. Once set it stays set, so whatever else the backend sends on this
            // connection is withheld too; a retry gets its answer over a new connection.
            auto dropping = std::make_shared<bool>(false);
            upstream->connectToHost(m_upstream.host(), quint16(m_upstream.port()));
            connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream, dropping] {
                const QByteArray bytes = client->readAll();
                // The match takes in the whole request line up to its line end, so a GET of the
                // orders or a POST to a longer path such as /api/orders/<id> does not use up a
                // drop.
                if (dropOrders > 0 && bytes.contains("POST /api/orders HTTP/1.1\r\n")) {
                    // Only the answer is marked for dropping. The request itself still goes
                    // upstream below, which is what leaves the sale booked while the client hears
                    // nothing.
                    --dropOrders;
                    *dropping = true;
                }
                upstream->write(bytes); // queued by the socket until it is connected
            });
            connect(upstream, &QTcpSocket::readyRead, client, [client, upstream, dropping] {
                const QByteArray bytes = upstream->readAll();
                if (!*dropping)
                    client->write(bytes);
            });
            // Closing passes from the backend to the client, and disconnectFromHost() first sends
            // what is still waiting to be written, so the tail of an answer is not cut off.
            connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    }
    QTcpServer m_server;
    QUrl m_upstream;
};

// Qt Test runs the private slots in the order they are declared, against one backend, one client
// and one set of stores. Each test that sells or counts registers a shop under an email of its
// own, and the exact counts of products and orders rest on that: a test added here needs a fresh
// email too.
class Backend : public QObject {
    Q_OBJECT
    ReferenceBackend m_backend;
    // These references point into m_backend, and members are initialised in declaration order, so
    // m_backend has to stay above them.
    ReferenceServer &m_server = m_backend.server;
    MemoryStore &m_prefs = m_backend.prefs;
    MemoryCredentialStore &m_credentials = m_backend.credentials;

private slots:
    // A failure here makes Qt Test skip the test functions, so a backend that does not start is
    // reported once, with its own error text, instead of as a row of failed requests.
    void initTestCase() { QVERIFY2(m_backend.start(), qPrintable(m_backend.error())); }
    void cleanupTestCase() { m_backend.finish(); }

    void registerSignOutAndSignIn()
    {
        AuthProvider auth(m_backend.client, &m_prefs, nullptr);
        await(auth.registerAccount("Meena Stores", "meena@shop.in", "secret1", "Grocery"));
        QVERIFY(auth.isAuthenticated());
        QCOMPARE(auth.role(), QString("admin"));
        // The stored token is the trace of the session outside the provider: present after
        // registering, gone after logout(), and what the restored session further down starts
        // from.
        QVERIFY(!m_credentials.m_values.value("token").isEmpty());
        await(auth.logout());
        QVERIFY(m_credentials.m_values.value("token").isEmpty());

        int expiries = 0;
        // The client is told to count refused sessions instead of acting on them. The co_return
        // makes the lambda a coroutine, as the Task return type requires.
        m_backend.client.setOnUnauthorized([&expiries]() -> QCoro::Task<void> { ++expiries; co_return; });
        const Failure wrong = failureOf([&] { await(auth.login("meena@shop.in", "wrong-password")); });
        QCOMPARE(wrong.type, QString("ApiException")); // no token was sent: not a session expiry
        QVERIFY(!wrong.text.isEmpty());
        QCOMPARE(expiries, 0);

        await(auth.login("meena@shop.in", "secret1"));
        QVERIFY(auth.isAuthenticated());
        // The restored session of a later start reads the same account.
        AuthProvider restored(m_backend.client, &m_prefs, nullptr);
        // This provider was given no login: it shares only the client and the preferences with the
        // first one, so being authenticated afterwards proves that the session came from what was
        // stored.
        await(restored.checkAuth());
        QVERIFY(restored.isAuthenticated());
        QCOMPARE(restored.userId(), auth.userId());
        // The handler refers to the local counter, and the client is shared with the later tests,
        // so the handler is taken out before the counter goes out of scope.
        m_backend.client.setOnUnauthorized(nullptr);
    }

    // The owner's shop details through the editor's save; a cashier reads them and saves their
    // own profile without sending them. A cashier who sent them would get a 403, which the client
    // takes for a refused session and signs out: hence the editor never sends them for a cashier.
    void shopDetailsOfTheOwnerReachTheCashier()
    {
        AuthProvider owner(m_backend.client, &m_prefs, nullptr);
        await(owner.registerAccount("Kaveri Stores", "kaveri@shop.in", "secret1", "Grocery"));
        const ShopDetails shop{.legalName = "Kaveri Stores LLP", .address = "4 Temple Street\nMysuru", .state = "29",
                               .gstin = "29AAGCB7383J1Z4", .upiId = "kaveri@okbank", .upiPayeeName = "Kaveri Stores"};
        await(owner.updateProfile("Kaveri", "kaveri@shop.in", "", "Grocery", shop));
        QCOMPARE(owner.shopDetails(), shop);
        // Another state under the stored GSTIN is the backend's to refuse as well.
        ShopDetails elsewhere = shop;
        // The first two digits of a GSTIN are the state code. The stored number starts with 29, so
        // state 27 contradicts it while every other field stays valid.
        elsewhere.state = "27";
        const Failure refused = failureOf([&] { await(owner.updateProfile("Kaveri", "kaveri@shop.in", "", "Grocery", elsewhere)); });
        QCOMPARE(refused.text, QString("gstin does not match the shop's state"));

        CashierProvider cashiers(m_backend.client);
        OrderedJson body;
        body.add("name", "Ravi").add("email", "ravi@kaveri.in").add("phone", "9876543210").add("password", "secret1");
        // The cashier is created while the owner is signed in, which ties the new account to this
        // shop. The owner signs out afterwards because both providers work through the same
        // client.
        await(cashiers.createCashier(body));
        await(owner.logout());

        AuthProvider cashier(m_backend.client, &m_prefs, nullptr);
        await(cashier.login("ravi@kaveri.in", "secret1"));
        QCOMPARE(cashier.role(), QString("cashier"));
        QCOMPARE(cashier.shopDetails(), shop);
        // The shop argument is left out here, in contrast to the refused call below. The details
        // must read the same afterwards: leaving them out must not blank them.
        await(cashier.updateProfile("Ravi K", "ravi@kaveri.in", "", ""));
        QCOMPARE(cashier.shopDetails(), shop);
        const Failure notTheirs = failureOf([&] { await(cashier.updateProfile("Ravi K", "ravi@kaveri.in", "", "", shop)); });
        QCOMPARE(notTheirs.type, QString("UnauthorizedException"));
    }

    // These five are defined below the class but take their turn here, before
    // saleFromCatalogueToRecords(), because the declaration order counts and not the place of the
    // body.
    void saleWhoseAnswerWasLostIsBookedOnce();
    void tillSellsTheWholeCatalogueToACustomerWithCredit();
    void creditSaleReturnedFromTheRegister();
    void taxInvoiceReturnedWithItsCreditNote();
    void splitSaleCountsEachLine();

    void saleFromCatalogueToRecords()
    {
        AuthProvider auth(m_backend.client, &m_prefs, nullptr);
        await(auth.registerAccount("Ravi Kirana", "ravi@shop.in", "secret1", "Grocery"));

        // Catalogue: one product as JSON, one with a picture (multipart).
        ProductProvider products{m_backend.client};
        await(products.addProduct(OrderedJson()
                                      .add("name", "Masala Chai 250g")
                                      .add("price", 120)
                                      .add("costPrice", 90)
                                      .add("gstRate", 5)
                                      .add("stock", 10)
                                      .add("category", "Beverages")));
        // The directory and the picture in it are removed when the test ends. The upload is
        // awaited inside the test, so the file is there for as long as it is read.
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
        // There are exactly two products, so whatever is not the chai is the biscuits, and the
        // else branch checks the picture path of that one.
        for (const PackedRecord &p : products.products())
            if (p.value("name").toString() == "Masala Chai 250g")
                chai = p.toObject();
            else
                QVERIFY2(p.value("image").toString().startsWith("/uploads/"), "picture stored by the server");
        QVERIFY(!chai.isEmpty());

        CustomerProvider customers{m_backend.client};
        // The number is entered with a space here and given as ten plain digits on the sale. The
        // order must still turn up in this customer's history.
        const QJsonObject customer =
            (await(customers.createCustomer(OrderedJson().add("name", "Lakshmi").add("mobile", "98765 43210"))))
                .toObject();
        const QString customerId = customer.value("_id").toString();
        QVERIFY(!customerId.isEmpty());

        // The till: two units of chai for a known customer, part paid.
        CartProvider cart;
        const auto product = PosProduct::fromMap(chai);
        QVERIFY(product);
        // addItem() answers with an empty string when the item was accepted. Adding the product
        // twice makes two units, and the total of 252 and the final stock of 10 − 2 = 8 follow
        // from that.
        QCOMPARE(cart.addItem(*product), QString());
        QCOMPARE(cart.addItem(*product), QString());
        cart.setCustomer(PosCustomer::fromMap(customer));
        QCOMPARE(cart.total(), 252.0); // 2 × 120 + 5 % tax

        OrderProvider orders{m_backend.client};
        // 200 of the 252 is paid, so 52 is left as the pay-later amount and the status is
        // partial_paid, although the order itself counts as completed.
        const double paid = 200;
        const QJsonObject order = await(orders.placeSale(cashSale(cart, {"Lakshmi", "9876543210"}, paid)));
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
        for (const PackedRecord &p : products.products())
            if (p.value("_id") == chai.value("_id"))
                QCOMPARE(p.value("stock").toInt(), 8);
    }
};

void Backend::saleWhoseAnswerWasLostIsBookedOnce()
{
    AuthProvider auth(m_backend.client, &m_prefs, nullptr);
    await(auth.registerAccount("Anita General", "anita@shop.in", "secret1", "General Store"));
    ProductProvider products{m_backend.client};
    await(products.addProduct(OrderedJson().add("name", "Rice 5kg").add("price", 350).add("costPrice", 300)
                                  .add("gstRate", 0).add("stock", 10).add("category", "Grains")));
    await(products.fetchProducts(true));
    QCOMPARE(products.products().size(), 1);
    const QJsonObject rice = products.products().first().toObject();

    // Declared before the guard object below, so it is destroyed after it: the client is pointed
    // back at the backend while the proxy still listens.
    LossyProxy proxy{QUrl(m_server.url())};
    await(m_backend.client.persistUserServerUrl(proxy.url()));
    proxy.dropOrders = 1;
    // Short, so that the missing answer shows up as a timeout after a second and a half. The long
    // value is put back before the retry, which must not be cut short.
    m_backend.client.setTimeout(std::chrono::milliseconds(1500));
    struct Direct { // whatever happens below, later tests talk to the backend directly
        ApiService *api;
        QString url;
        // A failing QVERIFY or QCOMPARE returns from the test at once. A destructor runs on that
        // path as well, where plain clean-up lines at the end of the test would be skipped.
        ~Direct()
        {
            api->setTimeout(std::chrono::milliseconds(20000));
            await(api->persistUserServerUrl(url));
        }
    } direct{&m_backend.client, m_server.url()};

    CartProvider cart;
    const auto product = PosProduct::fromMap(rice);
    QVERIFY(product);
    cart.addItem(*product);
    cart.addItem(*product);
    OrderProvider orders{m_backend.client};
    // Builds a new draft from the cart at the time of the call. Nothing of the first attempt is
    // kept in the test, so the unchanged cart and the same provider are what the retry has in
    // common with it.
    const auto sell = [&] {
        return orders.placeSale(cashSale(cart, {"Customer", ""}, cart.total()));
    };
    // Booked by the server, but the answer never arrives.
    QCOMPARE(failureOf([&] { await(sell()); }).type, QStringLiteral("NetworkException"));
    // By now dropOrders is back at 0, so the proxy lets the second answer through.
    m_backend.client.setTimeout(std::chrono::milliseconds(20000));
    // The cashier tries again: the same cart, the same sale.
    const QJsonObject order = await(sell());
    QCOMPARE(order.value("status").toString(), QString("completed"));

    const QJsonArray all = await(orders.getAllOrders(std::nullopt, std::nullopt, "", std::nullopt, ""));
    // One order and a stock of 8 together show a single booking: had the retry been booked as
    // well, there would be two orders and 10 − 4 = 6 left.
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().toObject().value("_id"), order.value("_id"));
    await(products.fetchProducts(true));
    QCOMPARE(products.products().first().value("stock").toInt(), 8);

    // The next sale of the same goods is a sale of its own.
    cart.clearCart();
    // After clearCart() the same product starts a new sale. One unit takes the stock from 8 to 7
    // and the register from one order to two, so the protection against double booking does not
    // swallow a genuine repeat.
    cart.addItem(*product);
    await(sell());
    QCOMPARE(await(orders.getAllOrders(std::nullopt, std::nullopt, "", std::nullopt, "")).size(), 2);
    await(products.fetchProducts(true));
    QCOMPARE(products.products().first().value("stock").toInt(), 7);
}


// The till end to end: a catalogue beyond the first page, products added by tap, scan and
// search, a discount, a customer's wallet credit and a part payment through the checkout flow.
void Backend::tillSellsTheWholeCatalogueToACustomerWithCredit()
{
    AuthProvider auth(m_backend.client, &m_prefs, nullptr);
    await(auth.registerAccount("Sita General", "sita@shop.in", "secret1", "Grocery"));
    ProductProvider products{m_backend.client};
    // Names are padded to two digits ("Item 07") but the codes are not ("SKU-7"). The price is ten
    // times the number, so Items 22, 23 and 24 cost 220, 230 and 240 before 18 % tax.
    for (int i = 1; i <= 25; ++i)
        await(products.addProduct(OrderedJson()
                                      .add("name", QString("Item %1").arg(i, 2, 10, QChar('0')))
                                      .add("price", 10 * i)
                                      .add("gstRate", 18)
                                      .add("stock", 10)
                                      .add("sku", QString("SKU-%1").arg(i))
                                      .add("category", i % 2 ? "Odd" : "Even")));
    CustomerProvider customers{m_backend.client};
    OrderProvider orders{m_backend.client};
    const QJsonObject customer =
        (await(customers.createCustomer(OrderedJson().add("name", "Geeta").add("mobile", "9988776655")))).toObject();
    // Her wallet: ₹100 paid beyond a first bill.
    {
        await(products.fetchProducts(true));
        CartProvider first;
        // One unit of whichever product stands first. The stock check at the end, 9 for Items 22
        // to 24, counts on it being none of those three.
        first.addItem(*PosProduct::fromMap(products.products().first()));
        first.setCustomer(PosCustomer::fromMap(customer));
        // Paying 100 more than the total is what fills the wallet. The customer is then fetched
        // again, because the object from createCustomer() dates from before the credit.
        await(orders.placeSale(cashSale(first, {"Geeta", "9988776655"}, first.total() + 100)));
    }
    await(customers.searchCustomers("Geeta"));
    const QJsonObject withCredit = customers.customers().first().toObject();
    QCOMPARE(withCredit.value("creditBalance").toDouble(), 100.0);

    TillScreen screen(products, orders, customers, auth);
    ScriptedDialogs &dialogs = screen.dialogs;
    MessageBar &messages = screen.messages;
    PosScreenModel &till = screen.model;
    QCOMPARE(products.productCount(), 25); // every page, not only the first 20

    // Looks through the rows the grid shows at the moment and gives −1 for a name that is not
    // among them. Rows shift with a search, so the row is looked up afresh for each use, and the
    // search has to be cleared before the final stock check.
    const auto rowOf = [&](const QString &name) {
        for (int r = 0; r < till.grid()->rowCount(); ++r)
            if (till.grid()->productAt(r).name() == name)
                return r;
        return -1;
    };
    QVERIFY(till.addToCart(rowOf("Item 22")));       // tap
    QVERIFY(till.addByCode("SKU-23"));               // scan
    // The query is in lower case and must still find "Item 24". It leaves a single card, which is
    // why row 0 can be added next.
    till.controller()->setSearchQuery("item 24");    // search, then Enter on the first card
    QCOMPARE(till.grid()->rowCount(), 1);
    QVERIFY(till.addToCart(0));
    till.controller()->setSearchQuery("");
    till.applyDiscountText(true, "10");
    till.cart()->setCustomer(PosCustomer::fromMap(withCredit));
    // (220 + 230 + 240) × 1.18 = 814.2, less 10 %: 732.78; wallet 100, 400 in cash.
    QCOMPARE(till.cart()->total(), 732.78);

    // The script holds one handler for each dialog, in the order they open. The first plays the
    // cashier in the checkout and answers "complete"; the second closes the receipt with an empty
    // answer.
    dialogs.script = {[](const QVariantMap &args) {
                          auto *checkout = ScriptedDialogs::modelOf<PosCheckoutModel>(args);
                          checkout->setUseWallet(true);
                          checkout->setReceivedText("400");
                          return QVariant("complete");
                      },
                      ScriptedDialogs::reply(QVariant())};
    await(till.checkoutFlow());
    QCOMPARE(dialogs.opened, (QStringList{"posCheckout", "posReceipt"}));
    QCOMPARE(till.cart()->lineCount(), 0);

    const QJsonArray mine = await(orders.getAllOrders(QString("9988776655"), std::nullopt, "", std::nullopt, ""));
    QJsonObject sale;
    // Her phone number finds two orders: the one-line bill that filled the wallet and this sale.
    // The three order lines tell them apart.
    for (const QJsonValue &o : mine)
        if (o.toObject().value("orderItems").toArray().size() == 3)
            sale = o.toObject();
    QVERIFY(!sale.isEmpty());
    QCOMPARE(sale.value("totalPrice").toDouble(), 732.78);
    // The wallet's 100 is kept apart from the money received: payedAmount is the 400 in cash and
    // creditUsed the 100, which leaves 232.78 of the 732.78 open.
    QCOMPARE(sale.value("payedAmount").toDouble(), 400.0);
    QCOMPARE(sale.value("creditUsed").toDouble(), 100.0);
    QCOMPARE(sale.value("paymentStatus").toString(), QString("partial_paid"));

    // Wallet spent, the whole-rupee rest owed (232.78 → 232, the 0.78 written off).
    await(customers.searchCustomers("Geeta"));
    QCOMPARE(customers.customers().first().toObject().value("creditBalance").toDouble(), -232.0);
    // Stock went down, and the till's catalogue shows it.
    for (const QString name : {"Item 22", "Item 23", "Item 24"})
        QCOMPARE(till.grid()->productAt(rowOf(name)).stock(), qint64(9));
}

// One bill paid three ways at the till: cash with change, UPI with its transaction id (the
// checkout's QR code for exactly that line), a card slip. The backend keeps the lines, the
// register and the sales summary count each under its own method, and the receipt lists them.
void Backend::splitSaleCountsEachLine()
{
    AuthProvider auth(m_backend.client, &m_prefs, nullptr);
    await(auth.registerAccount("Ravi Traders", "ravi.split@shop.in", "secret1", "Grocery"));
    // The UPI id is what the checkout's link pays to. The payee name has spaces and an ampersand
    // so that the link must escape them: a bare "&" would end the pn parameter early.
    await(auth.updateProfile("Ravi", "ravi.split@shop.in", "", "Grocery",
                             ShopDetails{.legalName = "Ravi Traders", .upiId = "ravitraders@okicici", .upiPayeeName = "Ravi & Sons"}));
    ProductProvider products{m_backend.client};
    await(products.addProduct(OrderedJson().add("name", "Ghee 1L").add("price", 100).add("gstRate", 18).add("stock", 10).add("sku", "GHEE-1")));
    OrderProvider orders{m_backend.client};
    CustomerProvider customers{m_backend.client};
    TillScreen screen(products, orders, customers, auth);
    ScriptedDialogs &dialogs = screen.dialogs;
    MessageBar &messages = screen.messages;
    PosScreenModel &till = screen.model;
    // Three scans of one code add up to 3 × 100 × 1.18 = 354.
    for (int i = 0; i < 3; ++i)
        QVERIFY(till.addByCode("GHEE-1"));
    QCOMPARE(till.cart()->total(), 354.0);

    QString qr;
    QStringList receiptRows;
    dialogs.script = {[&](const QVariantMap &args) {
                          auto *checkout = ScriptedDialogs::modelOf<PosCheckoutModel>(args);
                          // The lines come to 250 + 100 + 54 = 404, which is 50 over the bill of
                          // 354. The excess is given back from the cash, so the cash line is
                          // booked as 200.
                          checkout->setLineAmount(0, "250"); // ₹50 of it comes back
                          const int upi = checkout->addLine();
                          checkout->setLineAmount(upi, "100");
                          checkout->setLineReference(upi, "412345678901");
                          // The link is read before the card line exists, and its amount must be
                          // the 100.00 of the UPI line, not the bill's total.
                          qr = checkout->qrLink();
                          const int card = checkout->addLine(); // filled with the ₹4 still due; the slip says ₹54
                          checkout->setLineAmount(card, "54");
                          checkout->setLineReference(card, "SLIP-0042");
                          // QCOMPARE leaves its function with a bare return and cannot be used in
                          // a handler that returns a QVariant. The check is folded into the answer
                          // instead: a different change text answers "wrong".
                          return QVariant(checkout->excessText() == "Change ₹50.00" ? "complete" : "wrong");
                      },
                      [&](const QVariantMap &args) {
                          for (const auto &row : ScriptedDialogs::modelOf<PosReceiptModel>(args)->receipt().payment)
                              receiptRows << row.label.trimmed() + " " + row.amountText;
                          return QVariant();
                      }};
    await(till.checkoutFlow());
    QCOMPARE(dialogs.opened, (QStringList{"posCheckout", "posReceipt"}));
    // The note after "&tn=" is copied from the link itself, so this line fixes every other part of
    // the link, and the next one only asks that the note is not empty.
    QCOMPARE(qr, QString("upi://pay?pa=ravitraders%40okicici&pn=Ravi%20%26%20Sons&am=100.00&cu=INR&tn=") + qr.section("&tn=", 1));
    QVERIFY(!qr.section("&tn=", 1).isEmpty());
    QCOMPARE(receiptRows, (QStringList{"7) Paid Amount ₹354", "Cash · tendered ₹250, change ₹50 ₹200",
                                       "Online (UPI) · ref 412345678901 ₹100", "Card · ref SLIP-0042 ₹54"}));

    // The order's own paymentMethod is "Cash", yet the Card filter finds it, and so does the
    // Online filter below: the register's filter has to look at the payment lines.
    const QJsonArray byCard = await(orders.getAllOrders(std::nullopt, std::nullopt, "Card", std::nullopt, ""));
    QCOMPARE(byCard.size(), 1);
    const QJsonObject sale = byCard.first().toObject();
    QCOMPARE(sale.value("payedAmount").toDouble(), 354.0);
    QCOMPARE(sale.value("paymentMethod").toString(), QString("Cash"));
    QCOMPARE(sale.value("paymentStatus").toString(), QString("paid"));
    // The amount of the cash line is what the shop keeps, with the money handed over and the
    // change beside it. The three amounts, 200 + 100 + 54, make up the payedAmount of 354.
    QCOMPARE(sale.value("payments").toArray(), QJsonDocument::fromJson(R"([
        {"method":"Cash","amount":200,"tendered":250,"change":50},
        {"method":"Online","amount":100,"reference":"412345678901"},
        {"method":"Card","amount":54,"reference":"SLIP-0042"}])").array());
    QCOMPARE(await(orders.getAllOrders(std::nullopt, std::nullopt, "Online", std::nullopt, "")).size(), 1);

    // Lines that do not add up are refused with the reason, and nothing is booked.
    QJsonObject wrong = sale;
    // Takes out the number, the times and the other fields of the stored record, so that it can be
    // posted as a new sale whose one flaw is the amount set next.
    for (const char *key : {"_id", "createdAt", "updatedAt", "invoiceNo", "paymentStatus"})
        wrong.remove(QLatin1String(key));
    // One paisa below the 354 the payment lines add up to, so the comparison must be exact and not
    // rounded to whole rupees.
    wrong.insert("payedAmount", 353.99);
    const Failure refused = failureOf([&] { await(m_backend.client.post("/orders", OrderedJson(wrong))); });
    QCOMPARE(refused.type, QString("ApiException"));
    QCOMPARE(refused.text, QString("payments do not add up to payedAmount"));
    QCOMPARE(await(orders.getAllOrders(std::nullopt, std::nullopt, "Card", std::nullopt, "")).size(), 1);

    SalesSummaryModel summary;
    summary.setContext({.messages = &messages, .api = &m_backend.client});
    await(summary.load());
    QStringList figures;
    for (int r = 0; r < summary.payments()->rowCount(); ++r) {
        const QVariantMap row = summary.payments()->rowAt(r);
        figures << row.value("method").toString() + " " + row.value("countText").toString() + " " + row.value("amountText").toString();
    }
    // One bill counts as an order under each method it was paid with, so the counts add up to
    // three while the amounts add up to the 354 taken.
    QCOMPARE(figures, (QStringList{"Cash 1 orders ₹200", "Online 1 orders ₹100", "Card 1 orders ₹54"}));
}

// QTEST_MAIN supplies main() and runs the slots of Backend. The .moc file after it holds the
// meta-object code for the Q_OBJECT classes defined in this source file, and must come after their
// definitions.
QTEST_MAIN(Backend)
#include "tst_backend.moc"

// The customer book and the register together: a customer added through the customer list,
// a sale on credit, the debt and the order on the customer's detail, the order returned from
// the orders list; then the debt is gone, the stock is back and the ledger shows the reversal.
void Backend::creditSaleReturnedFromTheRegister()
{
    AuthProvider auth(m_backend.client, &m_prefs, nullptr);
    await(auth.registerAccount("Sunita General Store", "sunita@shop.in", "secret1", "Grocery"));
    ProductProvider products{m_backend.client};
    await(products.addProduct(OrderedJson().add("name", "Atta 5kg").add("price", 100).add("gstRate", 0)
                                  .add("stock", 10).add("category", "Staples")));
    await(products.fetchProducts(true));
    QCOMPARE(products.products().size(), 1);
    const QJsonObject atta = products.products().first().toObject();
    // Fetches the catalogue anew on each call, so the number is the backend's and not a remembered
    // one. Taking the first product is enough because this shop has a single one.
    auto stockOfAtta = [&] {
        await(products.fetchProducts(true));
        return products.products().first().value("stock").toInt();
    };

    ScriptedDialogs dialogs;
    MessageBar messages;
    CustomerProvider customers{m_backend.client};
    CustomerListScreenModel list;
    list.setCustomers(&customers);
    list.setAuth(&auth);
    list.setContext({.messages = &messages, .dialogs = &dialogs});
    dialogs.script << [](const QVariantMap &args) {
        auto *editor = ScriptedDialogs::modelOf<CustomerEditorModel>(args);
        editor->setFields("Farida Begum", "98450 12345", "", "Market Road");
        // The spy has to exist before save(), or the signal could be missed. wait() runs the event
        // loop so that the request can finish, and its result, true once saved() has come, becomes
        // the dialog's answer.
        QSignalSpy saved(editor, &CustomerEditorModel::saved);
        editor->save();
        return QVariant(saved.wait(5000));
    };
    // An empty record makes the flow create a customer instead of changing one, as the message
    // below confirms.
    await(list.editFlow({}));
    QCOMPARE(messages.text(), QString("Created Successfully"));
    list.start();
    // start() is not awaited, so the row count is polled until the list has loaded. The id is read
    // from the model only after that.
    QTRY_COMPARE(list.customers()->rowCount(), 1);
    const QString customerId = list.customers()->index(0).data(CustomerListModel::IdRole).toString();

    // Two units on credit: nothing paid.
    OrderProvider orders{m_backend.client};
    const auto product = PosProduct::fromMap(atta);
    QVERIFY(product);
    CartProvider cart;
    cart.addItem(*product);
    cart.addItem(*product);
    // The phone number carries +91 here and was typed as "98450 12345" in the editor. The order
    // must still reach the same customer, and with nothing paid the whole 2 × 100 becomes debt.
    const QJsonObject sale = await(orders.placeSale(cashSale(cart, {"Farida Begum", "+919845012345"}, 0)));
    QCOMPARE(sale.value("payLaterAmount").toDouble(), 200.0);
    QCOMPARE(stockOfAtta(), 8);

    CustomerDetailModel detail;
    detail.setCustomers(&customers);
    detail.setCustomerId(customerId);
    detail.start();
    QTRY_VERIFY(!detail.loading() && !detail.failed());
    QTRY_COMPARE(detail.orders()->rowCount(), 1);
    QCOMPARE(detail.profile().value("balanceLabel").toString(), QString("Outstanding Debt"));
    QCOMPARE(detail.profile().value("balanceText").toString(), QString("₹200.00"));

    // A bar of its own, so that the message checked after the return cannot be a leftover from the
    // customer list.
    MessageBar registerMessages;
    OrdersScreenModel registerScreen;
    registerScreen.setOrders(&orders);
    registerScreen.setContext({.messages = &registerMessages, .dialogs = &dialogs});
    registerScreen.start();
    QTRY_VERIFY(!registerScreen.loading());
    QCOMPARE(registerScreen.orders()->rowCount(), 1);
    // Two answers for the two dialogs of the return: "return" chosen on the order's sheet, then
    // true to the confirmation.
    dialogs.script << ScriptedDialogs::reply("return") << ScriptedDialogs::reply(true);
    await(registerScreen.detailFlow(0));
    QCOMPARE(registerMessages.text(), QString("Order returned successfully"));
    QTRY_VERIFY(!registerScreen.loading());
    QTRY_COMPARE(registerScreen.orders()->index(0).data(OrderListModel::StatusTextRole).toString(), QString("RETURNED"));

    QCOMPARE(stockOfAtta(), 10);
    // Both calls refill the shared provider, and the detail model is not started again: it must
    // follow the provider by itself.
    await(customers.getCustomerDetail(customerId));
    await(customers.getCustomerTransactions(customerId));
    QCOMPARE(detail.profile().value("balanceLabel").toString(), QString("Wallet Balance"));
    QCOMPARE(detail.profile().value("balanceText").toString(), QString("₹0.00"));
    QStringList labels;
    for (int i = 0; i < detail.transactions()->rowCount(); ++i)
        labels << detail.transactions()->rowAt(i).value("label").toString();
    // The newest entry comes first. The reversal stands beside the original debt instead of
    // replacing it, so the ledger shows both movements behind the zero balance.
    QCOMPARE(labels, (QStringList{"debt_reversed", "Debt Added"}));
    // A second return of the same order is refused by the server and changes nothing.
    QCOMPARE(await(registerScreen.returnFlow(registerScreen.orders()->recordAt(0))), false);
    // Still 10: a return counted twice would have made it 12.
    QCOMPARE(stockOfAtta(), 10);
}

// A registered shop's return from the register: the credit note continues the series the
// backend has (another counter's note), steps over a number taken meanwhile (409), is stored
// with the order and shown again when the order is reopened.
void Backend::taxInvoiceReturnedWithItsCreditNote()
{
    AuthProvider auth(m_backend.client, &m_prefs, nullptr);
    await(auth.registerAccount("Hampi Traders", "hampi@shop.in", "secret1", "Grocery"));
    const ShopDetails shop{.legalName = "Hampi Traders", .address = "2 Bazaar Road\nHosapete", .state = "29",
                           .gstin = "29AAGCB7383J1Z4"};
    await(auth.updateProfile("Hampi", "hampi@shop.in", "", "Grocery", shop));
    ProductProvider products{m_backend.client};
    await(products.addProduct(OrderedJson().add("name", "Sona Masoori 5kg").add("price", 400).add("gstRate", 5)
                                  .add("hsnCode", "1006").add("stock", 20).add("category", "Staples")));
    await(products.fetchProducts(true));
    const auto rice = PosProduct::fromMap(products.products().first());
    QVERIFY(rice);

    OrderProvider orders{m_backend.client};
    QStringList ids;
    // Three sales of 400 plus 5 % tax, 420 each, with the invoice numbers A/2026-27/00001 to
    // 00003. ids keeps them in that order: ids[2] and ids[1] are returned as another counter's,
    // and ids[0] is the one this register returns.
    for (int i = 1; i <= 3; ++i) {
        CartProvider cart;
        cart.addItem(*rice);
        SaleDraft sale = cashSale(cart, {"Walk-in", ""}, 420);
        sale.invoiceNo = QStringLiteral("A/2026-27/%1").arg(i, 5, 10, QLatin1Char('0'));
        ids << await(orders.placeSale(sale)).value("_id").toString();
    }
    // The prefix is asked of the same class the register uses, for today's date, because a fixed
    // text would stop matching as the date moves on. No store is needed for this call.
    const QString prefix = InvoiceSeries(nullptr, InvoiceSeries::Document::CreditNote).prefix(QDate::currentDate());
    const QString first = prefix + QStringLiteral("0001");
    // Another counter's credit note, before this register opens.
    await(orders.returnOrder(ids[2], first));

    // An empty store instead of the shared preferences: a last number of 1 found in it below can
    // only come from the backend's orders.
    MemoryStore till;
    ScriptedDialogs dialogs;
    MessageBar messages;
    OrdersScreenModel screen;
    screen.setOrders(&orders);
    screen.setAuth(&auth);
    screen.setPreferences(&till);
    screen.setContext({.messages = &messages, .dialogs = &dialogs});
    screen.start();
    QTRY_VERIFY(!screen.loading());
    // This wait also fixes the order of events. The register must have learned number 1 before
    // 0002 is taken below; had it loaded later, it would know about 0002 and the clash would not
    // happen.
    QTRY_COMPARE(InvoiceSeries(&till, InvoiceSeries::Document::CreditNote).last(QDate::currentDate()), qint64(1));
    // And one more meanwhile: this register's next number is taken by the time it returns.
    await(orders.returnOrder(ids[1], prefix + QStringLiteral("0002")));

    const auto rowOf = [&](const QString &id) {
        for (int i = 0; i < screen.orders()->rowCount(); ++i)
            if (screen.orders()->recordAt(i).value("_id").toString() == id)
                return i;
        return -1;
    };
    QString shownNumber;
    // Three dialogs in turn: the order's sheet, the confirmation and the new credit note, whose
    // number is noted before it is closed.
    dialogs.script << ScriptedDialogs::reply("return") << ScriptedDialogs::reply(true) << [&](const QVariantMap &args) {
        shownNumber = ScriptedDialogs::modelOf<CreditNoteModel>(args)->receipt().invoiceNo;
        return QVariant();
    };
    // The register believes 0001 was the last number and tries 0002, which is refused as taken, so
    // the return goes through as 0003.
    await(screen.detailFlow(rowOf(ids[0])));
    const QString third = prefix + QStringLiteral("0003");
    QCOMPARE(messages.text(), QStringLiteral("Order returned successfully: credit note ") + third);
    QCOMPARE(shownNumber, third);
    // Read back from the backend with the status filter "returned", so the number is checked as
    // stored and not as the screen shows it. The order keeps its invoice number beside the credit
    // note's.
    const QJsonObject stored = findById(await(orders.getAllOrders({}, {}, {}, {}, "returned")), ids[0]);
    QCOMPARE(stored.value("creditNoteNo").toString(), third);
    QCOMPARE(stored.value("invoiceNo").toString(), QStringLiteral("A/2026-27/00001"));

    // Reopened in a register of its own: the sheet offers the note, which names the invoice.
    OrdersScreenModel reopened;
    reopened.setOrders(&orders);
    reopened.setAuth(&auth);
    reopened.setPreferences(&till);
    reopened.setContext({.messages = &messages, .dialogs = &dialogs});
    reopened.start();
    QTRY_VERIFY(!reopened.loading());
    QString offered;
    SaleReceipt::Receipt note;
    // Drops what is left of the earlier script, so that the next handler meets the order's sheet.
    dialogs.script.clear();
    // The sheet is handed the stored number and is answered with "creditNote", which opens the
    // note for the second handler. The empty reply at the end closes a further dialog.
    dialogs.script << [&](const QVariantMap &args) {
        offered = args.value("creditNoteNo").toString();
        return QVariant("creditNote");
    } << [&](const QVariantMap &args) {
        note = ScriptedDialogs::modelOf<CreditNoteModel>(args)->receipt();
        return QVariant();
    } << ScriptedDialogs::reply(QVariant());
    // The search is written out again because rowOf looks in the first screen's model, and rows
    // are to be taken from the register they are used with.
    int row = -1;
    for (int i = 0; i < reopened.orders()->rowCount(); ++i)
        if (reopened.orders()->recordAt(i).value("_id").toString() == ids[0])
            row = i;
    QVERIFY(row >= 0);
    await(reopened.detailFlow(row));
    QCOMPARE(offered, third);
    QCOMPARE(note.title(), QStringLiteral("Credit Note"));
    QCOMPARE(note.invoiceNo, third);
    // Only the beginning is compared; what follows "of" is left open. The failing text is printed
    // to show what the note said instead.
    QVERIFY2(note.originalInvoice.startsWith(QStringLiteral("A/2026-27/00001 of ")), qPrintable(note.originalInvoice));
    QCOMPARE(note.settledLine.amountText, QStringLiteral("₹420.00"));
    QVERIFY(note.sellerLines.contains(QStringLiteral("GSTIN 29AAGCB7383J1Z4")));
}
