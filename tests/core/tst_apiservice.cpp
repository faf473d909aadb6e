#include <QtTest>
#include "TestSupport.h"
#include "errors/AppException.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>

using Response = FakeHttpServer::Response;

namespace {
// A tiny picture file to upload; empty when it could not be written.
QString smallImage(const QTemporaryDir &dir)
{
    const QString file = dir.filePath("photo.png");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write("png") != 3)
        return QString();
    return file;
}

const QString kExpired = QStringLiteral("Session expired. Please log in again.");

// Debug output captured while alive.
struct LogCapture {
    static inline QStringList lines;
    QtMessageHandler previous;
    LogCapture()
    {
        lines.clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) {
            lines << msg;
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    bool anyContains(const QString &text) const
    {
        for (const QString &line : lines)
            if (line.contains(text))
                return true;
        return false;
    }
};

class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};
} // namespace

class TstApiService : public QObject {
    Q_OBJECT
private slots:

    void normalizeServerUrl_data();
    void normalizeServerUrl();
    void validateServerUrl_data();
    void validateServerUrl();
    void persistUserServerUrl();
    void persistRejectsInvalidAddress_data();
    void persistRejectsInvalidAddress();
    void hydrateFromPrefs_data();
    void hydrateFromPrefs();

    void jsonHeaders_data();
    void jsonHeaders();
    void countryCodeForRegion_data();
    void countryCodeForRegion();
    void countryCodeOfLocaleName_data();
    void countryCodeOfLocaleName();
    void extraHeadersForOneRequest();
    void multipartSendsFieldsThenFile_data();
    void multipartSendsFieldsThenFile();
    void downloadSendsTokenOnly();

    void successValues_data();
    void successValues();
    void statusMapping_data();
    void statusMapping();
    void charsetDecoding_data();
    void charsetDecoding();
    void unreachableServer_data();
    void unreachableServer();
    void redirectsAreNotFollowed_data();
    void redirectsAreNotFollowed();
    void answerCutShortIsNetworkFailure_data();
    void answerCutShortIsNetworkFailure();

    void sessionRejection_data();
    void sessionRejection();
    void concurrentRejectionsRunHandlerOnce();
    void refusalOfAnEndedSession_data();
    void refusalOfAnEndedSession();

    void downloadFile_data();
    void downloadFile();

    void logLinesNeverCarryBodyOrToken_data();
    void logLinesNeverCarryBodyOrToken();
};

// ---------------------------------------------------------------- server address

void TstApiService::normalizeServerUrl_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks and trailing slash") << "  192.168.1.20:3000/  " << "http://192.168.1.20:3000";
    QTest::newRow("https kept") << "https://shop.example.com" << "https://shop.example.com";
    QTest::newRow("api suffix removed") << "http://10.0.0.5:3000/api" << "http://10.0.0.5:3000";
    QTest::newRow("api then slash keeps api") << "http://10.0.0.5:3000/api/" << "http://10.0.0.5:3000/api";
    QTest::newRow("only one slash removed") << "http://host:3000//" << "http://host:3000/";
    QTest::newRow("upper-case scheme gets prefix") << "HTTP://host:3000" << "http://HTTP://host:3000";
    QTest::newRow("other scheme gets prefix") << "ftp://host" << "http://ftp://host";
    QTest::newRow("bare host") << "localhost:3000" << "http://localhost:3000";
    // The scheme's own slash counts as a trailing one.
    QTest::newRow("scheme only") << "http://" << "http:/";
    QTest::newRow("empty") << "" << "http:/";
}

void TstApiService::normalizeServerUrl()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(ApiService::normalizeServerUrl(input), expected);
}

void TstApiService::validateServerUrl_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("valid");
    QTest::newRow("http with port") << "http://192.168.1.20:3000" << true;
    QTest::newRow("https host") << "https://shop.example.com" << true;
    QTest::newRow("scheme without host") << "http://" << false;
    QTest::newRow("no scheme") << "shop.example.com" << false;
    QTest::newRow("scheme, no authority") << "mailto:owner@example.com" << false;
    QTest::newRow("empty") << "" << false;
}

void TstApiService::validateServerUrl()
{
    QFETCH(QString, input);
    QFETCH(bool, valid);
    QCOMPARE(ApiService::validateServerUrl(input), valid);
}

void TstApiService::persistUserServerUrl()
{
    ApiService api;
    MemoryStore prefs;
    await(api.hydrateFromPrefs(&prefs));
    QVERIFY(!api.hasConfiguredServer());
    QCOMPARE(api.serverUrl(), ApiService::defaultServerUrl());

    LogCapture log;
    await(api.persistUserServerUrl(QStringLiteral("  10.0.0.7:3000/api ")));
    QVERIFY(api.hasConfiguredServer());
    QCOMPARE(api.serverUrl(), QStringLiteral("http://10.0.0.7:3000"));
    QCOMPARE(api.baseUrl(), QStringLiteral("http://10.0.0.7:3000/api"));
    QCOMPARE(prefs.string("api_server_base_url"), QStringLiteral("http://10.0.0.7:3000"));
    QVERIFY(LogCapture::lines.contains("[ApiService] Persisted server URL: http://10.0.0.7:3000"));
}

void TstApiService::persistRejectsInvalidAddress_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("scheme only") << "http://" << "Invalid server URL format: http:/";
    QTest::newRow("blank") << "   " << "Invalid server URL format: http:/";
    QTest::newRow("scheme and api only") << "https:///api" << "Invalid server URL format: https://";
}

void TstApiService::persistRejectsInvalidAddress()
{
    ApiService api;
    QFETCH(QString, input);
    QFETCH(QString, message);
    MemoryStore prefs;
    prefs.setValue("api_server_base_url", "http://192.168.1.20:3000");
    await(api.hydrateFromPrefs(&prefs));

    const Failure failure = failureOf([&] { await(api.persistUserServerUrl(input)); });
    QCOMPARE(failure.type, QStringLiteral("ApiException"));
    QCOMPARE(failure.text, message);
    QCOMPARE(api.serverUrl(), QStringLiteral("http://192.168.1.20:3000"));
    QCOMPARE(prefs.string("api_server_base_url"), QStringLiteral("http://192.168.1.20:3000"));
}

void TstApiService::hydrateFromPrefs_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: no entry
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("serverUrl"); // empty: the built-in default
    // Only trimmed: the stored text was normalised when it was written.
    QTest::newRow("trimmed, not normalised") << QVariant("  https://shop.example.com/ ")
                                             << true << "https://shop.example.com/";
    QTest::newRow("blank") << QVariant("   ") << false << "";
    QTest::newRow("absent") << QVariant() << false << "";
}

void TstApiService::hydrateFromPrefs()
{
    ApiService api;
    QFETCH(QVariant, stored);
    QFETCH(bool, configured);
    QFETCH(QString, serverUrl);
    MemoryStore prefs;
    if (stored.isValid())
        prefs.setValue("api_server_base_url", stored);

    LogCapture log;
    await(api.hydrateFromPrefs(&prefs));
    QCOMPARE(api.hasConfiguredServer(), configured);
    QCOMPARE(api.serverUrl(), serverUrl.isEmpty() ? ApiService::defaultServerUrl() : serverUrl);
    QCOMPARE(LogCapture::lines.contains("[ApiService] Hydrated server URL: " + serverUrl), configured);
}

// ---------------------------------------------------------------- headers

void TstApiService::jsonHeaders_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("country"); // empty: no header
    QTest::newRow("GET, token, India") << QByteArray("GET") << "tok-1" << QLocale(QLocale::Hindi, QLocale::India) << QByteArray("IN");
    QTest::newRow("POST, no token, Germany") << QByteArray("POST") << "" << QLocale(QLocale::German, QLocale::Germany) << QByteArray("DE");
    QTest::newRow("PUT, token, no region") << QByteArray("PUT") << "tok-2" << QLocale::c() << QByteArray();
    QTest::newRow("DELETE, token, Congo") << QByteArray("DELETE") << "tok-3" << QLocale(QLocale::French, QLocale::CongoKinshasa) << QByteArray("CD");
}

void TstApiService::jsonHeaders()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, token);
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, country);
    ApiFixture f;
    if (!token.isEmpty())
        f.signIn(token);
    f.client.setLocaleOverride(locale);
    f.server.setFallback([](const FakeHttpServer::Request &) { return Response::json(200, R"({"ok":true})"); });

    ApiService &api = f.client;
    const QString path = QStringLiteral("/products?page=2&limit=20");
    if (method == "GET")
        await(api.get(path));
    else if (method == "POST")
        await(api.post(path, OrderedJson().add("name", "Tea")));
    else if (method == "PUT")
        await(api.put(path, OrderedJson().add("name", "Tea")));
    else
        await(api.del(path));

    QCOMPARE(f.server.requests().size(), 1);
    const auto request = f.server.last();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, QStringLiteral("/api/products"));
    QCOMPARE(request.query, QStringLiteral("page=2&limit=20"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.hasHeader("Authorization"), !token.isEmpty());
    if (!token.isEmpty())
        QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
    QCOMPARE(request.hasHeader("X-Country-Code"), !country.isEmpty());
    QCOMPARE(request.header("X-Country-Code"), country);
    if (method == "POST" || method == "PUT")
        QCOMPARE(request.json().toObject().value("name").toString(), QStringLiteral("Tea"));
}

void TstApiService::countryCodeForRegion_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("code");
    QTest::newRow("IN") << "IN" << "IN";
    QTest::newRow("BU") << "BU" << "MM";
    QTest::newRow("DD") << "DD" << "DE";
    QTest::newRow("FX") << "FX" << "FR";
    QTest::newRow("TP") << "TP" << "TL";
    QTest::newRow("YD") << "YD" << "YE";
    QTest::newRow("ZR") << "ZR" << "CD";
    // The replacement is looked up before upper-casing.
    QTest::newRow("zr lower case") << "zr" << "ZR";
    QTest::newRow("lower case, blanks") << " in " << "IN";
    QTest::newRow("empty") << "" << "";
}

void TstApiService::countryCodeForRegion()
{
    QFETCH(QString, region);
    QFETCH(QString, code);
    QCOMPARE(ApiService::countryCodeForRegion(region), code);
}

// The locale as the platform names it: without a region there is nothing to send.
void TstApiService::countryCodeOfLocaleName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("country"); // empty: no header
    QTest::newRow("language only") << "en" << QByteArray();
    QTest::newRow("language only, BCP 47 script") << "zh-Hant" << QByteArray();
    QTest::newRow("C") << "C" << QByteArray();
    QTest::newRow("POSIX with encoding") << "POSIX.UTF-8" << QByteArray();
    QTest::newRow("POSIX name with encoding") << "hi_IN.UTF-8" << QByteArray("IN");
    QTest::newRow("BCP 47") << "de-DE" << QByteArray("DE");
    QTest::newRow("script and region") << "sr_Latn_RS" << QByteArray("RS");
    QTest::newRow("modifier") << "ca_ES@valencia" << QByteArray("ES");
    QTest::newRow("deprecated region") << "fr_ZR" << QByteArray("CD");
}

void TstApiService::countryCodeOfLocaleName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, country);
    ApiFixture f;
    f.client.setLocaleOverride(name);
    f.server.setFallback([](const FakeHttpServer::Request &) { return Response::json(200, "[]"); });
    ApiService &api = f.client;
    await(api.get("/products"));
    QCOMPARE(f.server.last().hasHeader("X-Country-Code"), !country.isEmpty());
    QCOMPARE(f.server.last().header("X-Country-Code"), country);
}

// Extra headers ride on the one request they were given to, after the standard ones.
void TstApiService::extraHeadersForOneRequest()
{
    ApiFixture f;
    f.signIn("tok-x");
    f.server.setFallback([](const FakeHttpServer::Request &) { return Response::json(200, R"({"ok":true})"); });
    ApiService &api = f.client;
    const ApiService::Headers extra{{"Idempotency-Key", "k-1"}};
    await(api.post("/orders", OrderedJson().add("total", 1), extra));
    await(api.put("/orders/o1", OrderedJson().add("total", 1), extra));
    await(api.get("/orders", extra));
    await(api.del("/orders/o1", extra));
    await(api.post("/orders", OrderedJson().add("total", 1)));
    const auto &sent = f.server.requests();
    QCOMPARE(sent.size(), 5);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(sent[i].header("Idempotency-Key"), QByteArray("k-1"));
        QCOMPARE(sent[i].header("Authorization"), QByteArray("Bearer tok-x"));
    }
    QVERIFY(!sent[4].hasHeader("Idempotency-Key"));
    QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
}

void TstApiService::multipartSendsFieldsThenFile_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path"); // empty: postMultipart (fixed path)
    QTest::addColumn<QString>("expectedPath");
    QTest::newRow("post") << QByteArray("POST") << "" << "/api/products";
    QTest::newRow("put") << QByteArray("PUT") << "/products/p9" << "/api/products/p9";
}

void TstApiService::multipartSendsFieldsThenFile()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, expectedPath);
    ApiFixture f;
    f.signIn("tok-mp");
    f.client.setLocaleOverride(QLocale(QLocale::Hindi, QLocale::India));
    f.server.setFallback([](const FakeHttpServer::Request &) { return Response::json(201, R"({"_id":"p9"})"); });

    QTemporaryDir dir;
    const QString file = dir.filePath("masala tea.png");
    const QByteArray bytes("\x89PNG\r\n\x1a\n-image-bytes-", 20);
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    const FormFields fields{{"name", "Masala Tea"}, {"price", "25.5"}, {"categoryId", "c1"}};
    ApiService &api = f.client;
    const QJsonValue answer = method == "POST"
        ? await(api.postMultipart(fields, MultipartFile{"image", file}))
        : await(api.putMultipart(path, fields, MultipartFile{"image", file}));
    QCOMPARE(answer.toObject().value("_id").toString(), QStringLiteral("p9"));

    const auto request = f.server.last();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, expectedPath);
    QVERIFY(request.header("Content-Type").startsWith("multipart/form-data"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-mp"));
    QVERIFY(!request.hasHeader("X-Country-Code"));

    const QByteArray body = request.body;
    const qsizetype name = body.indexOf("name=\"name\"");
    const qsizetype price = body.indexOf("name=\"price\"");
    const qsizetype category = body.indexOf("name=\"categoryId\"");
    const qsizetype image = body.indexOf("name=\"image\"; filename=\"masala tea.png\"");
    QVERIFY(name >= 0 && price > name && category > price && image > category);
    QVERIFY(body.indexOf("Masala Tea", name) < price);
    QVERIFY(body.toLower().indexOf("content-type: application/octet-stream", image) > image);
    QVERIFY(body.indexOf(bytes, image) > image);
}

void TstApiService::downloadSendsTokenOnly()
{
    ApiFixture f;
    f.signIn("tok-dl");
    f.client.setLocaleOverride(QLocale(QLocale::Hindi, QLocale::India));
    f.server.setFallback([](const FakeHttpServer::Request &) { return Response{200, "MZ", "application/octet-stream"}; });
    ApiService &api = f.client;
    await(api.downloadFile("/app-updates/builds/b1/download"));

    const auto request = f.server.last();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/api/app-updates/builds/b1/download"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-dl"));
    QVERIFY(!request.hasHeader("X-Country-Code"));
    QVERIFY(!request.hasHeader("Content-Type"));
}

// ---------------------------------------------------------------- answers

void TstApiService::successValues_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonValue>("expected");
    QTest::newRow("object") << QByteArray(R"({"_id":"o1","total":120.5})")
                            << QJsonValue(QJsonObject{{"_id", "o1"}, {"total", 120.5}});
    QTest::newRow("array") << QByteArray(R"([{"_id":"c1"},{"_id":"c2"}])")
                           << QJsonValue(QJsonArray{QJsonObject{{"_id", "c1"}}, QJsonObject{{"_id", "c2"}}});
    QTest::newRow("number") << QByteArray("42") << QJsonValue(42);
    QTest::newRow("text") << QByteArray(R"("P-0042")") << QJsonValue("P-0042");
    QTest::newRow("bool") << QByteArray("true") << QJsonValue(true);
}

void TstApiService::successValues()
{
    QFETCH(QByteArray, body);
    QFETCH(QJsonValue, expected);
    ApiFixture f;
    f.server.on("GET", "/api/value", Response::json(200, body));
    ApiService &api = f.client;
    QCOMPARE(await(api.get("/value")), expected);
}

void TstApiService::statusMapping_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text"); // "*": any non-empty text
    const QByteArray json("application/json");
    const QByteArray html("text/html");
    QTest::newRow("200 empty") << 200 << QByteArray() << json << "ApiException" << "Empty response from server";
    QTest::newRow("201 empty") << 201 << QByteArray() << json << "ApiException" << "Empty response from server";
    QTest::newRow("200 not JSON") << 200 << QByteArray("<html>ok</html>") << html << "ApiException" << "*";
    QTest::newRow("200 truncated JSON") << 200 << QByteArray(R"({"_id":)") << json << "ApiException" << "*";
    QTest::newRow("404 message trimmed") << 404 << QByteArray(R"({"message":"  Product not found  "})") << json
                                         << "ApiException" << "Product not found";
    QTest::newRow("404 only error") << 404 << QByteArray(R"({"error":"No such customer"})") << json
                                    << "ApiException" << "No such customer";
    QTest::newRow("400 blank message, error") << 400 << QByteArray(R"({"message":"  ","error":"Bad input"})") << json
                                              << "ApiException" << "Bad input";
    QTest::newRow("404 HTML") << 404 << QByteArray("<html><body>Not Found</body></html>") << html
                              << "ApiException" << "Request failed (404).";
    QTest::newRow("409 array body") << 409 << QByteArray(R"([{"message":"x"}])") << json
                                    << "ApiException" << "Request failed (409).";
    QTest::newRow("302 without location") << 302 << QByteArray() << html << "ApiException" << "Request failed (302).";
    QTest::newRow("422 number message") << 422 << QByteArray(R"({"message":42})") << json << "ApiException" << "42";
    QTest::newRow("503 no JSON") << 503 << QByteArray("Service Unavailable") << QByteArray("text/plain")
                                 << "ServerException" << "Server is currently unavailable. Please try again later.";
    QTest::newRow("500 message") << 500 << QByteArray(R"({"message":"Database unavailable"})") << json
                                 << "ServerException" << "Database unavailable";
    QTest::newRow("502 error") << 502 << QByteArray(R"({"error":"Bad gateway"})") << json
                               << "ServerException" << "Bad gateway";
}

void TstApiService::statusMapping()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, type);
    QFETCH(QString, text);
    ApiFixture f; // no token: no session rejection
    f.server.setFallback([=](const FakeHttpServer::Request &) { return Response{status, body, contentType}; });
    ApiService &api = f.client;
    for (const QByteArray method : {"GET", "POST"}) {
        const Failure failure = failureOf([&] {
            if (method == "GET")
                await(api.get("/products/p1"));
            else
                await(api.post("/orders", OrderedJson().add("total", 10)));
        });
        QCOMPARE(failure.type, type);
        if (text == "*")
            QVERIFY(!failure.text.isEmpty());
        else
            QCOMPARE(failure.text, text);
    }
}

void TstApiService::charsetDecoding_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("name");
    const QString cafe = QStringLiteral("Caf\u00e9");
    QTest::newRow("latin-1 charset") << QByteArray("application/json; charset=iso-8859-1")
                                     << QByteArray("{\"name\":\"Caf\xe9\"}") << cafe;
    QTest::newRow("json without charset is UTF-8") << QByteArray("application/json")
                                                   << QByteArray("{\"name\":\"Caf\xc3\xa9\"}") << cafe;
    QTest::newRow("utf-8 charset") << QByteArray("text/plain; charset=utf-8")
                                   << QByteArray("{\"name\":\"Caf\xc3\xa9\"}") << cafe;
    QTest::newRow("other type without charset is Latin-1")
        << QByteArray("text/plain") << QByteArray("{\"name\":\"Caf\xc3\xa9\"}") << QStringLiteral("Caf\u00c3\u00a9");
}

void TstApiService::charsetDecoding()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, name);
    ApiFixture f;
    f.server.on("GET", "/api/customers/c1", Response{200, body, contentType});
    ApiService &api = f.client;
    QCOMPARE(await(api.get("/customers/c1")).toObject().value("name").toString(), name);
}

void TstApiService::unreachableServer_data()
{
    QTest::addColumn<QString>("server"); // "<fake>": the fake server, which never answers
    QTest::addColumn<bool>("local");
    const QString port = QString::number(closedPort());
    QTest::newRow("time-out") << "<fake>" << true;
    QTest::newRow("refused on 127.0.0.1") << "http://127.0.0.1:" + port << true;
    QTest::newRow("refused on localhost") << "http://localhost:" + port << true;
    QTest::newRow("unknown host") << "http://quivo-backend.invalid:3000" << false;
}

void TstApiService::unreachableServer()
{
    QFETCH(QString, server);
    QFETCH(bool, local);
    ApiFixture f;
    f.client.setTimeout(std::chrono::milliseconds(200));
    if (server == "<fake>") {
        Response hang;
        hang.hang = true;
        f.server.setFallback([=](const FakeHttpServer::Request &) { return hang; });
        server = f.server.url();
    } else {
        await(f.client.persistUserServerUrl(server));
    }
    const QString expected = local
        ? QStringLiteral("Cannot reach %1 from this device.").arg(server)
        : QStringLiteral("Cannot reach %1. Please verify the backend is running, your device is on the same "
                         "network, and the configured server URL points to a reachable server.").arg(server);

    ApiService &api = f.client;
    for (const QByteArray method : {"GET", "POST", "DOWNLOAD"}) {
        const Failure failure = failureOf([&] {
            if (method == "GET")
                await(api.get("/products"));
            else if (method == "POST")
                await(api.post("/orders", OrderedJson().add("total", 10)));
            else
                await(api.downloadFile("/app-updates/builds/b1/download"));
        });
        QCOMPARE(failure.type, QStringLiteral("NetworkException"));
        if (local)
            QVERIFY2(failure.text.startsWith(expected) && failure.text.contains("3000"), qPrintable(failure.text));
        else
            QCOMPARE(failure.text, expected);
    }
}

// A redirect is an answer like any other 3xx: never followed, so the token never travels to
// the address it names.
void TstApiService::redirectsAreNotFollowed_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("GET 301") << "GET" << 301 << "Request failed (301).";
    QTest::newRow("GET 302") << "GET" << 302 << "Request failed (302).";
    QTest::newRow("POST 302") << "POST" << 302 << "Request failed (302).";
    QTest::newRow("POST 307") << "POST" << 307 << "Request failed (307).";
    QTest::newRow("PUT 308") << "PUT" << 308 << "Request failed (308).";
    QTest::newRow("DELETE 307") << "DELETE" << 307 << "Request failed (307).";
    QTest::newRow("multipart POST 307") << "MULTIPART POST" << 307 << "Request failed (307).";
    QTest::newRow("multipart PUT 308") << "MULTIPART PUT" << 308 << "Request failed (308).";
    QTest::newRow("download 302") << "DOWNLOAD" << 302 << "Download error (302).";
}

void TstApiService::redirectsAreNotFollowed()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QString, text);
    ApiFixture f;
    f.signIn("tok-secret");
    FakeHttpServer elsewhere;
    elsewhere.setFallback([](const FakeHttpServer::Request &) { return Response::json(200, R"({"ok":true})"); });
    Response redirect{status, {}, "text/html"};
    redirect.headers = {{"Location", (elsewhere.url() + "/api/collect").toUtf8()}};
    f.server.setFallback([=](const FakeHttpServer::Request &) { return redirect; });
    QTemporaryDir dir;
    const QString file = smallImage(dir);
    QVERIFY(!file.isEmpty());

    ApiService &api = f.client;
    const OrderedJson body = OrderedJson().add("total", 10);
    const Failure failure = failureOf([&] {
        if (operation == "GET")
            await(api.get("/products"));
        else if (operation == "POST")
            await(api.post("/orders", body));
        else if (operation == "PUT")
            await(api.put("/orders/o1", body));
        else if (operation == "DELETE")
            await(api.del("/orders/o1"));
        else if (operation == "MULTIPART POST")
            await(api.postMultipart(FormFields{{"name", "Tea"}}, MultipartFile{"image", file}));
        else if (operation == "MULTIPART PUT")
            await(api.putMultipart("/products/p1", FormFields{{"name", "Tea"}}, MultipartFile{"image", file}));
        else
            await(api.downloadFile("/app-updates/builds/b1/download"));
    });
    QCOMPARE(failure.type, QStringLiteral("ApiException"));
    QCOMPARE(failure.text, text);
    QCOMPARE(f.server.requests().size(), 1);
    QVERIFY(elsewhere.requests().isEmpty());
}

// The server hung up before the body it announced was complete: the network failed, the
// answer is not a malformed document (nor, for a download, a short file).
void TstApiService::answerCutShortIsNetworkFailure_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("GET") << "GET";
    QTest::newRow("POST") << "POST";
    QTest::newRow("multipart") << "MULTIPART";
    QTest::newRow("download") << "DOWNLOAD";
}

void TstApiService::answerCutShortIsNetworkFailure()
{
    QFETCH(QString, operation);
    ApiFixture f;
    Response cut = Response::json(200, R"({"_id":"o1","orderItems":[{"name":"Tea","qty":2}],"totalPrice":250})");
    cut.dropAfter = 12;
    f.server.setFallback([=](const FakeHttpServer::Request &) { return cut; });
    QTemporaryDir dir;
    const QString file = smallImage(dir);
    QVERIFY(!file.isEmpty());
    ApiService &api = f.client;
    const Failure failure = failureOf([&] {
        if (operation == "GET")
            await(api.get("/orders/o1"));
        else if (operation == "POST")
            await(api.post("/orders", OrderedJson().add("total", 250)));
        else if (operation == "MULTIPART")
            await(api.postMultipart(FormFields{{"name", "Tea"}}, MultipartFile{"image", file}));
        else
            await(api.downloadFile("/app-updates/builds/b1/download"));
    });
    QCOMPARE(failure.type, QStringLiteral("NetworkException"));
    QCOMPARE(failure.text, f.client.unreachableMessage());
}

// ---------------------------------------------------------------- session rejection

void TstApiService::sessionRejection_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("handlerRuns");
    QTest::newRow("401 with token") << 401 << QByteArray(R"({"message":"Invalid token"})") << true
                                    << "UnauthorizedException" << kExpired << 1;
    QTest::newRow("403 with token") << 403 << QByteArray("Forbidden") << true
                                    << "UnauthorizedException" << kExpired << 1;
    QTest::newRow("400 jwt expired") << 400 << QByteArray(R"({"message":"  JWT Expired "})") << true
                                     << "UnauthorizedException" << kExpired << 1;
    QTest::newRow("500 not authorized") << 500 << QByteArray(R"({"error":"User not authorized for shop"})") << true
                                        << "UnauthorizedException" << kExpired << 1;
    QTest::newRow("400 no token") << 400 << QByteArray(R"({"message":"No token provided"})") << true
                                  << "UnauthorizedException" << kExpired << 1;
    QTest::newRow("400 other text with token") << 400 << QByteArray(R"({"message":"Price is required"})") << true
                                               << "ApiException" << "Price is required" << 0;
    QTest::newRow("401 without token") << 401 << QByteArray(R"({"message":"Invalid email or password"})") << false
                                       << "ApiException" << "Invalid email or password" << 0;
    QTest::newRow("400 jwt expired without token") << 400 << QByteArray(R"({"message":"jwt expired"})") << false
                                                   << "ApiException" << "jwt expired" << 0;
}

void TstApiService::sessionRejection()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, withToken);
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(int, handlerRuns);
    ApiFixture f;
    if (withToken)
        f.signIn("tok-old");
    int runs = 0;
    f.client.setOnUnauthorized([&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    });
    f.server.on("POST", "/api/auth/login", Response::json(status, body));
    ApiService &api = f.client;
    const Failure failure = failureOf([&] {
        await(api.post("/auth/login", OrderedJson().add("email", "a@shop.in").add("password", "pw")));
    });
    QCOMPARE(failure.type, type);
    QCOMPARE(failure.text, text);
    QCOMPARE(runs, handlerRuns);
}

void TstApiService::concurrentRejectionsRunHandlerOnce()
{
    ApiFixture f;
    f.signIn("tok-old");
    f.server.setFallback([](const FakeHttpServer::Request &) {
        return Response::json(401, R"({"message":"jwt expired"})");
    });
    Gate gate;
    int runs = 0;
    int finished = 0;
    f.client.setOnUnauthorized([&]() -> QCoro::Task<void> {
        ++runs;
        co_await qCoro(&gate, &Gate::opened);
        ++finished;
        throw std::runtime_error("sign-out failed"); // the running mark is cleared on failure too
    });

    ApiService &api = f.client;
    auto first = api.get("/products");
    auto second = api.get("/customers");
    QCOMPARE(failureOf([&] { await(std::move(first)); }).type, QStringLiteral("UnauthorizedException"));
    QCOMPARE(failureOf([&] { await(std::move(second)); }).type, QStringLiteral("UnauthorizedException"));
    QCOMPARE(f.server.requests().size(), 2);
    QCOMPARE(runs, 1);
    QCOMPARE(finished, 0);

    emit gate.opened();
    QTRY_COMPARE(finished, 1);
    QCOMPARE(failureOf([&] { await(api.get("/orders")); }).text, kExpired);
    QCOMPARE(runs, 2);
    emit gate.opened();
    QTRY_COMPARE(finished, 2);
}

// A refusal that answers a request of a session that has ended since (signed out, or another
// user signed in meanwhile) fails that request but does not end the session of now.
void TstApiService::refusalOfAnEndedSession_data()
{
    QTest::addColumn<QString>("tokenNow"); // empty: signed out meanwhile
    QTest::addColumn<int>("handlerRuns");
    QTest::newRow("same session") << "tok-old" << 1;
    QTest::newRow("signed out meanwhile") << "" << 0;
    QTest::newRow("another user signed in meanwhile") << "tok-new" << 0;
}

void TstApiService::refusalOfAnEndedSession()
{
    QFETCH(QString, tokenNow);
    QFETCH(int, handlerRuns);
    ApiFixture f;
    f.signIn("tok-old");
    Response hang;
    hang.hang = true;
    f.server.on("GET", "/api/products", hang);
    int runs = 0;
    f.client.setOnUnauthorized([&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    });
    ApiService &api = f.client;
    auto load = api.get("/products");
    QTRY_COMPARE(f.server.hungCount(), 1);
    if (tokenNow.isEmpty())
        QCoro::waitFor(f.client.token().clear());
    else
        f.signIn(tokenNow);
    QVERIFY(f.server.answerHung(Response::json(401, R"({"message":"jwt expired"})")));
    const Failure failure = failureOf([&] { await(std::move(load)); });
    QCOMPARE(failure.type, QStringLiteral("UnauthorizedException"));
    QCOMPARE(runs, handlerRuns);
}

// ---------------------------------------------------------------- downloads

void TstApiService::downloadFile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("type"); // empty: success
    QTest::addColumn<QString>("text"); // success: the Base64 text
    const QByteArray raw("MZ\x90\x00\x03\x00\xff\xfe", 8);
    QTest::newRow("raw bytes") << 200 << raw << "tok" << "" << QString::fromLatin1(raw.toBase64());
    QTest::newRow("empty body") << 200 << QByteArray() << "tok" << "" << "";
    QTest::newRow("404 without text") << 404 << QByteArray() << "tok" << "ApiException" << "Download error (404).";
    QTest::newRow("404 with message") << 404 << QByteArray(R"({"message":"Build not found"})") << "tok"
                                      << "ApiException" << "Build not found";
    QTest::newRow("500 without text") << 500 << QByteArray("oops") << "tok" << "ServerException"
                                      << "Server is currently unavailable. Please try again later.";
    QTest::newRow("401 with token") << 401 << QByteArray() << "tok" << "UnauthorizedException" << kExpired;
    QTest::newRow("401 without token") << 401 << QByteArray() << "" << "ApiException" << "Download error (401).";
}

void TstApiService::downloadFile()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, token);
    QFETCH(QString, type);
    QFETCH(QString, text);
    ApiFixture f;
    if (!token.isEmpty())
        f.signIn(token);
    f.server.on("GET", "/api/app-updates/builds/b1/download", Response{status, body, "application/octet-stream"});
    ApiService &api = f.client;
    QString result;
    const Failure failure = failureOf([&] { result = await(api.downloadFile("/app-updates/builds/b1/download")); });
    QCOMPARE(failure.type, type);
    if (type.isEmpty())
        QCOMPARE(result, text);
    else
        QCOMPARE(failure.text, text);
}

// ---------------------------------------------------------------- debug log

void TstApiService::logLinesNeverCarryBodyOrToken_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected"); // "{url}" stands for the request's address
    QTest::newRow("POST") << "POST" << 200 << QStringList{"POST Request to: {url}"};
    QTest::newRow("POST failed") << "POST" << 400
                                 << QStringList{"POST Request to: {url}", "POST Request Error: Email already registered"};
    QTest::newRow("PUT") << "PUT" << 200 << QStringList{"PUT Request to: {url}"};
    QTest::newRow("DELETE") << "DELETE" << 200 << QStringList{"DELETE Request to: {url}"};
    QTest::newRow("GET") << "GET" << 200 << QStringList{};
    QTest::newRow("multipart") << "MULTIPART" << 200 << QStringList{"Multipart PUT Request to: {url}"};
    QTest::newRow("download") << "DOWNLOAD" << 200
                              << QStringList{"Download File Request to: {url}", "Download Response Status: 200"};
}

void TstApiService::logLinesNeverCarryBodyOrToken()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    const QString password = QStringLiteral("Sup3r-Secret-Pw");
    const QString token = QStringLiteral("tok-very-secret-42");
    ApiFixture f;
    f.signIn(token);
    f.server.setFallback([=](const FakeHttpServer::Request &) {
        return status == 200 ? Response::json(200, R"({"ok":true})")
                             : Response::json(status, R"({"message":"Email already registered"})");
    });
    QTemporaryDir dir;
    const QString file = smallImage(dir);
    QVERIFY(!file.isEmpty());

    ApiService &api = f.client;
    const OrderedJson body = OrderedJson().add("email", "owner@shop.in").add("password", password);
    {
        LogCapture log;
        failureOf([&] {
            if (operation == "POST")
                await(api.post("/auth/register", body));
            else if (operation == "PUT")
                await(api.put("/auth/register", body));
            else if (operation == "DELETE")
                await(api.del("/auth/register"));
            else if (operation == "GET")
                await(api.get("/auth/register"));
            else if (operation == "MULTIPART")
                await(api.putMultipart("/auth/register", FormFields{{"password", password}}, MultipartFile{"image", file}));
            else
                await(api.downloadFile("/auth/register"));
        });
        const QString url = f.client.baseUrl() + QStringLiteral("/auth/register");
        for (QString line : expected)
            QVERIFY2(LogCapture::lines.contains(line.replace("{url}", url)), qPrintable(LogCapture::lines.join('\n')));
        QVERIFY(!log.anyContains(password));
        QVERIFY(!log.anyContains(token));
        QVERIFY(!log.anyContains("owner@shop.in"));
        if (expected.isEmpty())
            QVERIFY(!log.anyContains("/auth/register"));
    }
    QCOMPARE(f.server.requests().size(), 1);
}

QTEST_MAIN(TstApiService)
#include "tst_apiservice.moc"
