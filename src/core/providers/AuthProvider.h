#pragma once
#include "models/ShopDetails.h"
#include "platform/Platform.h"
#include "services/ApiService.h"
#include <QJsonObject>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

class AnalyticsService;
class KeyValueStore;

// The signed-in user: sign-in, registration, Google sign-in, session restore, profile and
// preference updates, sign-out. The token lives in the protected store (SessionToken).
class AuthProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isAwaitingBrowser READ isAwaitingBrowser NOTIFY changed)
    Q_PROPERTY(bool isUpdatingProfile READ isUpdatingProfile NOTIFY changed)
    Q_PROPERTY(QString userId READ userIdText NOTIFY changed)
    Q_PROPERTY(QVariantMap user READ userMap NOTIFY changed)
    Q_PROPERTY(QString role READ role NOTIFY changed)
    Q_PROPERTY(QString roleLabel READ roleLabel NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(bool isSuperAdmin READ isSuperAdmin NOTIFY changed)
    Q_PROPERTY(bool autoUpdateEnabled READ autoUpdateEnabled NOTIFY changed)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY changed)
public:
    // What the backend said of a restored session when first asked.
    enum class SessionCheck {
        Confirmed, // it answered (also with a status that says nothing of the session)
        Offline,   // it could not be reached, or failed (5xx): the session is kept
        Refused,   // it rejected the token: signed out through the session-expiry handler
        None,      // no session to check
    };
    // Sign-ins, sign-ups and sign-outs are reported to `analytics` when one is given.
    AuthProvider(ApiService &api, KeyValueStore *prefs, BrowserSignIn *browser, AnalyticsService *analytics = nullptr,
                 QObject *parent = nullptr);

    bool isAuthenticated() const { return m_isAuthenticated; }
    bool isLoading() const { return m_isLoading; }
    // Google sign-in is waiting for the user in the browser (part of isLoading). Any other
    // sign-in, or pressing Google again, abandons that flow.
    bool isAwaitingBrowser() const { return m_awaitingBrowser; }
    bool isUpdatingProfile() const { return m_isUpdatingProfile; }
    std::optional<QString> token() const { return m_token; }
    std::optional<QString> userId() const { return m_userId; }
    std::optional<QJsonObject> user() const { return m_user; }

    QString role() const;
    // The role as the account screens name it.
    QString roleLabel() const;
    bool isAdmin() const { return role() == QLatin1String("admin"); }
    bool isSuperAdmin() const { return role() == QLatin1String("super_admin"); }
    bool autoUpdateEnabled() const;
    std::optional<QString> accountOwnerId() const;
    // The shop's details from the account record (the owner's, for a cashier).
    ShopDetails shopDetails() const { return ShopDetails::of(m_user.value_or(QJsonObject())); }

    QCoro::Task<void> checkAuth();
    // Asks the backend about the restored session (GET /auth/profile). Only a rejection ends
    // it; a backend out of reach leaves the user signed in, working offline.
    QCoro::Task<SessionCheck> confirmSession();
    // The restored session could not be confirmed because the backend was out of reach.
    bool isOffline() const { return m_offline; }
    // Whether checkAuth has finished (with or without a stored session).
    bool sessionRestoreFinished() const { return m_restoreFinished; }
    QCoro::Task<void> login(QString email, QString password);
    QCoro::Task<void> registerAccount(QString name, QString email, QString password, QString shopType);
    // True when a session was established; false when the user closed the Google flow.
    QCoro::Task<bool> googleLogin();
    QCoro::Task<void> logout();
    // With `shop` (the owner only: the backend refuses a cashier who sends any of them), each
    // detail that has a value or differs from the stored one goes along; the others stay out,
    // so a backend that does not know them gets the body it always did.
    QCoro::Task<void> updateProfile(QString name, QString email, QString phone, QString shopType,
                                    std::optional<ShopDetails> shop = std::nullopt);
    QCoro::Task<void> updateAutoUpdatePreference(bool enabled);

    // The client id the desktop Google flow uses (build-time definition; tests override).
    void setGoogleClientId(QString id) { m_googleClientId = std::move(id); }

signals:
    void changed();

private:
    enum class Method { Login, Register, Google };
    class SignInAttempt;
    friend class SignInAttempt;
    QCoro::Task<void> establishSession(QJsonObject answer, Method method);
    QCoro::Task<QString> googleIdToken(quint64 attempt);
    // Removes the stored token; when the store fails, remembers to retry at the next start.
    QCoro::Task<void> deleteStoredToken();
    void storeUser();
    void notify() { emit changed(); }
    QString userIdText() const { return m_userId.value_or(QString()); }
    QVariantMap userMap() const { return m_user ? m_user->toVariantMap() : QVariantMap(); }

    void reportUsage(std::function<QCoro::Task<void>(AnalyticsService &)> steps);
    ApiService &m_api;
    AnalyticsService *m_analytics;
    KeyValueStore *m_prefs;
    BrowserSignIn *m_browser;
    QString m_googleClientId;
    bool m_restoreFinished = false;
    bool m_offline = false;
    bool m_isAuthenticated = false;
    bool m_isLoading = false;
    bool m_awaitingBrowser = false;
    quint64 m_signInAttempt = 0; // the latest sign-in owns isLoading
    bool m_isUpdatingProfile = false;
    std::optional<QString> m_token;
    std::optional<QString> m_userId;
    std::optional<QJsonObject> m_user;
};
