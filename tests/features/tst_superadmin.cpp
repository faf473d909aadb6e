// The platform operator's console against a recording fake server: the header and figures,
// the registrations chart's ceiling, the directory's pages (no owner twice, no request loop on
// a refusing server), the details sheet and the sections that show other screens in place.
#include "TestSupport.h"
#include "ModelProbe.h"
#include "lists/DisplayRowsModel.h"
#include "providers/AuthProvider.h"
#include "providers/NotificationProvider.h"
#include "providers/SuperAdminProvider.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include "super_admin/SuperAdminConsoleModel.h"
#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <ctime>

using Response = FakeHttpServer::Response;

namespace {
QJsonArray parse(const char *text) { return QJsonDocument::fromJson(text).array(); }

// The page number is part of each id and name, so owners from different pages can't be mistaken
// for one another: page 2 yields o2-0 to o2-19. Twenty rows match the limit=20 the model asks
// with, and "pages" tells it how many pages there are.
QByteArray ownersPage(int page, int pages)
{
    QJsonArray users;
    for (int i = 0; i < 20; ++i)
        users.append(QJsonObject{{"_id", QString("o%1-%2").arg(page).arg(i)},
                                 {"name", QString("Owner %1.%2").arg(page).arg(i)}});
    return QJsonDocument(QJsonObject{{"users", users}, {"page", page}, {"pages", pages}}).toJson();
}

// Declaration order matters here: api comes first because the providers are built on api.client,
// and model comes after the holders it is given, so it is destroyed before them.
struct Console {
    ApiFixture api;
    Navigator navigator;
    MessageBar messages;
    AuthProvider auth{api.client, &api.prefs, nullptr};
    SuperAdminProvider holder{api.client};
    NotificationProvider notifications{api.client};
    SuperAdminConsoleModel model;
    // The testers take their lists from model while they are constructed, so they must stay below
    // it; from then on they check that owners and sections keep the item-model contract through
    // each change.
    QAbstractItemModelTester ownersTester{model.owners()};
    QAbstractItemModelTester sectionsTester{model.sections()};
    // The constructor stops short of start(), which leaves a test free to set its server routes
    // before the console's first request goes out.
    explicit Console(const QStringList &pages = {"NotificationScreen", "ProfileScreen", "AppInfoScreen", "LoginScreen"},
                     const QByteArray &user = R"({"_id":"s1","name":"platform ops","email":"ops@quivo.in","role":"super_admin","token":"t"})")
    {
        for (const QString &p : pages)
            navigator.registerPage(p, QUrl("qrc:/" + p + ".qml"));
        api.server.on("POST", "/api/auth/login", Response::json(200, user));
        await(auth.login("ops@quivo.in", "secret"));
        model.setSuperAdmin(&holder);
        model.setAuth(&auth);
        model.setNotifications(&notifications);
        model.setContext({.navigator = &navigator, .messages = &messages});
    }
};
} // namespace

class TstSuperAdmin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Joined dates are shown in local time. With this zone, five and a half hours ahead of
        // UTC, the expected dates don't depend on the machine; tzset makes the C library read the
        // new value.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    // "registrationStats" counts 2, 3, 4 reach 5; 10 and 20 reach 24; none, 10.
    void registrationCeiling_data()
    {
        QTest::addColumn<QByteArray>("stats");
        QTest::addColumn<double>("top");
        // Without months the top is a fixed 10. The other expected tops equal 1.2 times the
        // largest count but no less than 5: 20 gives 24, 5 gives 6, and 4 would give 4.8, so it
        // gets 5.
        QTest::newRow("no months") << QByteArray("[]") << 10.0;
        QTest::newRow("small counts") << QByteArray(R"([{"count":2},{"count":3},{"count":4}])") << 5.0;
        QTest::newRow("exactly 5") << QByteArray(R"([{"count":5}])") << 6.0;
        QTest::newRow("10 and 20") << QByteArray(R"([{"count":10},{"count":20}])") << 24.0;
        // A month without a count weighs as zero, which gives the lower limit of 5 and not the 10
        // of an empty list.
        QTest::newRow("missing counts") << QByteArray(R"([{"month":"Jan"}])") << 5.0;
    }
    void registrationCeiling()
    {
        QFETCH(QByteArray, stats);
        QFETCH(double, top);
        QCOMPARE(SuperAdminConsoleModel::registrationTop(QJsonDocument::fromJson(stats).array()), top);
    }

    // The header, the figures and the chart's bars and labels from one statistics answer.
    void headerAndFigures()
    {
        Console c;
        // The shops total arrives as a string and is shown as it is. There is no cashiers total,
        // which must read "0", and August has no count, which must become a bar of 0.0.
        c.api.server.on("GET", "/api/super-admin/stats",
                        Response::json(200, R"({"totalShops":"42","registrationStats":[{"month":"Jul","year":2026,"count":3},{"month":"Aug","year":2026}]})"));
        c.api.server.on("GET", "/api/super-admin/admins", Response::json(200, ownersPage(1, 1)));
        c.model.start();
        // start() sends two independent requests whose answers may come in either order, so both
        // must be in before anything is compared.
        QTRY_VERIFY(!c.model.statsLoading() && !c.holder.isAdminsLoading());
        QCOMPARE(c.model.subtitle(), QString("platform ops • SUPER ADMIN"));
        QCOMPARE(c.model.initial(), QString("P"));
        QCOMPARE(c.model.totalShops(), QString("42"));
        QCOMPARE(c.model.totalCashiers(), QString("0"));
        QCOMPARE(c.model.registrationLabels(), (QStringList{"Jul 2026", "Aug 2026"}));
        QCOMPARE(c.model.registrationCounts(), (QVariantList{3.0, 0.0}));
        QCOMPARE(c.model.owners()->rowCount(), 20);
        // Statistics and the first page were asked for together, once each.
        QCOMPARE(c.api.server.requestsTo("GET", "/api/super-admin/stats").size(), 1);
        const auto pages = c.api.server.requestsTo("GET", "/api/super-admin/admins");
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().query, QString("page=1&limit=20"));
    }

    // Pages 1 of 3: the trailing row brings 2 and then 3 and is gone; nobody is listed twice.
    // A refused page is not asked for again until the user retries.
    void directoryPages()
    {
        Console c;
        // This budget makes just the first request for page 3 fail. The && in the route tests the
        // page first, so pages 1 and 2 don't use it up; the retry finds 0 and gets its rows.
        int refusals = 1;
        c.api.server.on("GET", "/api/super-admin/stats", Response::json(200, "{}"));
        c.api.server.on("GET", "/api/super-admin/admins", [&](const FakeHttpServer::Request &r) {
            const int page = QUrlQuery(r.query).queryItemValue("page").toInt();
            if (page == 3 && refusals-- > 0)
                return Response::json(500, R"({"message":"busy"})");
            return Response::json(200, ownersPage(page, 3));
        });
        c.model.start();
        QTRY_COMPARE(c.model.owners()->rowCount(), 20);
        QVERIFY(c.model.hasMoreOwners());
        await(c.model.loadMoreAsync());
        QCOMPARE(c.model.owners()->rowCount(), 40);
        await(c.model.loadMoreAsync()); // refused
        QVERIFY(c.model.pageFailed());
        c.model.loadMore();
        c.model.loadMore();
        // The event loop runs for a moment so that a request sent by mistake would reach the
        // server before the count. The three are pages 1 and 2 and the refused 3.
        QTest::qWait(50);
        QCOMPARE(c.api.server.requestsTo("GET", "/api/super-admin/admins").size(), 3);
        c.model.retryPage();
        QTRY_COMPARE(c.model.owners()->rowCount(), 60);
        QVERIFY(!c.model.hasMoreOwners());
        QVERIFY(!c.model.pageFailed());
        const QStringList names = column(c.model.owners(), "name");
        // The names differ per page and position, so 60 distinct ones prove that no page was
        // appended twice.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 60);
        // With the last page in, loadMore must send nothing: the count stays at four, the retry
        // being the fourth.
        c.model.loadMore();
        QTest::qWait(50);
        QCOMPARE(c.api.server.requestsTo("GET", "/api/super-admin/admins").size(), 4);
    }

    // The details sheet's rows with their fallbacks.
    void ownerDetails_data()
    {
        QTest::addColumn<QByteArray>("owner");
        QTest::addColumn<QStringList>("expected"); // initial, name, email, then the five values
        // 20:00 UTC on 31 March is 01:30 on 1 April in the zone set by initTestCase, hence the
        // later date. The sales are rounded to whole rupees: 123456.6 becomes 123457.
        QTest::newRow("full") << QByteArray(R"({"name":"rekha","email":"r@k.in","shopType":"Pharmacy","cashiersCount":3,"productsCount":1200,"totalSales":123456.6,"createdAt":"2026-03-31T20:00:00.000Z"})")
                              << QStringList{"R", "rekha", "r@k.in", "Pharmacy", "3", "1200", "₹123457", "2026-04-01"};
        // The avatar's fallback letter is "A" and isn't taken from the fallback name "Unnamed".
        QTest::newRow("empty") << QByteArray("{}")
                               << QStringList{"A", "Unnamed", "No email", "N/A", "0", "0", "₹0", "Unknown"};
        QTest::newRow("unreadable date") << QByteArray(R"({"createdAt":"yesterday","cashiersCount":null})")
                                         << QStringList{"A", "Unnamed", "No email", "N/A", "0", "0", "₹0", "Unknown"};
    }
    void ownerDetails()
    {
        QFETCH(QByteArray, owner);
        QFETCH(QStringList, expected);
        const QVariantMap d = SuperAdminConsoleModel::ownerDetails(QJsonDocument::fromJson(owner).object());
        QStringList actual{d["initial"].toString(), d["name"].toString(), d["email"].toString()};
        QStringList labels;
        for (const QVariant &row : d["rows"].toList()) {
            actual << row.toMap()["value"].toString();
            labels << row.toMap()["label"].toString();
        }
        QCOMPARE(actual, expected);
        QCOMPARE(labels, (QStringList{"Shop Category", "Total Active Cashiers", "Total Stock Patterns",
                                      "All-Time Sales Processed", "Joined Platform On"}));
    }

    // Sections: every one switches in place (the other screens show inside the console, none
    // is pushed over it), only those whose screen exists are listed, and the bell picks the
    // notifications. The bell counts to 99+.
    void sections_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QList<int>>("visited"); // after Directory, Profile, the bell, App Info
        QTest::newRow("every screen") << QStringList{"NotificationScreen", "ProfileScreen", "AppInfoScreen"}
                                      << QStringList{"Overview", "Admins Directory", "Notifications", "Profile", "App Info"}
                                      << QList<int>{SuperAdminConsoleModel::Directory, SuperAdminConsoleModel::Profile,
                                                    SuperAdminConsoleModel::Notifications, SuperAdminConsoleModel::AppInfo};
        // With no screens registered, a request for Profile, the notifications or App Info is
        // ignored and the section stays on Directory.
        QTest::newRow("none built yet") << QStringList{} << QStringList{"Overview", "Admins Directory"}
                                        << QList<int>{SuperAdminConsoleModel::Directory, SuperAdminConsoleModel::Directory,
                                                      SuperAdminConsoleModel::Directory, SuperAdminConsoleModel::Directory};
    }
    void sections()
    {
        QFETCH(QStringList, pages);
        QFETCH(QStringList, listed);
        QFETCH(QList<int>, visited);
        Console c(pages);
        QCOMPARE(column(c.model.sections(), "label"), listed);
        QList<int> seen;
        c.model.select(SuperAdminConsoleModel::Directory);
        seen << c.model.section();
        c.model.select(SuperAdminConsoleModel::Profile);
        seen << c.model.section();
        c.model.openNotifications();
        seen << c.model.section();
        c.model.select(SuperAdminConsoleModel::AppInfo);
        seen << c.model.section();
        QCOMPARE(seen, visited);
        QCOMPARE(c.navigator.pages(), QStringList{});
        // The last step asked for App Info. Where that screen exists the current section is an
        // embedded one; otherwise it is still Directory, which the console draws itself.
        QCOMPARE(c.model.sectionEmbedded(), !pages.isEmpty());
        QCOMPARE(c.model.sectionSource(SuperAdminConsoleModel::AppInfo),
                 pages.isEmpty() ? QUrl() : QUrl("qrc:/AppInfoScreen.qml"));
        QCOMPARE(c.model.sectionSource(SuperAdminConsoleModel::Overview), QUrl());
        QCOMPARE(c.model.hasNotificationScreen(), !pages.isEmpty());
    }

    // Logout ends the session and leaves nothing but the sign-in screen.
    void logout()
    {
        Console c;
        c.navigator.push("SuperAdminDashboardScreen");
        c.api.server.on("POST", "/api/auth/logout", Response::json(200, "{}"));
        await(c.model.logoutAsync());
        QVERIFY(!c.auth.isAuthenticated());
        QCOMPARE(c.navigator.pages(), QStringList{"LoginScreen"});
    }
};

// The guiless main gives the tests a QCoreApplication, whose event loop the network calls need,
// without a display. The moc include below is required because the Q_OBJECT class is declared in a
// .cpp file.
QTEST_GUILESS_MAIN(TstSuperAdmin)
#include "tst_superadmin.moc"
