#pragma once
// Interfaces of the native services the application logic calls. The host registers the
// desktop implementations; tests register fakes.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <optional>

// Network reachability of this machine.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The current state: false when no network connection at all is available.
    virtual QCoro::Task<bool> checkOnline() = 0;
signals:
    void onlineChanged(bool online);
};

// Opens an address in the system browser or the app registered for it.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool launch(const QUrl &url) = 0; // false: nothing could open it
};

// Brings the application window to the front.
class WindowActivator {
public:
    virtual ~WindowActivator() = default;
    virtual void bringToFront() = 0;
};

// A file-open dialog filtered to images; an empty path means the user cancelled.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    virtual QCoro::Task<QString> pickImage() = 0;
};

// A failure reported by the platform's Google sign-in: a code and an optional message.
class GoogleSignInError : public std::exception {
public:
    GoogleSignInError(QString code, QString message) : code(std::move(code)), message(std::move(message)) {}
    const char *what() const noexcept override { return "Google sign-in error"; }
    QString code;
    QString message;
};

// Obtains a Google ID token through the system browser. Raises GoogleSignInError, with code
// "CANCELED" when the user closed the flow or it was abandoned. One flow at a time: starting
// another abandons the one still waiting.
class BrowserSignIn {
public:
    virtual ~BrowserSignIn() = default;
    virtual QCoro::Task<QString> googleIdToken(QString clientId) = 0;
    // Ends a flow still waiting for the browser as cancelled; nothing when none is waiting.
    virtual void abandon() = 0;
};

// The analytics back end (a client that reports events, user id, user properties and screen views).
class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    virtual QCoro::Task<void> setCollectionEnabled(bool enabled) = 0;
    virtual QCoro::Task<void> logEvent(QString name, QVariantMap parameters) = 0;
    virtual QCoro::Task<void> setUserId(std::optional<QString> id) = 0;
    virtual QCoro::Task<void> setUserProperty(QString name, std::optional<QString> value) = 0;
    virtual QCoro::Task<void> logScreenView(QString screenName) = 0;
};

// Starting a downloaded installer: only after its code signature verifies.
class InstallerRunner {
public:
    virtual ~InstallerRunner() = default;
    virtual bool verifySignature(const QString &path) = 0;
    virtual bool start(const QString &path) = 0;
    virtual void quitApplication() = 0;
};

// The system's print queue taking a job as raw bytes (ESC/POS for a thermal printer), past the
// printer's driver. Only Windows registers one.
class RawSpooler {
public:
    virtual ~RawSpooler() = default;
    // Empty on success, otherwise what went wrong, as the cashier should read it.
    virtual QString sendRaw(const QString &printer, const QString &document, const QByteArray &data) = 0;
};

// Version and build number of this client.
class PackageInfo {
public:
    virtual ~PackageInfo() = default;
    virtual QString version() const = 0;
    virtual QString buildNumber() const = 0;
};

// Well-known folders.
class Folders {
public:
    virtual ~Folders() = default;
    virtual QString downloads() const = 0; // empty when unknown
    virtual QString documents() const = 0;
};

// "Now", injectable wherever a rule depends on it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// What the host registers, in its registration order.
struct NativeServices {
    ConnectivityMonitor *connectivity = nullptr;
    BrowserSignIn *browserSignIn = nullptr;
    ImagePicker *filePicker = nullptr;
    AnalyticsBackend *analytics = nullptr; // null: this build carries no analytics configuration
    UrlLauncher *urlLauncher = nullptr;
    WindowActivator *windowActivator = nullptr;
    // Where the user's documents go (exports, saved PDFs).
    Folders *folders = nullptr;
    QStringList registrationOrder;
    // Starts downloaded installers; null where none may run (only Windows registers one).
    InstallerRunner *installer = nullptr;
    // Raw print jobs by printer name; null where there is no such queue (only Windows has one).
    RawSpooler *rawSpooler = nullptr;
};
