/*
 * Talks to the REST server: builds requests from the configured address, session token and
 * country, waits for the reply under a time-out, and turns the result into JSON, Base64 text or an
 * exception. The public verbs go through jsonRequest() or multipartRequest(), which share
 * makeRequest(), exchange() and handleResponse(); downloadFile() uses the first two and
 * raiseForStatus(). A refused session starts the unauthorized handler through sessionRefused()
 * before the caller sees the exception. hydrateFromPrefs() has to run before
 * persistUserServerUrl() for a new address to be stored beyond this object.
 */
#include "services/ApiService.h"
#include "errors/AppException.h"
#include "services/CredentialStore.h"
#include "services/KeyValueStore.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {
// Read by hydrateFromPrefs() and written by persistUserServerUrl(); under another key, addresses
// already stored would no longer be found.
const QString kServerUrlKey = QStringLiteral("api_server_base_url");

// Json adds the JSON content type and the country header. TokenOnly leaves both out; for multipart
// bodies Qt writes the content type itself, because it must name the boundary.
enum class Kind { Json, TokenOnly };

// deleteLater() instead of delete, since the waiting coroutine may be resumed from one of the
// reply's own signals, where deleting the sender directly is not allowed.
struct ReplyDeleter {
    void operator()(QNetworkReply *r) const
    {
        if (r)
            r->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Everything a finished exchange tells us; read before the reply is released.
struct Answer {
    // When this is true, status, body and contentType keep their defaults and must not be
    // interpreted.
    bool connectionFailed = false;
    bool timedOut = false;
    int status = 0;
    QByteArray body;
    QString contentType;
    QString failure;
};

// A charset named in the header wins; without one, JSON is read as UTF-8 and anything else as
// Latin-1. Latin-1 is also the fallback for a charset Qt doesn't know, as it can map every byte.
QString decodeBody(const QByteArray &bytes, const QString &contentType)
{
    const QString type = contentType.toLower();
    QString charset;
    const int at = type.indexOf(QLatin1String("charset="));
    if (at >= 0) {
        // Skips the 8 characters of "charset=" and stops at the next parameter: from
        // application/json; charset="utf-8"; x=1 this takes "utf-8" in quotes, which the next step
        // strips.
        charset = type.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        charset.remove(QLatin1Char('"'));
    }
    if (charset.isEmpty()) {
        if (type.contains(QLatin1String("application/json")))
            return QString::fromUtf8(bytes);
        return QString::fromLatin1(bytes);
    }
    QStringDecoder decoder(charset.toUtf8().constData());
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

// Decodes any JSON value, scalars included (QJsonDocument alone takes only objects and arrays).
QJsonValue parseJson(const QString &text, QString *error)
{
    QJsonParseError parseError;
    // The brackets make a scalar a valid document: 5 is parsed as [5] and its first element
    // returned. The size check then refuses empty text, which becomes [], and 1,2, which becomes
    // an array of two.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                ? QStringLiteral("FormatException: ") + parseError.errorString()
                : QStringLiteral("FormatException: unexpected content");
        // The result is a null value, the same as for a valid JSON null, so a caller that must
        // tell them apart has to pass error.
        return {};
    }
    return doc.array().first();
}

// Missing and null members give an empty string, as does text of blanks only, so callers need a
// single isEmpty() test.
QString memberText(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isString())
        return v.toString().trimmed();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // The number is written by the JSON serializer inside an array and the brackets are cut off:
    // 42 becomes [42], then 42.
    if (v.isDouble())
        return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return QString::fromUtf8(v.isObject() ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                                          : QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)).trimmed();
}

// "message" goes before "error"; the second is used when the first is missing, null or blank. A
// body that is not an object gives no text.
QString extractErrorMessage(const QJsonValue &value)
{
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    QString text = memberText(object, QStringLiteral("message"));
    if (text.isEmpty())
        text = memberText(object, QStringLiteral("error"));
    return text;
}

// Non-success answers: session rejection, then 4xx/5xx mapping. `sentToken`: the session
// token the request carried, none when it carried none.
[[noreturn]] void raiseForStatus(ApiService &api, const Answer &a, const std::optional<QString> &sentToken, bool download)
{
    // A body that isn't JSON, such as a proxy's HTML page, is no failure here: it decodes to null,
    // no text is found and the general messages below apply.
    const QJsonValue decoded = parseJson(decodeBody(a.body, a.contentType), nullptr);
    const QString errorText = extractErrorMessage(decoded);
    // Tested before the status ranges, so a 400 or even a 500 whose text says "jwt expired" also
    // ends the session. A 401 to a request without a token is not an expiry and falls through to
    // ApiException with the server's text.
    if (sentToken && ApiService::isUnauthorizedResponse(a.status, errorText)) {
        api.sessionRefused(*sentToken);
        throw UnauthorizedException(QStringLiteral("Session expired. Please log in again."));
    }
    // This includes 3xx answers, since redirects are not followed. A 404 without a usable text
    // becomes "Request failed (404)."
    if (a.status < 500) {
        if (!errorText.isEmpty())
            throw ApiException(errorText, a.status, decoded);
        throw ApiException(download ? QStringLiteral("Download error (%1).").arg(a.status)
                                    : QStringLiteral("Request failed (%1).").arg(a.status),
                           a.status, decoded);
    }
    throw ServerException(errorText.isEmpty()
                              ? QStringLiteral("Server is currently unavailable. Please try again later.")
                              : errorText);
}

QJsonValue handleResponse(ApiService &api, const Answer &a, const std::optional<QString> &sentToken)
{
    if (a.status >= 200 && a.status <= 299) {
        const QString text = decodeBody(a.body, a.contentType);
        // An answer without a body counts as an error even with a success status, so a 204 ends
        // here.
        if (text.isEmpty())
            throw ApiException(QStringLiteral("Empty response from server"));
        QString error;
        const QJsonValue value = parseJson(text, &error);
        // Not an application exception yet: rethrowLogged() or the GET branch of jsonRequest()
        // turns it into ApiException with the same text.
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        return value;
    }
    raiseForStatus(api, a, sentToken, false);
}

QNetworkRequest makeRequest(const ApiService &api, const QString &path, Kind kind, const ApiService::Headers &extra = {})
{
    // The parts are joined as they are, so path must begin with a slash and be percent-encoded
    // already: "/orders/5" gives the server address followed by "/api/orders/5".
    QNetworkRequest request(QUrl(api.baseUrl() + path));
    // A 3xx is handed back as an answer: following it would resend the token to wherever it points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (kind == Kind::Json)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The token is fixed when the request is built; signing in or out while it is under way
    // doesn't change what it carries.
    const QString token = api.token().current();
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (kind == Kind::Json) {
        const QString country = api.currentCountryCode();
        if (!country.isEmpty())
            request.setRawHeader("X-Country-Code", country.toUtf8());
    }
    // Applied last, because setRawHeader() replaces an existing header: a caller can override any
    // of those set above.
    for (const auto &[name, value] : extra)
        request.setRawHeader(name, value);
    return request;
}

// The session token a request carries, none when it carries none.
std::optional<QString> tokenOf(const QNetworkRequest &request)
{
    // Read back from the finished request and not from the token store, so an Authorization header
    // replaced through the extra headers is the one reported. 7 is the length of "Bearer ".
    const QByteArray header = request.rawHeader("Authorization");
    if (!header.startsWith("Bearer "))
        return std::nullopt;
    return QString::fromUtf8(header.mid(7));
}

// Waits for the exchange under the time-out. With headOnly, the time-out stops once the
// answer's head has arrived (multipart uploads: the body may take as long as it takes).
QCoro::Task<Answer> exchange(ApiService *api, QNetworkReply *raw, bool headOnly)
{
    // Owned from the first line, so the reply is released on each way out of this coroutine.
    ReplyPtr reply(raw);
    Answer answer;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    // The flag is set before abort(), because abort() makes the reply emit finished() and the
    // waiting code may read the flag straight away.
    QObject::connect(&timer, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    if (headOnly)
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &timer, &QTimer::stop);
    timer.start(api->timeout());
    // A reply that has already finished is read without waiting, as its finished() signal won't
    // come again.
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    timer.stop();
    answer.timedOut = timedOut;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 200 are the connection's (refused, reset, closed mid-body, proxy); from
    // 200 on they only restate the HTTP status, which is mapped below.
    const bool linkFailed = reply->error() != QNetworkReply::NoError && reply->error() < 200;
    // A 404 has status 404 and error 203, so it is an answer. A refused connection has error 1 and
    // no status. A body cut off after a 200 has a valid status but error 2, so it still counts as
    // a connection failure and the partial body is not used.
    if (timedOut || linkFailed || !status.isValid() || status.toInt() == 0) {
        answer.connectionFailed = true;
        answer.failure = reply->errorString();
        emit api->reachability().outcome(false);
        co_return answer;
    }
    // Any HTTP status means the server was reached, so a 500 reports true as well.
    emit api->reachability().outcome(true);
    answer.status = status.toInt();
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    co_return answer;
}

// Uses a message built from the configured address instead of the technical text in
// Answer::failure.
[[noreturn]] void raiseConnection(const ApiService &api)
{
    throw NetworkException(api.unreachableMessage());
}

// The returned object has no parent, so the caller must give it an owner. Throws when the file
// can't be opened.
QHttpMultiPart *buildMultipart(const FormFields &fields, const MultipartFile &file)
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        multi->append(part);
    }
    QFile source(file.path);
    if (!source.open(QIODevice::ReadOnly)) {
        // Nothing else owns the parts yet, so they are freed before the throw.
        delete multi;
        throw std::runtime_error(QStringLiteral("Cannot open file: %1").arg(file.path).toStdString());
    }
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                           .arg(file.fieldName, QFileInfo(file.path).fileName()));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    // The whole file is read into memory, which lets source close on return while the upload is
    // still running. Its size therefore counts fully against memory.
    filePart.setBody(source.readAll());
    multi->append(filePart);
    return multi;
}

// Shared failure rule for logged requests: application errors pass unchanged, anything else
// becomes ApiException with its text.
[[noreturn]] void rethrowLogged(const QString &logPrefix)
{
    try {
        // Rethrows the exception being handled, so this may only be called from inside a catch
        // block; elsewhere the bare throw ends the program.
        throw;
    } catch (const AppException &e) {
        // Connection failures are passed on without a log line.
        if (!dynamic_cast<const NetworkException *>(&e))
            qDebug().noquote() << logPrefix + e.message();
        // The bare throw keeps the concrete type, so a caller can still catch
        // UnauthorizedException; throwing e would cut it down to AppException.
        throw;
    } catch (const std::exception &e) {
        qDebug().noquote() << logPrefix + QString::fromUtf8(e.what());
        throw ApiException(QString::fromUtf8(e.what()));
    }
}

// The arguments are taken by value because the coroutine goes on after the caller's own variables
// are gone. api is a plain pointer and must stay valid while the request is out.
QCoro::Task<QJsonValue> jsonRequest(ApiService *api, QByteArray verb, QString path, std::optional<OrderedJson> body,
                                    ApiService::Headers extra)
{
    const QNetworkRequest request = makeRequest(*api, path, Kind::Json, extra);
    const std::optional<QString> sentToken = tokenOf(request);
    const QString url = request.url().toString();
    // GET requests are neither announced nor logged on failure, though their errors are converted
    // in the same way.
    const bool logged = verb != "GET";
    const QString logVerb = QString::fromLatin1(verb);
    if (logged)
        qDebug().noquote() << logVerb + QStringLiteral(" Request to: ") + url;
    try {
        QNetworkReply *reply = nullptr;
        if (verb == "GET")
            reply = api->network()->get(request);
        else if (verb == "DELETE")
            reply = api->network()->deleteResource(request);
        else
            reply = api->network()->sendCustomRequest(request, verb, body ? body->toJson() : QByteArray());
        const Answer answer = co_await exchange(api, reply, false);
        if (answer.connectionFailed)
            raiseConnection(*api);
        co_return handleResponse(*api, answer, sentToken);
    } catch (...) {
        // Same conversion as rethrowLogged() without the log line: application errors keep their
        // type, other standard exceptions become ApiException.
        if (!logged) {
            try {
                throw;
            } catch (const AppException &) {
                throw;
            } catch (const std::exception &e) {
                throw ApiException(QString::fromUtf8(e.what()));
            }
        }
        rethrowLogged(logVerb + QStringLiteral(" Request Error: "));
    }
}

QCoro::Task<QJsonValue> multipartRequest(ApiService *api, QByteArray verb, QString path, FormFields fields, MultipartFile file)
{
    const QNetworkRequest request = makeRequest(*api, path, Kind::TokenOnly);
    const std::optional<QString> sentToken = tokenOf(request);
    const QString method = QString::fromLatin1(verb);
    qDebug().noquote() << QStringLiteral("Multipart %1 Request to: %2").arg(method, request.url().toString());
    try {
        // Built before anything is sent, so a file that can't be opened makes no request and
        // surfaces as ApiException.
        QHttpMultiPart *multi = buildMultipart(fields, file);
        // Any verb other than POST is sent as PUT.
        QNetworkReply *reply = verb == "POST" ? api->network()->post(request, multi)
                                              : api->network()->put(request, multi);
        // Qt reads the parts while sending, so they must live as long as the reply; as its child
        // they are deleted together with it.
        multi->setParent(reply);
        const Answer answer = co_await exchange(api, reply, true);
        if (answer.connectionFailed)
            raiseConnection(*api);
        co_return handleResponse(*api, answer, sentToken);
    } catch (...) {
        rethrowLogged(QStringLiteral("Multipart %1 Request Error: ").arg(method));
    }
}
} // namespace

ApiService::ApiService() = default;

ApiService::~ApiService()
{
    // Requests still out end with the link; their tasks never resume.
    m_network.reset();
}

// The macro has to expand to a string literal, as QStringLiteral() accepts nothing else.
QString ApiService::defaultServerUrl() { return QStringLiteral(QUIVO_DEFAULT_SERVER_URL); }

QString ApiService::serverUrl() const
{
    return m_userServerUrl.isEmpty() ? defaultServerUrl() : m_userServerUrl;
}

// "/api" is added here, which is why normalizeServerUrl() removes it from what the user typed.
QString ApiService::baseUrl() const { return serverUrl() + QStringLiteral("/api"); }
bool ApiService::hasConfiguredServer() const { return !m_userServerUrl.isEmpty(); }

QCoro::Task<void> ApiService::hydrateFromPrefs(KeyValueStore *store)
{
    // Kept as a plain pointer for later writes, so the store must outlive its use here. With null,
    // a new address lasts only as long as this object.
    m_prefs = store;
    if (!store)
        co_return;
    const QString stored = store->string(kServerUrlKey).trimmed();
    // A blank entry leaves the address untouched, so the built-in default stays in use if none was
    // set.
    if (!stored.isEmpty()) {
        m_userServerUrl = stored;
        qDebug().noquote() << "[ApiService] Hydrated server URL: " + stored;
    }
}

QString ApiService::normalizeServerUrl(const QString &text)
{
    QString url = text.trimmed();
    // Needed before parsing: in "myhost:3000" QUrl would take "myhost" for the scheme.
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        url.prepend(QLatin1String("http://"));
    if (url.endsWith(QLatin1String("/api")))
        url.chop(4);
    else if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

bool ApiService::validateServerUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty();
}

QCoro::Task<void> ApiService::persistUserServerUrl(QString text)
{
    const QString url = normalizeServerUrl(text);
    // Checked before anything is assigned, so a bad address leaves both the current and the stored
    // one as they were.
    if (!validateServerUrl(url))
        throw ApiException(QStringLiteral("Invalid server URL format: %1").arg(url));
    m_userServerUrl = url;
    if (m_prefs)
        m_prefs->setValue(kServerUrlKey, url);
    qDebug().noquote() << "[ApiService] Persisted server URL: " + url;
    // Nothing is awaited; this makes the function a coroutine, so the exception above reaches
    // whoever awaits the task and is not thrown from the call itself.
    co_return;
}

void ApiService::setOnUnauthorized(UnauthorizedHandler handler) { m_onUnauthorized = std::move(handler); }

void ApiService::sessionRefused(const QString &sentToken)
{
    // When several requests are refused at once, the first starts the handler and the others are
    // ignored until it has ended.
    if (!m_onUnauthorized || *m_unauthorizedRunning)
        return;
    // The refusal of a session that has ended since (signed out, or another user signed in
    // meanwhile) is not the expiry of the current one.
    if (sentToken != m_token.current())
        return;
    *m_unauthorizedRunning = true;
    // Handler and flag are parameters and not captures, because a coroutine keeps its parameters
    // while captures would vanish with this local lambda. The shared flag may outlive the service,
    // and it is cleared after failure too, so a later expiry can be handled.
    auto run = [](UnauthorizedHandler handler, std::shared_ptr<bool> running) -> QCoro::Task<void> {
        try {
            co_await handler();
        } catch (const std::exception &e) {
            qDebug().noquote() << "Session expiry handler failed:" << errorText(e);
        } catch (...) {
        }
        *running = false;
    };
    run(m_onUnauthorized, m_unauthorizedRunning); // started, not awaited
}

// Applies the same rules to an answer that didn't come through exchange(). The token sent is taken
// to be the current one, so the comparison in sessionRefused() doesn't filter it out. Malformed
// JSON leaves here as std::runtime_error, since no request wrapper converts it.
QJsonValue ApiService::readAnswer(int status, const QByteArray &body, const QString &contentType, bool tokenSent)
{
    Answer answer;
    answer.status = status;
    answer.body = body;
    answer.contentType = contentType;
    return handleResponse(*this, answer, tokenSent ? std::optional<QString>(m_token.current()) : std::nullopt);
}

// 401 and 403 are enough by themselves; for other statuses the text decides, ignoring case, so
// "JWT expired" with a 400 matches.
bool ApiService::isUnauthorizedResponse(int status, const QString &errorText)
{
    if (status == 401 || status == 403)
        return true;
    const QString text = errorText.trimmed().toLower();
    if (text.isEmpty())
        return false;
    static const char *const needles[] = {"no token", "authorization", "unauthorized", "not authorized",
                                          "token expired", "jwt expired"};
    for (const char *needle : needles)
        if (text.contains(QLatin1String(needle)))
            return true;
    return false;
}

QString ApiService::countryCodeForRegion(const QString &region)
{
    // Withdrawn country codes and their successors. A region not listed is returned as it is, so
    // "BU" gives "MM", "de" gives "DE" and an empty region stays empty.
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")}};
    return replaced.value(region, region).trimmed().toUpper();
}

QString ApiService::regionOfLocaleName(const QString &name)
{
    // language[_-]Script[_-]REGION[.encoding][@modifier]; a QLocale built from the name would
    // fill in a likely region ("en" → US), which is exactly what must not be sent.
    const QString base = name.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
    const QStringList parts = base.split(QRegularExpression(QStringLiteral("[_-]")), Qt::SkipEmptyParts);
    // Starts at 1 to skip the language, which is often two letters as well. In "zh_Hant_TW.UTF-8"
    // the ending is cut first, "Hant" is too long to be a region, and "TW" is returned; "es_419"
    // gives "419" and "C" gives nothing.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts[i];
        const bool letters = part.size() == 2 && part[0].isLetter() && part[1].isLetter();
        const bool digits = part.size() == 3 && part[0].isDigit() && part[1].isDigit() && part[2].isDigit();
        if (letters || digits)
            return part;
    }
    return {};
}

namespace {
// The locale name the platform gives this process, before Qt completes it.
QString systemLocaleName()
{
#ifdef Q_OS_WIN
    return QLocale::system().name(); // Windows user locales always carry a region
#else
    // The variables QLocale::system() itself reads, in its order.
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        // The first variable with a value decides, even if it names no region: with LC_ALL=C, LANG
        // is not looked at and no country is found.
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("C");
#endif
}
} // namespace

QString ApiService::currentCountryCode() const
{
    // Worked out anew for each JSON request, so a changed override applies from the next one. An
    // empty result makes makeRequest() leave the header out.
    return countryCodeForRegion(regionOfLocaleName(m_localeName.value_or(systemLocaleName())));
}

void ApiService::setLocaleOverride(std::optional<QLocale> locale)
{
    // nullopt returns to the system's locale. QLocale has already filled in a likely region, so
    // "en" arrives as "en_US"; the overload taking a name keeps it exactly as given.
    m_localeName = locale ? std::optional<QString>(locale->name()) : std::nullopt;
}
void ApiService::setLocaleOverride(QString localeName) { m_localeName = std::move(localeName); }

QNetworkAccessManager *ApiService::network()
{
    // Created on first use, and therefore belongs to the thread that makes the first request.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return m_network.get();
}

QString ApiService::unreachableMessage() const
{
    const QString url = serverUrl();
    // On a phone or emulator these names mean the device itself and not the computer running the
    // server, hence the separate advice.
    if (url.contains(QLatin1String("localhost")) || url.contains(QLatin1String("127.0.0.1")))
        return QStringLiteral("Cannot reach %1 from this device. On an Android emulator use http://10.0.2.2:3000 "
                              "to reach this computer; on a physical phone, build with the build-time definition "
                              "API_BASE_URL=http://<your-computer-ip>:3000, or use the live server's address.")
            .arg(url);
    return QStringLiteral("Cannot reach %1. Please verify the backend is running, your device is on the same "
                          "network, and the configured server URL points to a reachable server.")
        .arg(url);
}

QCoro::Task<QJsonValue> ApiService::get(QString path, Headers extra)
{
    // Hands back the task of jsonRequest() directly; the arguments are moved into its frame, so
    // nothing here has to stay alive.
    return jsonRequest(this, "GET", std::move(path), std::nullopt, std::move(extra));
}
QCoro::Task<QJsonValue> ApiService::post(QString path, OrderedJson body, Headers extra)
{
    return jsonRequest(this, "POST", std::move(path), std::move(body), std::move(extra));
}
QCoro::Task<QJsonValue> ApiService::put(QString path, OrderedJson body, Headers extra)
{
    return jsonRequest(this, "PUT", std::move(path), std::move(body), std::move(extra));
}
QCoro::Task<QJsonValue> ApiService::del(QString path, Headers extra)
{
    return jsonRequest(this, "DELETE", std::move(path), std::nullopt, std::move(extra));
}

QCoro::Task<QJsonValue> ApiService::postMultipart(FormFields fields, MultipartFile file)
{
    return multipartRequest(this, "POST", QStringLiteral("/products"), std::move(fields), std::move(file));
}

QCoro::Task<QJsonValue> ApiService::putMultipart(QString path, FormFields fields, MultipartFile file)
{
    return multipartRequest(this, "PUT", std::move(path), std::move(fields), std::move(file));
}

QCoro::Task<QString> ApiService::downloadFile(QString path)
{
    const QNetworkRequest request = makeRequest(*this, path, Kind::TokenOnly);
    const std::optional<QString> sentToken = tokenOf(request);
    qDebug().noquote() << "Download File Request to: " + request.url().toString();
    try {
        const Answer answer = co_await exchange(this, network()->get(request), false);
        if (answer.connectionFailed)
            raiseConnection(*this);
        qDebug().noquote() << QStringLiteral("Download Response Status: %1").arg(answer.status);
        // Base64 carries binary content in a string, 4 characters for every 3 bytes: 300 bytes
        // become 400 characters. An empty file gives an empty string and is no error, unlike an
        // empty JSON answer.
        if (answer.status >= 200 && answer.status <= 299)
            co_return QString::fromLatin1(answer.body.toBase64());
        // The last argument only changes the wording used when the server sent no text of its own.
        raiseForStatus(*this, answer, sentToken, true);
    } catch (...) {
        rethrowLogged(QStringLiteral("Download File Error: "));
    }
}
