#include "AppState.h"
#include "core/providers/ShiftProvider.h"
#include <QJsonObject>
#include <QStandardPaths>
#include "core/errors/AppException.h"
#include "core/shell/Pages.h"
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
#include "core/services/CredentialStore.h"
#include "core/services/KeyValueStore.h"
#include "core/platform/DesktopPlatform.h"
#include "core/services/AppUpdateService.h"
#include "core/shell/ConnectionStatus.h"
#include "core/shell/DialogHost.h"
#include "core/shell/UpdateDialogHost.h"
#include "core/shell/MessageBar.h"
#include "core/shell/Navigator.h"
#include "core/shell/SignOut.h"
#include "ScreenModel.h"
#include "input/InputRouter.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include "core/store/SaleQueue.h"
#include "core/store/CatalogueCopy.h"
#include "core/store/ShopDatabase.h"

namespace {
// The map does not own its states; an unknown or null engine looks up as null.
QHash<QQmlEngine *, AppState *> &engines()
{
    static QHash<QQmlEngine *, AppState *> map;
    return map;
}
}

AppState::AppState(Dependencies deps, std::unique_ptr<AppServices> services, bool storedAuthenticated,
                   bool serverConfigured, ThemeProvider::Mode mode, QObject *parent)
    : QObject(parent), m_deps(deps), m_services(services ? std::move(services) : std::make_unique<AppServices>()),
      m_storedAuthenticated(storedAuthenticated), m_serverConfigured(serverConfigured),
      m_initialMode(mode), m_navigator(new Navigator(this)), m_messages(new MessageBar(this)),
      m_dialogs(new DialogHost(this)), m_input(new InputRouter(this)), m_features(FeatureRegistry::collect(FeatureRegistry::selectedByEnvironment())), m_connection(new ConnectionStatus(this)),
      m_saleQueue(new SaleQueue(api(), this)), m_catalogueCopy(new CatalogueCopy(this))
{
    // The banner follows the machine's connection, every backend exchange and the live channel.
    m_connection->setNetworkOnline(network().isOnline());
    connect(&network(), &NetworkService::onlineChanges, m_connection, &ConnectionStatus::setNetworkOnline);
    connect(&api().reachability(), &ApiReachability::outcome, m_connection, &ConnectionStatus::recordRequest);
    // While the server is not answering, a plain request to its address (no token, so no
    // session rule applies) tells when it is back: any HTTP answer will do.
    m_connection->setProbe([status = QPointer<ConnectionStatus>(m_connection), api = &api()] {
        QNetworkReply *reply = api->network()->head(QNetworkRequest(QUrl(api->serverUrl())));
        reply->setParent(status);
        QObject::connect(reply, &QNetworkReply::finished, reply, [status, reply] {
            if (status && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 0)
                status->recordRequest(true);
            reply->deleteLater();
        });
    }, 5000);
    // A sale booked from the queue counts in a shift kept on this machine, as one booked at once.
    connect(m_saleQueue, &SaleQueue::booked, this, [this](qint64 seq, const QString &orderId) {
        if (const auto row = m_saleQueue->row(seq); row && !row->isShiftRow()) {
            QJsonObject order = row->body;
            order.insert(QStringLiteral("_id"), orderId);
            shifts()->recordSale(order);
        }
    });
    // The banner counts the waiting sales; they go as soon as the backend answers again.
    connect(m_saleQueue, &SaleQueue::changed, m_connection, [this] {
        m_connection->setWaitingSales({m_saleQueue->unsentCount(), m_saleQueue->leftToSend(),
                                       m_saleQueue->attentionCount(), m_saleQueue->isSending(),
                                       m_saleQueue->unsentShiftCount()});
    });
    // Only the moment the backend is back starts a round; the banner's own changes (the
    // counts of the round itself) must not start another.
    connect(m_connection, &ConnectionStatus::changed, m_saleQueue, [this, away = false]() mutable {
        const auto state = m_connection->state();
        const bool nowAway = state == ConnectionStatus::State::Offline || state == ConnectionStatus::State::ServerDown;
        const bool back = away && !nowAway;
        away = nowAway;
        if (back && !m_saleQueue->isSending() && m_saleQueue->leftToSend() > 0)
            m_saleQueue->sendAll();
    });
    if (!m_deps.clock)
        m_deps.clock = &m_systemClock;
    m_input->setDialogs(m_dialogs);
    m_input->setMessages(m_messages);
    if (m_deps.prefs)
        m_input->setSettings(ScanSettings::fromPreferences(*m_deps.prefs));
    for (const auto &page : m_features.pages())
        m_navigator->registerPage(page.name, QUrl(page.url));
    m_dialogs->registerDialog(QStringLiteral("confirm"), QUrl(QStringLiteral("qrc:/Quivo/core/shell/ConfirmDialog.qml")));
    for (const auto &dialog : m_features.dialogs())
        m_dialogs->registerDialog(dialog.name, QUrl(dialog.url));
    ScreenModel::setWiring([](ScreenModel *model) {
        if (AppState *state = AppState::forEngine(qmlEngine(model)))
            state->wire(model);
    });
    connect(m_navigator, &Navigator::pageChanged, this,
            [this](const QString &page) { analyticsService().logScreenView(page); });
    // The session-expiry handler, bound to this run's AuthProvider.
    api().setOnUnauthorized([this]() { return onSessionExpired(); });
}

AppState::~AppState()
{
    // The holders go before the services they were handed.
    qDeleteAll(findChildren<QObject *>(Qt::FindDirectChildrenOnly));
    for (auto it = engines().begin(); it != engines().end();) {
        if (it.value() == this)
            it = engines().erase(it);
        else
            ++it;
    }
}

AppState *AppState::forEngine(QQmlEngine *engine) { return engines().value(engine); }
void AppState::attachTo(QQmlEngine *engine) { engines().insert(engine, this); }

// Hands QML the existing state rather than a new one, or null when the engine was not attached.
// The state is owned on the C++ side, so the engine is told not to delete it.
AppState *AppState::create(QQmlEngine *engine, QJSEngine *)
{
    AppState *state = forEngine(engine);
    if (state)
        QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

Folders *AppState::folders()
{
    return m_deps.services && m_deps.services->folders ? m_deps.services->folders : &m_desktopFolders;
}

bool AppState::wire(ScreenModel *model)
{
    model->setContext({m_navigator, m_messages, m_dialogs, m_deps.clock, urlLauncher(), folders(), &api()});
    return m_features.wire(model, *this);
}

void AppState::start()
{
    if (m_serverConfigured)
        m_navigator->replaceAll(Page::Splash);
    else
        m_navigator->replaceAll(Page::ServerUrlSetup);
}

template<typename T, typename... Args>
T *AppState::holder(T *&slot, const char *name, Args &&...args)
{
    if (!slot) {
        slot = new T(std::forward<Args>(args)..., this);
        m_created << QString::fromLatin1(name);
    }
    return slot;
}

AuthProvider *AppState::auth()
{
    if (!m_auth) {
        m_auth = new AuthProvider(api(), m_deps.prefs, m_deps.services ? m_deps.services->browserSignIn : nullptr,
                                  &analyticsService(), this);
        m_created << QStringLiteral("AuthProvider");
        // Nothing of one account stays on screen for the next: at sign-out (session expiry
        // included) every account's holder is emptied.
        connect(m_auth, &AuthProvider::changed, this, [this] {
            const std::optional<QString> account = m_auth->isAuthenticated() ? m_auth->userId() : std::nullopt;
            if (account == m_account)
                return;
            m_account = account;
            forgetAccountData();
            openShopDatabase();
        });
        // Runs while the splash shows; not awaited. A restored session is then put to the
        // backend: out of reach, the app opens signed in and works offline.
        [](QPointer<AuthProvider> auth) -> QCoro::Task<void> {
            co_await auth->checkAuth();
            if (auth && auth->isAuthenticated())
                co_await auth->confirmSession();
        }(m_auth);
        // Back in reach: the session kept offline is put to the backend again.
        connect(m_connection, &ConnectionStatus::changed, m_auth, [this] {
            if (m_auth->isOffline() && m_connection->state() == ConnectionStatus::State::Fine)
                m_auth->confirmSession();
        });
    }
    return m_auth;
}

// A new holder that keeps account data needs its own branch here.
void AppState::forgetAccountData()
{
    // Only holders that exist: none is created for this.
    if (m_products)
        m_products->clear();
    if (m_customers)
        m_customers->clear();
    if (m_suppliers)
        m_suppliers->clear();
    if (m_purchaseOrders)
        m_purchaseOrders->clear();
    if (m_analytics)
        m_analytics->clear();
    if (m_cashiers)
        m_cashiers->clear();
    if (m_superAdmin)
        m_superAdmin->clear();
    // The notification feed follows the session itself (bindAuth); OrderProvider keeps no orders.
}

void AppState::openShopDatabase()
{
    m_catalogueCopy->setDatabase(nullptr);
    m_saleQueue->setDatabase(nullptr);
    m_shopDatabase.reset();
    // The platform's operators sell nothing: no shop file for them.
    const std::optional<QString> shop = m_account && m_auth && !m_auth->isSuperAdmin() ? m_auth->accountOwnerId() : std::nullopt;
    if (!shop || shop->isEmpty())
        return;
    QString error;
    const QString folder = m_deps.dataFolder.isEmpty() ? ShopDatabase::defaultFolder() : m_deps.dataFolder;
    m_shopDatabase = ShopDatabase::open(folder, *shop, {SaleQueue::schema()}, &error);
    if (!m_shopDatabase) {
        qWarning().noquote() << QStringLiteral("Shop database not opened: ") + error;
        m_messages->show(QStringLiteral("Sales cannot be kept on this computer: ") + error, MessageBar::Kind::Error, 8000);
        return;
    }
    if (!m_shopDatabase->movedAside().isEmpty())
        m_messages->show(m_shopDatabase->movedAside(), MessageBar::Kind::Error, 10000);
    m_saleQueue->setDatabase(m_shopDatabase.get());
    m_saleQueue->sendAll();
    // Without its tables the till only loses its quick start: it still sells from the backend.
    if (!m_catalogueCopy->setDatabase(m_shopDatabase.get(), &error))
        qWarning().noquote() << QStringLiteral("Catalogue not kept on this computer: ") + error;
}

ProductProvider *AppState::products()
{
    if (!m_products)
        holder(m_products, "ProductProvider", api())->setDiskCopy(m_catalogueCopy);
    return m_products;
}

CustomerProvider *AppState::customers()
{
    if (!m_customers)
        holder(m_customers, "CustomerProvider", api())->setDiskCopy(m_catalogueCopy);
    return m_customers;
}
SupplierProvider *AppState::suppliers() { return holder(m_suppliers, "SupplierProvider", api()); }
OrderProvider *AppState::orders()
{
    if (!m_orders) {
        holder(m_orders, "OrderProvider", api(), &analyticsService());
        // A shift kept on this machine counts the sales and returns this till books.
        connect(m_orders, &OrderProvider::saleBooked, this, [this](const QJsonObject &o) { shifts()->recordSale(o); });
        connect(m_orders, &OrderProvider::orderReturned, this, [this](const QJsonObject &o) { shifts()->recordReturn(o); });
    }
    return m_orders;
}

ShiftProvider *AppState::shifts()
{
    if (!m_shifts) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        holder(m_shifts, "ShiftProvider", api(), folder + QStringLiteral("/shifts.json"), m_deps.clock);
        m_shifts->bindAuth(auth());
        m_shifts->setSaleQueue(m_saleQueue);
    }
    return m_shifts;
}
CashierProvider *AppState::cashiers() { return holder(m_cashiers, "CashierProvider", api()); }
SuperAdminProvider *AppState::superAdmin() { return holder(m_superAdmin, "SuperAdminProvider", api()); }

PurchaseOrderProvider *AppState::purchaseOrders()
{
    if (!m_purchaseOrders)
        holder(m_purchaseOrders, "PurchaseOrderProvider", api())->setClock(m_deps.clock);
    return m_purchaseOrders;
}

AnalyticsProvider *AppState::analytics()
{
    if (!m_analytics)
        holder(m_analytics, "AnalyticsProvider", api())->setClock(m_deps.clock);
    return m_analytics;
}

NotificationProvider *AppState::notifications()
{
    if (!m_notifications) {
        holder(m_notifications, "NotificationProvider", api());
        // Re-bound to the session now and whenever the session changes.
        AuthProvider *session = auth();
        m_notifications->bindAuth(session);
        connect(session, &AuthProvider::changed, m_notifications,
                [this, session] { m_notifications->bindAuth(session); });
        auto channel = [this, session] { m_connection->setChannel(session->isAuthenticated(), m_notifications->isConnected()); };
        connect(m_notifications, &NotificationProvider::changed, m_connection, channel);
        channel();
    }
    return m_notifications;
}

AppUpdateService *AppState::updates()
{
    if (!m_updates) {
        m_packageInfo = std::make_unique<DesktopPackageInfo>();
        m_updateDialogs = std::make_unique<UpdateDialogHost>(m_dialogs);
        // Installers start only through the host's publisher-pinned runner; without one a
        // downloaded file is left for the user to install.
        m_updates = new AppUpdateService(api(), {m_deps.prefs, m_packageInfo.get(), folders(),
                                          m_deps.services ? m_deps.services->installer : nullptr,
                                          m_updateDialogs.get(), m_messages},
                                         this);
        m_updateDialogs->setCancel([service = QPointer<AppUpdateService>(m_updates)] {
            if (service)
                service->cancelDownload();
        });
        m_created << QStringLiteral("AppUpdateService");
    }
    return m_updates;
}

ThemeProvider *AppState::theme()
{
    if (!m_theme) {
        m_created << QStringLiteral("ThemeProvider");
        // Follows the system's light or dark palette by itself.
        m_theme = new ThemeProvider(m_initialMode, m_deps.prefs, this);
    }
    return m_theme;
}

// Makes the same choice as start(); change the two together.
QString AppState::firstPage() const
{
    return m_serverConfigured ? Page::Splash : Page::ServerUrlSetup;
}

QUrl AppState::homePageUrl(bool superAdmin) const
{
    return m_navigator->urlOf(superAdmin ? Page::SuperAdminDashboard : Page::Dashboard);
}

void AppState::signOut()
{
    ::signOut(auth(), m_navigator);
}

// Ends the session and only then moves to the login page. With nobody signed in it returns at
// once, so an expiry reported after sign-out neither navigates nor shows the message.
QCoro::Task<void> AppState::onSessionExpired()
{
    AuthProvider *auth = this->auth();
    if (!auth->isAuthenticated())
        co_return;
    // The state can be destroyed while logout is awaited, which leaves this dangling. The QPointer
    // lives in the coroutine's frame and becomes null, so it is tested before a member is used
    // again.
    QPointer<AppState> self(this);
    co_await auth->logout();
    if (!self)
        co_return;
    m_navigator->replaceAll(Page::Login);
    m_messages->show(QString::fromLatin1("Session expired. Please log in again."), MessageBar::Kind::Info, 4000);
}

