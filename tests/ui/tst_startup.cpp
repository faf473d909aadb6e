// The application in an offscreen window: first start, every screen free of QML warnings,
// session expiry, and the shared controls' rules.
#include "UiHarness.h"
#include "errors/AppException.h"
#include "platform/QuietPlatform.h"
#include "providers/AuthProvider.h"
#include "services/AnalyticsService.h"
#include "auth/AuthScreenModel.h"
#include "pos/PosDialogs.h"
#include "pos/PosScreenModel.h"
#include "providers/AnalyticsProvider.h"
#include "providers/CashierProvider.h"
#include "providers/CustomerProvider.h"
#include "providers/ProductProvider.h"
#include "providers/PurchaseOrderProvider.h"
#include "providers/SuperAdminProvider.h"
#include "providers/SupplierProvider.h"
#include "shell/DialogHost.h"
#include "pos/CartProvider.h"
#include "pos/TillCatalogueView.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"

#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>
#include <QTcpServer>
#include "shell/ConnectionStatus.h"

using namespace UiHarness;

class Startup : public QObject {
    Q_OBJECT
private slots:
    void init() { WarningLog::start(); }
    void cleanup() { WarningLog::stop(); }

    void firstStartGoesThroughSetupAndSplashToSignIn();
    void everyScreenLoadsWithoutWarnings_data();
    void everyScreenLoadsWithoutWarnings();
    void expiredSessionSignsOutOnce();
    void storedSessionStartsOfflineUnlessRefused_data();
    void storedSessionStartsOfflineUnlessRefused();
    void rejectionWhileSignedOutChangesNothing();
    void signOutForgetsTheAccount_data();
    void signOutForgetsTheAccount();
    void holdersAreCreatedOnceOnFirstRead();
    void pageChangesAreReportedAsScreenViews();
    void sharedControls_data();
    void sharedControls();
    void signInByKeyboardAlone();
    void saleAtTheTillByKeyboardAndScanner();
    void customerBookAndRegisterByKeyboard();
    void catalogueByKeyboardAndScanner();
    void homeLoadsTheDashboardFigures();
    void screenModelsDeclaredInQmlAreWiredAndDieWithTheirPage();
    void confirmDialogAnswersByKeys_data();
    void confirmDialogAnswersByKeys();
};

void Startup::firstStartGoesThroughSetupAndSplashToSignIn()
{
    RunningApp app({});
    QVERIFY(app.runtime);
    QTRY_COMPARE(app.currentPage(), QString("ServerUrlSetupScreen"));
    auto *field = app.item("serverUrlField");
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), ApiService::defaultServerUrl());
    field->setProperty("text", app.server.url() + "/");
    QMetaObject::invokeMethod(app.item("continueButton"), "clicked");
    QTRY_COMPARE(app.currentPage(), QString("SplashScreen"));
    QCOMPARE(app.runtime->prefs->string("api_server_base_url"), app.server.url());
    QTRY_COMPARE_WITH_TIMEOUT(app.currentPage(), QString("LoginScreen"), 5000);
    QCOMPARE(app.state().navigator()->depth(), 1);
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

void Startup::everyScreenLoadsWithoutWarnings_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("shown");
    // Every page a feature registers, so a new screen is checked without editing this table;
    // pages behind a session open signed in.
    const QSet<QString> signedIn{"AppHomeScreen", "DashboardScreen", "SuperAdminDashboardScreen", "PosScreen",
                                 "CustomerListScreen", "CustomerDetailScreen", "OrdersListScreen",
                                 "ProductListScreen", "ProductDetailScreen", "AddProductScreen",
                                 "SupplierListScreen", "PurchaseOrderListScreen", "CreatePurchaseOrderScreen",
                                 "PurchaseOrderDetailScreen", "CashierManagementScreen", "ProfileScreen",
                                 "EditProfileScreen", "NotificationScreen", "AppInfoScreen"};
    // Kept in a local: the pages live in the collected registry.
    const FeatureRegistry registry = FeatureRegistry::collect();
    for (const auto &page : registry.pages()) {
        const QString role = page.name == "SuperAdminDashboardScreen" ? "super_admin"
                             : signedIn.contains(page.name)           ? "admin"
                                                                      : "";
        const QString shown = page.name == "AppHomeScreen" ? "DashboardScreen" : page.name;
        QTest::newRow(qPrintable(page.name)) << page.name << role << shown;
    }
    QTest::newRow("cashier home") << "AppHomeScreen" << "cashier" << "DashboardScreen";
    QTest::newRow("operator home") << "AppHomeScreen" << "super_admin" << "SuperAdminDashboardScreen";
}

void Startup::everyScreenLoadsWithoutWarnings()
{
    QFETCH(QString, page);
    QFETCH(QString, role);
    QFETCH(QString, shown);
    RunningApp app(role.isEmpty() ? QHash<QString, QVariant>{{"api_server_base_url", "http://127.0.0.1:9"}}
                                  : signedInPrefs("http://127.0.0.1:9", role),
                   role.isEmpty() ? QString() : QString("tok"));
    QVERIFY(app.runtime);
    QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
    app.state().navigator()->replaceAll(page);
    QTRY_COMPARE(app.currentPage(), page);
    QTRY_VERIFY(app.view.rootObject()->findChild<QQuickItem *>(shown));
    QTest::qWait(50);
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

void Startup::storedSessionStartsOfflineUnlessRefused_data()
{
    QTest::addColumn<QString>("backend"); // refused, or the status of GET /auth/profile
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("offline");
    QTest::newRow("connection refused") << "refused" << "AppHomeScreen" << true;
    QTest::newRow("503") << "503" << "AppHomeScreen" << true;
    QTest::newRow("200") << "200" << "AppHomeScreen" << false;
    QTest::newRow("401") << "401" << "LoginScreen" << false;
    QTest::newRow("403") << "403" << "LoginScreen" << false;
}

void Startup::storedSessionStartsOfflineUnlessRefused()
{
    QFETCH(QString, backend);
    QFETCH(QString, page);
    QFETCH(bool, offline);
    QString refused;
    if (backend == "refused") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        refused = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    }
    std::unique_ptr<RunningApp> started = refused.isEmpty() ? std::make_unique<RunningApp>(Session{})
                                                            : std::make_unique<RunningApp>(signedInPrefs(refused, "admin"), "tok");
    RunningApp &app = *started;
    app.server.on("GET", "/api/auth/profile",
                  FakeHttpServer::Response::json(backend.toInt(), R"({"_id":"u1","message":"no"})"));
    QTRY_COMPARE_WITH_TIMEOUT(app.currentPage(), page, 8000);
    QTRY_COMPARE(app.state().auth()->isOffline(), offline);
    QCOMPARE(app.state().auth()->isAuthenticated(), page == "AppHomeScreen");
    if (backend == "refused")
        QTRY_VERIFY(app.state().connection()->visible());
    if (page == "LoginScreen")
        QCOMPARE(app.state().messages()->text(), QString("Session expired. Please log in again."));
}

void Startup::expiredSessionSignsOutOnce()
{
    RunningApp app(signedInPrefs("", "admin"), "stale-token");
    QTRY_VERIFY(app.state().auth()->isAuthenticated());
    // The server address comes from the fake server from here on.
    MemoryStore prefs;
    prefs.setValue("api_server_base_url", app.server.url());
    await(app.state().api().hydrateFromPrefs(&prefs));
    app.state().navigator()->replaceAll("AppHomeScreen");
    app.server.setFallback([](const FakeHttpServer::Request &) {
        return FakeHttpServer::Response::json(401, R"({"message":"jwt expired"})");
    });
    QCOMPARE(app.state().api().token().current(), QString("stale-token"));
    ApiService &a = app.state().api(), &b = app.state().api();
    auto first = a.get("/products");
    auto second = b.get("/customers");
    const Failure f1 = failureOf([&] { await(std::move(first)); });
    const Failure f2 = failureOf([&] { await(std::move(second)); });
    QCOMPARE(f1.type + ": " + f1.text, QString("UnauthorizedException: Session expired. Please log in again."));
    QCOMPARE(f2.text, QString("Session expired. Please log in again."));
    QTRY_COMPARE(app.currentPage(), QString("LoginScreen"));
    QCOMPARE(app.state().navigator()->depth(), 1);
    QVERIFY(!app.state().auth()->isAuthenticated());
    QCOMPARE(app.state().messages()->text(), QString("Session expired. Please log in again."));
    QCOMPARE(app.state().messages()->pending(), 0); // shown once
    QCOMPARE(app.runtime->prefs->boolean("isAuthenticated", true), false);
}

void Startup::signOutForgetsTheAccount_data()
{
    QTest::addColumn<bool>("expired"); // signed out by the server's refusal, not by the user
    QTest::newRow("sign-out") << false;
    QTest::newRow("session expiry") << true;
}

// Another owner signing in on the same PC sees nothing of the first one's shop: at sign-out
// every holder of the account empties, and loads of that account still on their way when it
// ended leave nothing behind when they answer.
void Startup::signOutForgetsTheAccount()
{
    QFETCH(bool, expired);
    // What the account's shop answers; while `hold` is set these answers wait.
    const QHash<QString, QByteArray> answers{
        {"/api/customers", R"([{"_id":"c1","name":"Ravi"}])"},
        {"/api/supplier", R"([{"_id":"s1","name":"Agro"}])"},
        {"/api/purchaseOrders", R"({"purchaseOrders":[{"_id":"po1","order_no":"PO-1","status":"pending",)"
                                R"("createdAt":"2025-01-05T10:00:00Z"}]})"},
        {"/api/analytics/profit", R"({"totalProfit":900})"},
        {"/api/analytics/top-selling", R"([{"name":"Tea"}])"},
        {"/api/analytics/dead-stock", R"([{"name":"Soap"}])"},
        {"/api/analytics/sales", R"({"dailySales":[{"date":"2025-01-05","sales":900}]})"},
        {"/api/auth/cashiers", R"([{"_id":"k1","name":"Kiran"}])"},
        {"/api/super-admin/stats", R"({"totalShops":3})"},
        {"/api/super-admin/admins", R"({"users":[{"name":"Asha Traders"}],"page":1,"pages":2})"},
        {"/api/products", R"([{"_id":"p1","name":"Tea","price":10,"costPrice":6}])"}};
    bool hold = false;
    QList<QByteArray> held; // the answers of the waiting requests, oldest first
    RunningApp app(Session{"admin", "Asha"});
    AppState &s = app.state();
    QTRY_VERIFY(s.auth()->isAuthenticated());
    s.navigator()->replaceAll("LoginScreen"); // no screen loads anything of its own
    app.server.setFallback([&](const FakeHttpServer::Request &r) {
        if (!answers.contains(r.path))
            return FakeHttpServer::Response::json(404, "{}");
        if (!hold)
            return FakeHttpServer::Response::json(200, answers.value(r.path));
        held << answers.value(r.path);
        FakeHttpServer::Response wait;
        wait.hang = true;
        return wait;
    });
    const auto loadAll = [&s] {
        std::vector<QCoro::Task<void>> loads;
        loads.push_back(s.customers()->searchCustomers("", QString("u1")));
        loads.push_back(s.suppliers()->fetchSuppliers(QString("u1")));
        loads.push_back(s.purchaseOrders()->fetchPurchaseOrders());
        loads.push_back(s.analytics()->fetchDashboardData("u1"));
        loads.push_back(s.cashiers()->fetchCashiers());
        loads.push_back(s.superAdmin()->fetchDashboardStats());
        loads.push_back(s.superAdmin()->fetchAdminsList(true));
        loads.push_back(s.products()->fetchProducts(true));
        return loads;
    };
    // How much each holder keeps: customers, suppliers, purchase orders, dashboard figures,
    // cashiers, platform data, catalogue.
    const auto kept = [&s] {
        const AnalyticsProvider *a = s.analytics();
        return QList<qsizetype>{s.customers()->customers().size(), s.suppliers()->suppliers().size(),
                                s.purchaseOrders()->purchaseOrders().size(),
                                a->profitData().size() + a->topSelling().size() + a->deadStock().size()
                                    + a->dailySales().size(),
                                s.cashiers()->cashiers().size(),
                                s.superAdmin()->stats().size() + s.superAdmin()->users().size(),
                                qsizetype(s.products()->productCount())};
    };
    for (auto &load : loadAll())
        await(std::move(load));
    QCOMPARE(kept(), (QList<qsizetype>{1, 1, 1, 4, 1, 2, 1}));

    // The same loads again, still unanswered when the account signs out.
    hold = true;
    std::vector<QCoro::Task<void>> late = loadAll();
    QTRY_VERIFY(app.server.hungCount() > 0);
    if (expired)
        await(s.onSessionExpired());
    else
        s.signOut();
    QTRY_VERIFY(!s.auth()->isAuthenticated());
    const QList<qsizetype> nothing{0, 0, 0, 0, 0, 0, 0};
    QCOMPARE(kept(), nothing);
    // One by one: the client keeps a few requests open at once, the others follow them.
    for (int answered = 0; answered < 11; ++answered) {
        QTRY_VERIFY(held.size() > answered && app.server.hungCount() > 0);
        QVERIFY(app.server.answerHung(FakeHttpServer::Response::json(200, held.at(answered))));
    }
    for (auto &load : late) {
        try {
            await(std::move(load));
        } catch (const std::exception &) {
            // A load may report that its account is gone; nothing of it may stay.
        }
    }
    QCOMPARE(kept(), nothing);
}

void Startup::rejectionWhileSignedOutChangesNothing()
{
    RunningApp app({{"api_server_base_url", "http://127.0.0.1:9"}});
    QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
    app.state().navigator()->replaceAll("LoginScreen");
    await(app.state().onSessionExpired());
    QCOMPARE(app.state().navigator()->pages(), QStringList{"LoginScreen"});
    QVERIFY(!app.state().messages()->visible());
}

void Startup::holdersAreCreatedOnceOnFirstRead()
{
    RunningApp app({{"api_server_base_url", "http://127.0.0.1:9"}});
    const QStringList atStart = app.state().creationOrder();
    QVERIFY(atStart.contains("AuthProvider")); // the root reads the session to route
    QVERIFY(!atStart.contains("ProductProvider"));
    auto *products = app.state().products();
    auto *notifications = app.state().notifications();
    QCOMPARE(app.state().products(), products);
    QCOMPARE(app.state().notifications(), notifications);
    const QStringList expected = atStart + QStringList{"ProductProvider", "NotificationProvider"};
    QCOMPARE(app.state().creationOrder(), expected);
}

namespace {
class ScreenViews : public AnalyticsBackend {
public:
    QStringList screens;
    QCoro::Task<void> setCollectionEnabled(bool) override { co_return; }
    QCoro::Task<void> logEvent(QString, QVariantMap) override { co_return; }
    QCoro::Task<void> setUserId(std::optional<QString>) override { co_return; }
    QCoro::Task<void> setUserProperty(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> logScreenView(QString screenName) override
    {
        screens << screenName;
        co_return;
    }
};
}

void Startup::pageChangesAreReportedAsScreenViews()
{
    ScreenViews views;
    {
        FakeHttpServer server;
        QuietNativeServices services;
        services.registry.analytics = &views;
        QQuickView view;
        AppStartOptions options;
        options.window = &view;
        options.services = &services.registry;
        options.prefs = std::make_unique<MemoryStore>();
        options.credentials = std::make_unique<MemoryCredentialStore>();
        auto runtime = startApplication(std::move(options));
        QVERIFY(runtime);
        runtime->state->navigator()->push("RegisterScreen");
        runtime->state->navigator()->pop();
        QCOMPARE(views.screens, (QStringList{"ServerUrlSetupScreen", "RegisterScreen", "ServerUrlSetupScreen"}));
    }
}

void Startup::sharedControls_data()
{
    QTest::addColumn<QString>("qml");
    QTest::addColumn<QString>("childName");
    QTest::addColumn<bool>("childVisible");
    QTest::addColumn<int>("actionsRun");
    QTest::newRow("busy button ignores presses")
        << "PrimaryButton { text: 'Pay'; busy: true; handler: function() { calls.count++ } }" << "" << false << 0;
    QTest::newRow("idle button runs its action")
        << "PrimaryButton { text: 'Pay'; handler: function() { calls.count++ } }" << "" << false << 1;
    QTest::newRow("error state without retry")
        << "ErrorStateWidget { message: 'Failed' }" << "retryButton" << false << 0;
    QTest::newRow("error state with retry")
        << "ErrorStateWidget { message: 'Failed'; retry: function() { calls.count++ } }" << "retryButton" << true << 1;
}

void Startup::sharedControls()
{
    QFETCH(QString, qml);
    QFETCH(QString, childName);
    QFETCH(bool, childVisible);
    QFETCH(int, actionsRun);
    RunningApp app({{"api_server_base_url", "http://127.0.0.1:9"}});
    QQmlComponent component(app.view.engine());
    component.setData(("import QtQuick\nimport Quivo\nItem { property QtObject calls: QtObject { property int count: 0 }\n"
                       + qml + " }").toUtf8(),
                      QUrl("qrc:/Quivo/test.qml"));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *control = root->children().isEmpty() ? nullptr : qobject_cast<QQuickItem *>(root->children().last());
    QVERIFY(control);
    QObject *target = childName.isEmpty() ? control : control->findChild<QQuickItem *>(childName);
    QVERIFY(target);
    if (!childName.isEmpty())
        QCOMPARE(target->property("visible").toBool(), childVisible);
    if (target->property("visible").toBool() || childName.isEmpty())
        QMetaObject::invokeMethod(target, "clicked");
    QCOMPARE(root->property("calls").value<QObject *>()->property("count").toInt(), actionsRun);
}


void Startup::signInByKeyboardAlone()
{
    RunningApp app({});
    app.server.on("POST", "/api/auth/login", FakeHttpServer::Response::json(200, R"({"_id":"u9","name":"Asha","email":"asha@shop.in","role":"admin","token":"tok-K"})"));
    MemoryStore prefs;
    prefs.setValue("api_server_base_url", app.server.url());
    await(app.state().api().hydrateFromPrefs(&prefs));
    QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
    app.state().navigator()->replaceAll("LoginScreen");
    app.view.requestActivate();
    // The form opens with the cursor in its first field.
    QTRY_COMPARE(app.focused(), QString("emailField"));
    app.type("asha@shop.in");
    QTest::keyClick(&app.view, Qt::Key_Tab);
    QTRY_COMPARE(app.focused(), QString("passwordField"));
    app.type("secret1");
    // Shift+Tab goes back without losing what was typed.
    QTest::keyClick(&app.view, Qt::Key_Backtab);
    QTRY_COMPARE(app.focused(), QString("emailField"));
    QCOMPARE(app.item("emailField")->property("text").toString(), QString("asha@shop.in"));
    QTest::keyClick(&app.view, Qt::Key_Tab);
    QTest::keyClick(&app.view, Qt::Key_Tab);
    QTRY_COMPARE(app.focused(), QString("signInButton"));
    QTest::keyClick(&app.view, Qt::Key_Return);
    QTRY_VERIFY(app.state().auth()->isAuthenticated());
    const auto logins = app.server.requestsTo("POST", "/api/auth/login");
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().json()["email"].toString(), QString("asha@shop.in"));
    QCOMPARE(logins.first().json()["password"].toString(), QString("secret1"));
    QTRY_COMPARE(app.currentPage(), QString("AppHomeScreen"));
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

void Startup::screenModelsDeclaredInQmlAreWiredAndDieWithTheirPage()
{
    RunningApp app({{"api_server_base_url", "http://127.0.0.1:9"}});
    QQmlComponent component(app.view.engine());
    component.setData("import QtQuick\nimport Quivo\nItem { property PosScreenModel till: PosScreenModel {}\n"
                      "property LoginScreenModel login: LoginScreenModel {} }",
                      QUrl("qrc:/Quivo/test.qml"));
    std::unique_ptr<QObject> page(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));
    auto *till = page->property("till").value<PosScreenModel *>();
    QVERIFY(till);
    // Wired by its feature: the grid follows the application's catalogue.
    QVERIFY(till->grid());
    QVERIFY(till->categories());
    QPointer<CartProvider> cart = till->cart();
    QPointer<TillCatalogueView> controller = till->controller();
    auto *login = page->property("login").value<LoginScreenModel *>();
    QVERIFY(login);
    login->openRegister();
    QCOMPARE(app.state().navigator()->currentPage(), QString("RegisterScreen"));
    // The till's holders live as long as the page that declared them.
    page.reset();
    QVERIFY(!cart);
    QVERIFY(!controller);
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

void Startup::confirmDialogAnswersByKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Enter confirms") << int(Qt::Key_Return) << true;
    QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << false;
}

void Startup::confirmDialogAnswersByKeys()
{
    QFETCH(int, key);
    QFETCH(bool, answer);
    RunningApp app({{"api_server_base_url", "http://127.0.0.1:9"}});
    app.view.requestActivate();
    std::optional<bool> result;
    [](DialogHost *host, std::optional<bool> *out) -> QCoro::Task<void> {
        *out = co_await host->confirm("Exit POS", "Leave the till?", "Exit", "Stay");
    }(app.state().dialogs(), &result);
    QTRY_VERIFY(app.view.rootObject()->findChild<QObject *>("confirmDialog"));
    QTRY_COMPARE(app.focused(), QString("confirmButton"));
    QTest::keyClick(&app.view, Qt::Key(key));
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, answer);
    QVERIFY(!app.state().dialogs()->active());
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

QTEST_MAIN(Startup)
#include "tst_startup.moc"

// A whole sale without the mouse: search and Enter, a scanner burst, F4, Enter, Escape.
void Startup::saleAtTheTillByKeyboardAndScanner()
{
    RunningApp app(signedInPrefs("", "admin"), "tok");
    app.server.on("GET", "/api/products", FakeHttpServer::Response::json(200, R"([
        {"_id":"p1","name":"Masala Tea","price":100,"stock":5,"category":"Drinks","gstRate":18,"productCode":"P-1","sku":"8901"},
        {"_id":"p2","name":"Glucose Biscuit","price":20,"stock":9,"category":"Snacks","gstRate":18,"productCode":"P-2"}])"));
    app.server.on("GET", "/api/categories", FakeHttpServer::Response::json(200, "[]"));
    app.server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) {
        QJsonObject order = r.json().toObject();
        order.insert("_id", "o-77");
        order.insert("createdAt", "2026-12-14T10:00:00.000Z");
        return FakeHttpServer::Response::json(201, QJsonDocument(order).toJson(QJsonDocument::Compact));
    });
    MemoryStore prefs;
    prefs.setValue("api_server_base_url", app.server.url());
    await(app.state().api().hydrateFromPrefs(&prefs));
    QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
    app.state().navigator()->replaceAll("PosScreen");
    QTRY_COMPARE(app.focused(), QString("posSearch"));
    QTRY_COMPARE(app.state().products()->productCount(), 2);
    auto *till = app.view.rootObject()->findChild<QQuickItem *>("PosScreen");
    auto *model = till->property("model").value<PosScreenModel *>();
    QVERIFY(model);

    app.type("tea");
    QTest::keyClick(&app.view, Qt::Key_Return);
    QTRY_COMPARE(model->cart()->lineCount(), 1);

    // The scanner types its code fast and ends with Enter: one more unit, the code leaves the field.
    app.scan("8901");
    QTRY_COMPARE(model->cart()->items().first().qty, qint64(2));
    QCOMPARE(app.item("posSearch")->property("text").toString(), QString("tea"));

    QTest::keyClick(&app.view, Qt::Key_F4);
    QTRY_COMPARE(app.focused(), QString("amountReceived"));
    QTest::keyClick(&app.view, Qt::Key_Return);
    QTest::keyClick(&app.view, Qt::Key_Return); // pressed twice: still one sale
    QTRY_VERIFY(app.view.rootObject()->findChild<QObject *>("posReceiptDialog"));
    QTRY_COMPARE(app.focused(), QString("receiptCloseButton"));
    QTest::keyClick(&app.view, Qt::Key_Escape);
    QTRY_VERIFY(!app.state().dialogs()->active());

    const auto sales = app.server.requestsTo("POST", "/api/orders");
    QCOMPARE(sales.size(), 1);
    const QJsonObject body = sales.first().json().toObject();
    QCOMPARE(body.value("totalPrice").toDouble(), 236.0);
    QCOMPARE(body.value("payedAmount").toDouble(), 236.0);
    QCOMPARE(body.value("orderItems").toArray().first().toObject().value("qty").toInt(), 2);
    QVERIFY(!sales.first().header("Idempotency-Key").isEmpty());
    QCOMPARE(model->cart()->lineCount(), 0);

    // A split sale of ₹118: ₹50 cash, "+" adds a UPI line (filled with the ₹68 still due) that
    // becomes ₹30 with its reference, Ctrl+N a third line whose method Shift+Tab and ← make
    // cash, Tab back to its amount: ₹100 there, so ₹62 is handed back from it. Enter completes.
    app.scan("8901");
    QTRY_COMPARE(model->cart()->lineCount(), 1);
    QTest::keyClick(&app.view, Qt::Key_F4);
    QTRY_COMPARE(app.focused(), QString("amountReceived"));
    QTest::keyClick(&app.view, Qt::Key_A, Qt::ControlModifier);
    app.type("50");
    QTest::keyClick(&app.view, Qt::Key_Plus);
    QTRY_COMPARE(app.focused(), QString("paymentAmount1"));
    auto *checkout = app.object("posCheckoutDialog")->property("model").value<PosCheckoutModel *>();
    QVERIFY(checkout);
    QCOMPARE(checkout->lines()->lines().at(1).amountText, QString("68"));
    app.type("30");
    QTest::keyClick(&app.view, Qt::Key_Tab);
    QTRY_COMPARE(app.focused(), QString("paymentReference1"));
    app.type("UPI77");
    QTest::keyClick(&app.view, Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(app.focused(), QString("paymentAmount2"));
    QTest::keyClick(&app.view, Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_COMPARE(app.focused(), QString("paymentLineMethod2"));
    QTest::keyClick(&app.view, Qt::Key_Left);
    QTest::keyClick(&app.view, Qt::Key_Left);
    QTest::keyClick(&app.view, Qt::Key_Tab);
    QTRY_COMPARE(app.focused(), QString("paymentAmount2"));
    QTest::keyClick(&app.view, Qt::Key_A, Qt::ControlModifier);
    app.type("100");
    QTRY_COMPARE(checkout->excessText(), QString("Change ₹62.00"));
    QCOMPARE(app.item("excessText")->property("text").toString(), QString("Change ₹62.00"));
    QTest::keyClick(&app.view, Qt::Key_Return);
    QTRY_VERIFY(app.view.rootObject()->findChild<QObject *>("posReceiptDialog"));
    QTRY_COMPARE(app.focused(), QString("receiptCloseButton"));
    QTest::keyClick(&app.view, Qt::Key_Escape);
    QTRY_VERIFY(!app.state().dialogs()->active());
    const QJsonObject split = app.server.requestsTo("POST", "/api/orders").last().json().toObject();
    QCOMPARE(split.value("payedAmount").toDouble(), 118.0);
    QCOMPARE(split.value("paymentMethod").toString(), QString("Cash"));
    QCOMPARE(split.value("payments").toArray(), QJsonDocument::fromJson(R"([
        {"method":"Cash","amount":50,"tendered":50,"change":0},
        {"method":"Online","amount":30,"reference":"UPI77"},
        {"method":"Cash","amount":38,"tendered":100,"change":62}])").array());
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

// The customer book and the register from the keyboard alone, every dialog of theirs opened
// once (each must load without a warning).
void Startup::customerBookAndRegisterByKeyboard()
{
    RunningApp app(signedInPrefs("", "admin"), "tok");
    app.server.on("GET", "/api/customers", FakeHttpServer::Response::json(200, R"([
        {"_id":"c1","name":"Asha","mobile":"+919876543210","creditBalance":-120},{"_id":"c2","name":"Ravi","creditBalance":50}])"));
    app.server.on("GET", "/api/customers/c1/detail", FakeHttpServer::Response::json(200, R"({"customer":{"_id":"c1","name":"Asha"},
        "analytics":{"totalOrders":1,"totalSpent":120,"monthlyPurchases":[{"month":"2026-12","totalSpent":120}]}})"));
    app.server.on("GET", "/api/customers/c1/transactions", FakeHttpServer::Response::json(200, R"([
        {"_id":"t1","type":"debt_added","amount":120,"date":"2026-12-01T10:00:00Z","orderId":"o1"}])"));
    app.server.on("GET", "/api/customers/c1/orders", FakeHttpServer::Response::json(200, "[]"));
    app.server.on("GET", "/api/orders", FakeHttpServer::Response::json(200, R"([
        {"_id":"o1","status":"completed","totalPrice":120,"payedAmount":0,"createdAt":"2026-12-01T10:00:00Z","customerInfo":{"name":"Asha"},
         "orderItems":[{"name":"Tea","qty":1,"price":120}]}])"));
    MemoryStore prefs;
    prefs.setValue("api_server_base_url", app.server.url());
    await(app.state().api().hydrateFromPrefs(&prefs));
    QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
    Navigator *nav = app.state().navigator();
    nav->replaceAll("CustomerListScreen");
    QTRY_COMPARE(app.focused(), QString("customerSearchField"));
    app.type("ash");
    QTRY_VERIFY(app.server.last().query.contains("keyword=ash"));

    // Ctrl+N: the editor, its first field focused; Escape closes it.
    QTest::keyClick(&app.view, Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(app.focused(), QString("editorNameField"));
    QTest::keyClick(&app.view, Qt::Key_Escape);
    QTRY_VERIFY(!app.state().dialogs()->active());

    QTRY_COMPARE(app.item("customerGrid")->property("count").toInt(), 2);
    app.item("customerSearchField")->forceActiveFocus();
    QTest::keyClick(&app.view, Qt::Key_Down);
    QTRY_COMPARE(app.focused(), QString("customerGrid"));
    QTest::keyClick(&app.view, Qt::Key_Return);
    QTRY_COMPARE(nav->currentPage(), QString("CustomerDetailScreen"));
    QTRY_COMPARE(app.item("profileName")->property("text").toString(), QString("Asha"));
    // Ctrl+2: the transactions; Down into the list, Enter shows one, Escape closes it.
    QTest::keyClick(&app.view, Qt::Key_2, Qt::ControlModifier);
    QTRY_COMPARE(app.item("transactionList")->property("count").toInt(), 1);
    QTest::keyClick(&app.view, Qt::Key_Down);
    QTRY_COMPARE(app.focused(), QString("transactionList"));
    QTest::keyClick(&app.view, Qt::Key_Return);
    QTRY_VERIFY(app.view.rootObject()->findChild<QObject *>("transactionDetailsDialog"));
    QTest::keyClick(&app.view, Qt::Key_Escape);
    QTRY_VERIFY(!app.state().dialogs()->active());
    QTest::keyClick(&app.view, Qt::Key_Escape);
    QTRY_COMPARE(nav->currentPage(), QString("CustomerListScreen"));

    nav->replaceAll("OrdersListScreen");
    QTRY_COMPARE(app.focused(), QString("orderSearchField"));
    QTRY_COMPARE(app.item("orderList")->property("count").toInt(), 1);
    QTest::keyClick(&app.view, Qt::Key_Down);
    QTest::keyClick(&app.view, Qt::Key_Return);
    QTRY_VERIFY(app.view.rootObject()->findChild<QObject *>("orderDetailSheet"));
    QTest::keyClick(&app.view, Qt::Key_Escape);
    QTRY_VERIFY(!app.state().dialogs()->active());

    // GSTR-1 files: Ctrl+G opens on last month with the focus on it, ← goes back a month,
    // Escape closes.
    QTest::keyClick(&app.view, Qt::Key_G, Qt::ControlModifier);
    QTRY_VERIFY(app.object("gstr1Sheet")->property("opened").toBool());
    QTRY_COMPARE(app.focused(), QString("gstr1MonthPicker"));
    const QString month = app.object("gstr1MonthText")->property("text").toString();
    QTest::keyClick(&app.view, Qt::Key_Left);
    QTRY_VERIFY(app.object("gstr1MonthText")->property("text").toString() != month);
    QTest::keyClick(&app.view, Qt::Key_Escape);
    QTRY_VERIFY(!app.object("gstr1Sheet")->property("visible").toBool());
    QTRY_COMPARE(app.focused(), QString("orderSearchField"));
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

// The catalogue without the mouse: Down and Enter open a product, E edits it, the category
// dialog checks its name, Escape walks back; a scanner burst on the list opens its product.
void Startup::catalogueByKeyboardAndScanner()
{
    RunningApp app(signedInPrefs("", "admin"), "tok");
    app.server.on("GET", "/api/products", FakeHttpServer::Response::json(200, R"([
        {"_id":"p1","name":"Masala Tea","category":"Tea","price":40,"stock":5,"sku":"8901001"},
        {"_id":"p2","name":"Glucose Biscuits","category":"Snacks","price":20,"stock":50,"sku":"8901002"}])"));
    app.server.on("GET", "/api/categories", FakeHttpServer::Response::json(200, R"([{"_id":"k1","slug":"tea","name":"Tea"}])"));
    MemoryStore prefs;
    prefs.setValue("api_server_base_url", app.server.url());
    await(app.state().api().hydrateFromPrefs(&prefs));
    QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
    Navigator *nav = app.state().navigator();
    nav->replaceAll("ProductListScreen");
    QTRY_COMPARE(app.focused(), QString("productSearchField"));
    QTRY_COMPARE(app.item("ProductListScreen")->property("model").value<QObject *>()->property("cardCount").toInt(), 2);

    // Sections sort "Snacks" before "Tea": the first card is the biscuits.
    QTest::keyClick(&app.view, Qt::Key_Down);
    QTRY_COMPARE(app.focused(), QString("productGrid"));
    QTest::keyClick(&app.view, Qt::Key_Return);
    QTRY_COMPARE(nav->currentPage(), QString("ProductDetailScreen"));
    QTRY_COMPARE(app.item("productName")->property("text").toString(), QString("Glucose Biscuits"));
    QTRY_COMPARE(app.focused(), QString("productDetailFlick")); // the page is active
    QTest::keyClick(&app.view, Qt::Key_E);
    QTRY_COMPARE(nav->currentPage(), QString("AddProductScreen"));
    QTRY_COMPARE(app.focused(), QString("nameField"));
    QTRY_VERIFY(app.item("addCategoryButton") && app.item("addCategoryButton")->isVisible());
    QMetaObject::invokeMethod(app.item("addCategoryButton"), "clicked");
    QTRY_COMPARE(app.focused(), QString("categoryNameField"));
    app.type("tea");
    QTest::keyClick(&app.view, Qt::Key_Return);
    QVERIFY(app.state().dialogs()->active()); // "Category already exists": still open
    QTest::keyClick(&app.view, Qt::Key_Escape);
    QTRY_VERIFY(!app.state().dialogs()->active());
    QTRY_COMPARE(app.focused(), QString("nameField"));
    QTest::keyClick(&app.view, Qt::Key_Escape);
    QTRY_COMPARE(nav->currentPage(), QString("ProductDetailScreen"));
    QTest::keyClick(&app.view, Qt::Key_Escape);
    QTRY_COMPARE(nav->currentPage(), QString("ProductListScreen"));

    QTRY_COMPARE(app.focused(), QString("productSearchField"));
    app.scan("8901001");
    QTRY_COMPARE(nav->currentPage(), QString("ProductDetailScreen"));
    QTRY_COMPARE(app.item("productName")->property("text").toString(), QString("Masala Tea"));
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

// The home page holds the dashboard outside the page stack; its figures still load.
void Startup::homeLoadsTheDashboardFigures()
{
    RunningApp app(signedInPrefs("", "admin"), "tok");
    app.server.on("POST", "/api/analytics/profit",
                  FakeHttpServer::Response::json(200, R"({"totalSales":1000,"netProfit":100,"margin":"10"})"));
    MemoryStore prefs;
    prefs.setValue("api_server_base_url", app.server.url());
    await(app.state().api().hydrateFromPrefs(&prefs));
    QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
    app.state().navigator()->replaceAll("AppHomeScreen");
    QTRY_VERIFY(!app.server.requestsTo("POST", "/api/analytics/profit").isEmpty());
    QTRY_COMPARE(app.focused(), QString("posEntry"));
}
