#include <QtTest>
#include "TestSupport.h"
#include "errors/AppException.h"
#include "providers/AuthProvider.h"
#include "services/AnalyticsService.h"

#include "services/Ga4AnalyticsBackend.h"
#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>

using Request = FakeHttpServer::Request;
using Response = FakeHttpServer::Response;

namespace {
QJsonObject parseObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Records every analytics call as one line, e.g. "event:login{method=email}", "role=admin".
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

class FakeAnalytics : public AnalyticsBackend {
public:
    enum class Events { Recorded, Fail, Hang };
    QStringList calls;
    Events events = Events::Recorded;
    Gate gate; // opened: hanging events finish
    QCoro::Task<void> setCollectionEnabled(bool enabled) override
    {
        calls << QStringLiteral("collection=%1").arg(enabled);
        co_return;
    }
    QCoro::Task<void> logEvent(QString name, QVariantMap parameters) override
    {
        QStringList pairs;
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            pairs << it.key() + '=' + it.value().toString();
        calls << "event:" + name + '{' + pairs.join(',') + '}';
        if (events == Events::Fail)
            throw std::runtime_error("analytics host unreachable");
        if (events == Events::Hang)
            co_await qCoro(&gate, &Gate::opened);
    }
    QCoro::Task<void> setUserId(std::optional<QString> id) override
    {
        calls << "userId=" + id.value_or(QStringLiteral("<null>"));
        co_return;
    }
    QCoro::Task<void> setUserProperty(QString name, std::optional<QString> value) override
    {
        calls << name + '=' + value.value_or(QStringLiteral("<null>"));
        co_return;
    }
    QCoro::Task<void> logScreenView(QString) override { co_return; }
};

class FakeBrowser : public BrowserSignIn {
public:
    QString idToken = QStringLiteral("google-id-token-1");
    std::optional<GoogleSignInError> error;
    QStringList clientIds;
    // Waiting: flows stay open in the browser until the test answers or the app abandons them.
    bool waiting = false;
    int open = 0;
    int abandonCalls = 0;
    Gate answered;
    QList<std::shared_ptr<bool>> flows; // per open flow: abandoned
    QCoro::Task<QString> googleIdToken(QString clientId) override
    {
        clientIds << clientId;
        if (error)
            throw *error;
        if (waiting) {
            const auto abandoned = std::make_shared<bool>(false);
            flows << abandoned;
            ++open;
            co_await qCoro(&answered, &Gate::opened);
            --open;
            flows.removeOne(abandoned);
            if (*abandoned)
                throw GoogleSignInError(QStringLiteral("CANCELED"), QString());
        }
        co_return QString(idToken); // a copy: co_return of a member moves it out (QCoro 0.8)
    }
    void abandon() override
    {
        ++abandonCalls;
        if (flows.isEmpty())
            return;
        for (const auto &flow : std::as_const(flows))
            *flow = true;
        emit answered.opened();
    }
};

const QString kClientId = QStringLiteral("client-1.apps.googleusercontent.com");

struct AuthFixture {
    ApiFixture api;
    FakeBrowser browser;
    FakeAnalytics analytics;
    AnalyticsService usage;
    AuthProvider auth{api.client, &api.prefs, &browser, &usage};
    // Analytics go to `backend` when given, else to the recording fake.
    explicit AuthFixture(AnalyticsBackend *backend = nullptr)
    {
        await(usage.init(backend ? backend : &analytics));
        analytics.calls.clear();
        auth.setGoogleClientId(kClientId);
    }

    QString storedToken() const { return api.credentials.m_values.value(QStringLiteral("token")); }
    // A session left by an earlier run, restored through checkAuth.
    void restore(const QString &token, const QString &userId, const QString &userJson)
    {
        api.credentials.m_values.insert(QStringLiteral("token"), token);
        if (!userId.isNull())
            api.prefs.setValue(QStringLiteral("userId"), userId);
        if (!userJson.isNull())
            api.prefs.setValue(QStringLiteral("user"), userJson);
        await(auth.checkAuth());
        analytics.calls.clear();
    }
    QCoro::Task<void> start(const QString &op)
    {
        if (op == "login")
            return auth.login(QStringLiteral("asha@shop.in"), QStringLiteral("pw-Secret1"));
        if (op == "register")
            return auth.registerAccount(QStringLiteral("Asha"), QStringLiteral("asha@shop.in"),
                                        QStringLiteral("pw-Secret1"), QStringLiteral("Kirana"));
        return [](AuthProvider *a) -> QCoro::Task<void> { co_await a->googleLogin(); }(&auth);
    }
};

QString pathOf(const QString &op)
{
    if (op == "login")
        return QStringLiteral("/api/auth/login");
    if (op == "register")
        return QStringLiteral("/api/auth/register");
    return QStringLiteral("/api/auth/google-login");
}
} // namespace

class TstAuthProvider : public QObject {
    Q_OBJECT
private slots:
    void signIn_data();
    void signIn();
    void signInFailure_data();
    void signInFailure();

    void checkAuth_data();
    void checkAuth();
    void roleGetters_data();
    void roleGetters();
    void shopDetails_data();
    void shopDetails();

    void updateProfile_data();
    void updateProfile();
    void updateProfileFailure();
    void updateAutoUpdatePreference();
    void updateAutoUpdatePreferenceFailure();
    void logout();
    void restoredSessionMeetsTheBackend_data();
    void restoredSessionMeetsTheBackend();

    void googleWithoutClientId();
    void googlePlatformErrors_data();
    void googlePlatformErrors();

    void analyticsNeverHoldsUpOrFails_data();
    void analyticsNeverHoldsUpOrFails();
    void signInWithoutInternetForAnalytics();
    void otherSignInAbandonsWaitingGoogleFlow_data();
    void otherSignInAbandonsWaitingGoogleFlow();
    void failedTokenDeleteIsRetriedAtStart();
};

// ---------------------------------------------------------------- sign-in, registration, Google

void TstAuthProvider::signIn_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("extra"); // appended to the answer object
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("event");
    const QJsonObject emailBody{{"email", "asha@shop.in"}, {"password", "pw-Secret1"}};
    const QJsonObject googleBody{{"idToken", "google-id-token-1"}, {"shopType", "General Store"}};
    QTest::newRow("login") << "login" << QByteArray() << QStringList{"email", "password"} << emailBody
                           << "event:login{method=email}";
    QJsonObject registerBody = emailBody;
    registerBody.insert("name", "Asha");
    registerBody.insert("shopType", "Kirana");
    QTest::newRow("register") << "register" << QByteArray() << QStringList{"name", "email", "password", "shopType"}
                              << registerBody << "event:sign_up{method=email}";
    const QStringList googleKeys{"idToken", "shopType"};
    QTest::newRow("google, new user") << "google" << QByteArray(R"(,"isNewUser":true)") << googleKeys << googleBody
                                      << "event:sign_up{method=google}";
    QTest::newRow("google, existing user") << "google" << QByteArray(R"(,"isNewUser":false)") << googleKeys
                                           << googleBody << "event:login{method=google}";
    QTest::newRow("google, isNewUser as text") << "google" << QByteArray(R"(,"isNewUser":"true")") << googleKeys
                                               << googleBody << "event:login{method=google}";
}

void TstAuthProvider::signIn()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, extra);
    QFETCH(QStringList, keys);
    QFETCH(QJsonObject, body);
    QFETCH(QString, event);
    AuthFixture t;
    bool loadingDuringCall = false;
    const QByteArray answer = R"({"_id":"u1","token":"tok-A","name":"Asha","role":"admin","shopType":"Kirana")"
        + extra + "}";
    t.api.server.on("POST", pathOf(op), [&](const Request &) {
        loadingDuringCall = t.auth.isLoading();
        return Response::json(op == "register" ? 201 : 200, answer);
    });
    QSignalSpy changed(&t.auth, &AuthProvider::changed);

    await(t.start(op));

    QCOMPARE(t.api.server.requests().size(), 1);
    const Request request = t.api.server.last();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, pathOf(op));
    QCOMPARE(topLevelKeys(request.body), keys);
    QCOMPARE(request.json().toObject(), body);
    QVERIFY(!request.hasHeader("Authorization"));
    if (op == "google")
        QCOMPARE(t.browser.clientIds, QStringList{kClientId});

    QVERIFY(loadingDuringCall);
    QVERIFY(!t.auth.isLoading());
    QVERIFY(changed.count() >= 2);
    QVERIFY(t.auth.isAuthenticated());
    QCOMPARE(t.auth.token(), std::optional<QString>("tok-A"));
    QCOMPARE(t.auth.userId(), std::optional<QString>("u1"));
    QCOMPARE(t.auth.user()->value("name").toString(), QStringLiteral("Asha"));

    // The token goes to the protected store only.
    QCOMPARE(t.storedToken(), QStringLiteral("tok-A"));
    QCOMPARE(t.api.client.token().current(), QStringLiteral("tok-A"));
    QVERIFY(!t.api.prefs.contains("token"));
    QCOMPARE(t.api.prefs.string("userId"), QStringLiteral("u1"));
    const QJsonObject storedUser = parseObject(t.api.prefs.string("user"));
    QCOMPARE(storedUser.value("_id").toString(), QStringLiteral("u1"));
    QCOMPARE(storedUser.value("shopType").toString(), QStringLiteral("Kirana"));
    QVERIFY(!storedUser.contains("token"));
    QCOMPARE(t.api.prefs.value("isAuthenticated"), QVariant(true));

    QCOMPARE(t.analytics.calls, (QStringList{"userId=u1", "role=admin", "shop_type=Kirana",
                                             "account_status=active", event}));

    // Later requests carry the new session.
    t.api.server.on("GET", "/api/products", Response::json(200, "[]"));
    await(t.api.client.get("/products"));
    QCOMPARE(t.api.server.last().header("Authorization"), QByteArray("Bearer tok-A"));
}

void TstAuthProvider::signInFailure_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text"); // empty: any text
    QTest::newRow("wrong password") << "login" << 401 << QByteArray(R"({"message":"Invalid email or password"})")
                                    << "ApiException" << "Invalid email or password";
    QTest::newRow("answer without token") << "login" << 200 << QByteArray(R"({"_id":"u1","name":"Asha"})")
                                          << "" << "";
    QTest::newRow("answer without id") << "login" << 200 << QByteArray(R"({"token":"tok-A"})") << "" << "";
    QTest::newRow("email taken") << "register" << 400 << QByteArray(R"({"message":"Email already registered"})")
                                 << "ApiException" << "Email already registered";
    QTest::newRow("google, server down") << "google" << 503 << QByteArray("down") << "ServerException"
                                         << "Server is currently unavailable. Please try again later.";
    QTest::newRow("google, answer without token") << "google" << 200 << QByteArray(R"({"_id":"u1"})") << "" << "";
}

void TstAuthProvider::signInFailure()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, type);
    QFETCH(QString, text);
    AuthFixture t;
    int expiryRuns = 0;
    t.api.client.setOnUnauthorized([&expiryRuns]() -> QCoro::Task<void> {
        ++expiryRuns;
        co_return;
    });
    bool loadingDuringCall = false;
    t.api.server.on("POST", pathOf(op), [&](const Request &) {
        loadingDuringCall = t.auth.isLoading();
        return Response::json(status, answer);
    });
    QSignalSpy changed(&t.auth, &AuthProvider::changed);

    const Failure failure = failureOf([&] { await(t.start(op)); });
    QVERIFY(!failure.ok());
    if (!type.isEmpty())
        QCOMPARE(failure.type, type);
    if (!text.isEmpty())
        QCOMPARE(failure.text, text);

    QVERIFY(loadingDuringCall);
    QVERIFY(!t.auth.isLoading());
    // Busy, (Google: back from the browser,) done.
    QCOMPARE(changed.count(), op == "google" ? 3 : 2);
    QVERIFY(!t.auth.isAuthenticated());
    QVERIFY(t.storedToken().isEmpty());
    QVERIFY(!t.api.prefs.contains("isAuthenticated"));
    QVERIFY(!t.analytics.calls.join(' ').contains("event:"));
    QCOMPARE(expiryRuns, 0);
}

// ---------------------------------------------------------------- restoring the session

void TstAuthProvider::checkAuth_data()
{
    QTest::addColumn<QString>("credential"); // protected store "token"
    QTest::addColumn<QString>("prefToken");  // preference "token" of an earlier installation
    QTest::addColumn<QString>("storedUser"); // null: none
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("hasUser");
    const QString cashier = R"({"_id":"u7","role":"cashier","ownerId":"o1","shopType":"Kirana"})";
    QTest::newRow("token and user") << "tok-R" << "" << cashier << true << "tok-R" << "cashier" << true;
    QTest::newRow("token without user") << "tok-R" << "" << QString() << true << "tok-R" << "admin" << false;
    QTest::newRow("user text not an object") << "tok-R" << "" << "[1,2]" << true << "tok-R" << "admin" << false;
    QTest::newRow("user text not JSON") << "tok-R" << "" << "{broken" << true << "tok-R" << "admin" << false;
    QTest::newRow("no token") << "" << "" << cashier << false << "" << "admin" << false;
    QTest::newRow("token in preferences") << "" << "tok-L" << cashier << true << "tok-L" << "cashier" << true;
    QTest::newRow("token in stored user") << "" << ""
                                          << R"({"_id":"u7","role":"cashier","token":"tok-U"})"
                                          << true << "tok-U" << "cashier" << true;
    QTest::newRow("legacy token beside credential") << "tok-R" << "tok-L" << cashier << true << "tok-R" << "cashier"
                                                    << true;
}

void TstAuthProvider::checkAuth()
{
    QFETCH(QString, credential);
    QFETCH(QString, prefToken);
    QFETCH(QString, storedUser);
    QFETCH(bool, authenticated);
    QFETCH(QString, token);
    QFETCH(QString, role);
    QFETCH(bool, hasUser);
    AuthFixture t;
    if (!credential.isEmpty())
        t.api.credentials.m_values.insert("token", credential);
    if (!prefToken.isEmpty())
        t.api.prefs.setValue("token", prefToken);
    t.api.prefs.setValue("userId", "u7");
    if (!storedUser.isNull())
        t.api.prefs.setValue("user", storedUser);
    QSignalSpy changed(&t.auth, &AuthProvider::changed);

    await(t.auth.checkAuth());

    QCOMPARE(t.auth.isAuthenticated(), authenticated);
    QCOMPARE(changed.count(), authenticated ? 1 : 0);
    QCOMPARE(t.auth.token().value_or(QString()), token);
    QCOMPARE(t.auth.role(), role);
    QCOMPARE(t.auth.user().has_value() && !t.auth.user()->isEmpty(), hasUser);
    if (authenticated)
        QCOMPARE(t.auth.userId(), std::optional<QString>("u7"));
    if (hasUser)
        QVERIFY(!t.auth.user()->contains("token"));

    // Whatever was found, the token now lives in the protected store only.
    QCOMPARE(t.storedToken(), token);
    QCOMPARE(t.api.client.token().current(), token);
    QVERIFY(!t.api.prefs.contains("token"));
    if (!storedUser.isNull() && parseObject(storedUser).contains("token")) {
        const QJsonObject rest = parseObject(t.api.prefs.string("user"));
        QVERIFY(!rest.contains("token"));
        QCOMPARE(rest.value("role").toString(), QStringLiteral("cashier"));
    }
    if (hasUser)
        QCOMPARE(t.analytics.calls.value(0), QStringLiteral("userId=u7"));
}

void TstAuthProvider::roleGetters_data()
{
    QTest::addColumn<QString>("userJson"); // null: no stored record
    QTest::addColumn<QString>("userId");   // null: none stored
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("isAdmin");
    QTest::addColumn<bool>("isSuperAdmin");
    QTest::addColumn<QString>("ownerId"); // null: none
    QTest::addColumn<bool>("autoUpdate");
    QTest::newRow("admin") << R"({"role":"admin"})" << "u1" << "admin" << true << false << "u1" << false;
    QTest::newRow("cashier with owner") << R"({"role":"cashier","ownerId":"o9"})" << "u2" << "cashier" << false
                                        << false << "o9" << false;
    QTest::newRow("super admin") << R"({"role":"super_admin"})" << "u3" << "super_admin" << false << true << "u3"
                                 << false;
    QTest::newRow("missing role") << "{}" << "u4" << "admin" << true << false << "u4" << false;
    QTest::newRow("no record") << QString() << "u5" << "admin" << true << false << "u5" << false;
    QTest::newRow("no id, no owner") << "{}" << QString() << "admin" << true << false << QString() << false;
    QTest::newRow("auto-update true") << R"({"autoUpdateEnabled":true})" << "u6" << "admin" << true << false << "u6"
                                      << true;
    QTest::newRow("auto-update as text") << R"({"autoUpdateEnabled":"true"})" << "u6" << "admin" << true << false
                                         << "u6" << false;
    QTest::newRow("auto-update false") << R"({"autoUpdateEnabled":false})" << "u6" << "admin" << true << false << "u6"
                                       << false;
}

void TstAuthProvider::roleGetters()
{
    QFETCH(QString, userJson);
    QFETCH(QString, userId);
    QFETCH(QString, role);
    QFETCH(bool, isAdmin);
    QFETCH(bool, isSuperAdmin);
    QFETCH(QString, ownerId);
    QFETCH(bool, autoUpdate);
    AuthFixture t;
    t.restore("tok-R", userId, userJson);
    QVERIFY(t.auth.isAuthenticated());
    QCOMPARE(t.auth.role(), role);
    QCOMPARE(t.auth.isAdmin(), isAdmin);
    QCOMPARE(t.auth.isSuperAdmin(), isSuperAdmin);
    QCOMPARE(t.auth.accountOwnerId(), ownerId.isNull() ? std::nullopt : std::optional<QString>(ownerId));
    QCOMPARE(t.auth.autoUpdateEnabled(), autoUpdate);
}

// The shop's details from the restored record: a backend that knows none of them, nulls and
// numbers where text belongs, and a cashier's record carrying the owner's.
void TstAuthProvider::shopDetails_data()
{
    QTest::addColumn<QString>("userJson"); // null: no stored record
    QTest::addColumn<QStringList>("details"); // legal name, address, state, GSTIN, UPI ID, payee
    const QStringList none{"", "", "", "", "", ""};
    QTest::newRow("no record") << QString() << none;
    QTest::newRow("backend without them") << R"({"_id":"u1","role":"admin"})" << none;
    QTest::newRow("unset ones answered empty")
        << R"({"shopLegalName":"","shopAddress":"","shopState":"","gstin":"","upiId":"","upiPayeeName":""})" << none;
    QTest::newRow("nulls") << R"({"shopLegalName":null,"shopState":null,"gstin":null})" << none;
    QTest::newRow("a state code sent as a number") << R"({"shopState":7})" << QStringList{"", "", "7", "", "", ""};
    QTest::newRow("cashier with the owner's")
        << R"({"role":"cashier","ownerId":"o9","shopLegalName":"Corner Stores LLP","shopAddress":"1 MG Road\nBengaluru",
               "shopState":"29","gstin":"29AAGCB7383J1Z4","upiId":"corner@okbank","upiPayeeName":"Corner Stores"})"
        << QStringList{"Corner Stores LLP", "1 MG Road\nBengaluru", "29", "29AAGCB7383J1Z4", "corner@okbank", "Corner Stores"};
}

void TstAuthProvider::shopDetails()
{
    QFETCH(QString, userJson);
    QFETCH(QStringList, details);
    AuthFixture t;
    t.restore("tok-R", "u1", userJson);
    const ShopDetails shop = t.auth.shopDetails();
    QCOMPARE((QStringList{shop.legalName, shop.address, shop.state, shop.gstin, shop.upiId, shop.upiPayeeName}), details);
}

// ---------------------------------------------------------------- profile and preferences

void TstAuthProvider::updateProfile_data()
{
    QTest::addColumn<QString>("shopType");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("token");
    QTest::newRow("answer without token, no shop type")
        << "" << QByteArray(R"({"name":"Asha K","phone":"9845012345"})")
        << QStringList{"name", "email", "phone"} << "tok-old";
    QTest::newRow("new shop type and token")
        << "Pharmacy" << QByteArray(R"({"name":"Asha K","phone":"9845012345","shopType":"Pharmacy","token":"tok-new","_id":"u1"})")
        << QStringList{"name", "email", "phone", "shopType"} << "tok-new";
}

void TstAuthProvider::updateProfile()
{
    QFETCH(QString, shopType);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, keys);
    QFETCH(QString, token);
    AuthFixture t;
    t.restore("tok-old", "u1", R"({"_id":"u1","name":"Asha","email":"asha@shop.in","role":"admin","shopType":"Kirana"})");
    bool busyDuringCall = false;
    t.api.server.on("PUT", "/api/auth/profile", [&](const Request &) {
        busyDuringCall = t.auth.isUpdatingProfile();
        return Response::json(200, answer);
    });
    QSignalSpy changed(&t.auth, &AuthProvider::changed);

    await(t.auth.updateProfile("Asha K", "asha@shop.in", "9845012345", shopType));

    const Request request = t.api.server.last();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.path, QStringLiteral("/api/auth/profile"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-old"));
    QCOMPARE(topLevelKeys(request.body), keys);
    QCOMPARE(request.json()["name"].toString(), QStringLiteral("Asha K"));
    QCOMPARE(request.json()["phone"].toString(), QStringLiteral("9845012345"));

    QVERIFY(busyDuringCall);
    QVERIFY(!t.auth.isUpdatingProfile());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(t.auth.token(), std::optional<QString>(token));
    QCOMPARE(t.storedToken(), token);
    QCOMPARE(t.api.client.token().current(), token);

    // Merged: old members stay unless the answer overwrote them.
    const QJsonObject user = *t.auth.user();
    QCOMPARE(user.value("name").toString(), QStringLiteral("Asha K"));
    QCOMPARE(user.value("role").toString(), QStringLiteral("admin"));
    QCOMPARE(user.value("email").toString(), QStringLiteral("asha@shop.in"));
    QCOMPARE(user.value("shopType").toString(), shopType.isEmpty() ? QStringLiteral("Kirana") : shopType);
    QJsonObject expectedStored = user;
    expectedStored.remove("token");
    QCOMPARE(parseObject(t.api.prefs.string("user")), expectedStored);
    QCOMPARE(t.api.prefs.string("userId"), QStringLiteral("u1"));
    QVERIFY(!t.api.prefs.contains("token"));

    QCOMPARE(t.analytics.calls.value(0), QStringLiteral("userId=u1"));
    QCOMPARE(t.analytics.calls.last(), QStringLiteral("event:profile_updated{}"));
}

void TstAuthProvider::updateProfileFailure()
{
    AuthFixture t;
    const QString stored = R"({"_id":"u1","name":"Asha","role":"admin"})";
    t.restore("tok-old", "u1", stored);
    t.api.server.on("PUT", "/api/auth/profile", Response::json(409, R"({"message":"Email already in use"})"));
    QSignalSpy changed(&t.auth, &AuthProvider::changed);

    const Failure failure = failureOf([&] { await(t.auth.updateProfile("Asha", "taken@shop.in", "", "")); });
    QCOMPARE(failure.type, QStringLiteral("ApiException"));
    QCOMPARE(failure.text, QStringLiteral("Email already in use"));
    QVERIFY(!t.auth.isUpdatingProfile());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(t.auth.user()->value("name").toString(), QStringLiteral("Asha"));
    QCOMPARE(parseObject(t.api.prefs.string("user")), parseObject(stored));
    QVERIFY(t.analytics.calls.isEmpty());
}

void TstAuthProvider::updateAutoUpdatePreference()
{
    AuthFixture t;
    t.restore("tok-old", "u1", R"({"_id":"u1","name":"Asha","role":"cashier","ownerId":"o1"})");
    t.api.server.on("PUT", "/api/auth/preferences", Response::json(200, R"({"_id":"u1","autoUpdateEnabled":true})"));
    QSignalSpy changed(&t.auth, &AuthProvider::changed);

    await(t.auth.updateAutoUpdatePreference(true));

    const Request request = t.api.server.last();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.path, QStringLiteral("/api/auth/preferences"));
    QCOMPARE(request.json().toObject(), (QJsonObject{{"autoUpdateEnabled", true}}));
    QVERIFY(t.auth.autoUpdateEnabled());
    QCOMPARE(t.auth.role(), QStringLiteral("cashier"));
    QCOMPARE(t.auth.accountOwnerId(), std::optional<QString>("o1"));
    QCOMPARE(changed.count(), 1);
    const QJsonObject stored = parseObject(t.api.prefs.string("user"));
    QCOMPARE(stored.value("autoUpdateEnabled"), QJsonValue(true));
    QCOMPARE(stored.value("name").toString(), QStringLiteral("Asha"));
}

void TstAuthProvider::updateAutoUpdatePreferenceFailure()
{
    AuthFixture t;
    const QString stored = R"({"_id":"u1","name":"Asha","autoUpdateEnabled":true})";
    t.restore("tok-old", "u1", stored);
    t.api.server.on("PUT", "/api/auth/preferences", Response::json(500, R"({"message":"Could not save"})"));
    QSignalSpy changed(&t.auth, &AuthProvider::changed);

    const Failure failure = failureOf([&] { await(t.auth.updateAutoUpdatePreference(false)); });
    QCOMPARE(failure.type, QStringLiteral("ServerException"));
    QCOMPARE(failure.text, QStringLiteral("Could not save"));
    QVERIFY(t.auth.autoUpdateEnabled());
    QCOMPARE(parseObject(t.api.prefs.string("user")), parseObject(stored));
    QCOMPARE(changed.count(), 0);
}

// ---------------------------------------------------------------- sign-out

// Starting with a stored session: only a rejection ends it; a backend out of reach (or failing)
// leaves the user signed in, offline.
void TstAuthProvider::restoredSessionMeetsTheBackend_data()
{
    QTest::addColumn<QString>("backend"); // refused, hang, or an HTTP status
    QTest::addColumn<int>("outcome");     // AuthProvider::SessionCheck
    QTest::addColumn<bool>("signedIn");
    using C = AuthProvider::SessionCheck;
    QTest::newRow("connection refused") << "refused" << int(C::Offline) << true;
    QTest::newRow("time-out") << "hang" << int(C::Offline) << true;
    QTest::newRow("500") << "500" << int(C::Offline) << true;
    QTest::newRow("503") << "503" << int(C::Offline) << true;
    QTest::newRow("401") << "401" << int(C::Refused) << false;
    QTest::newRow("403") << "403" << int(C::Refused) << false;
    QTest::newRow("200") << "200" << int(C::Confirmed) << true;
    QTest::newRow("404, a backend without the call") << "404" << int(C::Confirmed) << true;
}

void TstAuthProvider::restoredSessionMeetsTheBackend()
{
    QFETCH(QString, backend);
    QFETCH(int, outcome);
    QFETCH(bool, signedIn);
    AuthFixture t;
    int expiries = 0;
    t.api.client.setOnUnauthorized([&]() -> QCoro::Task<void> {
        ++expiries;
        co_await t.auth.logout();
    });
    t.restore("tok-old", "u1", R"({"_id":"u1","role":"cashier"})");
    t.api.client.setTimeout(std::chrono::milliseconds(200));
    if (backend == "refused") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        await(t.api.client.persistUserServerUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    } else if (backend == "hang") {
        Response hang;
        hang.hang = true;
        t.api.server.on("GET", "/api/auth/profile", hang);
    } else {
        t.api.server.on("GET", "/api/auth/profile", Response::json(backend.toInt(), R"({"message":"no"})"));
    }

    const AuthProvider::SessionCheck check = await(t.auth.confirmSession());

    QCOMPARE(int(check), outcome);
    QCOMPARE(t.auth.isAuthenticated(), signedIn);
    QCOMPARE(t.auth.isOffline(), outcome == int(AuthProvider::SessionCheck::Offline));
    QCOMPARE(expiries, signedIn ? 0 : 1);
    if (backend != "refused" && backend != "hang") {
        QCOMPARE(t.api.server.last().path, QString("/api/auth/profile"));
        QCOMPARE(t.api.server.last().header("authorization"), QByteArray("Bearer tok-old"));
    }
    if (signedIn) {
        QCOMPARE(t.auth.role(), QString("cashier")); // the stored record stands
        QCOMPARE(t.storedToken(), QString("tok-old"));
    } else {
        QVERIFY(t.storedToken().isEmpty());
    }
    // Signed out, there is nothing to ask.
    await(t.auth.logout());
    QCOMPARE(await(t.auth.confirmSession()), AuthProvider::SessionCheck::None);
    QVERIFY(!t.auth.isOffline());
}

void TstAuthProvider::logout()
{
    AuthFixture t;
    t.restore("tok-old", "u1", R"({"_id":"u1","role":"super_admin"})");
    t.api.prefs.setValue("isAuthenticated", true);
    t.api.prefs.setValue("themeMode", "dark");
    const QString server = t.api.client.serverUrl();
    QSignalSpy changed(&t.auth, &AuthProvider::changed);

    await(t.auth.logout());

    QVERIFY(!t.auth.isAuthenticated());
    QCOMPARE(t.auth.token(), std::nullopt);
    QCOMPARE(t.auth.userId(), std::nullopt);
    QCOMPARE(t.auth.user(), std::nullopt);
    QCOMPARE(t.auth.role(), QStringLiteral("admin"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!t.api.credentials.m_values.contains("token"));
    QVERIFY(t.api.client.token().current().isEmpty());
    QVERIFY(!t.api.prefs.contains("userId"));
    QVERIFY(!t.api.prefs.contains("user"));
    QCOMPARE(t.api.prefs.value("isAuthenticated"), QVariant(false));
    QCOMPARE(t.api.prefs.string("themeMode"), QStringLiteral("dark"));
    QCOMPARE(t.api.client.serverUrl(), server);
    QCOMPARE(t.analytics.calls, (QStringList{"event:logout{}", "userId=<null>", "role=<null>", "shop_type=<null>",
                                             "account_status=<null>"}));

    t.api.server.on("GET", "/api/products", Response::json(200, "[]"));
    await(t.api.client.get("/products"));
    QVERIFY(!t.api.server.last().hasHeader("Authorization"));
}

// ---------------------------------------------------------------- Google sign-in failures

void TstAuthProvider::googleWithoutClientId()
{
    AuthFixture t;
    t.auth.setGoogleClientId(QString());
    QSignalSpy changed(&t.auth, &AuthProvider::changed);

    const Failure failure = failureOf([&] { await(t.auth.googleLogin()); });
    QCOMPARE(failure.type, QStringLiteral("PlainError"));
    QVERIFY2(failure.text.startsWith("Exception: Missing GOOGLE_WINDOWS_CLIENT_ID."), qPrintable(failure.text));
    QVERIFY(t.browser.clientIds.isEmpty());
    QVERIFY(t.api.server.requests().isEmpty());
    QVERIFY(!t.auth.isLoading());
    QCOMPARE(changed.count(), 2);
    QVERIFY(!t.auth.isAuthenticated());
}

void TstAuthProvider::googlePlatformErrors_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text"); // empty: ends quietly
    QTest::addColumn<bool>("exact");   // otherwise: text is a prefix
    const QString developer = QStringLiteral(
        "Exception: Google Sign-In failed with DEVELOPER_ERROR (code 10). Your app signing certificate does not "
        "match Firebase OAuth config.");
    const QString network = QStringLiteral(
        "Exception: Google Sign-In failed with network_error (ApiException: 7). Verify internet access, Google Play "
        "Services availability, and Android Firebase setup");
    QTest::newRow("cancelled") << "CANCELED" << "" << "" << true;
    QTest::newRow("cancelled, lower case") << "canceled" << "closed" << "" << true;
    QTest::newRow("network_error") << "network_error" << "" << network << false;
    QTest::newRow("code 10") << "10" << "" << developer << false;
    QTest::newRow("developer_error") << "developer_error" << "" << developer << false;
    QTest::newRow("message with 10") << "sign_in_failed" << "com.google.android.gms.common.api.ApiException: 10"
                                     << developer << false;
    QTest::newRow("message with :10") << "sign_in_failed" << "status:10" << developer << false;
    QTest::newRow("message DEVELOPER_ERROR") << "sign_in_failed" << "Status{DEVELOPER_ERROR}" << developer << false;
    QTest::newRow("NETWORK_ERROR upper case") << "NETWORK_ERROR" << ""
                                              << "Exception: Google Sign-In failed: NETWORK_ERROR" << true;
    QTest::newRow("other code with message") << "popup_closed" << "Window closed by user"
                                             << "Exception: Google Sign-In failed: popup_closed Window closed by user"
                                             << true;
    QTest::newRow("other code without message") << "access_denied" << ""
                                                << "Exception: Google Sign-In failed: access_denied" << true;
}

void TstAuthProvider::googlePlatformErrors()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QFETCH(bool, exact);
    AuthFixture t;
    t.browser.error = GoogleSignInError(code, message);
    QSignalSpy changed(&t.auth, &AuthProvider::changed);

    bool signedIn = true;
    const Failure failure = failureOf([&] { signedIn = await(t.auth.googleLogin()); });
    if (text.isEmpty()) {
        QVERIFY2(failure.ok(), qPrintable(failure.text));
        QVERIFY(!signedIn);
    } else {
        QCOMPARE(failure.type, QStringLiteral("PlainError"));
        if (exact)
            QCOMPARE(failure.text, text);
        else
            QVERIFY2(failure.text.startsWith(text), qPrintable(failure.text));
    }
    QCOMPARE(t.browser.clientIds, QStringList{kClientId});
    QVERIFY(t.api.server.requests().isEmpty());
    QVERIFY(!t.auth.isLoading());
    QCOMPARE(changed.count(), 2);
    QVERIFY(!t.auth.isAuthenticated());
    QVERIFY(t.storedToken().isEmpty());
    QVERIFY(t.analytics.calls.isEmpty());
}

// ---------------------------------------------------------------- analytics stays out of the way

// An analytics back end that fails or never answers changes nothing for the user: each
// operation ends at once with its own result.
void TstAuthProvider::analyticsNeverHoldsUpOrFails_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("hang"); // otherwise: every event fails
    for (const char *op : {"login", "register", "google", "updateProfile", "logout"}) {
        QTest::addRow("%s, failing", op) << QString(op) << false;
        QTest::addRow("%s, never answering", op) << QString(op) << true;
    }
}

void TstAuthProvider::analyticsNeverHoldsUpOrFails()
{
    QFETCH(QString, op);
    QFETCH(bool, hang);
    AuthFixture t;
    t.api.server.setFallback([](const Request &) {
        return Response::json(200, R"({"_id":"u1","token":"tok-A","name":"Asha","role":"admin"})");
    });
    if (op == "updateProfile" || op == "logout")
        t.restore("tok-old", "u1", R"({"_id":"u1","name":"Asha"})");
    t.analytics.events = hang ? FakeAnalytics::Events::Hang : FakeAnalytics::Events::Fail;

    QCoro::Task<void> task = [&]() -> QCoro::Task<void> {
        if (op == "updateProfile")
            return t.auth.updateProfile("Asha", "asha@shop.in", "98765 43210", "");
        if (op == "logout")
            return t.auth.logout();
        return t.start(op);
    }();
    // Nothing waits for analytics: the operation is over as soon as the backend answered.
    QTRY_VERIFY(task.isReady());
    const Failure failure = failureOf([&] { await(std::move(task)); });
    QVERIFY2(failure.ok(), qPrintable(failure.text));
    QCOMPARE(t.auth.isAuthenticated(), op != "logout");
    QVERIFY(!t.auth.isLoading());
    QVERIFY(!t.auth.isUpdatingProfile());
    if (op != "logout")
        QCOMPARE(t.storedToken(), QStringLiteral("tok-A"));
    QVERIFY(!t.analytics.calls.isEmpty()); // it was told, all the same
    emit t.analytics.gate.opened();
}

// A build with analytics configured, in a shop whose network does not reach the internet.
void TstAuthProvider::signInWithoutInternetForAnalytics()
{
    Ga4AnalyticsBackend offline("G-TEST", "s3cret", QUrl(QStringLiteral("http://127.0.0.1:%1/mp/collect").arg(closedPort())),
                                "client-1");
    AuthFixture t(&offline);
    t.api.server.on("POST", "/api/auth/login",
                    Response::json(200, R"({"_id":"u1","token":"tok-A","name":"Asha","role":"admin"})"));

    await(t.auth.login("asha@shop.in", "pw-Secret1"));
    QVERIFY(t.auth.isAuthenticated());
    QCOMPARE(t.storedToken(), QStringLiteral("tok-A"));
    auto signOut = t.auth.logout();
    QVERIFY(signOut.isReady()); // no analytics request to wait for
    await(std::move(signOut));
    QVERIFY(!t.auth.isAuthenticated());
}

// A Google flow the user left open in the browser does not hold the sign-in screen: e-mail
// sign-in, registration or pressing Google again abandons it.
void TstAuthProvider::otherSignInAbandonsWaitingGoogleFlow_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("e-mail sign-in") << "login";
    QTest::newRow("registration") << "register";
    QTest::newRow("Google again") << "google";
}

void TstAuthProvider::otherSignInAbandonsWaitingGoogleFlow()
{
    QFETCH(QString, next);
    AuthFixture t;
    t.browser.waiting = true;
    t.api.server.setFallback([](const Request &) {
        return Response::json(200, R"({"_id":"u1","token":"tok-A","name":"Asha","role":"admin"})");
    });
    std::optional<bool> firstResult;
    auto first = [](AuthProvider *a, std::optional<bool> *result) -> QCoro::Task<void> {
        *result = co_await a->googleLogin();
    }(&t.auth, &firstResult);
    QCOMPARE(t.browser.open, 1);
    QVERIFY(t.auth.isLoading());
    QVERIFY(t.auth.isAwaitingBrowser());

    auto second = t.start(next);
    // The earlier flow ends as a cancel, quietly.
    QTRY_VERIFY(first.isReady());
    await(std::move(first));
    QCOMPARE(firstResult, std::optional<bool>(false));
    QCOMPARE(t.browser.abandonCalls, 1);
    if (next == "google") {
        QTRY_COMPARE(t.browser.open, 1); // the new flow, alone
        QVERIFY(t.auth.isLoading()); // the ended flow did not clear the busy state of the new one
        emit t.browser.answered.opened();
    }
    QTRY_VERIFY(second.isReady());
    await(std::move(second));
    QCOMPARE(t.browser.open, 0);
    QVERIFY(t.auth.isAuthenticated());
    QVERIFY(!t.auth.isLoading());
    QVERIFY(!t.auth.isAwaitingBrowser());
    QCOMPARE(t.api.server.requests().size(), 1);
    QCOMPARE(t.api.server.last().path, pathOf(next));
}

namespace {
// A protected store whose delete fails while `failDeletes` is set (a locked keychain).
class StubbornStore : public MemoryCredentialStore {
public:
    bool failDeletes = true;
    QCoro::Task<void> remove(QString key) override
    {
        if (failDeletes)
            throw std::runtime_error("keychain locked");
        m_values.remove(key);
        co_return;
    }
};
} // namespace

void TstAuthProvider::failedTokenDeleteIsRetriedAtStart()
{
    AuthFixture t;
    StubbornStore store;
    t.api.client.token().setStore(&store);
    store.m_values.insert("token", "tok-old");
    t.api.prefs.setValue("userId", "u1");
    await(t.auth.checkAuth());
    QVERIFY(t.auth.isAuthenticated());

    await(t.auth.logout());
    QVERIFY(!t.auth.isAuthenticated());
    QVERIFY(t.api.client.token().current().isEmpty());
    QCOMPARE(store.m_values.value("token"), QStringLiteral("tok-old")); // still there, for now
    QCOMPARE(t.api.prefs.value("pendingTokenDelete"), QVariant(true));

    // The next start: the keychain is still locked. The old session is not brought back.
    AuthProvider locked(t.api.client, &t.api.prefs, &t.browser);
    await(locked.checkAuth());
    QVERIFY(!locked.isAuthenticated());
    QVERIFY(t.api.client.token().current().isEmpty());
    QCOMPARE(t.api.prefs.value("pendingTokenDelete"), QVariant(true));

    // The start after: the delete goes through.
    store.failDeletes = false;
    AuthProvider next(t.api.client, &t.api.prefs, &t.browser);
    await(next.checkAuth());
    QVERIFY(!next.isAuthenticated());
    QVERIFY(!store.m_values.contains("token"));
    QVERIFY(!t.api.prefs.contains("pendingTokenDelete"));
    t.api.client.token().setStore(&t.api.credentials);
}

QTEST_MAIN(TstAuthProvider)
#include "tst_authprovider.moc"
