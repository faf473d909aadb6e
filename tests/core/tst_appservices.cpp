// Process-wide services of the shell: analytics, connectivity, theme, message bar, navigator,
// dialog host.
#include "TestSupport.h"
#include "platform/DesktopPlatform.h"
#include "platform/QuietPlatform.h"
#include "providers/ThemeProvider.h"
#include "services/AnalyticsService.h"
#include "services/Ga4AnalyticsBackend.h"
#include "services/NetworkService.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include <QGuiApplication>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPalette>
#include <QTcpServer>
#include <QUuid>
#include <QtTest>

namespace {
// Remembers every call in order, as "method args".
class RecordingAnalytics : public AnalyticsBackend {
public:
    // One entry for each call that got through, so a single list comparison checks the wording,
    // the order and the absence of extra calls.
    QStringList calls;
    // When set, enabling collection throws before anything is recorded, so a failed start leaves
    // the list empty.
    bool failEnable = false;
    // The body is a coroutine because of co_return, so the throw is stored in the task and
    // surfaces in whoever awaits it, not at the call itself.
    QCoro::Task<void> setCollectionEnabled(bool enabled) override
    {
        if (failEnable)
            throw std::runtime_error("collection unavailable");
        // A bool goes through arg() as a number, hence "enable 1" for true.
        calls << QStringLiteral("enable %1").arg(enabled);
        co_return;
    }
    QCoro::Task<void> logEvent(QString name, QVariantMap parameters) override
    {
        QStringList params;
        // QVariantMap iterates in key order, not insertion order. The recorded parameters are
        // therefore alphabetical, as in item_count, payment_method, status, value, and expected
        // strings must be written that way.
        for (auto it = parameters.begin(); it != parameters.end(); ++it)
            params << it.key() + "=" + it.value().toString();
        calls << "event " + name + " " + params.join(",");
        co_return;
    }
    QCoro::Task<void> setUserId(std::optional<QString> id) override
    {
        // A missing id is recorded as a visible marker, so clearing the user cannot be confused
        // with setting an empty id.
        calls << "user " + id.value_or("<null>");
        co_return;
    }
    QCoro::Task<void> setUserProperty(QString name, std::optional<QString> value) override
    {
        calls << "property " + name + "=" + value.value_or("<null>");
        co_return;
    }
    QCoro::Task<void> logScreenView(QString screenName) override
    {
        calls << "screen " + screenName;
        co_return;
    }
};
}

// A scheme source driven by hand: a test flips the preference and the listeners hear of it at
// once.
class FakeScheme : public ColorSchemeSource {
public:
    bool dark = false;
    bool prefersDark() const override { return dark; }
    void set(bool d)
    {
        // The value is stored before the signal goes out, because a listener may call
        // prefersDark() from its slot. The signal is sent even when the value is unchanged.
        dark = d;
        emit changed();
    }
};

// A flow waiting for a yes/no answer (parameters by value: the coroutine outlives the call).
QCoro::Task<void> ask(DialogHost *host, QString title, std::optional<bool> *answer)
{
    *answer = co_await host->confirm(title, title + "?", title, QString::fromLatin1("Cancel"));
}

// Each private slot is a test that Qt Test runs by itself. A slot with the same name plus _data
// runs first and supplies the rows, and the test is then repeated for every row.
class AppServices : public QObject {
    Q_OBJECT
private slots:
    // The picture picker offers every image file a shop may have, in any letter case.
    void imagePickerFilter_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("offered");
        // Each extension gives a row named after it, for example "png" with the file shelf.png.
        for (const char *ext : {"png", "jpg", "jpeg", "bmp", "webp", "gif", "tif", "tiff", "apng"})
            QTest::newRow(ext) << QStringLiteral("shelf.") + QLatin1String(ext) << true;
        // QDir::match ignores letter case, so SHELF.TIFF fits a pattern such as *.tiff.
        QTest::newRow("upper case") << "SHELF.TIFF" << true;
        QTest::newRow("text") << "notes.txt" << false;
        QTest::newRow("svg") << "logo.svg" << false;
    }
    void imagePickerFilter()
    {
        QFETCH(QString, file);
        QFETCH(bool, offered);
        const QString filter = imageFileFilter();
        // The patterns stand between the brackets of a dialog filter. In "Images (*.png *.bmp)"
        // open is 7 and close is 19, so mid(8, 11) yields "*.png *.bmp", which splits into two
        // patterns.
        const qsizetype open = filter.indexOf('('), close = filter.lastIndexOf(')');
        // Requires a label before the bracket and a closing bracket after it. Without this check a
        // malformed filter would give a meaningless slice below.
        QVERIFY(open > 0 && close > open);
        const QStringList patterns = filter.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts);
        QCOMPARE(QDir::match(patterns, file), offered);
    }

    void analyticsVocabulary()
    {
        AnalyticsService analytics;
        RecordingAnalytics backend;
        // Before init every call is a no-op.
        await(analytics.logOrderHeld(2, 10.5));
        QVERIFY(backend.calls.isEmpty());
        await(analytics.init(&backend));
        // The user has no shop type, and isActive is the boolean false. The expected list shows
        // the result: the property is sent as null rather than skipped, and the status becomes
        // inactive.
        await(analytics.setCurrentUser(QJsonObject{{"_id", "u1"}, {"role", "cashier"}, {"isActive", false}}));
        // Only the count, the payment method and the amount are passed in; the service itself adds
        // status=completed to the event.
        await(analytics.logOrderCreated(3, "Card", 99.5));
        // Zero is an ordinary value here: an empty held order is still logged, with item_count=0
        // and value=0.
        await(analytics.logOrderHeld(0, 0));
        // Clearing sends a null for the user id and for each of the three properties set at
        // sign-in, so nothing of the old user stays attached to later events.
        await(analytics.clearUser());
        QCOMPARE(backend.calls, (QStringList{
            "enable 1", "user u1", "property role=cashier", "property shop_type=<null>",
            "property account_status=inactive",
            "event order_created item_count=3,payment_method=Card,status=completed,value=99.5",
            "event order_held item_count=0,value=0",
            "user <null>", "property role=<null>", "property shop_type=<null>", "property account_status=<null>"}));
    }

    void analyticsStaysOffWhenEnablingFails()
    {
        AnalyticsService analytics;
        RecordingAnalytics backend;
        backend.failEnable = true;
        // The failure is passed on to the caller of init() and not swallowed; the caller sees the
        // text with an "Exception: " prefix.
        QCOMPARE(failureOf([&] { await(analytics.init(&backend)); }).text, QString("Exception: collection unavailable"));
        QVERIFY(!analytics.isEnabled());
        // After the failed init a log call must neither throw nor reach the backend, the same as
        // before init.
        await(analytics.logLogout());
        QVERIFY(backend.calls.isEmpty());
    }

    void accountStatus_data()
    {
        QTest::addColumn<QJsonValue>("isActive");
        QTest::addColumn<QString>("status");
        QTest::newRow("false") << QJsonValue(false) << "inactive";
        QTest::newRow("true") << QJsonValue(true) << "active";
        // Only the boolean false makes an account inactive; the text "false" does not count as
        // one.
        QTest::newRow("text false") << QJsonValue("false") << "active";
        // Undefined marks the row in which the user object has no isActive key at all; the test
        // leaves the key out for it.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "active";
    }

    void accountStatus()
    {
        QFETCH(QJsonValue, isActive);
        QFETCH(QString, status);
        QJsonObject user{{"_id", "u"}};
        if (!isActive.isUndefined())
            user.insert("isActive", isActive);
        QCOMPARE(AnalyticsService::accountStatus(user), status);
        // With no user at all the status is also active.
        QCOMPARE(AnalyticsService::accountStatus(std::nullopt), QString("active"));
    }

    void measurementProtocolPayload()
    {
        FakeHttpServer server;
        server.on("POST", "/mp/collect", FakeHttpServer::Response{204, {}, {}});
        Ga4AnalyticsBackend backend("G-TEST", "s3cret", QUrl(server.url() + "/mp/collect"), "client-1");
        await(backend.logEvent("login", {{"method", "email"}}));
        QVERIFY(server.requests().isEmpty()); // nothing leaves before collection is enabled
        await(backend.setCollectionEnabled(true));
        await(backend.setUserId(QString("u1")));
        await(backend.setUserProperty("role", QString("admin")));
        await(backend.logEvent("login", {{"method", "email"}}));
        await(backend.logScreenView("LoginScreen"));
        // The log calls return before their requests reach the server, so the check keeps the
        // event loop running until both have arrived. Login and screen view make two; the event
        // logged before enabling is never sent later.
        QTRY_COMPARE(server.requests().size(), 2); // sent, not waited for
        const auto first = server.requests().first();
        QCOMPARE(first.query, QString("measurement_id=G-TEST&api_secret=s3cret"));
        const QJsonObject body = first.json().toObject();
        QCOMPARE(body.value("client_id").toString(), QString("client-1"));
        QCOMPARE(body.value("user_id").toString(), QString("u1"));
        // A user property travels as an object holding a "value" key, not as a bare string.
        QCOMPARE(body.value("user_properties").toObject().value("role").toObject().value("value").toString(),
                 QString("admin"));
        const QJsonObject event = body.value("events").toArray().first().toObject();
        QCOMPARE(event.value("name").toString(), QString("login"));
        QCOMPARE(event.value("params").toObject().value("method").toString(), QString("email"));
        // A screen view is an ordinary event on the wire: it has the name screen_view and carries
        // the screen as its screen_name parameter.
        const QJsonObject view = server.requests().last().json().toObject().value("events").toArray().first().toObject();
        QCOMPARE(view.value("name").toString(), QString("screen_view"));
        QCOMPARE(view.value("params").toObject().value("screen_name").toString(), QString("LoginScreen"));
    }

    // Events are sent and forgotten: a host that never answers or cannot be reached holds up
    // nothing, and a run of failures is logged once.
    void measurementProtocolSendsAndForgets_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("no answer") << true;
        QTest::newRow("host unreachable") << false;
    }
    void measurementProtocolSendsAndForgets()
    {
        QFETCH(bool, reachable);
        FakeHttpServer server;
        FakeHttpServer::Response hang;
        hang.hang = true;
        // Every request is accepted but left without an answer, whatever its path.
        server.setFallback([=](const FakeHttpServer::Request &) { return hang; });
        QString endpoint = server.url() + "/mp/collect";
        if (!reachable) {
            QTcpServer probe;
            // Port 0 lets the system pick a free port. The probe closes at the end of this block,
            // so the endpoint then names a local port with no listener and connections are
            // refused.
            probe.listen(QHostAddress::LocalHost, 0);
            endpoint = QStringLiteral("http://127.0.0.1:%1/mp/collect").arg(probe.serverPort());
        }
        Ga4AnalyticsBackend backend("G-TEST", "s3cret", QUrl(endpoint), "client-1");
        await(backend.setCollectionEnabled(true));
        QStringList log;
        // The message handler must be a plain function pointer, so its lambda cannot capture
        // anything; the static pointer is how it reaches this run's log.
        static QStringList *sink;
        sink = &log;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { *sink << message; });
        int finished = 0; // of this row's requests (an earlier row's may end meanwhile)
        const QMetaObject::Connection counting = connect(
            backend.network(), &QNetworkAccessManager::finished, this,
            [&finished, endpoint](QNetworkReply *reply) { finished += reply->url().port() == QUrl(endpoint).port(); });
        auto first = backend.logEvent("login", {{"method", "email"}});
        auto second = backend.logScreenView("DashboardScreen");
        // Checked before the event loop runs again: both tasks are already complete, so neither
        // can be waiting for the network.
        QVERIFY(first.isReady());
        QVERIFY(second.isReady());
        // A hanging host is judged by the arrival of both requests, since their replies do not
        // finish. An unreachable one receives nothing, so there the test waits for both replies to
        // end in failure.
        if (reachable)
            QTRY_COMPARE(server.requests().size(), 2);
        else
            QTRY_COMPARE(finished, 2);
        // The counting lambda holds a reference to a local variable, so it is disconnected before
        // that variable goes away.
        disconnect(counting);
        // The handler writes into the local log through the static pointer, so the previous one is
        // put back before this function returns.
        qInstallMessageHandler(previous);
        if (!reachable) {
            // Two requests failed, yet one line was logged.
            QCOMPARE(log.size(), 1);
            QVERIFY2(log.first().startsWith("Analytics not delivered"), qPrintable(log.first()));
        }
    }

    // One GA4 client id per installation, not per run.
    void clientIdKeptPerInstallation()
    {
        MemoryStore prefs;
        const QString id = Ga4AnalyticsBackend::installationClientId(prefs);
        // fromString gives a null id for text it cannot parse, so this proves the client id is a
        // well-formed UUID.
        QVERIFY(!QUuid::fromString(id).isNull());
        QCOMPARE(prefs.string("analytics_client_id"), id);
        QCOMPARE(Ga4AnalyticsBackend::installationClientId(prefs), id); // the next run
        MemoryStore otherInstallation;
        QVERIFY(Ga4AnalyticsBackend::installationClientId(otherInstallation) != id);
    }

    void connectivityPublishesCurrentStateAndChanges()
    {
        QuietConnectivity monitor;
        // Set before init, so the first published state is known to be offline.
        monitor.online = false;
        NetworkService network;
        QSignalSpy spy(&network, &NetworkService::onlineChanges);
        await(network.init(&monitor));
        emit monitor.onlineChanged(true);
        // One signal comes from init itself, carrying the current state, and one from the change,
        // so a listener connected before init needs no separate query.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QCOMPARE(spy.at(1).at(0).toBool(), true);
        // A missing monitor is reported as a failure.
        QVERIFY(failureOf([&] { await(network.init(nullptr)); }).type == "std::exception");
    }

    void themeMode_data()
    {
        QTest::addColumn<QString>("stored");
        // The enum is carried as int, which Qt Test can store in a column and print without
        // further registration.
        QTest::addColumn<int>("mode");
        QTest::newRow("light") << "light" << int(ThemeProvider::Mode::Light);
        QTest::newRow("dark") << "dark" << int(ThemeProvider::Mode::Dark);
        QTest::newRow("system") << "system" << int(ThemeProvider::Mode::System);
        // The stored word is matched with its letter case, so "Dark" is not "dark" and falls back
        // to the system mode.
        QTest::newRow("other word") << "Dark" << int(ThemeProvider::Mode::System);
        QTest::newRow("absent") << "" << int(ThemeProvider::Mode::System);
    }

    void themeMode()
    {
        QFETCH(QString, stored);
        QFETCH(int, mode);
        QCOMPARE(int(ThemeProvider::modeFromName(stored)), mode);
    }

    void choosingTheActiveModeStoresNothing()
    {
        MemoryStore prefs;
        ThemeProvider theme(ThemeProvider::Mode::Light, &prefs);
        QSignalSpy spy(&theme, &ThemeProvider::changed);
        theme.setThemeMode(ThemeProvider::Mode::Light);
        QCOMPARE(spy.size(), 0);
        QVERIFY(!prefs.contains("themeMode"));
        // A real change is announced once and saved under its lower-case name.
        theme.setThemeMode(ThemeProvider::Mode::Dark);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(prefs.string("themeMode"), QString("dark"));
        QVERIFY(theme.isDark());
        theme.setThemeMode(ThemeProvider::Mode::System);
        theme.setSystemPrefersDark(true);
        QVERIFY(theme.isDark());
        // The three signals are the switch to dark, the switch to system, and the system
        // preference turning dark. Choosing light while already light added none.
        QCOMPARE(spy.size(), 3);
    }

    // The system mode follows the operating system while the app runs; the other modes do not.
    void systemThemeFollowsSchemeChanges_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("followed");
        QTest::newRow("system") << int(ThemeProvider::Mode::System) << true;
        QTest::newRow("light") << int(ThemeProvider::Mode::Light) << false;
        QTest::newRow("dark") << int(ThemeProvider::Mode::Dark) << false;
    }
    void systemThemeFollowsSchemeChanges()
    {
        QFETCH(int, mode);
        QFETCH(bool, followed);
        FakeScheme scheme;
        MemoryStore prefs;
        ThemeProvider theme(ThemeProvider::Mode(mode), &prefs, nullptr, &scheme);
        // False for the light row and true for the dark one; a fixed mode must keep this value
        // through both flips.
        const bool before = theme.isDark();
        QSignalSpy spy(&theme, &ThemeProvider::changed);
        scheme.set(true);
        QCOMPARE(theme.isDark(), followed ? true : before);
        scheme.set(false);
        QCOMPARE(theme.isDark(), followed ? false : before);
        // The scheme source signals twice, so a following provider reports two changes and a fixed
        // one none.
        QCOMPARE(spy.size(), followed ? 2 : 0);
        // Following the system is not a choice by the user, so nothing is written to the
        // preferences.
        QVERIFY(!prefs.contains("themeMode"));
    }

    // Without a source of its own, the provider reads the application palette: the platform
    // changes it when the user switches the scheme.
    void systemThemeFollowsApplicationPalette()
    {
        // The palette belongs to the whole application, so it is kept here and restored at the end
        // for the tests that follow.
        const QPalette original = QGuiApplication::palette();
        QPalette light = original;
        light.setColor(QPalette::Window, Qt::white);
        QGuiApplication::setPalette(light);
        ThemeProvider theme(ThemeProvider::Mode::System, nullptr);
        QVERIFY(!theme.isDark());
        QSignalSpy spy(&theme, &ThemeProvider::changed);
        QPalette dark = original;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        QGuiApplication::setPalette(dark);
        // The palette change may reach the provider only through the event loop, so the result is
        // polled for.
        QTRY_VERIFY(theme.isDark());
        QCOMPARE(spy.size(), 1);
        QGuiApplication::setPalette(light);
        QTRY_VERIFY(!theme.isDark());
        QGuiApplication::setPalette(original);
    }

    void messageBarShowsOneAtATime()
    {
        MessageBar bar;
        bar.show("Saved", MessageBar::Kind::Success, 600);
        bar.show("Error: offline", MessageBar::Kind::Error, 600);
        QCOMPARE(bar.text(), QString("Saved"));
        QCOMPARE(bar.kind(), QString("success"));
        // The message on screen is not counted as pending, only those behind it.
        QCOMPARE(bar.pending(), 1);
        QTest::qWait(100);
        QCOMPARE(bar.text(), QString("Saved")); // not cut short by the next message
        // The second message appears by itself once the 600 ms of the first have run out.
        QTRY_COMPARE(bar.text(), QString("Error: offline"));
        QCOMPARE(bar.kind(), QString("error"));
        QTRY_VERIFY(!bar.visible());
    }

    // The till's brief messages: a newer one takes the place of the one showing (five taps on
    // a sold-out card are one message), but never of an ordinary message, which runs its course.
    void replacingMessages()
    {
        MessageBar bar;
        for (int i = 0; i < 5; ++i)
            bar.show("Out of Stock", MessageBar::Kind::Error, 1000, true);
        QCOMPARE(bar.pending(), 0);
        bar.show("Order Placed Successfully!", MessageBar::Kind::Success, 1000, true);
        QCOMPARE(bar.text(), QString("Order Placed Successfully!"));
        QCOMPARE(bar.pending(), 0);
        // An ordinary message also displaces a brief one at once, but cannot be displaced itself.
        bar.show("Session expired. Please log in again.", MessageBar::Kind::Error, 600);
        bar.show("Out of Stock", MessageBar::Kind::Error, 1000, true);
        // Replacement works inside the queue too: "Scan ignored" takes the place of the waiting
        // "Out of Stock", which is never shown after the session message.
        bar.show("Scan ignored", MessageBar::Kind::Info, 1000, true);
        // The brief message showing gave way; behind the session message, one brief one waits.
        QCOMPARE(bar.text(), QString("Session expired. Please log in again."));
        QCOMPARE(bar.pending(), 1);
        QTest::qWait(100);
        QCOMPARE(bar.text(), QString("Session expired. Please log in again."));
        QTRY_COMPARE(bar.text(), QString("Scan ignored"));
        QTRY_VERIFY_WITH_TIMEOUT(!bar.visible(), 3000);
    }

    void navigatorStack()
    {
        Navigator nav;
        QSignalSpy pages(&nav, &Navigator::pageChanged);
        nav.push("LoginScreen");
        nav.push("RegisterScreen");
        nav.pop();
        nav.push("RegisterScreen");
        nav.replaceAll("AppHomeScreen");
        nav.pop(); // the last page stays
        QCOMPARE(nav.pages(), QStringList{"AppHomeScreen"});
        // Two pushes, one pop, one push and the replacement make five signals. The final pop finds
        // a single page, changes nothing and announces nothing.
        QCOMPARE(pages.size(), 5);
        QCOMPARE(pages.last().at(0).toString(), QString("AppHomeScreen"));
    }

    void dialogsAnswerTheirOwnCaller()
    {
        DialogHost host;
        std::optional<bool> first, second;
        // A QCoro task starts running when called, so this dialog is already showing when the
        // second is asked for, and the second has to wait.
        auto a = ask(&host, "Hold", &first);
        auto b = ask(&host, "Exit", &second);
        QCOMPARE(host.kind(), QString("confirm"));
        QCOMPARE(host.arguments().value("title").toString(), QString("Hold"));
        // An answer goes to the dialog now showing, and the next one in line then takes its place.
        host.finish(true);
        QCOMPARE(host.arguments().value("title").toString(), QString("Exit"));
        // An invalid QVariant means closed without a choice, which the caller receives as false.
        host.finish(QVariant()); // dismissed
        // Lets each flow run to its end, so that its answer is written before it is compared.
        await(std::move(a));
        await(std::move(b));
        QCOMPARE(first, std::optional<bool>(true));
        // The optional tells an answer of no from no answer at all: a flow that never resumed
        // would leave it empty.
        QCOMPARE(second, std::optional<bool>(false));
        QVERIFY(!host.active());
    }
};

// Supplies main() with the application object that the palette and timer tests rely on, then runs
// every slot. The moc file is included below because the Q_OBJECT class is declared in a source
// file.
QTEST_MAIN(AppServices)
#include "tst_appservices.moc"
