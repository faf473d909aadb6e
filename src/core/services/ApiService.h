#pragma once
#include "services/OrderedJson.h"
#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QLocale>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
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

// The one gateway to the backend. The server address, the session token and the
// session-expiry handler are process-wide; ApiService objects themselves hold no state.
class ApiService {
public:
    // --- server address ---
    static QString defaultServerUrl();
    static QString serverUrl();
    static QString baseUrl();
    static bool hasConfiguredServer();
    static QCoro::Task<void> hydrateFromPrefs(KeyValueStore *store);
    static QString normalizeServerUrl(const QString &text);
    static bool validateServerUrl(const QString &text);
    // Normalises, checks and stores the address (in the store given to hydrateFromPrefs).
    static QCoro::Task<void> persistUserServerUrl(QString text);

    // --- session expiry ---
    using UnauthorizedHandler = std::function<QCoro::Task<void>()>;
    static void setOnUnauthorized(UnauthorizedHandler handler);
    static bool isUnauthorizedResponse(int status, const QString &errorText);

    // --- header helpers ---
    // The "X-Country-Code" value for a locale region code (empty: no header).
    static QString countryCodeForRegion(const QString &region);
    // The region part of a locale name as platforms write it ("hi_IN.UTF-8", "de-DE",
    // "sr_Latn_RS"); empty for a name without one ("en", "C").
    static QString regionOfLocaleName(const QString &name);
    static QString currentCountryCode();

    // --- knobs for tests ---
    static void setTimeout(std::chrono::milliseconds timeout);
    static void setLocaleOverride(std::optional<QLocale> locale);
    static void setLocaleOverride(QString localeName); // as the platform would name it
    static void resetForTesting();
    static QNetworkAccessManager *network();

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
    static QJsonValue readAnswer(int status, const QByteArray &body, const QString &contentType, bool tokenSent);

    // The message for an unreachable server at the current address.
    static QString unreachableMessage();
    // Reports the outcome of every exchange with the backend (the offline banner follows it).
    static ApiReachability &reachability();
};
