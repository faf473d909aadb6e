#include "providers/AuthProvider.h"
#include "providers/BusyGuard.h"
#include "errors/AppException.h"
#include "services/AnalyticsService.h"
#include "services/CredentialStore.h"
#include "services/KeyValueStore.h"

#include <QDebug>
#include <QPointer>
#include <QJsonDocument>

namespace {
const QString kUserId = QStringLiteral("userId");
const QString kUser = QStringLiteral("user");
const QString kIsAuthenticated = QStringLiteral("isAuthenticated");
const QString kToken = QStringLiteral("token");
// Set when sign-out could not remove the token from the protected store; honoured at start.
const QString kPendingTokenDelete = QStringLiteral("pendingTokenDelete");

QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isUndefined() || v.isNull())
        return {};
    return v.toVariant().toString();
}

QJsonObject withoutToken(QJsonObject user)
{
    user.remove(kToken);
    return user;
}

QJsonObject merged(const std::optional<QJsonObject> &old, const QJsonObject &answer)
{
    QJsonObject out = old.value_or(QJsonObject());
    for (auto it = answer.begin(); it != answer.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}
}

// One e-mail, registration or Google sign-in. Starting one abandons a Google flow still waiting
// in the browser; isLoading stays with the latest attempt, so an abandoned flow that ends later
// cannot clear the busy state of the one that replaced it.
class AuthProvider::SignInAttempt {
public:
    // `inBrowser`: a Google sign-in, which starts by waiting for the browser.
    explicit SignInAttempt(AuthProvider *auth, bool inBrowser = false) : m_auth(auth), m_id(++auth->m_signInAttempt)
    {
        if (auth->m_awaitingBrowser) {
            auth->m_awaitingBrowser = false;
            if (auth->m_browser)
                auth->m_browser->abandon();
        }
        auth->m_awaitingBrowser = inBrowser;
        auth->m_isLoading = true;
        auth->notify();
    }
    ~SignInAttempt()
    {
        if (!isCurrent())
            return;
        m_auth->m_isLoading = false;
        m_auth->m_awaitingBrowser = false;
        m_auth->notify();
    }
    SignInAttempt(const SignInAttempt &) = delete;
    SignInAttempt &operator=(const SignInAttempt &) = delete;
    quint64 id() const { return m_id; }
    bool isCurrent() const { return m_auth->m_signInAttempt == m_id; }

private:
    AuthProvider *m_auth;
    quint64 m_id;
};

AuthProvider::AuthProvider(ApiService &api, KeyValueStore *prefs, BrowserSignIn *browser, AnalyticsService *analytics,
                           QObject *parent)
    : QObject(parent), m_api(api), m_analytics(analytics), m_prefs(prefs), m_browser(browser), m_googleClientId(QStringLiteral(GOOGLE_WINDOWS_CLIENT_ID))
{
}

QString AuthProvider::role() const
{
    if (!m_user || !m_user->contains(QLatin1String("role")))
        return QStringLiteral("admin");
    const QJsonValue v = m_user->value(QLatin1String("role"));
    return v.isNull() ? QStringLiteral("admin") : textOf(v);
}

QString AuthProvider::roleLabel() const
{
    const QString r = role();
    if (r == QLatin1String("admin"))
        return QStringLiteral("Shop owner");
    if (r == QLatin1String("cashier"))
        return QStringLiteral("Cashier");
    if (r == QLatin1String("super_admin"))
        return QStringLiteral("Platform operator");
    return r;
}

bool AuthProvider::autoUpdateEnabled() const
{
    if (!m_user)
        return false;
    const QJsonValue v = m_user->value(QLatin1String("autoUpdateEnabled"));
    return v.isBool() && v.toBool();
}

std::optional<QString> AuthProvider::accountOwnerId() const
{
    if (m_user) {
        const QJsonValue owner = m_user->value(QLatin1String("ownerId"));
        if (!owner.isUndefined() && !owner.isNull())
            return textOf(owner);
    }
    return m_userId;
}

void AuthProvider::storeUser()
{
    if (!m_prefs)
        return;
    if (m_user)
        m_prefs->setValue(kUser, QString::fromUtf8(QJsonDocument(withoutToken(*m_user)).toJson(QJsonDocument::Compact)));
}

QCoro::Task<void> AuthProvider::deleteStoredToken()
{
    std::exception_ptr failure;
    try {
        co_await m_api.token().clear();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The token must not outlive the sign-out: try again at the next start.
        qDebug().noquote() << "Token delete failed: " + errorText(failure) + "; retried at the next start";
        if (m_prefs)
            m_prefs->setValue(kPendingTokenDelete, true);
    } else if (m_prefs && m_prefs->contains(kPendingTokenDelete)) {
        m_prefs->remove(kPendingTokenDelete);
    }
}

QCoro::Task<void> AuthProvider::checkAuth()
{
    // A sign-out whose token delete failed: finish it; that session stays ended.
    if (m_prefs && m_prefs->boolean(kPendingTokenDelete)) {
        co_await deleteStoredToken();
        if (m_prefs->contains(kToken))
            m_prefs->remove(kToken);
        m_restoreFinished = true;
        co_return;
    }

    // An earlier installation kept the token in preferences, or inside the stored record:
    // move it to the protected store.
    if (m_prefs) {
        QString legacy = m_prefs->string(kToken);
        const QString storedUser = m_prefs->string(kUser);
        QJsonObject userObject = QJsonDocument::fromJson(storedUser.toUtf8()).object();
        if (legacy.isEmpty() && userObject.value(kToken).isString())
            legacy = userObject.value(kToken).toString();
        if (!legacy.isEmpty() && m_api.token().current().isEmpty()) {
            const QString existing = co_await m_api.token().load();
            if (existing.isEmpty())
                co_await m_api.token().save(legacy);
        }
        if (m_prefs->contains(kToken))
            m_prefs->remove(kToken);
        if (userObject.contains(kToken)) {
            userObject.remove(kToken);
            m_prefs->setValue(kUser, QString::fromUtf8(QJsonDocument(userObject).toJson(QJsonDocument::Compact)));
        }
    }

    const QString token = co_await m_api.token().load();
    m_restoreFinished = true;
    if (token.isEmpty())
        co_return;
    m_token = token;
    m_userId = m_prefs && m_prefs->contains(kUserId) ? std::optional<QString>(m_prefs->string(kUserId)) : std::nullopt;
    m_isAuthenticated = true;
    const QString storedUser = m_prefs ? m_prefs->string(kUser) : QString();
    if (!storedUser.isEmpty()) {
        try {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(storedUser.toUtf8(), &error);
            if (!doc.isObject())
                throw std::runtime_error(error.error != QJsonParseError::NoError
                                             ? error.errorString().toStdString()
                                             : std::string("stored user is not a JSON object"));
            m_user = doc.object();
            reportUsage([user = m_user](AnalyticsService &a) -> QCoro::Task<void> {
                co_await a.setCurrentUser(user);
            });
        } catch (const std::exception &e) {
            qDebug().noquote() << "Error decoding user data: " + errorText(e);
        }
    }
    notify();
}

QCoro::Task<AuthProvider::SessionCheck> AuthProvider::confirmSession()
{
    if (!m_isAuthenticated)
        co_return SessionCheck::None;
    const QPointer<AuthProvider> self(this);
    const std::optional<QString> token = m_token;
    SessionCheck outcome = SessionCheck::Confirmed;
    try {
        co_await m_api.get(QStringLiteral("/auth/profile"));
    } catch (const UnauthorizedException &) {
        outcome = SessionCheck::Refused; // the expiry handler signs out, as for any request
    } catch (const NetworkException &e) {
        qDebug().noquote() << "Session check: " + errorText(e) + "; working offline";
        outcome = SessionCheck::Offline;
    } catch (const ServerException &e) {
        qDebug().noquote() << "Session check: " + errorText(e) + "; working offline";
        outcome = SessionCheck::Offline;
    } catch (const std::exception &e) {
        // A backend without the call, or another answer: it is up, the session stands.
        qDebug().noquote() << "Session check: " + errorText(e);
    }
    // Signed out or signed in again meanwhile: that session is not this one.
    if (!self || m_token != token)
        co_return outcome;
    const bool offline = outcome == SessionCheck::Offline;
    if (offline != m_offline) {
        m_offline = offline;
        notify();
    }
    co_return outcome;
}

QCoro::Task<void> AuthProvider::establishSession(QJsonObject answer, Method method)
{
    m_offline = false;
    const QJsonValue token = answer.value(kToken);
    const QJsonValue id = answer.value(QLatin1String("_id"));
    if (!token.isString() || token.toString().isEmpty() || id.isUndefined() || id.isNull())
        throw ApiException(QStringLiteral("Invalid sign-in response from server"));
    m_token = token.toString();
    m_userId = textOf(id);
    m_user = answer;
    m_isAuthenticated = true;

    co_await m_api.token().save(*m_token);
    if (m_prefs) {
        m_prefs->remove(kPendingTokenDelete); // the entry now holds this session's token
        m_prefs->setValue(kUserId, *m_userId);
        storeUser();
        m_prefs->setValue(kIsAuthenticated, true);
    }

    const QJsonValue isNew = answer.value(QLatin1String("isNewUser"));
    const bool newGoogleUser = method == Method::Google && isNew.isBool() && isNew.toBool();
    reportUsage([user = m_user, method, newGoogleUser](AnalyticsService &a) -> QCoro::Task<void> {
        co_await a.setCurrentUser(user);
        switch (method) {
        case Method::Login:
            co_await a.logLogin(QString::fromLatin1("email"));
            break;
        case Method::Register:
            co_await a.logSignUp(QString::fromLatin1("email"));
            break;
        case Method::Google:
            if (newGoogleUser)
                co_await a.logSignUp(QString::fromLatin1("google"));
            else
                co_await a.logLogin(QString::fromLatin1("google"));
            break;
        }
    });
}

QCoro::Task<void> AuthProvider::login(QString email, QString password)
{
    SignInAttempt attempt(this);
    OrderedJson body;
    body.add(QString::fromLatin1("email"), email).add(QString::fromLatin1("password"), password);
    const QJsonValue answer = co_await m_api.post(QString::fromLatin1("/auth/login"), body);
    co_await establishSession(answer.toObject(), Method::Login);
}

QCoro::Task<void> AuthProvider::registerAccount(QString name, QString email, QString password, QString shopType)
{
    SignInAttempt attempt(this);
    OrderedJson body;
    body.add(QString::fromLatin1("name"), name)
        .add(QString::fromLatin1("email"), email)
        .add(QString::fromLatin1("password"), password)
        .add(QString::fromLatin1("shopType"), shopType);
    const QJsonValue answer = co_await m_api.post(QString::fromLatin1("/auth/register"), body);
    co_await establishSession(answer.toObject(), Method::Register);
}

QCoro::Task<QString> AuthProvider::googleIdToken(quint64 attempt)
{
    if (m_googleClientId.isEmpty())
        throw PlainError(QStringLiteral("Missing GOOGLE_WINDOWS_CLIENT_ID. Provide your Google OAuth client id "
                                        "as the build-time definition GOOGLE_WINDOWS_CLIENT_ID "
                                        "(cmake -DGOOGLE_WINDOWS_CLIENT_ID=<client id>)."));
    if (!m_browser)
        throw PlainError(QStringLiteral("Google sign-in is not available on this system."));
    std::exception_ptr failure;
    QString idToken;
    try {
        idToken = co_await m_browser->googleIdToken(m_googleClientId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (attempt == m_signInAttempt && m_awaitingBrowser) {
        m_awaitingBrowser = false;
        if (!failure)
            notify(); // back from the browser: busy with the backend now
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return idToken;
}

QCoro::Task<bool> AuthProvider::googleLogin()
{
    SignInAttempt attempt(this, true);
    try {
        const QString idToken = co_await googleIdToken(attempt.id());
        if (!attempt.isCurrent())
            co_return false; // another sign-in took over while the browser was open
        OrderedJson body;
        body.add(QString::fromLatin1("idToken"), idToken).add(QString::fromLatin1("shopType"), QString::fromLatin1("General Store"));
        const QJsonValue answer = co_await m_api.post(QString::fromLatin1("/auth/google-login"), body);
        co_await establishSession(answer.toObject(), Method::Google);
        co_return true;
    } catch (const GoogleSignInError &e) {
        qDebug().noquote() << QStringLiteral("Google Login Platform Error: %1 %2").arg(e.code, e.message);
        const QString code = e.code.toLower();
        const QString message = e.message.toLower();
        if (code == QLatin1String("10") || code == QLatin1String("developer_error")
            || message.contains(QLatin1String("developer_error")) || message.contains(QLatin1String(" 10"))
            || message.contains(QLatin1String(":10")))
            throw PlainError(QStringLiteral(
                "Google Sign-In failed with DEVELOPER_ERROR (code 10). Your app signing certificate does not match "
                "Firebase OAuth config. Register the SHA-1 and SHA-256 fingerprints of your signing key for this "
                "app's package id in Firebase, then download and replace google-services.json."));
        if (e.code == QLatin1String("network_error"))
            throw PlainError(QStringLiteral(
                "Google Sign-In failed with network_error (ApiException: 7). Verify internet access, Google Play "
                "Services availability, and Android Firebase setup (google-services.json and SHA fingerprints)."));
        if (e.code.toUpper() == QLatin1String("CANCELED"))
            co_return false;
        throw PlainError(QStringLiteral("Google Sign-In failed: %1 %2").arg(e.code, e.message).trimmed());
    } catch (const std::exception &e) {
        qDebug().noquote() << "Google Login Error: " + errorText(e);
        throw;
    }
}

QCoro::Task<void> AuthProvider::logout()
{
    reportUsage([](AnalyticsService &a) -> QCoro::Task<void> {
        co_await a.logLogout();
        co_await a.clearUser();
    });
    m_isAuthenticated = false;
    m_offline = false;
    m_token.reset();
    m_userId.reset();
    m_user.reset();
    co_await deleteStoredToken();
    if (m_prefs) {
        m_prefs->remove(kUserId);
        m_prefs->remove(kUser);
        m_prefs->setValue(kIsAuthenticated, false);
    }
    notify();
}

QCoro::Task<void> AuthProvider::updateProfile(QString name, QString email, QString phone, QString shopType,
                                               std::optional<ShopDetails> shop)
{
    BusyGuard busy(m_isUpdatingProfile, [this] { notify(); });
    OrderedJson body;
    body.add(QString::fromLatin1("name"), name).add(QString::fromLatin1("email"), email).add(QString::fromLatin1("phone"), phone);
    if (!shopType.isEmpty())
        body.add(QString::fromLatin1("shopType"), shopType);
    if (shop) {
        const ShopDetails stored = shopDetails();
        const auto addDetail = [&body](const char *key, const QString &value, const QString &before) {
            if (!value.isEmpty() || value != before)
                body.add(QString::fromLatin1(key), value);
        };
        using namespace ShopDetailsKey;
        addDetail(kLegalName, shop->legalName, stored.legalName);
        addDetail(kAddress, shop->address, stored.address);
        addDetail(kState, shop->state, stored.state);
        addDetail(kGstin, shop->gstin, stored.gstin);
        addDetail(kUpiId, shop->upiId, stored.upiId);
        addDetail(kUpiPayeeName, shop->upiPayeeName, stored.upiPayeeName);
    }
    const QJsonObject answer = (co_await m_api.put(QString::fromLatin1("/auth/profile"), body)).toObject();
    if (answer.value(kToken).isString())
        m_token = answer.value(kToken).toString();
    if (answer.contains(QLatin1String("_id")) && !answer.value(QLatin1String("_id")).isNull())
        m_userId = textOf(answer.value(QLatin1String("_id")));
    m_user = merged(m_user, answer);
    if (m_token)
        co_await m_api.token().save(*m_token);
    if (m_prefs && m_userId)
        m_prefs->setValue(kUserId, *m_userId);
    storeUser();
    reportUsage([user = m_user](AnalyticsService &a) -> QCoro::Task<void> {
        co_await a.setCurrentUser(user);
        co_await a.logProfileUpdated();
    });
}

QCoro::Task<void> AuthProvider::updateAutoUpdatePreference(bool enabled)
{
    OrderedJson body;
    body.add(QString::fromLatin1("autoUpdateEnabled"), enabled);
    const QJsonObject answer = (co_await m_api.put(QString::fromLatin1("/auth/preferences"), body)).toObject();
    m_user = merged(m_user, answer);
    storeUser();
    notify();
}

void AuthProvider::reportUsage(std::function<QCoro::Task<void>(AnalyticsService &)> steps)
{
    if (m_analytics)
        m_analytics->report(std::move(steps));
}
