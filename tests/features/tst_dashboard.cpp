// The dashboard and its drawer: greeting, badges, the month's chart, what each role may open,
// the first load (four figures at once) and pull-to-refresh, leaving the application, the
// drawer's links and sign-out.
#include "ScriptedDialogs.h"
#include "ModelProbe.h"
#include "TestSupport.h"
#include "dashboard/DashboardDrawerModel.h"
#include "dashboard/DashboardRules.h"
#include "format/Formatters.h"
#include "dashboard/DashboardScreenModel.h"
#include "lists/DisplayRowsModel.h"
#include "providers/AnalyticsProvider.h"
#include "providers/AuthProvider.h"
#include "providers/NotificationProvider.h"
#include "providers/ProductProvider.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <ctime>

using Response = FakeHttpServer::Response;
using namespace DashboardRules;

namespace {
class FixedClock : public Clock {
public:
    QDateTime at = QDateTime(QDate(2026, 12, 14), QTime(15, 0));
    QDateTime now() const override { return at; }
};

class RecordingLauncher : public UrlLauncher {
public:
    QList<QUrl> opened;
    bool works = true;
    bool launch(const QUrl &url) override
    {
        opened << url;
        return works;
    }
};

const QStringList kEveryPage{"PosScreen", "ProductListScreen", "OrdersListScreen", "CustomerListScreen",
                             "SupplierListScreen", "PurchaseOrderListScreen", "CashierManagementScreen",
                             "ProfileScreen", "NotificationScreen", "AppInfoScreen", "LoginScreen"};

QByteArray userJson(const QString &role)
{
    QJsonObject user{{"_id", "u1"}, {"name", "Asha"}, {"email", "asha@shop.in"}, {"token", "tok-1"}};
    if (!role.isEmpty())
        user.insert("role", role);
    return QJsonDocument(user).toJson(QJsonDocument::Compact);
}

// A dashboard against a recording fake server, its holders and shell wired as the app does.
struct Home {
    ApiFixture api;
    FixedClock clock;
    Navigator navigator;
    MessageBar messages;
    ScriptedDialogs dialogs;
    AuthProvider auth{api.client, &api.prefs, nullptr};
    AnalyticsProvider analytics{api.client};
    ProductProvider products{api.client};
    NotificationProvider notifications{api.client};
    DashboardScreenModel model;
    QAbstractItemModelTester actionsTester{model.quickActions()};
    QAbstractItemModelTester moversTester{model.topMovers()};
    QStringList updateChecks; // "unforced" / "forced", in order
    int quits = 0;

    explicit Home(const QStringList &pages = kEveryPage)
    {
        for (const QString &page : pages)
            navigator.registerPage(page, QUrl("qrc:/" + page + ".qml"));
        analytics.setClock(&clock);
        model.setContext({.navigator = &navigator, .messages = &messages, .dialogs = &dialogs, .clock = &clock, .api = &api.client});
        model.setNotifications(&notifications);
        model.setAnalytics(&analytics);
        model.setProducts(&products);
        model.setAuth(&auth);
        model.setUpdateCheck([this](bool force) -> QCoro::Task<void> {
            updateChecks << (force ? "forced" : "unforced");
            co_return;
        });
        model.setQuit([this] { ++quits; });
    }
    void signIn(const QString &role = "admin")
    {
        api.server.on("POST", "/api/auth/login", Response::json(200, userJson(role)));
        await(auth.login("asha@shop.in", "secret"));
    }
    void serveFigures()
    {
        for (const QString &path : {"/api/analytics/profit", "/api/analytics/top-selling", "/api/analytics/dead-stock"})
            api.server.on("POST", path, Response::json(200, answerFor(path)));
        api.server.on("GET", "/api/analytics/sales", Response::json(200, answerFor("/api/analytics/sales")));
        api.server.on("GET", "/api/products", Response::json(200, "[]"));
    }
    static QByteArray answerFor(const QString &path)
    {
        if (path.endsWith("/profit"))
            return R"({"totalSales":1234567.4,"netProfit":-1250.2,"margin":"12.5"})";
        if (path.endsWith("/top-selling"))
            return R"([{"name":"Masala Tea","totalSold":42},{"totalSold":7}])";
        if (path.endsWith("/dead-stock"))
            return R"([{"name":"A","stock":1},{"name":"B","stock":2},{"name":"C","stock":3},{"name":"D","stock":4},{"name":"E","stock":5},{"name":"F","stock":6}])";
        if (path.endsWith("/sales"))
            return R"({"dailySales":[{"date":"2026-12-05","sales":100},{"date":"2026-12-05T10:00:00","sales":250},{"date":"2026-11-30","sales":9000}]})";
        return "[]";
    }
    int requestsTo(const QString &path) const
    {
        int n = 0;
        for (const auto &r : api.server.requests())
            n += r.path == path;
        return n;
    }
};
} // namespace

class TstDashboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    void greetingByHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("icon");
        QTest::newRow("midnight") << QTime(0, 0) << "Good Morning," << "sun";
        QTest::newRow("11:59") << QTime(11, 59) << "Good Morning," << "sun";
        QTest::newRow("12:00") << QTime(12, 0) << "Good Afternoon," << "sunset";
        QTest::newRow("16:59") << QTime(16, 59) << "Good Afternoon," << "sunset";
        QTest::newRow("17:00") << QTime(17, 0) << "Good Evening," << "moon";
    }
    void greetingByHour()
    {
        QFETCH(QTime, time);
        QFETCH(QString, greeting);
        QFETCH(QString, icon);
        QCOMPARE(DashboardRules::greeting(time), greeting);
        QCOMPARE(greetingIcon(time), icon);
        // The screen reads the hour from the clock, not the machine.
        Home home;
        home.clock.at = QDateTime(QDate(2026, 12, 14), time);
        QCOMPARE(home.model.greeting(), greeting);
    }

    // Short texts: the bell's badge, the drawer's count, money, axis labels, the width class.
    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no unread, no badge") << Formatters::unreadBadge(0) << "";
        QTest::newRow("99 unread") << Formatters::unreadBadge(99) << "99";
        QTest::newRow("100 unread capped") << Formatters::unreadBadge(100) << "99+";
        QTest::newRow("drawer count in full") << notificationsTitle(120) << "Notifications (120)";
        QTest::newRow("drawer without unread") << notificationsTitle(0) << "Notifications";
        QTest::newRow("grouped rupees") << wholeRupees(1234567.4) << "₹12,34,567";
        QTest::newRow("loss") << wholeRupees(-1250.5) << "-₹1,251";
        QTest::newRow("loss rounding to nothing") << wholeRupees(-0.2) << "₹0";
        QTest::newRow("1,00,000 in lakh") << yAxisLabel(100000) << "₹1.0L";
        QTest::newRow("2,50,000 in lakh") << yAxisLabel(250000) << "₹2.5L";
        QTest::newRow("99,999 in thousands") << yAxisLabel(99999) << "₹100k";
        QTest::newRow("3,750 in thousands") << yAxisLabel(3750) << "₹4k";
        QTest::newRow("below a thousand") << yAxisLabel(850) << "₹850";
        QTest::newRow("no name") << initial("  ") << "U";
        QTest::newRow("initial upper-cased") << initial("asha") << "A";
        QTest::newRow("600 is narrow") << QString::number(isWide(600)) << "0";
        QTest::newRow("601 is wide") << QString::number(isWide(601)) << "1";
    }
    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void chartBounds_data()
    {
        QTest::addColumn<double>("best");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("grid");
        QTest::addColumn<QStringList>("yLabels");
        QTest::newRow("no sales") << 0.0 << 10.0 << 2500.0 << QStringList{"₹0"};
        QTest::newRow("4,000") << 4000.0 << 5000.0 << 2500.0 << QStringList{"₹0", "₹3k", "₹5k"};
        QTest::newRow("8,000") << 8000.0 << 10000.0 << 2500.0 << QStringList{"₹0", "₹3k", "₹5k", "₹8k", "₹10k"};
        QTest::newRow("9,000") << 9000.0 << 15000.0 << 3750.0 << QStringList{"₹0", "₹4k", "₹8k", "₹11k", "₹15k"};
        QTest::newRow("12,000 (13,799.99… in binary)") << 12000.0 << 15000.0 << 3750.0 << QStringList{"₹0", "₹4k", "₹8k", "₹11k", "₹15k"};
    }
    void chartBounds()
    {
        QFETCH(double, best);
        QFETCH(double, upper);
        QFETCH(double, grid);
        QFETCH(QStringList, yLabels);
        const QJsonArray sales{QJsonObject{{"date", "2026-12-03"}, {"sales", best}}};
        const SalesTrend t = SalesTrend::of(sales, QDate(2026, 12, 14));
        QCOMPARE(t.upper, upper);
        QCOMPARE(t.grid, grid);
        QStringList labels;
        for (const QVariant &tick : t.yTicks())
            labels << tick.toMap().value("label").toString();
        QCOMPARE(labels, yLabels);
    }

    // Days 1..today; entries of other months, of days still to come and without a readable
    // date are left out; one day's entries add up; the day is the one the text names.
    void chartBuckets_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QByteArray>("daily");
        QTest::addColumn<QList<double>>("totals");
        QTest::newRow("first of the month") << QDate(2026, 12, 1) << QByteArray(R"([{"date":"2026-12-01T23:30:00","sales":40}])")
                                            << QList<double>{40};
        QTest::newRow("one day twice") << QDate(2026, 12, 6)
                                       << QByteArray(R"([{"date":"2026-12-05","sales":100},{"date":"2026-12-05T18:00:00.000Z","sales":250}])")
                                       << QList<double>{0, 0, 0, 0, 350, 0};
        QTest::newRow("only earlier months") << QDate(2026, 12, 3)
                                             << QByteArray(R"([{"date":"2026-11-30","sales":100},{"date":"2025-12-02","sales":5}])")
                                             << QList<double>{0, 0, 0};
        QTest::newRow("unreadable, future, missing sales")
            << QDate(2026, 12, 3) << QByteArray(R"([{"date":"yesterday","sales":5},{"date":"2026-12-09","sales":5},{"date":"2026-12-02"},{"sales":9}])")
            << QList<double>{0, 0, 0};
        // 23:30 on the 1st in UTC is the 2nd in India: the text's own zone decides.
        QTest::newRow("zone of the text") << QDate(2026, 12, 2) << QByteArray(R"([{"date":"2026-12-01T23:30:00Z","sales":7}])")
                                          << QList<double>{7, 0};
    }
    void chartBuckets()
    {
        QFETCH(QDate, today);
        QFETCH(QByteArray, daily);
        QFETCH(QList<double>, totals);
        const SalesTrend t = SalesTrend::of(QJsonDocument::fromJson(daily).array(), today);
        QCOMPARE(t.totals, totals);
        QCOMPARE(t.dots(), t.days() < 16);
    }

    void chartLabelsAndWidth_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("area");
        QTest::addColumn<QList<int>>("labelled");
        QTest::addColumn<double>("width");
        QTest::newRow("first day") << 1 << 800.0 << QList<int>{1} << 800.0;
        QTest::newRow("14 days: each") << 14 << 800.0 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14} << 800.0;
        QTest::newRow("30 days wide: every 5") << 30 << 500.0 << QList<int>{1, 6, 11, 16, 21, 26} << 1320.0;
        QTest::newRow("30 days narrow: every 8") << 30 << 499.0 << QList<int>{1, 9, 17, 25} << 1320.0;
        QTest::newRow("a week fits") << 7 << 200.0 << QList<int>{1, 2, 3, 4, 5, 6, 7} << 200.0;
        QTest::newRow("wide area needs no scroll") << 20 << 1500.0 << QList<int>{1, 5, 9, 13, 17} << 1500.0;
    }
    void chartLabelsAndWidth()
    {
        QFETCH(int, days);
        QFETCH(double, area);
        QFETCH(QList<int>, labelled);
        QFETCH(double, width);
        const SalesTrend t = SalesTrend::of({}, QDate(2026, 12, days));
        QCOMPARE(t.labelledDays(area), labelled);
        QCOMPARE(t.width(area), width);
        QCOMPARE(SalesTrend::dayLabel(labelled.first()), QString("01"));
    }

    // What each role may open, and nothing whose page does not exist yet.
    void entriesByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("drawer");
        const QStringList ownerDrawer{"Dashboard", "New Sale", "Customers", "Orders", "Products", "Suppliers",
                                      "Purchase Orders", "Cashiers", "", "Profile", "Notifications", "App Info",
                                      "Privacy Policy", "Terms & Conditions"};
        QTest::newRow("owner") << "admin" << kEveryPage
                               << QStringList{"New Sale", "Products", "Orders", "Customers", "Suppliers", "Purchases"} << ownerDrawer;
        QTest::newRow("record without a role") << "" << kEveryPage
                                               << QStringList{"New Sale", "Products", "Orders", "Customers", "Suppliers", "Purchases"}
                                               << ownerDrawer;
        QTest::newRow("cashier") << "cashier" << kEveryPage << QStringList{"New Sale", "Customers"}
                                 << QStringList{"Dashboard", "New Sale", "Customers", "", "Profile", "Notifications",
                                                "App Info", "Privacy Policy", "Terms & Conditions"};
        QTest::newRow("owner, screens built so far") << "admin" << QStringList{"PosScreen", "CustomerListScreen", "OrdersListScreen"}
                                                     << QStringList{"New Sale", "Orders", "Customers"}
                                                     << QStringList{"Dashboard", "New Sale", "Customers", "Orders", "",
                                                                    "Privacy Policy", "Terms & Conditions"};
        QTest::newRow("unknown role is no owner") << "manager" << kEveryPage << QStringList{"New Sale", "Customers"}
                                                  << QStringList{"Dashboard", "New Sale", "Customers", "", "Profile",
                                                                 "Notifications", "App Info", "Privacy Policy", "Terms & Conditions"};
    }
    void entriesByRole()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, pages);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, drawer);
        Home home(pages);
        DashboardDrawerModel menu;
        QAbstractItemModelTester tester(menu.entries());
        menu.setContext({.navigator = &home.navigator, .api = &home.api.client});
        menu.setAuth(&home.auth);
        home.signIn(role);
        QCOMPARE(column(home.model.quickActions(), "title"), actions);
        QCOMPARE(column(menu.entries(), "title"), drawer);
        // Opening a page outside the list does nothing (a cashier and the owner's screens).
        for (const QString &page : {"OrdersListScreen", "CashierManagementScreen"}) {
            home.model.open(page);
            menu.activate(page);
            const bool listed = column(menu.entries(), "key").contains(page);
            QCOMPARE(home.navigator.pages().contains(page), listed);
        }
    }

    // The four figures and the catalogue go out together: every request has arrived before the
    // first answer is released, so the screen waits one round trip, not four.
    void firstLoadSendsEverythingAtOnce()
    {
        Home home;
        for (const QString &path : {"/api/analytics/profit", "/api/analytics/top-selling", "/api/analytics/dead-stock"})
            home.api.server.on("POST", path, Response{200, {}, "application/json", true});
        home.api.server.on("GET", "/api/analytics/sales", Response{200, {}, "application/json", true});
        home.api.server.on("GET", "/api/products", Response{200, {}, "application/json", true});
        home.model.start();
        QCOMPARE(home.updateChecks, QStringList{"unforced"}); // even before a user is known
        QCOMPARE(home.api.server.requests().size(), 0);
        home.signIn();
        QTRY_COMPARE(home.api.server.hungCount(), 5);
        QVERIFY(home.model.loading());
        // Answered newest first: the order of answers does not matter.
        const auto requests = home.api.server.requests();
        for (qsizetype i = requests.size() - 1; i >= requests.size() - 5; --i)
            QVERIFY(home.api.server.answerNewestHung(Response::json(200, Home::answerFor(requests[i].path))));
        QTRY_VERIFY(!home.model.loading());
        QCOMPARE(home.requestsTo("/api/analytics/profit"), 1);
        QCOMPARE(home.api.server.requestsTo("POST", "/api/analytics/top-selling").first().json()["userId"].toString(), QString("u1"));
        QCOMPARE(home.model.totalSalesText(), QString("₹12,34,567"));
        QCOMPARE(home.model.netProfitText(), QString("-₹1,250"));
        QVERIFY(!home.model.profitPositive());
        QCOMPARE(home.model.marginText(), QString("12.5% Margin"));
        QCOMPARE(column(home.model.topMovers(), "name"), (QStringList{"Masala Tea", "Unknown"}));
        QCOMPARE(column(home.model.topMovers(), "figure"), (QStringList{"42 Sold", "7 Sold"}));
        QCOMPARE(column(home.model.deadStock(), "figure"), (QStringList{"Stock: 1", "Stock: 2", "Stock: 3", "Stock: 4", "Stock: 5"}));
        QCOMPARE(home.model.trendDays(), 14);
        QCOMPARE(home.model.trendValues().at(4).toDouble(), 350.0);
        QCOMPARE(home.model.tooltipDate(5), QString("05 Dec 2026"));
        QCOMPARE(home.model.tooltipAmount(5), QString("₹350"));

        // Later session changes do not load again; only pull-to-refresh does.
        home.signIn();
        QTest::qWait(50);
        QCOMPARE(home.requestsTo("/api/analytics/profit"), 1);
        QCOMPARE(home.updateChecks, QStringList{"unforced"});
    }

    // The application closes while the figures load: the answers that come afterwards find
    // neither the screen nor the holder, and nothing touches them.
    void answersAfterClosingAreDropped()
    {
        ApiFixture api;
        api.server.setFallback([](const FakeHttpServer::Request &) { return Response{200, {}, "application/json", true}; });
        MessageBar messages;
        auto *analytics = new AnalyticsProvider{api.client};
        auto *model = new DashboardScreenModel;
        model->setContext({.messages = &messages, .api = &api.client});
        model->setAnalytics(analytics);
        bool finished = false;
        [](AnalyticsProvider *a, bool *done) -> QCoro::Task<void> {
            try {
                co_await a->fetchDashboardData(QStringLiteral("u1"));
            } catch (...) {
            }
            *done = true;
        }(analytics, &finished);
        QTRY_COMPARE(api.server.hungCount(), 4);
        delete model;
        delete analytics;
        while (api.server.answerHung(Response::json(500, R"({"message":"late"})"))) {
        }
        QTRY_VERIFY(finished);
        QVERIFY(!messages.visible());
    }

    // A failed figure shows its text in red; what was on screen stays. A refused session shows
    // nothing here: signing out and saying so is the session-expiry handler's.
    void failedLoadKeepsFigures_data()
    {
        QTest::addColumn<bool>("firstLoad");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("refresh, server down") << false << 500 << QByteArray(R"({"message":"Database is down"})")
                                              << "Database is down";
        QTest::newRow("refresh, session refused") << false << 401 << QByteArray(R"({"message":"jwt expired"})") << "";
        QTest::newRow("first load, session refused") << true << 401 << QByteArray(R"({"message":"jwt expired"})") << "";
    }
    void failedLoadKeepsFigures()
    {
        QFETCH(bool, firstLoad);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Home home;
        home.serveFigures();
        home.signIn();
        if (firstLoad) {
            home.api.server.on("POST", "/api/analytics/dead-stock", Response::json(status, body));
            home.api.server.on("GET", "/api/products", Response::json(status, body));
            home.model.start();
            QTRY_COMPARE(home.requestsTo("/api/products"), 1);
            QTRY_COMPARE(home.requestsTo("/api/analytics/dead-stock"), 1);
            QTRY_VERIFY(!home.analytics.isLoading() && !home.products.isLoading());
        } else {
            home.model.start();
            QTRY_COMPARE(home.model.totalSalesText(), QString("₹12,34,567"));
            home.api.server.on("POST", "/api/analytics/dead-stock", Response::json(status, body));
            await(home.model.refreshAsync());
            QCOMPARE(home.model.totalSalesText(), QString("₹12,34,567"));
            QVERIFY(!home.model.refreshing());
        }
        QCOMPARE(home.messages.text(), message);
        QCOMPARE(home.messages.visible(), !message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(home.messages.type(), MessageBar::Kind::Error);
    }

    // Pull-to-refresh runs figures, catalogue and the forced update check one after another;
    // a failure skips the rest.
    void refreshStepsInOrder_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("productLoads");
        QTest::addColumn<QStringList>("checks");
        QTest::newRow("all succeed") << "" << 1 << QStringList{"unforced", "forced"};
        QTest::newRow("figures fail") << "/api/analytics/profit" << 0 << QStringList{"unforced"};
        QTest::newRow("catalogue fails") << "/api/products" << 1 << QStringList{"unforced"};
    }
    void refreshStepsInOrder()
    {
        QFETCH(QString, failing);
        QFETCH(int, productLoads);
        QFETCH(QStringList, checks);
        Home home;
        home.serveFigures();
        home.signIn();
        home.model.start();
        QTRY_COMPARE(home.requestsTo("/api/products"), 1);
        QTRY_VERIFY(!home.model.loading());
        QTest::qWait(20);
        home.api.server.clear();
        if (!failing.isEmpty()) {
            const QByteArray method = failing.contains("products") ? "GET" : "POST";
            home.api.server.on(method, failing, Response::json(500, R"({"message":"Nope"})"));
        }
        await(home.model.refreshAsync());
        QCOMPARE(home.requestsTo("/api/analytics/profit"), 1);
        QCOMPARE(home.requestsTo("/api/products"), productLoads);
        QCOMPARE(home.updateChecks, checks);
        QCOMPARE(home.messages.type() == MessageBar::Kind::Error, !failing.isEmpty());
    }

    // The back action asks; only "Exit" ends the run.
    void exitAsksFirst_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("quits");
        QTest::newRow("Exit") << QVariant(true) << 1;
        QTest::newRow("Cancel") << QVariant(false) << 0;
        QTest::newRow("dismissed") << QVariant() << 0;
    }
    void exitAsksFirst()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, quits);
        Home home;
        QVariantMap asked;
        home.dialogs.script << [&](const QVariantMap &args) {
            asked = args;
            return answer;
        };
        await(home.model.exitFlow());
        QCOMPARE(home.dialogs.opened, QStringList{"confirm"});
        QCOMPARE(asked.value("title").toString(), QString("Exit App"));
        QCOMPARE(asked.value("message").toString(), QString("Are you sure you want to exit the app?"));
        QCOMPARE(home.quits, quits);
    }

    void drawerHeaderAndLinks_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initial");
        QTest::newRow("full record") << QByteArray(R"({"_id":"u1","name":"ravi","email":"r@shop.in","token":"t"})") << "ravi" << "r@shop.in" << "R";
        QTest::newRow("no name, no e-mail") << QByteArray(R"({"_id":"u1","token":"t"})") << "User" << DashboardDrawerModel::placeholderEmail() << "U";
    }
    void drawerHeaderAndLinks()
    {
        QFETCH(QByteArray, user);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, initial);
        Home home;
        RecordingLauncher launcher;
        DashboardDrawerModel menu;
        menu.setContext({.navigator = &home.navigator, .messages = &home.messages, .urlLauncher = &launcher, .api = &home.api.client});
        menu.setAuth(&home.auth);
        home.api.server.on("POST", "/api/auth/login", Response::json(200, user));
        await(home.auth.login("a@b.c", "x"));
        QCOMPARE(menu.name(), name);
        QCOMPARE(menu.email(), email);
        QCOMPARE(menu.initial(), initial);
        menu.activate("privacy");
        launcher.works = false;
        menu.activate("terms");
        QCOMPARE(launcher.opened, (QList<QUrl>{QUrl(home.api.server.url() + "/privacy-policy"),
                                               QUrl(home.api.server.url() + "/terms-and-conditions")}));
        QCOMPARE(home.messages.text(), QString("Could not open Terms and Conditions"));
    }

    // The drawer's count follows the feed, in full.
    void drawerCountsUnread()
    {
        Home home;
        DashboardDrawerModel menu;
        menu.setContext({.navigator = &home.navigator, .api = &home.api.client});
        menu.setNotifications(&home.notifications);
        menu.setAuth(&home.auth);
        home.signIn("cashier");
        for (int i = 0; i < 120; ++i)
            home.notifications._upsertNotification(AppNotification::fromJson(
                QJsonObject{{"_id", QString("n%1").arg(i)}, {"title", "Low stock"}, {"isRead", false},
                            {"createdAt", "2026-12-14T10:00:00Z"}}));
        QVERIFY(column(menu.entries(), "title").contains("Notifications (120)"));
        QCOMPARE(home.model.unreadBadge(), QString("99+"));
    }

    // Sign-out ends the session and leaves only the sign-in screen on the stack.
    void drawerSignsOut()
    {
        Home home;
        DashboardDrawerModel menu;
        menu.setContext({.navigator = &home.navigator, .api = &home.api.client});
        menu.setAuth(&home.auth);
        home.signIn();
        home.navigator.replaceAll("PosScreen");
        home.navigator.push("CustomerListScreen");
        await(menu.logoutAsync());
        QVERIFY(!home.auth.isAuthenticated());
        QCOMPARE(home.navigator.pages(), QStringList{"LoginScreen"});
        QCOMPARE(home.api.prefs.boolean("isAuthenticated", true), false);
    }
};

QTEST_MAIN(TstDashboard)
#include "tst_dashboard.moc"
