// The back office in an offscreen window: the cashier screen with its two dialogs, the
// platform console with the owner details, and the dashboard's sales summary tab, all by
// keyboard and without one QML warning.
#include "UiHarness.h"
#include "providers/AuthProvider.h"
#include "shell/DialogHost.h"

using namespace UiHarness;

namespace {
// Signed in as `role`, with the back office's answers served.
struct BackOfficeApp : RunningApp {
    explicit BackOfficeApp(const QString &role) : RunningApp(Session{role, "Asha Patel"})
    {
        server.on("GET", "/api/auth/cashiers", FakeHttpServer::Response::json(200, R"([
            {"_id":"k1","name":"Kiran","email":"kiran@shop.in","isActive":true},{"_id":"k2","name":"Meena","isActive":false}])"));
        server.on("GET", "/api/super-admin/stats", FakeHttpServer::Response::json(200, R"({"totalShops":3,"registrationStats":[{"month":"Dec","year":2026,"count":3}]})"));
        server.on("GET", "/api/super-admin/admins", FakeHttpServer::Response::json(200, R"({"users":[{"name":"Asha Traders","createdAt":"2026-12-01T10:00:00Z"}],"page":1,"pages":1})"));
        server.on("GET", "/api/analytics/sales/summary", FakeHttpServer::Response::json(200, R"({"summary":{"totalSales":1200},"dailySales":[{"date":"2026-12-01","sales":1200}]})"));
        server.on("GET", "/api/analytics/sales/insights", FakeHttpServer::Response::json(200, R"({"categorySales":{"Tea":1200},"paymentMethods":[{"method":"cash","count":2,"amount":1200}],"recentOrders":[{"totalPrice":1200}]})"));
    }
};
} // namespace

class BackOffice : public QObject {
    Q_OBJECT
private slots:
    void init() { WarningLog::start(); }
    void cleanup() { WarningLog::stop(); }

    // Ctrl+N: the form with the name field focused, Escape closes it; Enter edits the first
    // card, P sets its password; Escape leaves each dialog and then the page.
    void cashiersByKeyboard()
    {
        BackOfficeApp app("admin");
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        Navigator *nav = app.state().navigator();
        DialogHost *dialogs = app.state().dialogs();
        nav->replaceAll("DashboardScreen");
        nav->push("CashierManagementScreen");
        QTRY_COMPARE(app.focused(), QString("cashierList"));
        QTRY_COMPARE(app.object("cashierList")->property("count").toInt(), 2);
        app.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(dialogs->kind(), QString("cashierForm"));
        QTRY_COMPARE(app.focused(), QString("cashierNameField"));
        app.key(Qt::Key_Return); // checks, sends nothing
        QTest::qWait(50);
        QCOMPARE(app.server.requestsTo("POST", "/api/auth/cashiers").size(), 0);
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(!dialogs->active());
        QTRY_COMPARE(app.focused(), QString("cashierList"));
        app.key(Qt::Key_Return);
        QTRY_COMPARE(dialogs->kind(), QString("cashierForm"));
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(!dialogs->active());
        QTRY_COMPARE(app.focused(), QString("cashierList"));
        app.key(Qt::Key_P);
        QTRY_COMPARE(dialogs->kind(), QString("cashierPassword"));
        QTRY_COMPARE(app.focused(), QString("newPasswordField"));
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(!dialogs->active());
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(nav->currentPage(), QString("DashboardScreen"));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    // A cashier who reaches the page sees only the notice, and nothing is fetched.
    void cashierSeesTheNotice()
    {
        BackOfficeApp app("cashier");
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        app.state().navigator()->replaceAll("CashierManagementScreen");
        QTRY_VERIFY(app.object("cashiersOwnerOnly") && app.object("cashiersOwnerOnly")->property("visible").toBool());
        QTest::qWait(100);
        QCOMPARE(app.server.requestsTo("GET", "/api/auth/cashiers").size(), 0);
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    // The console: Ctrl+2 the directory, Enter the owner's details, Escape closes them.
    void consoleByKeyboard()
    {
        BackOfficeApp app("super_admin");
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        app.state().navigator()->replaceAll("SuperAdminDashboardScreen");
        QTRY_COMPARE(app.object("consoleSubtitle")->property("text").toString(), QString("Asha Patel • SUPER ADMIN"));
        QTRY_COMPARE(app.object("ownerList")->property("count").toInt(), 1);
        app.key(Qt::Key_2, Qt::ControlModifier);
        QTRY_COMPARE(app.focused(), QString("ownerList"));
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.object("ownerDetailsName")->property("text").toString(), QString("Asha Traders"));
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(app.focused(), QString("ownerList"));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    // Ctrl+Tab shows the sales summary, which loads itself once and shows its figures.
    void salesSummaryTab()
    {
        BackOfficeApp app("admin");
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        app.state().navigator()->replaceAll("DashboardScreen");
        QTRY_VERIFY(app.object("dashboardTabs"));
        app.key(Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(app.object("dashboardTabs")->property("currentIndex").toInt(), 1);
        QTRY_COMPARE(app.server.requestsTo("GET", "/api/analytics/sales/insights").size(), 1);
        QTRY_VERIFY(!app.object("salesSummaryFailed")->property("visible").toBool());
        // The headline counts up to the answer's figure, not to the one before it.
        QTRY_COMPARE(app.object("summaryTotalSales")->property("shown").toDouble(), 1200.0);
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }
};

QTEST_MAIN(BackOffice)
#include "tst_backoffice.moc"
