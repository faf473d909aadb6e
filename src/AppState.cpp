#include "AppState.h"
#include "auth/AuthScreenModel.h"
#include "core/errors/AppException.h"
#include "core/providers/AnalyticsProvider.h"
#include "core/providers/AuthProvider.h"
#include "core/providers/CashierProvider.h"
#include "core/providers/CustomerProvider.h"
#include "core/providers/NotificationProvider.h"
#include "core/providers/OrderProvider.h"
#include "core/providers/ProductProvider.h"
#include "core/providers/PurchaseOrderProvider.h"
#include "core/providers/SuperAdminProvider.h"
#include "core/providers/SupplierProvider.h"
#include "core/services/AnalyticsService.h"
#include "core/services/ApiService.h"
#include "core/services/CredentialStore.h"
#include "core/services/KeyValueStore.h"
#include "core/services/NetworkService.h"
#include "core/shell/DialogHost.h"
#include "core/shell/MessageBar.h"
#include "core/shell/Navigator.h"
#include "setup/ServerUrlSetupModel.h"
#include "splash/SplashModel.h"

#include <QDebug>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QDirIterator>

namespace {
QHash<QQmlEngine *, AppState *> &engines()
{
    static QHash<QQmlEngine *, AppState *> map;
    return map;
}

const QString kPageRoot = QStringLiteral("qrc:/Quivo/features/");
}

AppState::AppState(Dependencies deps, bool storedAuthenticated, bool serverConfigured, ThemeProvider::Mode mode,
                   QObject *parent)
    : QObject(parent), m_deps(deps), m_storedAuthenticated(storedAuthenticated), m_serverConfigured(serverConfigured),
      m_initialMode(mode), m_navigator(new Navigator(this)), m_messages(new MessageBar(this)),
      m_dialogs(new DialogHost(this))
{
    if (!m_deps.clock)
        m_deps.clock = &m_systemClock;
    registerPages();
    registerModels();
    connect(m_navigator, &Navigator::pageChanged, this,
            [](const QString &page) { AnalyticsService::instance().logScreenView(page); });
    // The session-expiry handler, bound to this run's AuthProvider.
    ApiService::setOnUnauthorized([this]() { return onSessionExpired(); });
}

AppState::~AppState()
{
    ApiService::setOnUnauthorized(nullptr);
    for (auto it = engines().begin(); it != engines().end();) {
        if (it.value() == this)
            it = engines().erase(it);
        else
            ++it;
    }
}

AppState *AppState::forEngine(QQmlEngine *engine) { return engines().value(engine); }
void AppState::attachTo(QQmlEngine *engine) { engines().insert(engine, this); }

QObject *AppState::authObject() { return auth(); }
QObject *AppState::themeObject() { return theme(); }
QObject *AppState::navigatorObject() const { return m_navigator; }
QObject *AppState::messagesObject() const { return m_messages; }
QObject *AppState::dialogsObject() const { return m_dialogs; }

template<typename T>
T *AppState::holder(T *&slot, const char *name)
{
    if (!slot) {
        slot = new T(this);
        m_created << QString::fromLatin1(name);
    }
    return slot;
}

AuthProvider *AppState::auth()
{
    if (!m_auth) {
        m_auth = new AuthProvider(m_deps.prefs, m_deps.services ? m_deps.services->browserSignIn : nullptr, this);
        m_created << QStringLiteral("AuthProvider");
        m_auth->checkAuth(); // runs while the splash shows; not awaited
    }
    return m_auth;
}

ProductProvider *AppState::products() { return holder(m_products, "ProductProvider"); }
CustomerProvider *AppState::customers() { return holder(m_customers, "CustomerProvider"); }
SupplierProvider *AppState::suppliers() { return holder(m_suppliers, "SupplierProvider"); }
OrderProvider *AppState::orders() { return holder(m_orders, "OrderProvider"); }
CashierProvider *AppState::cashiers() { return holder(m_cashiers, "CashierProvider"); }
SuperAdminProvider *AppState::superAdmin() { return holder(m_superAdmin, "SuperAdminProvider"); }

PurchaseOrderProvider *AppState::purchaseOrders()
{
    if (!m_purchaseOrders)
        holder(m_purchaseOrders, "PurchaseOrderProvider")->setClock(m_deps.clock);
    return m_purchaseOrders;
}

AnalyticsProvider *AppState::analytics()
{
    if (!m_analytics)
        holder(m_analytics, "AnalyticsProvider")->setClock(m_deps.clock);
    return m_analytics;
}

NotificationProvider *AppState::notifications()
{
    if (!m_notifications) {
        holder(m_notifications, "NotificationProvider");
        // Re-bound to the session now and whenever the session changes.
        AuthProvider *session = auth();
        m_notifications->bindAuth(session);
        connect(session, &AuthProvider::changed, m_notifications,
                [this, session] { m_notifications->bindAuth(session); });
    }
    return m_notifications;
}

QObject *AppState::productsObject() { return products(); }
QObject *AppState::customersObject() { return customers(); }
QObject *AppState::suppliersObject() { return suppliers(); }
QObject *AppState::purchaseOrdersObject() { return purchaseOrders(); }
QObject *AppState::analyticsObject() { return analytics(); }
QObject *AppState::ordersObject() { return orders(); }
QObject *AppState::cashiersObject() { return cashiers(); }
QObject *AppState::superAdminObject() { return superAdmin(); }
QObject *AppState::notificationsObject() { return notifications(); }

ThemeProvider *AppState::theme()
{
    if (!m_theme) {
        m_created << QStringLiteral("ThemeProvider");
        m_theme = new ThemeProvider(m_initialMode, m_deps.prefs, this);
        // Qt 6.4 has no colour-scheme hint: a dark window palette means the system is dark.
        m_theme->setSystemPrefersDark(QGuiApplication::palette().color(QPalette::Window).lightness() < 128);
    }
    return m_theme;
}

QString AppState::firstPage() const
{
    return m_serverConfigured ? QStringLiteral("SplashScreen") : QStringLiteral("ServerUrlSetupScreen");
}

QString AppState::homePage()
{
    return auth()->isSuperAdmin() ? QStringLiteral("SuperAdminDashboardScreen") : QStringLiteral("DashboardScreen");
}

void AppState::signOut()
{
    [](AppState *self) -> QCoro::Task<void> {
        QPointer<AppState> guard(self);
        try {
            co_await self->auth()->logout();
        } catch (const std::exception &e) {
            qDebug().noquote() << "Logout Error: " + errorText(e);
        }
        if (guard)
            guard->m_navigator->replaceAll(QString::fromLatin1("LoginScreen"));
    }(this);
}

QCoro::Task<void> AppState::onSessionExpired()
{
    AuthProvider *auth = this->auth();
    if (!auth->isAuthenticated())
        co_return;
    QPointer<AppState> self(this);
    co_await auth->logout();
    if (!self)
        co_return;
    m_navigator->replaceAll(QString::fromLatin1("LoginScreen"));
    m_messages->show(QString::fromLatin1("Session expired. Please log in again."), MessageBar::Kind::Info, 4000);
}

void AppState::registerPages()
{
    const QList<QPair<QString, QString>> pages = {
        {QStringLiteral("ServerUrlSetupScreen"), QStringLiteral("setup/ServerUrlSetupScreen.qml")},
        {QStringLiteral("SplashScreen"), QStringLiteral("splash/SplashScreen.qml")},
        {QStringLiteral("LoginScreen"), QStringLiteral("auth/LoginScreen.qml")},
        {QStringLiteral("RegisterScreen"), QStringLiteral("auth/RegisterScreen.qml")},
        {QStringLiteral("AppHomeScreen"), QStringLiteral("home/AppHomeScreen.qml")},
    };
    for (const auto &[name, file] : pages)
        m_navigator->registerPage(name, QUrl(kPageRoot + file));
}

void AppState::registerModels()
{
    m_modelFactories.insert(QStringLiteral("ServerUrlSetupModel"), [this]() -> QObject * {
        auto *m = new ServerUrlSetupModel;
        m->setNavigator(m_navigator);
        return m;
    });
    m_modelFactories.insert(QStringLiteral("SplashModel"), [this]() -> QObject * {
        auto *m = new SplashModel;
        m->setAuth(auth());
        m->setNavigator(m_navigator);
        return m;
    });
    auto wireAuth = [this](AuthScreenModel *m) {
        m->setAuth(auth());
        m->setNavigator(m_navigator);
        m->setMessageBar(m_messages);
        m->setUrlLauncher(m_deps.services ? m_deps.services->urlLauncher : nullptr);
        return m;
    };
    m_modelFactories.insert(QStringLiteral("LoginScreenModel"), [wireAuth]() -> QObject * {
        return wireAuth(new LoginScreenModel);
    });
    m_modelFactories.insert(QStringLiteral("RegisterScreenModel"), [wireAuth]() -> QObject * {
        return wireAuth(new RegisterScreenModel);
    });
}

QObject *AppState::model(const QString &name, QObject *owner)
{
    const auto factory = m_modelFactories.value(name);
    if (!factory) {
        qWarning().noquote() << "Unknown screen model" << name;
        return nullptr;
    }
    QObject *m = factory();
    m->setParent(owner ? owner : this);
    QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
    return m;
}

AppRuntime::~AppRuntime()
{
    // The screens go before the state they read.
    if (window)
        window->setSource(QUrl());
    state.reset();
    SessionToken::setStore(nullptr);
}

namespace {
void loadFonts()
{
    QDirIterator it(QStringLiteral(":/fonts"), {QStringLiteral("*.otf"), QStringLiteral("*.ttf")});
    bool any = false;
    while (it.hasNext())
        any |= QFontDatabase::addApplicationFont(it.next()) >= 0;
    if (any) {
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(14);
        QGuiApplication::setFont(font);
    }
}

void registerQmlTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qmlRegisterSingletonType<AppState>("Quivo.Core", 1, 0, "App", [](QQmlEngine *engine, QJSEngine *) -> QObject * {
        AppState *state = AppState::forEngine(engine);
        QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
        return state;
    });
    qmlRegisterUncreatableType<AuthProvider>("Quivo.Core", 1, 0, "AuthProvider", QStringLiteral("from App"));
    qmlRegisterUncreatableType<ThemeProvider>("Quivo.Core", 1, 0, "ThemeProvider", QStringLiteral("from App"));
    qmlRegisterUncreatableType<ProductProvider>("Quivo.Core", 1, 0, "ProductProvider", QStringLiteral("from App"));
    qmlRegisterUncreatableType<CustomerProvider>("Quivo.Core", 1, 0, "CustomerProvider", QStringLiteral("from App"));
    qmlRegisterUncreatableType<SupplierProvider>("Quivo.Core", 1, 0, "SupplierProvider", QStringLiteral("from App"));
    qmlRegisterUncreatableType<PurchaseOrderProvider>("Quivo.Core", 1, 0, "PurchaseOrderProvider", QStringLiteral("from App"));
    qmlRegisterUncreatableType<AnalyticsProvider>("Quivo.Core", 1, 0, "AnalyticsProvider", QStringLiteral("from App"));
    qmlRegisterUncreatableType<OrderProvider>("Quivo.Core", 1, 0, "OrderProvider", QStringLiteral("from App"));
    qmlRegisterUncreatableType<CashierProvider>("Quivo.Core", 1, 0, "CashierProvider", QStringLiteral("from App"));
    qmlRegisterUncreatableType<SuperAdminProvider>("Quivo.Core", 1, 0, "SuperAdminProvider", QStringLiteral("from App"));
    qmlRegisterUncreatableType<NotificationProvider>("Quivo.Core", 1, 0, "NotificationProvider", QStringLiteral("from App"));
    qmlRegisterUncreatableType<Navigator>("Quivo.Core", 1, 0, "Navigator", QStringLiteral("from App"));
    qmlRegisterUncreatableType<MessageBar>("Quivo.Core", 1, 0, "MessageBar", QStringLiteral("from App"));
    qmlRegisterUncreatableType<DialogHost>("Quivo.Core", 1, 0, "DialogHost", QStringLiteral("from App"));
}
}

std::unique_ptr<AppRuntime> startApplication(AppStartOptions options)
{
    auto runtime = std::make_unique<AppRuntime>();
    // 1. Toolkit binding: style and typeface before any control is created.
    static bool toolkitReady = false;
    if (!toolkitReady) {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        loadFonts();
        toolkitReady = true;
    }

    // 2. Analytics: failure only logged; analytics then stays off for the run.
    AnalyticsBackend *analytics = options.services ? options.services->analytics : nullptr;
    [](AnalyticsBackend *backend) -> QCoro::Task<void> {
        try {
            if (!backend)
                throw std::runtime_error("this build carries no analytics configuration");
            co_await AnalyticsService::instance().init(backend);
        } catch (const std::exception &e) {
            qDebug().noquote() << "Firebase init failed: " + errorText(e);
        }
    }(analytics);

    // 3-4. Preferences, protected store and the stored server address.
    runtime->prefs = options.prefs ? std::move(options.prefs) : std::make_unique<SettingsStore>();
    runtime->credentials = options.credentials ? std::move(options.credentials)
                                               : std::make_unique<KeychainCredentialStore>();
    SessionToken::setStore(runtime->credentials.get());
    QCoro::Task<void> hydrate = ApiService::hydrateFromPrefs(runtime->prefs.get());
    Q_UNUSED(hydrate); // completes synchronously: the store is local

    // 5-7. The few preferences that decide the first screen.
    const bool storedAuthenticated = runtime->prefs->boolean(QStringLiteral("isAuthenticated"), false);
    const ThemeProvider::Mode mode = ThemeProvider::modeFromName(runtime->prefs->string(QStringLiteral("themeMode")));
    const bool serverConfigured = ApiService::hasConfiguredServer();

    // 8. Registry and root.
    AppState::Dependencies deps{runtime->prefs.get(), options.services, options.clock};
    runtime->state = std::make_unique<AppState>(deps, storedAuthenticated, serverConfigured, mode);
    registerQmlTypes();
    if (options.window) {
        runtime->window = options.window;
        QQmlEngine *engine = options.window->engine();
        runtime->state->attachTo(engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        options.window->setResizeMode(QQuickView::SizeRootObjectToView);
        options.window->setSource(QUrl(QStringLiteral("qrc:/Quivo/Main.qml")));
        if (options.window->status() != QQuickView::Ready) {
            for (const auto &error : options.window->errors())
                qWarning().noquote() << error.toString();
            return nullptr;
        }
    }

    // 9. Connectivity watcher in the background.
    ConnectivityMonitor *monitor = options.services ? options.services->connectivity : nullptr;
    [](ConnectivityMonitor *m) -> QCoro::Task<void> {
        try {
            co_await NetworkService::instance().init(m);
        } catch (const std::exception &e) {
            qDebug().noquote() << "NetworkService init failed: " + errorText(e);
        }
    }(monitor);
    return runtime;
}
