// The till's dialog flows with a scripted dialog host against a recording fake server: what
// is sent, what the cart keeps, and what the cashier is told.
#include "EscPosReader.h"
#include "FakeNetworkPrinter.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "platform/QuietPlatform.h"
#include "pos/PosDialogs.h"
#include "pos/PosScreenModel.h"
#include "pos/CartProvider.h"
#include "pos/TillShiftWiring.h"
#include "providers/ShiftProvider.h"
#include "store/ShopDatabase.h"
#include "providers/AuthProvider.h"
#include "providers/CustomerProvider.h"
#include "providers/OrderProvider.h"
#include "providers/ProductProvider.h"
#include "print/RawPrinter.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "store/SaleQueue.h"
#include <QTemporaryDir>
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
    OrderProvider orders{api.client};
    CustomerProvider customers{api.client};
    RecordingUrlLauncher launcher;
    PosScreenModel model;
    Till()
    {
        api.signIn();
        model.setOrders(&orders);
        model.setCustomers(&customers);
        model.setContext({.messages = &messages, .dialogs = &dialogs, .urlLauncher = &launcher});
        // Two units of a ₹100 product at 18 %: ₹236.
        const PosProduct tea("p1", "Masala Tea", QString("P-1"), QString("8901"), 100, std::nullopt, "Drinks", 5, 18);
        model.cart()->addItem(tea);
        model.cart()->addItem(tea);
    }
};

// The till over a catalogue whose first page (the tea) is in; later pages never answer.
struct TillWithCatalogue : Till {
    ProductProvider products{api.client};
    TillWithCatalogue()
    {
        api.server.on("GET", "/api/products", Response::json(200, R"([{"_id":"p1","name":"Masala Tea","price":100,"stock":5,"gstRate":18}])"));
        await(products.fetchProducts(true));
        model.setProducts(&products);
        Response hung = Response::json(200, "[]");
        hung.hang = true;
        api.server.on("GET", "/api/products", hung);
    }
};

class FixedClock : public Clock {
public:
    QDateTime at;
    QDateTime now() const override { return at; }
};

// The till of a shop whose owner is signed in, registered for GST (a GSTIN) or not.
struct ShopTill : Till {
    AuthProvider auth{api.client, &api.prefs, nullptr};
    FixedClock clock;
    explicit ShopTill(const QString &gstin)
    {
        clock.at = QDateTime(QDate(2026, 5, 4), QTime(10, 30));
        QJsonObject user{{"_id", "u1"}, {"name", "Asha"}, {"email", "asha@shop.in"}, {"token", "tok-1"}, {"role", "admin"}};
        if (!gstin.isEmpty())
            user.insert("gstin", gstin);
        api.server.on("POST", "/api/auth/login", Response::json(200, QJsonDocument(user).toJson(QJsonDocument::Compact)));
        await(auth.login("asha@shop.in", "secret"));
        model.setAuth(&auth);
        model.setInvoiceSeries(&api.prefs);
        model.setContext({.messages = &messages, .dialogs = &dialogs, .clock = &clock, .urlLauncher = &launcher});
    }
    QString sell()
    {
        const PosProduct tea("p1", "Masala Tea", QString("P-1"), QString("8901"), 100, std::nullopt, "Drinks", 5, 18);
        if (model.cart()->lineCount() == 0)
            model.cart()->addItem(tea);
        dialogs.script = {reply("complete"), reply(QVariant()), reply(QVariant())};
        await(model.checkoutFlow());
        return api.server.requestsTo("POST", "/api/orders").last().json().toObject().value("invoiceNo").toString();
    }
};

// The till with a thermal printer on the network (a fake one), its drawer on or off.
struct PrinterTill : Till {
    FakeNetworkPrinter printer;
    FixedClock clock;
    explicit PrinterTill(bool drawer)
    {
        PrinterSettings settings;
        settings.kind = PrinterSettings::Kind::Network;
        settings.networkAddress = printer.address();
        settings.columns = 32;
        settings.cashDrawer = drawer;
        model.setDirectPrinter(std::make_shared<RawPrinter>(settings, nullptr, PrinterTimeouts{1000, 1000}));
        clock.at = QDateTime(QDate(2026, 5, 4), QTime(10, 30));
        model.setContext({.messages = &messages, .dialogs = &dialogs, .clock = &clock, .urlLauncher = &launcher});
    }
    EscPosPrint job(int i) const { return readEscPos(printer.jobs().value(i)); }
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
    // A sale whose checkout cannot reach the backend (an error of the server, or no answer at
    // all) is written to the queue before its receipt shows, which says it is not sent; what
    // needs the backend to decide is refused and the cart stays; a refusal is never queued.
    void unreachableSalesGoToTheQueue_data()
    {
        QTest::addColumn<int>("status");       // 0: the connection drops without an answer
        QTest::addColumn<QString>("customer"); // "", "known" (from the book), "wallet" (known, pays by wallet)
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("refusal");  // empty: queued
        QTest::newRow("server error, paid in full") << 503 << "" << "236" << "";
        QTest::newRow("no answer") << 0 << "" << "236" << "";
        QTest::newRow("pay later, customer from the book") << 503 << "known" << "100" << "";
        QTest::newRow("wallet credit") << 503 << "wallet" << "0" << "Error: " + OfflineSale::kWalletNeedsServer;
        QTest::newRow("refused by the backend") << 400 << "" << "236" << "Error: Product not found";
    }
    void unreachableSalesGoToTheQueue()
    {
        QFETCH(int, status);
        QFETCH(QString, customer);
        QFETCH(QString, paid);
        QFETCH(QString, refusal);
        TillWithCatalogue t;
        FixedClock clock;
        clock.at = QDateTime::fromString("2026-05-04T10:30:00.000+05:30", Qt::ISODateWithMs);
        t.model.setContext({.messages = &t.messages, .dialogs = &t.dialogs, .clock = &clock, .urlLauncher = &t.launcher});
        QTemporaryDir dir;
        auto db = ShopDatabase::open(dir.path(), "shop", {SaleQueue::schema()});
        SaleQueue queue(t.api.client);
        queue.setDatabase(db.get());
        t.model.setSaleQueue(&queue);
        if (!customer.isEmpty())
            t.model.cart()->setCustomer(PosCustomer::fromMap(QJsonObject{{"_id", "c1"}, {"name", "Ravi"}, {"mobile", "9876543210"},
                                                                         {"creditBalance", customer == "wallet" ? 500 : 0}}));
        Response answer = Response::json(status, R"({"message":"Product not found"})");
        if (status == 0)
            answer = {200, "{}", "application/json", false, {}, 0};
        t.api.server.on("POST", "/api/orders", answer);
        const QString reference = t.model.cart()->saleReference();
        SaleReceipt::Receipt receipt;
        t.dialogs.script = {[&](const QVariantMap &args) {
                                auto *checkout = ScriptedDialogs::modelOf<PosCheckoutModel>(args);
                                checkout->setUseWallet(customer == "wallet");
                                checkout->setReceivedText(paid);
                                return QVariant("complete");
                            },
                            [&](const QVariantMap &args) {
                                if (auto *r = ScriptedDialogs::modelOf<PosReceiptModel>(args))
                                    receipt = r->receipt();
                                return QVariant();
                            }};
        await(t.model.checkoutFlow());

        if (!refusal.isEmpty()) {
            QCOMPARE(queue.rows().size(), 0);
            QCOMPARE(t.dialogs.opened, (QStringList{"posCheckout", "posCheckout"}));
            QCOMPARE(t.messages.text(), refusal);
            QCOMPARE(t.model.cart()->lineCount(), 1);
            QCOMPARE(t.products.catalogue().product(0).stock(), qint64(5));
            return;
        }
        QCOMPARE(t.dialogs.opened, (QStringList{"posCheckout", "posReceipt"}));
        QCOMPARE(queue.rows().size(), 1);
        const QueuedSale row = queue.rows().first();
        QCOMPARE(row.reference, reference);
        QCOMPARE(row.soldAt, clock.at);
        QCOMPARE(row.totalPaise, qint64(23600));
        // The body the till would have sent, with the moment of sale.
        const QJsonObject sent = t.api.server.requestsTo("POST", "/api/orders").first().json().toObject();
        QJsonObject kept = row.body;
        QCOMPARE(kept.take("soldAt").toString(), clock.at.toString(Qt::ISODateWithMs));
        QCOMPARE(kept, sent);
        QVERIFY(receipt.pending());
        QCOMPARE(receipt.statusLine(), SaleReceipt::kPendingNote);
        QCOMPARE(t.model.cart()->lineCount(), 0);
        // The till's stock is down by what left the shop.
        QCOMPARE(t.products.catalogue().product(0).stock(), qint64(3));
        QCOMPARE(queue.waitingQuantities(), (QHash<QString, qint64>{{"p1", 2}}));
    }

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

    // A registered shop's sales carry the next number of the till's series; an unregistered
    // shop's carry none (its bill is a plain one, as before).
    void salesAreNumberedInTheTillsSeries()
    {
        ShopTill shop("29AAGCB7383J1Z4");
        shop.api.server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) { return Response::json(201, stored(r)); });
        QCOMPARE(shop.sell(), QStringLiteral("A/2026-27/00001"));
        QCOMPARE(shop.sell(), QStringLiteral("A/2026-27/00002"));

        ShopTill plain("");
        plain.api.server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) { return Response::json(201, stored(r)); });
        plain.sell();
        QVERIFY(!plain.api.server.requestsTo("POST", "/api/orders").last().json().toObject().contains("invoiceNo"));
    }

    // A number already used in the shop (another till with this code, a reinstalled one): the
    // series goes on after the shop's last and the same sale goes again with the next number.
    // A sale refused for another reason gives its number back; a lost answer keeps it for the
    // retry, which must be the same request.
    void usedNumbersAreSkippedAndRefusedOnesGivenBack()
    {
        ShopTill shop("29AAGCB7383J1Z4");
        int posts = 0;
        shop.api.server.on("GET", "/api/orders/document-series/last",
                           Response::json(200, R"({"prefix":"A/2026-27/","last":"A/2026-27/00041","number":41})"));
        shop.api.server.on("POST", "/api/orders", [&posts](const FakeHttpServer::Request &r) {
            ++posts;
            const QString number = r.json().toObject().value("invoiceNo").toString();
            if (number == "A/2026-27/00001")
                return Response::json(409, R"({"message":"Invoice number A/2026-27/00001 is already used"})");
            if (posts == 2)
                return Response::json(500, R"({"message":"Database busy"})");
            return Response::json(201, stored(r));
        });
        // 00001 taken elsewhere → 00042, whose first answer is lost → the retry sends 00042 again.
        shop.dialogs.script = {reply("complete"), reply("complete"), reply(QVariant()), reply(QVariant())};
        await(shop.model.checkoutFlow());
        const auto sales = shop.api.server.requestsTo("POST", "/api/orders");
        QCOMPARE(sales.size(), 3);
        QCOMPARE(sales[1].json().toObject().value("invoiceNo").toString(), QStringLiteral("A/2026-27/00042"));
        QCOMPARE(sales[2].json().toObject().value("invoiceNo").toString(), QStringLiteral("A/2026-27/00042"));
        QCOMPARE(sales[2].header("Idempotency-Key"), sales[0].header("Idempotency-Key"));
        QCOMPARE(shop.model.cart()->lineCount(), 0);
        QVERIFY(shop.api.server.requestsTo("GET", "/api/orders/document-series/last").first().query.contains("prefix=A%2F2026-27%2F"));

        // Refused outright: the next sale gets the same number.
        shop.api.server.on("POST", "/api/orders", Response::json(400, R"({"message":"Product not found"})"));
        shop.model.cart()->addItem(PosProduct("p1", "Masala Tea", QString("P-1"), QString("8901"), 100, std::nullopt, "Drinks", 5, 18));
        shop.dialogs.script = {reply("complete"), reply(QVariant())};
        await(shop.model.checkoutFlow());
        shop.api.server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) { return Response::json(201, stored(r)); });
        QCOMPARE(shop.sell(), QStringLiteral("A/2026-27/00043"));
    }

    // A sale to a business customer of another state: the receipt is a B2B tax invoice with
    // the buyer's GSTIN and address, and integrated tax; a consumer's is intra-state.
    void businessBuyerGetsAnInterStateInvoice_data()
    {
        QTest::addColumn<QString>("gstin");
        QTest::addColumn<QString>("buyerShown");
        QTest::addColumn<QString>("firstTaxPart");
        QTest::newRow("registered buyer in Maharashtra") << "27AAPFU0939F1ZV" << "27AAPFU0939F1ZV" << "IGST 18%";
        QTest::newRow("consumer") << "" << "" << "CGST 9%";
    }
    void businessBuyerGetsAnInterStateInvoice()
    {
        QFETCH(QString, gstin);
        ShopTill shop("29AAGCB7383J1Z4");
        shop.api.server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) { return Response::json(201, stored(r)); });
        PosCustomer buyer = PosCustomer::fromMap(QJsonObject{{"_id", "c1"}, {"name", "Mehta Traders"}, {"mobile", "9820012345"},
                                                             {"gstin", gstin}, {"address", "Plot 4, MIDC, Pune"}});
        shop.model.cart()->setCustomer(buyer);
        SaleReceipt::Receipt shown;
        shop.dialogs.script = {reply("complete"), [&shown](const QVariantMap &args) {
                                   shown = ScriptedDialogs::modelOf<PosReceiptModel>(args)->receipt();
                                   return QVariant();
                               }};
        await(shop.model.checkoutFlow());
        QVERIFY(shown.isTaxInvoice());
        QTEST(shown.buyerGstin, "buyerShown");
        QCOMPARE(shown.buyerAddress.isEmpty(), gstin.isEmpty());
        QTEST(shown.taxRows.value(1).label, "firstTaxPart");
    }

    // With a direct printer the receipt prints as the sale is done, and the drawer opens with
    // it only for money taken in cash, and only when its setting is on.
    void directPrinterPrintsTheReceiptAndOpensTheDrawerForCash_data()
    {
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("pulses");
        QTest::newRow("cash, drawer on") << true << "Cash" << 1;
        QTest::newRow("card, drawer on") << true << "Card" << 0;
        QTest::newRow("cash, drawer off") << false << "Cash" << 0;
    }
    void directPrinterPrintsTheReceiptAndOpensTheDrawerForCash()
    {
        QFETCH(bool, drawer);
        QFETCH(QString, method);
        PrinterTill t(drawer);
        t.api.server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) { return Response::json(201, stored(r)); });
        t.dialogs.script = {[method](const QVariantMap &args) {
                                ScriptedDialogs::modelOf<PosCheckoutModel>(args)->setPaymentMethod(method);
                                return QVariant("complete");
                            },
                            reply(QVariant())};
        await(t.model.checkoutFlow());
        // Closed at once, the receipt still prints.
        QTRY_COMPARE(t.printer.jobs().size(), 1);
        const EscPosPrint p = t.job(0);
        QCOMPARE(p.errors, QStringList());
        QVERIFY(p.find(QStringLiteral("Masala Tea x2")));
        QVERIFY(p.find(QStringLiteral("Payment: ") + method));
        QCOMPARE(p.cuts, 1);
        QTEST(p.drawerPulses, "pulses");
        QCOMPARE(t.model.drawerAvailable(), drawer);
    }

    // A printer that is off: the sale is booked and the cart cleared all the same; the receipt
    // says why it did not print, and "Print again" prints it (with the drawer's pulse, which
    // never reached the drawer the first time) once the printer is back.
    void printerOffKeepsTheSaleAndPrintAgainRetries()
    {
        PrinterTill t(true);
        t.printer.switchOff();
        t.api.server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) { return Response::json(201, stored(r)); });
        QStringList seen;
        QString firstProblem, labelAfterFailure, problemAfterRetry;
        t.dialogs.script = {reply("complete"), [&](const QVariantMap &args) {
            auto *receipt = ScriptedDialogs::modelOf<PosReceiptModel>(args);
            QTest::qWaitFor([receipt] { return !receipt->printing(); }, 5000);
            firstProblem = receipt->printProblem();
            labelAfterFailure = receipt->printLabel();
            t.printer.switchOn();
            receipt->print();
            QTest::qWaitFor([receipt] { return !receipt->printing(); }, 5000);
            problemAfterRetry = receipt->printProblem();
            receipt->print(); // once more: the drawer has opened by now
            QTest::qWaitFor([receipt] { return !receipt->printing(); }, 5000);
            return QVariant();
        }};
        await(t.model.checkoutFlow());
        QCOMPARE(t.api.server.requestsTo("POST", "/api/orders").size(), 1);
        QCOMPARE(t.model.cart()->lineCount(), 0);
        QVERIFY2(firstProblem.contains(QStringLiteral("refused the connection")), qPrintable(firstProblem));
        QCOMPARE(labelAfterFailure, QStringLiteral("Print again"));
        QCOMPARE(problemAfterRetry, QString());
        QTRY_COMPARE(t.printer.jobs().size(), 2);
        QCOMPARE(t.job(0).drawerPulses, 1);
        QVERIFY(t.job(0).find(QStringLiteral("Masala Tea x2")));
        QCOMPARE(t.job(1).drawerPulses, 0);
        // The cashier is told, after the sale's own message.
        t.messages.dismiss();
        QVERIFY2(t.messages.text().startsWith(QStringLiteral("The sale is saved, but the receipt did not print: ")),
                 qPrintable(t.messages.text()));
    }

    // The till wired to the cashier's shift as the feature wires it: "Open drawer" (F9) leaves
    // a no-sale entry on the open shift, posted at once, or queued with the sales while the
    // backend is down.
    void openDrawerIsAShiftEntry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("queued");
        QTest::newRow("backend answers") << 201 << 0;
        QTest::newRow("backend down") << 503 << 1;
    }
    void openDrawerIsAShiftEntry()
    {
        QFETCH(int, status);
        QFETCH(int, queued);
        PrinterTill t(true);
        const QByteArray shift = R"({"_id":"s1","user":{"_id":"u-cash","name":"Asha"},"status":"open","openingFloat":500,
            "entries":[],"report":{"expectedCash":500}})";
        t.api.server.on("GET", "/api/shifts/current", Response::json(200, shift));
        t.api.server.on("GET", "/api/shifts/s1", Response::json(200, shift));
        t.api.server.on("POST", "/api/shifts/s1/entries", Response::json(status, R"({"_id":"e1","kind":"no_sale"})"));
        QTemporaryDir dir;
        auto db = ShopDatabase::open(dir.path(), QStringLiteral("shop"), {SaleQueue::schema()});
        SaleQueue queue(t.api.client);
        queue.setBackoff(std::chrono::hours(1), std::chrono::hours(1));
        queue.setDatabase(db.get());
        ShiftProvider shifts(t.api.client, dir.filePath("shifts.json"), &t.clock);
        shifts.setSaleQueue(&queue);
        shifts.setUser(ShiftProvider::User{"u-cash", "Asha", "shop-1", false});
        await(shifts.refresh());
        QVERIFY(TillShiftWiring::connectNoSale(t.model, shifts));

        await(t.model.openDrawerFlow());
        QTRY_COMPARE(t.api.server.requestsTo("POST", "/api/shifts/s1/entries").size(), 1);
        QCOMPARE(t.api.server.requestsTo("POST", "/api/shifts/s1/entries")[0].json().toObject(), (QJsonObject{{"kind", "no_sale"}}));
        QTRY_COMPARE(int(queue.rows().size()), queued);
        if (queued) {
            QCOMPARE(queue.rows()[0].kind, QueuedSale::Kind::ShiftEntry);
            QCOMPARE(queue.rows()[0].entryKind, ShiftEntry::Kind::NoSale);
            QCOMPARE(queue.rows()[0].soldAt, t.clock.at);
            QCOMPARE(shifts.current()->report.noSales, 1);
        }
    }

    // "Open drawer" without a sale: the pulse alone, and a "no sale" entry for the shift.
    void openDrawerRecordsANoSale_data()
    {
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<bool>("printerOn");
        QTest::addColumn<int>("noSales");
        QTest::addColumn<QString>("message");
        QTest::newRow("opened") << true << true << 1 << "Drawer opened (no sale)";
        QTest::newRow("printer off") << true << false << 0 << "The drawer did not open: The printer at 127.0.0.1";
        QTest::newRow("no drawer set up") << false << true << 0 << "No cash drawer is set up";
    }
    void openDrawerRecordsANoSale()
    {
        QFETCH(bool, drawer);
        QFETCH(bool, printerOn);
        QFETCH(QString, message);
        PrinterTill t(drawer);
        if (!printerOn)
            t.printer.switchOff();
        QSignalSpy noSale(&t.model, &PosScreenModel::noSale);
        await(t.model.openDrawerFlow());
        QTEST(int(noSale.size()), "noSales");
        QVERIFY2(t.messages.text().startsWith(message), qPrintable(t.messages.text()));
        if (noSale.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(t.printer.jobs().isEmpty());
            return;
        }
        QCOMPARE(noSale.first().first().toDateTime(), t.clock.at);
        QTRY_COMPARE(t.printer.jobs().size(), 1);
        const EscPosPrint p = t.job(0);
        QCOMPARE(p.errors, QStringList());
        QCOMPARE(p.drawerPulses, 1);
        QVERIFY(p.lines.isEmpty()); // no paper for a drawer opened without a sale
        QCOMPARE(p.cuts, 0);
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

    // The answer of a sale is lost; the cashier then pays by another method and names the
    // customer before trying again. It is the same sale: sent under the same reference, and
    // the backend's refusal of the changed body, carrying the order it booked the first time,
    // is the sale's result rather than an error.
    void retryAfterALostAnswerIsTheSameSale()
    {
        Till t;
        QByteArray bookedKey;
        QJsonObject booked;
        t.api.server.on("POST", "/api/orders", [&](const FakeHttpServer::Request &r) {
            if (bookedKey.isEmpty()) {
                bookedKey = r.header("Idempotency-Key");
                booked = r.json().toObject();
                booked.insert("_id", "o-9");
                return Response::json(502, R"({"message":"Bad gateway"})"); // booked, answer lost
            }
            if (r.header("Idempotency-Key") != bookedKey)
                return Response::json(201, stored(r)); // a second booking of one sale
            const QJsonObject refusal{{"message", "This Idempotency-Key was already used for a different request"},
                                      {"order", booked}};
            return Response::json(422, QJsonDocument(refusal).toJson(QJsonDocument::Compact));
        });
        QString receiptOf;
        t.dialogs.script = {reply("complete"),
                            [](const QVariantMap &args) {
                                ScriptedDialogs::modelOf<PosCheckoutModel>(args)->setPaymentMethod("Online");
                                return QVariant("customer");
                            },
                            reply(QVariantMap{{"select", QVariantMap{{"_id", "c1"}, {"name", "Ravi"}, {"mobile", "9876543210"}}}}),
                            reply("complete"),
                            [&](const QVariantMap &args) {
                                receiptOf = ScriptedDialogs::modelOf<PosReceiptModel>(args)->receipt().orderId;
                                return QVariant();
                            }};
        await(t.model.checkoutFlow());

        QCOMPARE(t.dialogs.opened, (QStringList{"posCheckout", "posCheckout", "posCustomerSearch", "posCheckout", "posReceipt"}));
        const auto sales = t.api.server.requestsTo("POST", "/api/orders");
        QCOMPARE(sales.size(), 2);
        QCOMPARE(sales[1].header("Idempotency-Key"), bookedKey);
        QCOMPARE(sales[1].json().toObject().value("paymentMethod").toString(), QString("Online"));
        QCOMPARE(t.model.cart()->lineCount(), 0);
        QCOMPARE(t.messages.text(), QString("Order Placed Successfully!"));
        QVERIFY2(receiptOf.contains("o-9"), qPrintable(receiptOf));
    }

    // After a sale the sold products' stock is right at once, and the till is free for the
    // next flow while the whole catalogue reloads behind it.
    void nextSaleNeedNotWaitForTheCatalogue()
    {
        TillWithCatalogue t;
        ProductProvider &products = t.products;
        t.api.server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) { return Response::json(201, stored(r)); });
        t.api.server.on("GET", "/api/orders/held", Response::json(200, "[]"));
        t.dialogs.script = {reply("complete"), reply(QVariant())};
        await(t.model.checkoutFlow());
        QCOMPARE(products.products().first().value("stock").toDouble(), 3.0);
        QVERIFY(products.isLoadingAll());

        t.dialogs.script = {reply(QVariant())};
        await(t.model.heldOrdersFlow());
        QCOMPARE(t.dialogs.opened.last(), QString("posHeldOrders"));
    }

    // A held order resumed while the catalogue is still coming in waits for it: its lines get
    // the products' own rate and stock, not placeholders.
    void resumeWaitsForProductsStillLoading()
    {
        TillWithCatalogue t;
        ProductProvider &products = t.products;
        auto all = products.fetchAllPages(std::nullopt, false, 200, 1);
        QTRY_COMPARE(t.api.server.hungCount(), 1);

        t.dialogs.script = {reply(true)}; // "Replace Cart?"
        const QJsonObject held{{"_id", "h1"},
                               {"orderItems", QJsonArray{QJsonObject{{"product", "p2"}, {"name", "Toor Dal"}, {"qty", 2}, {"price", 120}}}}};
        auto resume = t.model.resumeFlow(held);
        QTRY_VERIFY(t.model.busy());
        QVERIFY(t.api.server.answerHung(Response::json(200, R"([{"_id":"p1","name":"Masala Tea","price":100,"stock":5,"gstRate":18},
            {"_id":"p2","name":"Toor Dal","price":120,"stock":7,"gstRate":5}])")));
        await(std::move(resume));
        await(std::move(all));
        QVERIFY(!t.model.busy());
        QCOMPARE(t.model.cart()->lineCount(), 1);
        const PosCartItem line = t.model.cart()->items().first();
        QCOMPARE(line.productId, QString("p2"));
        QCOMPARE(line.gstRate, 5.0);
        QCOMPARE(line.stock, qint64(7));
        QCOMPARE(line.qty, qint64(2));
    }

    // The customer search by keys: a search with matches starts on the first one (Enter picks
    // the one customer found by mobile), every match can be reached, and "Add New" above them.
    void customerSearchByKeys()
    {
        ApiFixture api;
        api.signIn();
        api.server.on("GET", "/api/customers", Response::json(200, R"([
            {"_id":"c1","name":"Ravi Kumar","mobile":"9876543210"},{"_id":"c2","name":"Ravi Shah","mobile":"9876500000"}])"));
        CustomerProvider customers{api.client};
        PosCustomerSearchModel search(&customers, QString("u1"));
        search.setText("Ravi");
        QTRY_COMPARE(search.count(), 2);
        QVERIFY(search.addNewShown());
        QCOMPARE(search.current(), 0);
        QCOMPARE(search.currentChoice().value("select").toMap().value("_id").toString(), QString("c1"));
        search.moveCurrent(1);
        QCOMPARE(search.currentChoice().value("select").toMap().value("_id").toString(), QString("c2"));
        search.moveCurrent(1); // the last stays the last
        QCOMPARE(search.current(), 1);
        search.moveCurrent(-5);
        QCOMPARE(search.current(), -1);
        QCOMPARE(search.currentChoice().value("addNew").toString(), QString("Ravi"));

        api.server.on("GET", "/api/customers", Response::json(200, "[]"));
        search.setText("Ravindra");
        QTRY_COMPARE(search.count(), 0);
        QCOMPARE(search.current(), -1); // nothing found: Enter adds
        QCOMPARE(search.currentChoice().value("addNew").toString(), QString("Ravindra"));
    }

    // Split tender on the ₹236 bill: what each step leaves on screen. Steps: "amount<row>=<text>",
    // "method<row>=<method>", "add", "remove<row>", "change" (the one-key choice).
    void splitCheckout_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("excess");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<bool>("canComplete");
        QTest::newRow("starts with the bill in whole rupees") << false << QStringList{} << "Cash:236" << "" << "- ₹236.00" << true;
        QTest::newRow("walk-in hands over 500") << false << QStringList{"amount0=500"} << "Cash:500" << "Change ₹264.00" << "- ₹236.00" << true;
        QTest::newRow("a new line takes what is still due") << false << QStringList{"amount0=100", "add"}
                                                            << "Cash:100;Online:136" << "" << "- ₹236.00" << true;
        QTest::newRow("three ways, each method once") << false << QStringList{"amount0=100", "add", "amount1=99.5", "add"}
                                                     << "Cash:100;Online:99.5;Card:36.50" << "" << "- ₹236.00" << true;
        QTest::newRow("change comes from the cash") << false << QStringList{"amount0=200", "add", "amount1=100"}
                                                    << "Cash:200;Online:100" << "Change ₹64.00" << "- ₹236.00" << true;
        QTest::newRow("UPI beyond the bill is refused for a walk-in") << false << QStringList{"method0=Online", "amount0=300"}
                                                                      << "Online:300" << "" << "- ₹300.00" << false;
        QTest::newRow("too little from a walk-in needs a customer") << false << QStringList{"amount0=200"} << "Cash:200" << "" << "- ₹200.00" << false;
        QTest::newRow("a customer's extra goes to the wallet") << true << QStringList{"amount0=300"} << "Cash:300" << "₹64.00 to wallet" << "- ₹300.00" << true;
        QTest::newRow("or is handed back with one key") << true << QStringList{"amount0=300", "change"} << "Cash:300" << "Change ₹64.00" << "- ₹236.00" << true;
        QTest::newRow("a removed line gives its amount back") << false << QStringList{"amount0=100", "add", "remove1"} << "Cash:100" << "" << "- ₹100.00" << false;
    }
    void splitCheckout()
    {
        QFETCH(bool, named);
        QFETCH(QStringList, steps);
        Till t;
        if (named)
            t.model.cart()->setCustomer(PosCustomer::fromMap(QJsonObject{{"_id", "c1"}, {"name", "Ravi"}, {"creditBalance", 0}}));
        PosCheckoutModel checkout(t.model.cart());
        for (const QString &step : steps) {
            const QString what = step.section(u'=', 0, 0);
            const QString value = step.section(u'=', 1);
            const int row = what.right(1).toInt();
            if (what == "add")
                QVERIFY(checkout.addLine() > 0);
            else if (what == "change")
                checkout.toggleGiveChange();
            else if (what.startsWith("amount"))
                checkout.setLineAmount(row, value);
            else if (what.startsWith("method"))
                checkout.setLineMethod(row, value);
            else if (what.startsWith("remove"))
                checkout.removeLine(row);
        }
        QStringList lines;
        for (const auto &line : checkout.lines()->lines())
            lines << line.method + u':' + line.amountText;
        QTEST(lines.join(u';'), "lines");
        QTEST(checkout.excessText(), "excess");
        QTEST(checkout.paidText(), "paid");
        QTEST(checkout.canComplete(), "canComplete");
        QCOMPARE(checkout.tenderError().isEmpty(), checkout.canComplete() || checkout.customerNeeded());
    }

    // A split sale goes out line by line: the kept amounts add up to payedAmount, the cash line
    // carries what was tendered and the change, the headline method is the largest line's, and
    // the receipt lists each line.
    void splitSaleIsSentLineByLine()
    {
        Till t;
        t.api.server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) { return Response::json(201, stored(r)); });
        QStringList receiptRows;
        t.dialogs.script = {[](const QVariantMap &args) {
                                auto *m = ScriptedDialogs::modelOf<PosCheckoutModel>(args);
                                m->setLineAmount(0, "200");
                                const int upi = m->addLine();
                                m->setLineAmount(upi, "100");
                                m->setLineReference(upi, " T2612150001 ");
                                m->setLineMethod(m->addLine(), "Cash"); // nothing left: a line that keeps nothing
                                return QVariant("complete");
                            },
                            [&](const QVariantMap &args) {
                                for (const auto &row : ScriptedDialogs::modelOf<PosReceiptModel>(args)->receipt().payment)
                                    receiptRows << row.label.trimmed() + " " + row.amountText;
                                return QVariant();
                            }};
        await(t.model.checkoutFlow());
        const QJsonObject body = t.api.server.requestsTo("POST", "/api/orders").first().json().toObject();
        QCOMPARE(body.value("payedAmount").toDouble(), 236.0);
        QCOMPARE(body.value("paymentMethod").toString(), QString("Cash"));
        QCOMPARE(body.value("payments").toArray(), QJsonDocument::fromJson(R"([
            {"method":"Cash","amount":136,"tendered":200,"change":64},
            {"method":"Online","amount":100,"reference":"T2612150001"}])").array());
        QCOMPARE(receiptRows, (QStringList{"7) Paid Amount ₹236", "Cash · tendered ₹200, change ₹64 ₹136",
                                           "Online (UPI) · ref T2612150001 ₹100"}));
    }

    // An Online line shows the QR code for its own amount once the shop has a UPI id.
    void onlineLineCarriesTheUpiLink()
    {
        Till t;
        PosCheckoutModel checkout(t.model.cart());
        const ShopDetails shop{.legalName = "Sharma General Stores", .upiId = "sharmastore@okaxis"};
        checkout.setUpi(shop, "ref-1");
        QCOMPARE(checkout.qrLink(), QString());
        checkout.setLineAmount(0, "100");
        const int upi = checkout.addLine();
        QCOMPARE(checkout.qrLink(), QString("upi://pay?pa=sharmastore%40okaxis&pn=Sharma%20General%20Stores&am=136.00&cu=INR&tn=ref-1"));
        checkout.setCurrentLine(0);
        checkout.setLineAmount(upi, "99.5");
        QVERIFY(checkout.qrLink().contains("&am=99.50&"));
        QCOMPARE(checkout.qrCaption(), QString("Scan to pay ₹99.50 by UPI to sharmastore@okaxis"));
        checkout.setUpi(ShopDetails{}, "ref-1");
        QCOMPARE(checkout.qrLink(), QString());
    }

    // Checkout by keys: the method steps through all three and stops at the ends.
    void paymentMethodByKeys()
    {
        Till t;
        PosCheckoutModel checkout(t.model.cart());
        QCOMPARE(checkout.paymentMethod(), QString("Cash"));
        checkout.stepPaymentMethod(1);
        QCOMPARE(checkout.paymentMethod(), QString("Online"));
        checkout.stepPaymentMethod(1);
        checkout.stepPaymentMethod(1);
        QCOMPARE(checkout.paymentMethod(), QString("Card"));
        checkout.stepPaymentMethod(-1);
        QCOMPARE(checkout.paymentMethod(), QString("Online"));
    }

    // The backend refuses the session during checkout: the sign-out says so, the till adds no
    // message of its own and does not open the checkout again.
    void refusedSessionEndsTheCheckoutQuietly()
    {
        Till t;
        t.api.server.on("POST", "/api/orders", Response::json(401, R"({"message":"Token expired"})"));
        t.dialogs.script = {reply("complete"), reply("complete")};
        await(t.model.checkoutFlow());
        QCOMPARE(t.dialogs.opened, (QStringList{"posCheckout"}));
        QVERIFY2(!t.messages.visible(), qPrintable(t.messages.text()));
        QCOMPARE(t.model.cart()->lineCount(), 1);
        QVERIFY(!t.model.busy());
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
