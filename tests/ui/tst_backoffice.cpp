// The back office in an offscreen window: the cashier screen with its two dialogs, the
// platform console with the owner details, and the dashboard's sales summary tab, all by
// keyboard and without one QML warning.
#include "UiHarness.h"
#include "providers/AuthProvider.h"
#include "providers/NotificationProvider.h"
#include "shell/DialogHost.h"
#include "super_admin/SuperAdminConsoleModel.h"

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

    // A returned tax invoice in the register: C on its sheet opens the credit note, focused on
    // Close; Escape goes back to the sheet and then to the list.
    void creditNoteByKeyboard()
    {
        Session owner{"admin", "Asha Patel"};
        owner.more = QJsonObject{{"shopLegalName", "Sharma Stores"}, {"shopState", "29"}, {"gstin", "29AAGCB7383J1Z4"}};
        RunningApp app(owner);
        app.server.on("GET", "/api/orders", FakeHttpServer::Response::json(200, R"([
            {"_id":"o1","status":"returned","invoiceNo":"A/2026-27/00042","creditNoteNo":"A-CN/26-27/0003",
             "createdAt":"2026-12-01T10:00:00Z","returnedAt":"2026-12-02T10:00:00Z","taxPrice":18,"totalPrice":118,
             "customerInfo":{"name":"Asha"},"orderItems":[{"name":"Tea","qty":1,"price":100,"gstRate":18,"hsnCode":"0902"}]}])"));
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        Navigator *nav = app.state().navigator();
        DialogHost *dialogs = app.state().dialogs();
        nav->replaceAll("OrdersListScreen");
        QTRY_COMPARE(app.focused(), QString("orderSearchField"));
        QTRY_COMPARE(app.object("orderList")->property("count").toInt(), 1);
        app.key(Qt::Key_Down);
        app.key(Qt::Key_Return);
        QTRY_COMPARE(dialogs->kind(), QString("orderDetail"));
        QTRY_VERIFY(app.object("creditNoteButton")->property("visible").toBool());
        QTRY_COMPARE(app.focused(), QString("orderCloseButton"));
        app.key(Qt::Key_C);
        QTRY_COMPARE(dialogs->kind(), QString("creditNote"));
        QTRY_COMPARE(app.focused(), QString("creditNoteCloseButton"));
        QCOMPARE(app.object("creditNoteNumber")->property("text").toString(), QString("A-CN/26-27/0003"));
        QCOMPARE(app.object("originalInvoice")->property("text").toString(), QString("A/2026-27/00042 of 01 Dec 2026"));
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(dialogs->kind(), QString("orderDetail"));
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(!dialogs->active());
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

    // The console's last three sections show their screens in place, beside the sidebar:
    // Ctrl+3 to Ctrl+5 (and the bell) pick them, their keys work only while they show, and
    // Escape goes back to the overview.
    void consoleSectionsInPlace()
    {
        BackOfficeApp app("super_admin");
        app.server.on("GET", "/api/notifications", FakeHttpServer::Response::json(200, "[]"));
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        Navigator *nav = app.state().navigator();
        nav->replaceAll("SuperAdminDashboardScreen");
        QObject *console = nullptr;
        QTRY_VERIFY((console = app.object("SuperAdminDashboardScreen")));
        QObject *model = console->property("model").value<QObject *>();
        QTRY_COMPARE(app.object("ownerList")->property("count").toInt(), 1);
        const auto settled = [&] {
            return !model->property("statsLoading").toBool() && !app.state().notifications()->isLoading();
        };
        QTRY_VERIFY(settled());
        const auto section = [console] { return console->property("section").toInt(); };
        // The screen a section shows, once built.
        const auto screen = [console](int section) -> QQuickItem * {
            // Through the item tree: the sections are a repeater's items, which have no QObject parent.
            const QString name = QStringLiteral("consoleSection%1").arg(section);
            QList<QQuickItem *> items{qobject_cast<QQuickItem *>(console)};
            while (!items.isEmpty()) {
                QQuickItem *i = items.takeFirst();
                if (i->objectName() == name)
                    return i->property("item").value<QQuickItem *>();
                items << i->childItems();
            }
            return nullptr;
        };
        const auto count = [&app](const char *path) { return app.server.requestsTo("GET", path).size(); };
        const qsizetype stats = count("/api/super-admin/stats");
        const qsizetype feeds = count("/api/notifications");

        app.key(Qt::Key_3, Qt::ControlModifier);
        QTRY_COMPARE(section(), int(SuperAdminConsoleModel::Notifications));
        QTRY_COMPARE(app.focused(), QString("notificationList"));
        QCOMPARE(nav->pages(), QStringList{"SuperAdminDashboardScreen"});
        QVERIFY(screen(SuperAdminConsoleModel::Notifications));
        QCOMPARE(screen(SuperAdminConsoleModel::Notifications)->objectName(), QString("NotificationScreen"));
        QVERIFY(!screen(SuperAdminConsoleModel::Notifications)->findChild<QQuickItem *>("backButton")->isVisible());
        app.key(Qt::Key_F5); // the notifications' own reload, not the console's
        QTRY_COMPARE(count("/api/notifications"), feeds + 1);
        QTRY_VERIFY(settled());
        QCOMPARE(count("/api/super-admin/stats"), stats);
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(section(), int(SuperAdminConsoleModel::Overview));
        QTRY_COMPARE(app.focused(), QString("section_Overview")); // the sidebar, on the overview

        app.key(Qt::Key_4, Qt::ControlModifier);
        QTRY_COMPARE(section(), int(SuperAdminConsoleModel::Profile));
        QTRY_COMPARE(app.focused(), QString("editProfileRow"));
        QCOMPARE(screen(SuperAdminConsoleModel::Profile)->findChild<QObject *>("profileName")->property("text").toString(),
                 QString("Asha Patel"));
        app.key(Qt::Key_5, Qt::ControlModifier);
        QTRY_COMPARE(section(), int(SuperAdminConsoleModel::AppInfo));
        QTRY_VERIFY(screen(SuperAdminConsoleModel::AppInfo) && screen(SuperAdminConsoleModel::AppInfo)->isVisible());
        QTRY_VERIFY(!screen(SuperAdminConsoleModel::Profile)->isVisible()); // faded out
        QTRY_COMPARE(count("/api/app-updates/latest"), 1);
        QCOMPARE(nav->pages(), QStringList{"SuperAdminDashboardScreen"});

        // Back on the overview, F5 is the console's again and the hidden screens' keys rest.
        app.key(Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(section(), int(SuperAdminConsoleModel::Overview));
        QTRY_VERIFY(settled());
        app.key(Qt::Key_F5);
        QTRY_COMPARE(count("/api/super-admin/stats"), stats + 1);
        QTRY_VERIFY(settled());
        QCOMPARE(count("/api/app-updates/latest"), 1);

        // The bell picks the notifications.
        QMetaObject::invokeMethod(app.object("consoleBellButton"), "clicked");
        QTRY_COMPARE(section(), int(SuperAdminConsoleModel::Notifications));
        QCOMPARE(nav->pages(), QStringList{"SuperAdminDashboardScreen"});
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
