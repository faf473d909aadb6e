#pragma once
#include "FeatureRegistry.h"
#include "core/platform/DesktopPlatform.h"
#include "core/platform/Platform.h"
#include "core/providers/ThemeProvider.h"
#include "core/services/AnalyticsService.h"
#include "core/services/ApiService.h"
#include "core/services/CredentialStore.h"
#include "core/services/KeyValueStore.h"
#include "core/services/NetworkService.h"
#include <QByteArrayList>
#include <QtQml/qqml.h>
#include <QObject>
#include <QUrl>
#include <QPointer>
#include <functional>
#include <optional>
#include <memory>

class AnalyticsProvider;
class AuthProvider;
class CashierProvider;
class CustomerProvider;
class NotificationProvider;
class OrderProvider;
class ShiftProvider;
class ProductProvider;
class PurchaseOrderProvider;
class SuperAdminProvider;
class SupplierProvider;
class CredentialStore;
class DialogHost;
class AppUpdateService;
class ConnectionStatus;
class UpdateDialogHost;
class SaleQueue;
class CatalogueCopy;
class ShopDatabase;
Q_MOC_INCLUDE("core/store/SaleQueue.h")
Q_MOC_INCLUDE("core/services/AppUpdateService.h")
Q_MOC_INCLUDE("core/shell/ConnectionStatus.h")
Q_MOC_INCLUDE("core/providers/AuthProvider.h")
Q_MOC_INCLUDE("core/providers/ProductProvider.h")
Q_MOC_INCLUDE("core/providers/CustomerProvider.h")
Q_MOC_INCLUDE("core/providers/SupplierProvider.h")
Q_MOC_INCLUDE("core/providers/PurchaseOrderProvider.h")
Q_MOC_INCLUDE("core/providers/AnalyticsProvider.h")
Q_MOC_INCLUDE("core/providers/OrderProvider.h")
Q_MOC_INCLUDE("core/providers/ShiftProvider.h")
Q_MOC_INCLUDE("core/providers/CashierProvider.h")
Q_MOC_INCLUDE("core/providers/SuperAdminProvider.h")
Q_MOC_INCLUDE("core/providers/NotificationProvider.h")
Q_MOC_INCLUDE("core/shell/DialogHost.h")
Q_MOC_INCLUDE("core/shell/MessageBar.h")
Q_MOC_INCLUDE("core/shell/Navigator.h")
Q_MOC_INCLUDE("input/InputRouter.h")
class InputRouter;
class KeyValueStore;
class MessageBar;
class Navigator;
class QJSEngine;
class QQmlEngine;
class ScreenModel;
class QQuickView;

// The services the holders reach the outside world through: one of each per run, made in
// start-up order (analytics first, then the REST client, then the connectivity watcher).
struct AppServices {
    AnalyticsService analytics;
    ApiService api;
    NetworkService network;
};

// The registry and root of the running application: owns the services and the application-wide
// state holders (each created on first read, handed the services it uses), the navigator, the
// message bar and the dialog host, installs the session-expiry handler and wires the screen
// models that screens declare. Exposed to QML as the singleton `App`.
class AppState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(AuthProvider *auth READ auth CONSTANT)
    Q_PROPERTY(ThemeProvider *theme READ theme CONSTANT)
    Q_PROPERTY(Navigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(MessageBar *messages READ messages CONSTANT)
    Q_PROPERTY(DialogHost *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(InputRouter *input READ input CONSTANT)
    Q_PROPERTY(ProductProvider *products READ products CONSTANT)
    Q_PROPERTY(CustomerProvider *customers READ customers CONSTANT)
    Q_PROPERTY(SupplierProvider *suppliers READ suppliers CONSTANT)
    Q_PROPERTY(PurchaseOrderProvider *purchaseOrders READ purchaseOrders CONSTANT)
    Q_PROPERTY(AnalyticsProvider *analytics READ analytics CONSTANT)
    Q_PROPERTY(OrderProvider *orders READ orders CONSTANT)
    Q_PROPERTY(ShiftProvider *shifts READ shifts CONSTANT)
    Q_PROPERTY(CashierProvider *cashiers READ cashiers CONSTANT)
    Q_PROPERTY(SuperAdminProvider *superAdmin READ superAdmin CONSTANT)
    Q_PROPERTY(NotificationProvider *notifications READ notifications CONSTANT)
    Q_PROPERTY(AppUpdateService *updates READ updates CONSTANT)
    Q_PROPERTY(ConnectionStatus *connection READ connection CONSTANT)
    Q_PROPERTY(SaleQueue *saleQueue READ saleQueue CONSTANT)
    Q_PROPERTY(bool storedAuthenticated READ storedAuthenticated CONSTANT)
    Q_PROPERTY(bool serverConfigured READ serverConfigured CONSTANT)
    Q_PROPERTY(QString appTitle READ appTitle CONSTANT)
public:
    struct Dependencies {
        KeyValueStore *prefs = nullptr;
        NativeServices *services = nullptr;
        Clock *clock = nullptr;
        // Where each shop's database lives; empty: the application data folder.
        QString dataFolder;
    };
    AppState(Dependencies deps, std::unique_ptr<AppServices> services, bool storedAuthenticated,
             bool serverConfigured, ThemeProvider::Mode mode, QObject *parent = nullptr);
    ~AppState() override;

    static AppState *forEngine(QQmlEngine *engine);
    // The QML singleton: the state attached to the engine that asks.
    static AppState *create(QQmlEngine *engine, QJSEngine *);
    void attachTo(QQmlEngine *engine);

    // The services of this run.
    ApiService &api() { return m_services->api; }
    AnalyticsService &analyticsService() { return m_services->analytics; }
    NetworkService &network() { return m_services->network; }

    // The application-wide state holders, each created on first read.
    AuthProvider *auth();
    ThemeProvider *theme();
    ProductProvider *products();
    CustomerProvider *customers();
    SupplierProvider *suppliers();
    PurchaseOrderProvider *purchaseOrders();
    AnalyticsProvider *analytics();
    OrderProvider *orders();
    // The signed-in user's cash shift (its recordNoSale() slot takes drawer openings).
    ShiftProvider *shifts();
    CashierProvider *cashiers();
    SuperAdminProvider *superAdmin();
    NotificationProvider *notifications();
    // The update service (created on first use) and the state of the link to the backend.
    AppUpdateService *updates();
    ConnectionStatus *connection() const { return m_connection; }
    // Sales kept on this machine until the backend books them (the signed-in shop's).
    SaleQueue *saleQueue() const { return m_saleQueue; }
    // The signed-in shop's database on this machine; null while signed out or when it could
    // not be opened. Stores that keep tables in it add their schema with ensureSchema.
    ShopDatabase *shopDatabase() const { return m_shopDatabase.get(); }
    // Names of the holders in the order they were created.
    QStringList creationOrder() const { return m_created; }
    Navigator *navigator() const { return m_navigator; }
    MessageBar *messages() const { return m_messages; }
    DialogHost *dialogs() const { return m_dialogs; }
    // Where keys and scans go: the page or dialog on top.
    InputRouter *input() const { return m_input; }
    const Dependencies &dependencies() const { return m_deps; }
    const FeatureRegistry &features() const { return m_features; }
    Clock *clock() const { return m_deps.clock; }
    UrlLauncher *urlLauncher() const { return m_deps.services ? m_deps.services->urlLauncher : nullptr; }
    // The host's folder service; the desktop's standard folders when it registers none.
    Folders *folders();

    bool storedAuthenticated() const { return m_storedAuthenticated; }
    bool serverConfigured() const { return m_serverConfigured; }
    QString firstPage() const;
    QString appTitle() const { return QStringLiteral("Quivo"); }

    // Shows the first page: server setup on a first start, otherwise the splash.
    Q_INVOKABLE void start();
    // Hands a screen model declared in QML the holders its feature wires into it.
    bool wire(ScreenModel *model);
    // The page the home router shows for the signed-in user.
    // The page a signed-in user starts from: the console for platform operators.
    Q_INVOKABLE QUrl homePageUrl(bool superAdmin) const;
    Q_INVOKABLE void signOut();

    // Runs when the backend rejected the session (installed as the REST client's handler).
    QCoro::Task<void> onSessionExpired();

private:
    template<typename T, typename... Args> T *holder(T *&slot, const char *name, Args &&...args);
    // Empties every holder of the account that signed out (or was replaced by another).
    void forgetAccountData();
    // Opens the database of the account's shop (closing the one before).
    void openShopDatabase();

    Dependencies m_deps;
    std::unique_ptr<AppServices> m_services;
    SystemClock m_systemClock;
    bool m_storedAuthenticated;
    bool m_serverConfigured;
    ThemeProvider::Mode m_initialMode;
    Navigator *m_navigator;
    MessageBar *m_messages;
    DialogHost *m_dialogs;
    // Where screens write files when the host registers no folder service.
    DesktopFolders m_desktopFolders;
    InputRouter *m_input;
    FeatureRegistry m_features;
    AuthProvider *m_auth = nullptr;
    ThemeProvider *m_theme = nullptr;
    ProductProvider *m_products = nullptr;
    CustomerProvider *m_customers = nullptr;
    SupplierProvider *m_suppliers = nullptr;
    PurchaseOrderProvider *m_purchaseOrders = nullptr;
    AnalyticsProvider *m_analytics = nullptr;
    OrderProvider *m_orders = nullptr;
    ShiftProvider *m_shifts = nullptr;
    CashierProvider *m_cashiers = nullptr;
    SuperAdminProvider *m_superAdmin = nullptr;
    NotificationProvider *m_notifications = nullptr;
    AppUpdateService *m_updates = nullptr;
    std::unique_ptr<UpdateDialogHost> m_updateDialogs;
    std::unique_ptr<PackageInfo> m_packageInfo;
    ConnectionStatus *m_connection;
    SaleQueue *m_saleQueue;
    CatalogueCopy *m_catalogueCopy; // the till's catalogue and customers kept in the shop's database
    std::unique_ptr<ShopDatabase> m_shopDatabase;
    QStringList m_created;
    std::optional<QString> m_account; // the signed-in user whose data the holders keep
};

// Everything the entry builds, in start-up order. Used by the entry, the UI tests and tools.
struct AppRuntime {
    QPointer<QQuickView> window;
    std::unique_ptr<KeyValueStore> prefs;
    std::unique_ptr<CredentialStore> credentials;
    std::unique_ptr<AppState> state;
    ~AppRuntime();
};

struct AppStartOptions {
    QQuickView *window = nullptr;
    NativeServices *services = nullptr;
    std::unique_ptr<KeyValueStore> prefs;          // default: QSettings
    std::unique_ptr<CredentialStore> credentials;  // default: system keychain
    Clock *clock = nullptr;                        // default: system clock
    QByteArrayList arguments;
    QString dataFolder;                            // the shops' databases; default: application data
};

// Reads the bundled typefaces into the font database, once; safe on any thread (the host calls
// it while it makes the window). startApplication calls it too.
Q_DECL_EXPORT void prepareToolkit();

// Runs the start-up sequence and loads the root QML into the window. Null on failure.
Q_DECL_EXPORT std::unique_ptr<AppRuntime> startApplication(AppStartOptions options);
