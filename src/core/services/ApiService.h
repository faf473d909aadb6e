#pragma once
#include "services/CredentialStore.h"
#include "services/OrderedJson.h"
#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QLocale>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class KeyValueStore;
class QNetworkAccessManager;

using FormFields = QList<QPair<QString, QString>>;
struct MultipartFile {
    QString fieldName; // e.g. "image"
    QString path;      // local file; its last segment is sent as the file name
};

// Whether the backend answered (any HTTP status) or could not be reached, after every request.
class ApiReachability : public QObject {
    Q_OBJECT
signals:
    void outcome(bool answered);
};

// The one gateway to the backend: the server address, the session token, the session-expiry
// handler and the network link of one running application. The registry owns one; the holders
// that talk to the backend are handed it; tests build their own.
class ApiService {
public:
    ApiService();
    ~ApiService();
    ApiService(const ApiService &) = delete;
    ApiService &operator=(const ApiService &) = delete;

    // --- server address ---
    static QString defaultServerUrl();
    QString serverUrl() const;
    QString baseUrl() const;
    bool hasConfiguredServer() const;
    QCoro::Task<void> hydrateFromPrefs(KeyValueStore *store);
    static QString normalizeServerUrl(const QString &text);
    static bool validateServerUrl(const QString &text);
    // Normalises, checks and stores the address (in the store given to hydrateFromPrefs).
    QCoro::Task<void> persistUserServerUrl(QString text);

    // --- session ---
    SessionToken &token() { return m_token; }
    const SessionToken &token() const { return m_token; }
    using UnauthorizedHandler = std::function<QCoro::Task<void>()>;
    void setOnUnauthorized(UnauthorizedHandler handler);
    static bool isUnauthorizedResponse(int status, const QString &errorText);

    // --- header helpers ---
    // The "X-Country-Code" value for a locale region code (empty: no header).
    static QString countryCodeForRegion(const QString &region);
    // The region part of a locale name as platforms write it ("hi_IN.UTF-8", "de-DE",
    // "sr_Latn_RS"); empty for a name without one ("en", "C").
    static QString regionOfLocaleName(const QString &name);
    QString currentCountryCode() const;

    // --- knobs for tests ---
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setLocaleOverride(std::optional<QLocale> locale);
    void setLocaleOverride(QString localeName); // as the platform would name it
    QNetworkAccessManager *network();

    // --- requests (paths relative to baseUrl, joined by the caller) ---
    // Extra headers are added to that one request, after the standard ones.
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    QCoro::Task<QJsonValue> get(QString path, Headers extra = {});
    QCoro::Task<QJsonValue> post(QString path, OrderedJson body, Headers extra = {});
    QCoro::Task<QJsonValue> put(QString path, OrderedJson body, Headers extra = {});
    QCoro::Task<QJsonValue> del(QString path, Headers extra = {});
    QCoro::Task<QJsonValue> postMultipart(FormFields fields, MultipartFile file);
    QCoro::Task<QJsonValue> putMultipart(QString path, FormFields fields, MultipartFile file);
    // The answer's raw bytes as Base64 text.
    QCoro::Task<QString> downloadFile(QString path);

    // What a finished HTTP answer comes to: a 2xx body's JSON value (scalars too), else the
    // failure its status and body map to, thrown. With `tokenSent`, a session rejection also
    // starts the session-expiry handler. The rule every JSON request applies to its answer.
    QJsonValue readAnswer(int status, const QByteArray &body, const QString &contentType, bool tokenSent);

    // The message for an unreachable server at the current address.
    QString unreachableMessage() const;
    // Reports the outcome of every exchange with the backend (the offline banner follows it).
    ApiReachability &reachability() { return m_reachability; }

    // Starts the session-expiry handler for a refusal of `sentToken` (internal).
    void sessionRefused(const QString &sentToken);

private:
    QString m_userServerUrl;
    KeyValueStore *m_prefs = nullptr;
    SessionToken m_token;
    UnauthorizedHandler m_onUnauthorized;
    // Shared with a running handler, which may outlive this client.
    std::shared_ptr<bool> m_unauthorizedRunning = std::make_shared<bool>(false);
    std::chrono::milliseconds m_timeout{20000};
    std::optional<QString> m_localeName;
    std::unique_ptr<QNetworkAccessManager> m_network;
    ApiReachability m_reachability;
};
