// Each role against the reference backend's demo shop, signed in through the login screen by
// keyboard: the owner's dashboard shows the shop's own figures and every side-menu entry opens
// its page and comes back; a cashier's menu holds only what a cashier may open; the platform
// operator lands on the console. Not one QML warning on the way.
#include "ReferenceServer.h"
#include "ModelProbe.h"
#include "UiHarness.h"
#include "dashboard/DashboardRules.h"
#include "lists/DisplayRowsModel.h"
#include "providers/AuthProvider.h"
#include "shell/DialogHost.h"

#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

using namespace UiHarness;

namespace {
// The demo accounts the backend wrote when it seeded its data folder.
QHash<QString, QPair<QString, QString>> demoAccounts(const QString &dataDir)
{
    QFile file(dataDir + "/demo-credentials.txt");
    QHash<QString, QPair<QString, QString>> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    static const QRegularExpression line(QStringLiteral("^([a-z_ ()-]+): (\\S+) / (\\S+)$"));
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const auto m = line.match(QString::fromUtf8(raw));
        if (m.hasMatch())
            out.insert(m.captured(1), {m.captured(2), m.captured(3)});
    }
    return out;
}

// A plain request beside the application, to know what the backend itself reports.
QJsonDocument call(QNetworkAccessManager &net, const QString &url, const QByteArray &verb, const QJsonObject &body,
                   const QString &token = {})
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *reply = net.sendCustomRequest(request, verb, QJsonDocument(body).toJson());
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 20000))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    reply->deleteLater();
    return doc;
}

} // namespace

class Roles : public QObject {
    Q_OBJECT
    ReferenceServer m_server;
    QHash<QString, QPair<QString, QString>> m_accounts;

    // Signs in through the login screen by keyboard alone.
    void signIn(RunningApp &app, const QString &account)
    {
        const auto [email, password] = m_accounts.value(account);
        QVERIFY2(!email.isEmpty(), qPrintable("no demo account " + account));
        QTRY_COMPARE_WITH_TIMEOUT(app.currentPage(), QString("LoginScreen"), 10000);
        app.view.requestActivate();
        QTRY_COMPARE(app.focused(), QString("emailField"));
        app.type(email);
        app.key(Qt::Key_Tab);
        QTRY_COMPARE(app.focused(), QString("passwordField"));
        app.type(password);
        app.key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.state().auth()->isAuthenticated(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(app.currentPage(), QString("AppHomeScreen"), 10000);
    }

    // The side menu's entries as (key, title), dividers left out.
    QList<QPair<QString, QString>> drawerEntries(RunningApp &app)
    {
        auto *list = app.item("drawerEntries");
        auto *model = list ? list->property("model").value<QAbstractItemModel *>() : nullptr;
        if (!model)
            return {};
        const QStringList keys = column(model, "key");
        const QStringList titles = column(model, "title");
        QList<QPair<QString, QString>> out;
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i] != "divider")
                out << qMakePair(keys[i], titles[i]);
        return out;
    }

    // Opens the menu with Ctrl+M and walks down to the entry with the arrow keys.
    void openFromDrawer(RunningApp &app, const QString &key)
    {
        app.key(Qt::Key_M, Qt::ControlModifier);
        QTRY_VERIFY(app.focused().startsWith("drawer"));
        for (int step = 0; step < 20 && app.focused() != "drawer_" + key; ++step) {
            app.key(Qt::Key_Down);
            QTest::qWait(10);
        }
        QCOMPARE(app.focused(), "drawer_" + key);
        app.key(Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start("demo", 60000), qPrintable(m_server.error()));
        m_accounts = demoAccounts(m_server.dataDir());
    }
    void init() { WarningLog::start(); }
    void cleanup() { WarningLog::stop(); }

    void ownerOpensEveryEntryAndComesBack()
    {
        RunningApp app({{"api_server_base_url", m_server.url()}});
        signIn(app, "owner");

        // The figures are the ones the backend reports for this shop, not placeholders.
        QNetworkAccessManager net;
        const auto [email, password] = m_accounts.value("owner");
        const QJsonObject login = call(net, m_server.url() + "/api/auth/login", "POST",
                                       {{"email", email}, {"password", password}}).object();
        const QString token = login["token"].toString();
        const QJsonObject mine{{"userId", login["_id"].toString()}};
        const double sales = call(net, m_server.url() + "/api/analytics/profit", "POST", mine, token)["totalSales"].toDouble();
        const QJsonArray best = call(net, m_server.url() + "/api/analytics/top-selling", "POST", mine, token).array();
        QVERIFY(sales > 0);
        QVERIFY(!best.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(app.object("totalSalesCard")->property("amount").toString(),
                                  DashboardRules::wholeRupees(sales), 15000);
        auto *movers = app.object("topMoversPanel");
        QTRY_VERIFY(movers->property("rows").value<QAbstractItemModel *>()->rowCount() > 0);
        const QStringList moverNames = column(movers->property("rows").value<QAbstractItemModel *>(), "name");
        QVERIFY2(moverNames.contains(best.first()["name"].toString()),
                 qPrintable(moverNames.join(", ") + " lacks " + best.first()["name"].toString()));
        QCOMPARE(app.object("drawerName")->property("text").toString(), QString("Asha Verma"));

        // Every page entry, once; each opens its page and Escape comes back to the dashboard.
        const auto entries = drawerEntries(app);
        QStringList opened;
        for (const auto &[key, title] : entries) {
            if (!app.state().navigator()->hasPage(key))
                continue; // a link or "Dashboard", not a page
            openFromDrawer(app, key);
            QTRY_COMPARE_WITH_TIMEOUT(app.currentPage(), key, 5000);
            QTest::qWait(300); // let the page load what it shows first
            app.key(Qt::Key_Escape);
            // The till asks before it lets go; Enter answers "Exit".
            QTRY_VERIFY(app.currentPage() == "AppHomeScreen" || app.state().dialogs()->active());
            if (app.state().dialogs()->active()) {
                QTRY_COMPARE(app.focused(), QString("confirmButton"));
                app.key(Qt::Key_Return);
            }
            QTRY_COMPARE_WITH_TIMEOUT(app.currentPage(), QString("AppHomeScreen"), 5000);
            opened << key;
        }
        const QStringList everyOwnerPage{"PosScreen", "CustomerListScreen", "OrdersListScreen", "WaitingSalesScreen", "ProductListScreen",
                                         "SupplierListScreen", "PurchaseOrderListScreen", "CashierManagementScreen",
                                         "ProfileScreen", "NotificationScreen", "AppInfoScreen"};
        QCOMPARE(opened, everyOwnerPage);
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    // A cashier's menu and quick actions hold only the till, customers and their own pages.
    void cashierSeesOnlyCashierEntries()
    {
        RunningApp app({{"api_server_base_url", m_server.url()}});
        signIn(app, "cashier");
        QTRY_COMPARE(app.object("drawerName")->property("text").toString(), QString("Ravi Kumar"));
        QStringList keys;
        for (const auto &[key, title] : drawerEntries(app))
            keys << key;
        QCOMPARE(keys, (QStringList{"close", "PosScreen", "CustomerListScreen", "WaitingSalesScreen", "ProfileScreen", "NotificationScreen",
                                    "AppInfoScreen", "privacy", "terms"}));
        auto *home = app.object("DashboardScreen");
        QVERIFY(home);
        auto *actions = home->property("model").value<QObject *>()->property("quickActions").value<QAbstractItemModel *>();
        QCOMPARE(column(actions, "key"), (QStringList{"PosScreen", "CustomerListScreen"}));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    void superAdminLandsOnTheConsole()
    {
        RunningApp app({{"api_server_base_url", m_server.url()}});
        signIn(app, "super_admin");
        QTRY_VERIFY(app.object("consoleSubtitle"));
        QTRY_COMPARE(app.object("consoleSubtitle")->property("text").toString(), QString("Platform Operator • SUPER ADMIN"));
        QVERIFY(!app.object("DashboardScreen"));
        // The directory lists the demo's shop owners.
        QTRY_VERIFY_WITH_TIMEOUT(app.object("ownerList") && app.object("ownerList")->property("count").toInt() >= 6, 10000);
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }
};

QTEST_MAIN(Roles)
#include "tst_roles.moc"
