#pragma once
#include "core/platform/Platform.h"
#include "core/providers/ThemeProvider.h"
#include "core/services/CredentialStore.h"
#include "core/services/KeyValueStore.h"
#include <QByteArrayList>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class AnalyticsProvider;
class AuthProvider;
class CashierProvider;
class CustomerProvider;
class NotificationProvider;
class OrderProvider;
class ProductProvider;
class PurchaseOrderProvider;
class SuperAdminProvider;
class SupplierProvider;
class CredentialStore;
class DialogHost;
class KeyValueStore;
class MessageBar;
class Navigator;
class QQmlEngine;
class QQuickView;

// The registry and root of the running application: owns the state holders (each created on
// first read), the navigator, the message bar and the dialog host, and installs the
// session-expiry handler. Exposed to QML as the singleton `App`.
class AppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *auth READ authObject CONSTANT)
    Q_PROPERTY(QObject *theme READ themeObject CONSTANT)
    Q_PROPERTY(QObject *navigator READ navigatorObject CONSTANT)
    Q_PROPERTY(QObject *messages READ messagesObject CONSTANT)
    Q_PROPERTY(QObject *dialogs READ dialogsObject CONSTANT)
    Q_PROPERTY(QObject *products READ productsObject CONSTANT)
    Q_PROPERTY(QObject *customers READ customersObject CONSTANT)
    Q_PROPERTY(QObject *suppliers READ suppliersObject CONSTANT)
    Q_PROPERTY(QObject *purchaseOrders READ purchaseOrdersObject CONSTANT)
    Q_PROPERTY(QObject *analytics READ analyticsObject CONSTANT)
    Q_PROPERTY(QObject *orders READ ordersObject CONSTANT)
    Q_PROPERTY(QObject *cashiers READ cashiersObject CONSTANT)
    Q_PROPERTY(QObject *superAdmin READ superAdminObject CONSTANT)
    Q_PROPERTY(QObject *notifications READ notificationsObject CONSTANT)
    Q_PROPERTY(bool storedAuthenticated READ storedAuthenticated CONSTANT)
    Q_PROPERTY(bool serverConfigured READ serverConfigured CONSTANT)
    Q_PROPERTY(QString firstPage READ firstPage CONSTANT)
    Q_PROPERTY(QString appTitle READ appTitle CONSTANT)
public:
    struct Dependencies {
        KeyValueStore *prefs = nullptr;
        NativeServices *services = nullptr;
        Clock *clock = nullptr;
    };
    AppState(Dependencies deps, bool storedAuthenticated, bool serverConfigured, ThemeProvider::Mode mode,
             QObject *parent = nullptr);
    ~AppState() override;

    static AppState *forEngine(QQmlEngine *engine);
    void attachTo(QQmlEngine *engine);

    // The application-wide state holders, each created on first read.
    AuthProvider *auth();
    ThemeProvider *theme();
    ProductProvider *products();
    CustomerProvider *customers();
    SupplierProvider *suppliers();
    PurchaseOrderProvider *purchaseOrders();
    AnalyticsProvider *analytics();
    OrderProvider *orders();
    CashierProvider *cashiers();
    SuperAdminProvider *superAdmin();
    NotificationProvider *notifications();
    // Names of the holders in the order they were created.
    QStringList creationOrder() const { return m_created; }
    Navigator *navigator() const { return m_navigator; }
    MessageBar *messages() const { return m_messages; }
    DialogHost *dialogs() const { return m_dialogs; }
    const Dependencies &dependencies() const { return m_deps; }

    bool storedAuthenticated() const { return m_storedAuthenticated; }
    bool serverConfigured() const { return m_serverConfigured; }
    QString firstPage() const;
    QString appTitle() const { return QStringLiteral("Quivo"); }

    // A screen model by class name, wired to what it needs and owned by `owner` (the page).
    Q_INVOKABLE QObject *model(const QString &name, QObject *owner);
    // The page the home router shows for the signed-in user.
    Q_INVOKABLE QString homePage();
    Q_INVOKABLE void signOut();

    // Runs when the backend rejected the session (installed as the REST client's handler).
    QCoro::Task<void> onSessionExpired();

private:
    QObject *authObject();
    QObject *themeObject();
    QObject *navigatorObject() const;
    QObject *messagesObject() const;
    QObject *dialogsObject() const;
    QObject *productsObject();
    QObject *customersObject();
    QObject *suppliersObject();
    QObject *purchaseOrdersObject();
    QObject *analyticsObject();
    QObject *ordersObject();
    QObject *cashiersObject();
    QObject *superAdminObject();
    QObject *notificationsObject();
    template<typename T> T *holder(T *&slot, const char *name);
    void registerPages();
    void registerModels();

    Dependencies m_deps;
    SystemClock m_systemClock;
    bool m_storedAuthenticated;
    bool m_serverConfigured;
    ThemeProvider::Mode m_initialMode;
    Navigator *m_navigator;
    MessageBar *m_messages;
    DialogHost *m_dialogs;
    AuthProvider *m_auth = nullptr;
    ThemeProvider *m_theme = nullptr;
    ProductProvider *m_products = nullptr;
    CustomerProvider *m_customers = nullptr;
    SupplierProvider *m_suppliers = nullptr;
    PurchaseOrderProvider *m_purchaseOrders = nullptr;
    AnalyticsProvider *m_analytics = nullptr;
    OrderProvider *m_orders = nullptr;
    CashierProvider *m_cashiers = nullptr;
    SuperAdminProvider *m_superAdmin = nullptr;
    NotificationProvider *m_notifications = nullptr;
    QStringList m_created;
    QHash<QString, std::function<QObject *()>> m_modelFactories;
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
};

// Runs the start-up sequence and loads the root QML into the window. Null on failure.
Q_DECL_EXPORT std::unique_ptr<AppRuntime> startApplication(AppStartOptions options);
