// Server setup, splash routing, sign-in and registration screen models.
#include "TestSupport.h"
#include "auth/AuthScreenModel.h"
#include "platform/QuietPlatform.h"
#include "providers/AuthProvider.h"
#include "setup/ServerUrlSetupModel.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include "splash/SplashModel.h"
#include <QCoroSignal>
#include <QtTest>

namespace {
// A browser the user never comes back from, until the app abandons the flow.
class AbandonableBrowser : public QObject, public BrowserSignIn {
    Q_OBJECT
public:
    // True only while the flow is suspended in the browser step, so a test can tell that sign-in
    // really got that far before it acts.
    bool waiting = false;
    // Never yields a token: the coroutine stays suspended until abandoned() is emitted, then ends
    // by throwing with the code CANCELED. A test that awaits this without anything calling
    // abandon() would hang.
    QCoro::Task<QString> googleIdToken(QString) override
    {
        waiting = true;
        // The signal is listened for only from this await on, so an abandon() issued earlier would
        // be lost. Setting the flag just before it tells the test when abandoning can take effect.
        co_await qCoro(this, &AbandonableBrowser::abandoned);
        waiting = false;
        throw GoogleSignInError(QStringLiteral("CANCELED"), QString());
    }
    void abandon() override { emit abandoned(); }
signals:
    void abandoned();
};

// A sign-in screen model wired to a session, a page stack holding `pages` and a message bar.
template<typename Model>
struct ScreenFixture {
    // Declaration order matters twice. The model is destroyed first, before the provider,
    // navigator and message bar it holds pointers to, and the tests unpack the struct by position
    // as auth, navigator, messages, model.
    AuthProvider auth;
    Navigator navigator;
    MessageBar messages;
    Model model;
    // `browser` may be null for tests that never start Google sign-in. The pages are pushed in
    // list order, so the last one is the current page when the test begins.
    ScreenFixture(ApiFixture &api, BrowserSignIn *browser, const QStringList &pages) : auth(api.client, &api.prefs, browser)
    {
        for (const QString &page : pages)
            navigator.push(page);
        model.setAuth(&auth);
        model.setContext({.navigator = &navigator, .messages = &messages, .api = &api.client});
    }
};
}

// QtTest runs each private slot as a test, once per row of the slot with the same name plus _data.
// Every test builds its own fixtures, so no session, page or stored address carries over between
// rows.
class StartScreens : public QObject {
    Q_OBJECT
private slots:
    void setupSave_data();
    void setupSave();
    void splashDestination_data();
    void splashDestination();
    void splashWaitsTwoSecondsAfterFirstFrame();
    void loginValidation_data();
    void loginValidation();
    void loginOutcomes_data();
    void loginOutcomes();
    void googleOutcomes_data();
    void googleOutcomes();
    void emailSignInWhileGoogleWaitsInTheBrowser();
    void registerValidation_data();
    void registerValidation();
    void registerOutcomes();
    void legalLinks_data();
    void legalLinks();
};

void StartScreens::setupSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");   // empty: nothing stored
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("busyAfter");
    QTest::newRow("empty") << "" << "" << "Please enter a server URL" << false;
    QTest::newRow("blank") << "   " << "" << "Please enter a server URL" << false;
    QTest::newRow("host and port") << " 192.168.1.20:3000/ " << "http://192.168.1.20:3000" << "" << true;
    // An existing scheme is kept, but a trailing /api is cut off, because the stored value is the
    // server base and not the API path.
    QTest::newRow("with /api") << "https://pos.example.com/api" << "https://pos.example.com" << "" << true;
    // The message names the normalised text: the trailing "/" is dropped before the check.
    QTest::newRow("scheme only") << "http://" << "" << "Invalid server URL format: http:/" << false;
}

void StartScreens::setupSave()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, error);
    QFETCH(bool, busyAfter);
    ApiFixture api;
    // Taken before saving so that a rejected address can be shown to leave the earlier preference
    // untouched, rather than cleared.
    const QString before = api.prefs.string("api_server_base_url");
    Navigator navigator;
    ServerUrlSetupModel model;
    model.setContext({.navigator = &navigator, .api = &api.client});
    QCOMPARE(model.initialAddress(), ApiService::defaultServerUrl());
    await(model.saveAsync(typed));
    QCOMPARE(model.errorText(), error);
    // Busy stays set after a successful save, when the splash page takes over, and is cleared
    // after a rejected one so the user can correct the text.
    QCOMPARE(model.busy(), busyAfter);
    QCOMPARE(api.prefs.string("api_server_base_url"), stored.isEmpty() ? before : stored);
    if (stored.isEmpty()) {
        QCOMPARE(navigator.depth(), 0);
        // The preference and the running client must agree: a rejected address changes neither, an
        // accepted one changes both at once, without a restart.
        QCOMPARE(api.client.serverUrl(), before);
    } else {
        QCOMPARE(navigator.pages(), QStringList{"SplashScreen"});
        QCOMPARE(api.client.serverUrl(), stored);
    }
    QVERIFY(api.server.requests().isEmpty()); // the setup screen never contacts the backend
}

void StartScreens::splashDestination_data()
{
    QTest::addColumn<QString>("storedToken");
    QTest::addColumn<bool>("storedFlag");
    QTest::addColumn<bool>("restoreFinished");
    QTest::addColumn<QString>("page");
    QTest::newRow("token restored") << "tok" << true << true << "AppHomeScreen";
    QTest::newRow("nothing stored") << "" << false << true << "LoginScreen";
    // The stored flag decides only while the restore is still unfinished: here checkAuth() is
    // never run, so the flag alone leads to the home screen.
    QTest::newRow("flag while restoring") << "" << true << false << "AppHomeScreen";
    // The flag alone must not open a home screen once the restore found no token.
    QTest::newRow("flag without token") << "" << true << true << "LoginScreen";
}

void StartScreens::splashDestination()
{
    QFETCH(QString, storedToken);
    QFETCH(bool, storedFlag);
    QFETCH(bool, restoreFinished);
    QFETCH(QString, page);
    ApiFixture api;
    // The token has to be in the credential store before checkAuth() runs, since that is the call
    // that restores the session from it.
    if (!storedToken.isEmpty())
        api.credentials.m_values.insert("token", storedToken);
    AuthProvider auth(api.client, &api.prefs, nullptr);
    if (restoreFinished)
        await(auth.checkAuth());
    Navigator navigator;
    SplashModel splash;
    splash.setAuth(&auth);
    splash.setContext({.navigator = &navigator});
    splash.setStoredAuthenticated(storedFlag);
    splash.route();
    // The navigator starts empty, so comparing the whole list also proves that routing opens one
    // page and not two.
    QCOMPARE(navigator.pages(), QStringList{page});
}

void StartScreens::splashWaitsTwoSecondsAfterFirstFrame()
{
    Navigator navigator;
    SplashModel splash;
    splash.setContext({.navigator = &navigator});
    QCOMPARE(splash.delay(), 2000);
    // The wait is not started by construction or by setting the context, only by
    // firstFrameShown().
    QVERIFY(!splash.isWaiting());
    splash.firstFrameShown();
    QVERIFY(splash.isWaiting());
    splash.leave(); // leaving cancels the wait: no routing afterwards
    QVERIFY(!splash.isWaiting());
    // Shortened to 10 ms so the second round finishes quickly. It also shows that a wait can be
    // started again after leave().
    splash.setDelay(10);
    splash.firstFrameShown();
    // Retries while the event loop runs, which the timer needs to fire. With no provider set and
    // no stored flag, routing falls back to the login page.
    QTRY_COMPARE(navigator.pages(), QStringList{"LoginScreen"});
}

void StartScreens::loginValidation_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("emailError");
    QTest::addColumn<QString>("passwordError");
    QTest::newRow("both empty") << "" << "" << "Please enter your email" << "Please enter your password";
    QTest::newRow("no at") << "owner.example.com" << "x" << "Please enter a valid email" << "";
    // The address check asks only for an "@" somewhere: "@" alone passes, while
    // "owner.example.com" does not.
    QTest::newRow("at anywhere") << "@" << "x" << "" << "";
    // The password is tested for being empty without trimming, so a single space counts as a
    // password and the request is sent.
    QTest::newRow("blank password kept") << "a@b" << " " << "" << "";
}

void StartScreens::loginValidation()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, emailError);
    QFETCH(QString, passwordError);
    ApiFixture api;
    AuthProvider auth(api.client, &api.prefs, nullptr);
    LoginScreenModel model;
    // No context is set, so this path has to cope without a navigator or message bar, even for the
    // valid rows that go on to send a request.
    model.setAuth(&auth);
    await(model.signInAsync(email, password));
    QCOMPARE(model.errors().value("email").toString(), emailError);
    QCOMPARE(model.errors().value("password").toString(), passwordError);
    const bool valid = emailError.isEmpty() && passwordError.isEmpty();
    // Counting requests proves that validation stops the sign-in before the network: one field
    // error means 0 requests, none means exactly 1.
    QCOMPARE(api.server.requestsTo("POST", "/api/auth/login").size(), valid ? 1 : 0);
}

void StartScreens::loginOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("pages");
    QTest::newRow("signed in") << 200 << QByteArray(R"({"token":"t1","_id":"u1","role":"admin"})") << ""
                               << QStringList{"AppHomeScreen"};
    QTest::newRow("wrong password") << 401 << QByteArray(R"({"message":"Invalid email or password"})")
                                    << "Invalid email or password" << QStringList{"LoginScreen"};
    // With no message in the body, the text shown is built from the status code.
    QTest::newRow("no text") << 401 << QByteArray("") << "Request failed (401)." << QStringList{"LoginScreen"};
}

void StartScreens::loginOutcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QStringList, pages);
    ApiFixture api;
    api.server.on("POST", "/api/auth/login", FakeHttpServer::Response::json(status, body));
    int expiryRuns = 0;
    // A 401 could be taken for an expired session, so the handler counts its runs. It must be a
    // coroutine to match the callback type, hence the bare co_return.
    api.client.setOnUnauthorized([&expiryRuns]() -> QCoro::Task<void> { ++expiryRuns; co_return; });
    ScreenFixture<LoginScreenModel> screen(api, nullptr, {"LoginScreen"});
    auto &[auth, navigator, messages, model] = screen;
    await(model.signInAsync("owner@shop.in", "secret"));
    QCOMPARE(messages.text(), message);
    QCOMPARE(navigator.pages(), pages);
    QCOMPARE(expiryRuns, 0); // a failed sign-in carried no token: never a session expiry
    QVERIFY(!model.loading());
}

void StartScreens::googleOutcomes_data()
{
    QTest::addColumn<QString>("clientId");
    QTest::addColumn<QString>("idToken");
    QTest::addColumn<QString>("message");
    // The depth is 1 in every row, even after signing in, because the home page replaces the login
    // page instead of being pushed on top of it.
    QTest::addColumn<int>("pages");
    QTest::newRow("no client id") << "" << "" << "Google Login Failed: Exception: Missing GOOGLE_WINDOWS_CLIENT_ID." << 1;
    // A sign-in the user closes is not an error: the login page stays and no message appears.
    QTest::newRow("closed by the user") << "client" << "" << "" << 1;
    QTest::newRow("signed in") << "client" << "id-token" << "" << 1;
}

void StartScreens::googleOutcomes()
{
    QFETCH(QString, clientId);
    QFETCH(QString, idToken);
    QFETCH(QString, message);
    QFETCH(int, pages);
    ApiFixture api;
    // The reply marks the account as new, yet the expected page is still the home screen.
    api.server.on("POST", "/api/auth/google-login",
                  FakeHttpServer::Response::json(200, R"({"token":"g1","_id":"u7","isNewUser":true})"));
    ScriptedBrowserSignIn browser;
    browser.idToken = idToken;
    ScreenFixture<LoginScreenModel> screen(api, &browser, {"LoginScreen"});
    auto &[auth, navigator, messages, model] = screen;
    auth.setGoogleClientId(clientId);
    await(model.googleSignInAsync());
    // An expected text is matched as a prefix, leaving its ending free. The empty case needs an
    // exact comparison, since every string starts with an empty one.
    if (message.isEmpty())
        QCOMPARE(messages.text(), QString());
    else
        QVERIFY2(messages.text().startsWith(message), qPrintable(messages.text()));
    QCOMPARE(navigator.depth(), pages);
    QCOMPARE(navigator.currentPage(), idToken.isEmpty() ? QString("LoginScreen") : QString("AppHomeScreen"));
    QCOMPARE(auth.isAuthenticated(), !idToken.isEmpty());
}

// The user opened Google sign-in, then typed e-mail and password instead: the form is not held
// by the flow left open in the browser, and that flow ends without a message.
void StartScreens::emailSignInWhileGoogleWaitsInTheBrowser()
{
    ApiFixture api;
    api.server.on("POST", "/api/auth/login", FakeHttpServer::Response::json(200, R"({"token":"t1","_id":"u1"})"));
    AbandonableBrowser browser;
    ScreenFixture<LoginScreenModel> screen(api, &browser, {"LoginScreen"});
    auto &[auth, navigator, messages, model] = screen;
    auth.setGoogleClientId("client");
    // Not awaited: a QCoro task starts running at once and returns here when it first suspends.
    // The task is kept so that its end can be checked later.
    auto google = model.googleSignInAsync();
    QVERIFY(browser.waiting);
    // Waiting for the browser does not count as loading, which is what leaves the e-mail form
    // usable.
    QVERIFY(!model.loading());
    await(model.signInAsync("asha@shop.in", "secret1"));
    // Nothing in the test calls abandon(), so the Google task can finish only if the e-mail
    // sign-in abandoned the flow. The retry gives the event loop time to resume it.
    QTRY_VERIFY(google.isReady());
    QCOMPARE(messages.text(), QString());
    QCOMPARE(navigator.currentPage(), QString("AppHomeScreen"));
    QVERIFY(auth.isAuthenticated());
    QVERIFY(!model.loading());
    // Only the e-mail login reached the server; the abandoned flow sent nothing.
    QCOMPARE(api.server.requests().size(), 1);
}

void StartScreens::registerValidation_data()
{
    QTest::addColumn<QStringList>("fields"); // name, shop type, email, password, confirmation
    QTest::addColumn<QVariantMap>("errors");
    // There is no confirmation error here, because two empty passwords still match.
    QTest::newRow("all empty") << QStringList{"", "", "", "", ""}
                               << QVariantMap{{"name", "Please enter your name"},
                                              {"shopType", "Please select a shop type"},
                                              {"email", "Please enter your email"},
                                              {"password", "Please enter your password"}};
    // Together with the next row this pins the limit: 5 characters fail, 6 pass.
    QTest::newRow("five characters") << QStringList{"A", "Grocery", "a@b", "12345", "12345"}
                                     << QVariantMap{{"password", "Password must be at least 6 characters"}};
    QTest::newRow("six characters") << QStringList{"A", "Grocery", "a@b", "123456", "123456"} << QVariantMap{};
    QTest::newRow("mismatch") << QStringList{"A", "Pharmacy", "a@b", "123456", "1234567"}
                              << QVariantMap{{"confirmation", "Passwords do not match"}};
}

void StartScreens::registerValidation()
{
    QFETCH(QStringList, fields);
    QFETCH(QVariantMap, errors);
    // Validation needs neither a provider nor a context. The shop type is set on the model
    // beforehand, while the other four fields are passed in, which is why index 1 is missing from
    // the call.
    RegisterScreenModel model;
    model.setShopType(fields[1]);
    QCOMPARE(model.validate(fields[0], fields[2], fields[3], fields[4]), errors.isEmpty());
    // The whole map is compared, so an unexpected extra error fails the row as well as a missing
    // one.
    QCOMPARE(model.errors(), errors);
}

void StartScreens::registerOutcomes()
{
    ApiFixture api;
    int calls = 0;
    // The first call is refused and later ones succeed, so one screen goes through a failure and
    // then a retry.
    api.server.on("POST", "/api/auth/register", [&calls](const FakeHttpServer::Request &) {
        return ++calls == 1 ? FakeHttpServer::Response::json(400, R"({"message":"Email already registered"})")
                            : FakeHttpServer::Response::json(201, R"({"token":"t","_id":"u2","role":"admin"})");
    });
    ScreenFixture<RegisterScreenModel> screen(api, nullptr, {"LoginScreen", "RegisterScreen"});
    auto &[auth, navigator, messages, model] = screen;
    QCOMPARE(model.shopTypes().size(), 10);
    model.setShopType("General Store");
    await(model.signUpAsync(" Asha ", "a@b.in", "secret1", "secret1"));
    QCOMPARE(messages.text(), QString("Registration Failed: Email already registered"));
    // After the refusal the register page is still on top of the login page, ready for another
    // try.
    QCOMPARE(navigator.depth(), 2);
    const QJsonObject sent = api.server.last().json().toObject();
    QCOMPARE(sent.value("name").toString(), QString(" Asha ")); // passed exactly as typed
    QCOMPARE(sent.value("shopType").toString(), QString("General Store"));
    await(model.signUpAsync("Asha", "a@b.in", "secret1", "secret1"));
    QCOMPARE(navigator.pages(), QStringList{"AppHomeScreen"}); // the whole stack replaced
}

void StartScreens::legalLinks_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("opens");
    QTest::newRow("configured server") << true << true;
    QTest::newRow("default address") << false << true;
    QTest::newRow("launcher fails") << true << false;
}

void StartScreens::legalLinks()
{
    QFETCH(bool, configured);
    QFETCH(bool, opens);
    ApiFixture api;
    // Never given an address, so links built from it must use the default server URL.
    ApiService unconfigured;
    RecordingUrlLauncher launcher;
    launcher.result = opens;
    MessageBar messages;
    LoginScreenModel model;
    model.setContext({.messages = &messages, .urlLauncher = &launcher, .api = configured ? &api.client : &unconfigured});
    model.openPrivacyPolicy();
    model.openTerms();
    const QString base = configured ? api.server.url() : ApiService::defaultServerUrl();
    // The launcher records both addresses in call order, even in the row where it reports failure,
    // so a failed first link does not block the second.
    QCOMPARE(launcher.launched,
             (QList<QUrl>{QUrl(base + "/privacy-policy"), QUrl(base + "/terms-and-conditions")}));
    // When launching fails, both calls fail, yet the bar still shows the text for the first link,
    // the privacy policy.
    QCOMPARE(messages.text(), opens ? QString() : "Could not launch " + base + "/privacy-policy");
}

// Supplies the application object and event loop that the timers and coroutines here depend on.
// The moc include after it is required because classes with Q_OBJECT are declared in this source
// file.
QTEST_MAIN(StartScreens)
#include "tst_startscreens.moc"
