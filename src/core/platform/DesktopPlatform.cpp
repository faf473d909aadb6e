#include "platform/DesktopPlatform.h"
#include "services/Ga4AnalyticsBackend.h"
#include "services/KeyValueStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QNetworkInformation>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <QCoroSignal>


namespace {
class NetworkInformationMonitor : public ConnectivityMonitor {
public:
    QCoro::Task<bool> checkOnline() override
    {
        loadBackend();
        if (!m_info)
            throw std::runtime_error("no connectivity backend on this system");
        co_return isOnline(m_info->reachability());
    }
private:
    // On the first question, not when the host starts: loading the backend plugin takes a few
    // milliseconds that the first frame need not wait for.
    void loadBackend()
    {
        if (m_tried)
            return;
        m_tried = true;
        if (QNetworkInformation::loadDefaultBackend() || QNetworkInformation::load(QNetworkInformation::Feature::Reachability)) {
            m_info = QNetworkInformation::instance();
            QObject::connect(m_info, &QNetworkInformation::reachabilityChanged, this,
                             [this](QNetworkInformation::Reachability r) { emit onlineChanged(isOnline(r)); });
        }
    }
    bool m_tried = false;
    static bool isOnline(QNetworkInformation::Reachability r)
    {
        // Unknown counts as online: only a definite "no network" is reported as offline.
        return r != QNetworkInformation::Reachability::Disconnected;
    }
    QNetworkInformation *m_info = nullptr;
};

class DesktopUrlLauncher : public UrlLauncher {
public:
    bool launch(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

// Draws from the operating system's generator and encodes without padding, so the text can go into
// a URL unescaped. Base64 turns 3 bytes into 4 characters: 48 bytes become 64.
QByteArray randomUrlSafe(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Carries the outcome of one browser flow to the awaiting coroutine.
class FlowOutcome : public QObject {
    Q_OBJECT
public:
    QString idToken;
    QString errorCode;
    QString errorMessage;
    // Lets googleIdToken see that the flow ended before it began to wait for the signal.
    bool done = false;
    // The first call decides the outcome and later ones are ignored, so a timeout after a grant
    // changes nothing. An empty code means success, in which case idToken must be set before the
    // call.
    void finish(const QString &code = {}, const QString &message = {})
    {
        if (done)
            return;
        // Set before the signal goes out, so a receiver that calls finish() again returns at once.
        done = true;
        if (!code.isEmpty()) {
            errorCode = code;
            errorMessage = message;
        }
        emit finished();
    }
signals:
    void finished();
};

QString oauthErrorText(QAbstractOAuth::Error error)
{
    switch (error) {
    case QAbstractOAuth::Error::NetworkError: return QStringLiteral("network error");
    case QAbstractOAuth::Error::ServerError: return QStringLiteral("server error");
    case QAbstractOAuth::Error::OAuthTokenNotFoundError: return QStringLiteral("no token in the answer");
    case QAbstractOAuth::Error::OAuthTokenSecretNotFoundError: return QStringLiteral("no token secret in the answer");
    case QAbstractOAuth::Error::OAuthCallbackNotVerified: return QStringLiteral("callback not verified");
    // NoError and values not listed here end at the general text below.
    case QAbstractOAuth::Error::NoError: break;
    }
    return QStringLiteral("request failed");
}

// The code and text of a failed token request, as Google's JSON error answer gives them.
std::pair<QString, QString> tokenFailure(QNetworkReply *reply, const QByteArray &body)
{
    // A body that is not a JSON object parses to an empty one, so both fallbacks apply. An answer
    // of {"error": "invalid_grant"} keeps that code and takes its message from the network reply.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    QString code = answer.value(QStringLiteral("error")).toString();
    QString message = answer.value(QStringLiteral("error_description")).toString();
    if (code.isEmpty())
        code = QStringLiteral("token_request_failed");
    if (message.isEmpty())
        message = reply->errorString();
    return {code, message};
}

class GoogleBrowserSignIn : public BrowserSignIn {
public:
    explicit GoogleBrowserSignIn(GoogleOAuthEndpoints endpoints) : m_endpoints(std::move(endpoints)) {}

    void abandon() override
    {
        // The pointer is not cleared here; the waiting googleIdToken does that itself once it
        // resumes.
        if (m_current)
            m_current->finish(QStringLiteral("CANCELED"));
    }

    QCoro::Task<QString> googleIdToken(QString clientId) override
    {
        abandon(); // one flow at a time
        // These locals live in the coroutine frame until the flow ends. They are destroyed in
        // reverse order, so outcome goes before flow and network, and its connections are gone
        // before those two are torn down.
        QNetworkAccessManager network;
        QOAuth2AuthorizationCodeFlow flow(&network);
        flow.setAuthorizationUrl(m_endpoints.authorization);
        flow.setAccessTokenUrl(m_endpoints.token);
        flow.setClientIdentifier(clientId);
        const QString secret = QStringLiteral(GOOGLE_WINDOWS_CLIENT_SECRET);
        if (!secret.isEmpty())
            flow.setClientIdentifierSharedKey(secret);
        flow.setScope(QStringLiteral("openid email profile"));
        // Listens on the loopback address only; port 0 lets the system pick a free port. The flow
        // is the handler's parent and deletes it.
        auto *handler = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, &flow);
        handler->setCallbackText(QStringLiteral("Signed in. You can close this window and return to Quivo."));
        flow.setReplyHandler(handler);

        // Qt 6.4 has no PKCE: add the S256 challenge and its verifier ourselves.
        const QByteArray verifier = randomUrlSafe(48);
        // The hash is 32 bytes, which makes 43 characters without padding. S256 requires this
        // URL-safe, unpadded form.
        const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        // The browser request carries just the hash, and the verifier follows in the token
        // request, where the server hashes it and compares. Both are captured by value, so the
        // callback does not depend on these locals.
        flow.setModifyParametersFunction([verifier, challenge](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *p) {
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                p->insert(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
                p->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                p->insert(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
            }
        });

        FlowOutcome outcome;
        m_current = &outcome;
        QObject::connect(&flow, &QAbstractOAuth::authorizeWithBrowser, &outcome, [&outcome](const QUrl &url) {
            if (!QDesktopServices::openUrl(url))
                outcome.finish(QStringLiteral("browser_unavailable"), QStringLiteral("Could not open the system browser"));
        });
        QObject::connect(&flow, &QAbstractOAuth::granted, &outcome, [&outcome, &flow] {
            // The ID token arrives beside the access token as an extra field. A grant without one
            // is reported as a failure, since the caller needs nothing else from the flow.
            outcome.idToken = flow.extraTokens().value(QStringLiteral("id_token")).toString();
            if (outcome.idToken.isEmpty())
                outcome.finish(QStringLiteral("no_id_token"), QStringLiteral("Google returned no ID token"));
            else
                outcome.finish();
        });
        QObject::connect(&flow, &QAbstractOAuth2::error, &outcome,
                         [&outcome](const QString &error, const QString &description, const QUrl &) {
            // The user declining in the browser ends like a closed dialog.
            outcome.finish(error == QLatin1String("access_denied") ? QStringLiteral("CANCELED") : error, description);
        });
        // A failed code exchange is a failure to report, not a user who went away. Qt 6.4 only
        // logs a token answer with an error status, so watch the token request itself too.
        QObject::connect(&flow, &QAbstractOAuth::requestFailed, &outcome, [&outcome](QAbstractOAuth::Error error) {
            outcome.finish(QStringLiteral("request_failed"), oauthErrorText(error));
        });
        const QUrl tokenUrl = m_endpoints.token;
        QObject::connect(&network, &QNetworkAccessManager::finished, &outcome, [&outcome, tokenUrl](QNetworkReply *reply) {
            // The manager reports each request made through it, so replies from other addresses
            // are skipped. Queries are removed on both sides because they do not identify the
            // endpoint.
            if (reply->url().adjusted(QUrl::RemoveQuery) != tokenUrl.adjusted(QUrl::RemoveQuery))
                return;
            if (reply->error() == QNetworkReply::NoError)
                return;
            // peek() leaves the body in the reply, so the flow's own handler can still read it.
            const auto [code, message] = tokenFailure(reply, reply->peek(reply->bytesAvailable()));
            outcome.finish(code, message);
        });
        // A user who simply closes the browser never comes back: give up quietly after a while.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, &outcome, [&outcome] { outcome.finish(QStringLiteral("CANCELED")); });
        // After five minutes the wait ends with the same code as a cancelled sign-in. A late
        // answer finds the outcome already done or destroyed.
        giveUp.start(std::chrono::minutes(5));
        flow.grant();
        // grant() can finish the outcome before it returns, for example when the browser does not
        // open. The signal has then already been sent, and waiting for it would never end.
        if (!outcome.done)
            co_await qCoro(&outcome, &FlowOutcome::finished);
        // A newer flow may have stored its own outcome by now; clearing the pointer
        // unconditionally would put that flow out of reach of abandon().
        if (m_current == &outcome)
            m_current = nullptr;
        if (!outcome.errorCode.isEmpty())
            throw GoogleSignInError(outcome.errorCode, outcome.errorMessage);
        co_return outcome.idToken;
    }

private:
    GoogleOAuthEndpoints m_endpoints;
    FlowOutcome *m_current = nullptr; // the flow waiting, if any
};
}

std::unique_ptr<ConnectivityMonitor> makeDesktopConnectivityMonitor() { return std::make_unique<NetworkInformationMonitor>(); }
std::unique_ptr<UrlLauncher> makeDesktopUrlLauncher() { return std::make_unique<DesktopUrlLauncher>(); }
std::unique_ptr<BrowserSignIn> makeDesktopBrowserSignIn(GoogleOAuthEndpoints endpoints)
{
    return std::make_unique<GoogleBrowserSignIn>(std::move(endpoints));
}

QString imageFileFilter()
{
    return QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.webp *.gif *.tif *.tiff *.apng)");
}

std::unique_ptr<AnalyticsBackend> makeConfiguredAnalyticsBackend()
{
    const QString id = QStringLiteral(QUIVO_GA_MEASUREMENT_ID);
    const QString secret = QStringLiteral(QUIVO_GA_API_SECRET);
    // Both values are needed; with either one empty the caller gets null and no backend is
    // created.
    if (id.isEmpty() || secret.isEmpty())
        return nullptr;
    SettingsStore prefs;
    return std::make_unique<Ga4AnalyticsBackend>(id, secret, QUrl(QStringLiteral("https://www.google-analytics.com/mp/collect")),
                                                 Ga4AnalyticsBackend::installationClientId(prefs));
}

QString DesktopPackageInfo::version() const { return QStringLiteral(QUIVO_APP_VERSION); }
QString DesktopPackageInfo::buildNumber() const { return QStringLiteral(QUIVO_BUILD_NUMBER); }

// writableLocation() gives an empty string when the folder cannot be determined.
QString DesktopFolders::downloads() const { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }
QString DesktopFolders::documents() const { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

bool DesktopInstallerRunner::verifySignature(const QString &path)
{
    // Windows hosts register their own runner, pinned to the publisher of this build.
    Q_UNUSED(path);
    return false;
}

// Does not check the signature itself, so verifySignature() has to be called first. The process is
// detached and survives this application's exit; true means it started, not that the installation
// succeeded.
bool DesktopInstallerRunner::start(const QString &path)
{
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

void DesktopInstallerRunner::quitApplication()
{
    // Asks the event loop to end; code already running finishes first.
    QCoreApplication::quit();
}

#include "DesktopPlatform.moc"
