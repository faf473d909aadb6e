// The account and system screens in an offscreen window: each screen and dialog by keyboard
// without QML warnings; then, against the reference backend, a low-stock push that reaches the
// open notification screen and the connection banner while the backend is stopped and restarted.
#include "UiHarness.h"
#include "services/KeyValueStore.h"
#include "ReferenceServer.h"
#include "Sales.h"
#include "core/services/AppUpdateService.h"
#include "core/shell/ConnectionStatus.h"
#include "core/shell/UpdateDialogHost.h"
#include "models/PosModels.h"
#include "models/SaleOrderRecord.h"
#include "providers/AuthProvider.h"
#include "pos/CartProvider.h"
#include "providers/NotificationProvider.h"
#include "providers/OrderProvider.h"
#include "providers/ProductProvider.h"
#include "shell/DialogHost.h"

using namespace UiHarness;

namespace {
// The text input inside a form field.
QQuickItem *fieldInput(const RunningApp &app, const QString &field)
{
    return qvariant_cast<QQuickItem *>(app.item(field)->property("input"));
}
} // namespace

class AccountScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { WarningLog::start(); }
    void cleanup() { WarningLog::stop(); }

    // Profile, editor, theme sheet, logout question, notifications, app info and the three
    // update dialogs, driven by keyboard; not one QML warning.
    void screensAndDialogsByKeyboard()
    {
        RunningApp app(Session{"admin", "Asha Patel", {{"shopType", "Grocery"}}});
        app.server.on("GET", "/api/notifications", FakeHttpServer::Response::json(200, R"([
            {"_id":"n1","type":"low_stock","title":"Low stock alert","message":"Tea is low","isRead":false,
             "summary":{"products":[{"_id":"p1","name":"Tea","productCode":"P-1","stock":3,"lowStockAlert":10}]},
             "updatedAt":"2026-12-01T10:00:00Z"}])"));
        app.server.on("PUT", "/api/notifications/n1/read", FakeHttpServer::Response::json(200,
            R"({"_id":"n1","type":"low_stock","title":"Low stock alert","message":"Tea is low","isRead":true})"));
        app.server.on("GET", "/api/app-updates/latest", FakeHttpServer::Response::json(200,
            R"({"build":{"_id":"b2","version":"9.0.0","buildNumber":99,"fileUrl":"/f/q.exe","platform":"windows"}})"));
        MemoryStore prefs;
        prefs.setValue("api_server_base_url", app.server.url());
        await(app.state().api().hydrateFromPrefs(&prefs));
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        Navigator *nav = app.state().navigator();
        DialogHost *dialogs = app.state().dialogs();

        // Profile: first row focused; Down past the till code reaches the theme row; Enter opens the sheet.
        nav->replaceAll("DashboardScreen");
        nav->push("ProfileScreen");
        QTRY_COMPARE(app.focused(), QString("editProfileRow"));
        app.key(Qt::Key_Down);
        QTRY_COMPARE(app.focused(), QString("tillCodeRow"));
        app.key(Qt::Key_Down);
        QTRY_COMPARE(app.focused(), QString("themeRow"));
        app.key(Qt::Key_Return);
        QTRY_VERIFY(app.object("themeSheet"));
        QTRY_COMPARE(app.focused(), QString("theme_system"));
        app.key(Qt::Key_Up);
        app.key(Qt::Key_Up);
        app.key(Qt::Key_Return); // Light
        QTRY_VERIFY(!dialogs->active());
        QCOMPARE(app.state().theme()->themeModeName(), QString("light"));

        // The editor: name field first, Escape goes back.
        app.item("editProfileRow")->forceActiveFocus();
        app.key(Qt::Key_Return);
        QTRY_COMPARE(nav->currentPage(), QString("EditProfileScreen"));
        QTRY_COMPARE(app.focused(), QString("profileNameField"));
        app.key(Qt::Key_Tab);
        QTRY_COMPARE(app.focused(), QString("profileEmailField"));
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(nav->currentPage(), QString("ProfileScreen"));

        // Logout asks; Escape keeps the session.
        QTRY_VERIFY(app.item("logoutRow"));
        app.item("logoutRow")->forceActiveFocus();
        app.key(Qt::Key_Return);
        QTRY_VERIFY(app.object("confirmDialog"));
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(!dialogs->active());
        QVERIFY(app.state().auth()->isAuthenticated());

        // Notifications: the card is focused; Enter marks it read.
        nav->push("NotificationScreen");
        QTRY_COMPARE(app.item("notificationList")->property("count").toInt(), 1);
        QTRY_VERIFY(app.item("markAllReadButton") && app.item("markAllReadButton")->isVisible());
        app.item("notificationList")->forceActiveFocus();
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.server.requestsTo("PUT", "/api/notifications/n1/read").size(), 1);
        QTRY_VERIFY(!app.item("markAllReadButton")->isVisible());
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(nav->currentPage(), QString("ProfileScreen"));

        // App information: the newer build and its download button.
        nav->push("AppInfoScreen");
        QTRY_VERIFY(app.item("downloadWindowsButton") && app.item("downloadWindowsButton")->isVisible());
        QTRY_COMPARE(app.focused(), QString("downloadWindowsButton"));

        // The three update dialogs: Escape answers "later", cancels, closes.
        UpdateDialogHost updateDialogs(dialogs);
        bool cancelled = false;
        updateDialogs.setCancel([&] { cancelled = true; });
        auto offer = updateDialogs.offerUpdate(UpdateOffer{"b2", "9.0.0", "99", "Notes"});
        QTRY_VERIFY(app.object("updateOfferDialog"));
        QTRY_COMPARE(app.focused(), QString("downloadButton"));
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(!dialogs->active());
        updateDialogs.openProgress();
        updateDialogs.updateProgress(DownloadProgress{512, 1024});
        QTRY_VERIFY(app.object("updateProgressDialog"));
        QTRY_COMPARE(app.object("progressText")->property("text").toString(), QString("50% (512 B / 1.0 KB)"));
        QTRY_COMPARE(app.focused(), QString("cancelDownloadButton"));
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(cancelled);
        updateDialogs.closeProgress();
        QTRY_VERIFY(!dialogs->active());
        dialogs->open("updateFailed", {{"title", "Update Failed"}, {"message", "Download failed: 404"}});
        QTRY_VERIFY(app.object("updateFailedDialog"));
        QTRY_COMPARE(app.focused(), QString("retryButton"));
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(!dialogs->active());
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(nav->currentPage(), QString("ProfileScreen"));

        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    // The owner's shop details by keyboard: Tab and Enter walk the section to the save button,
    // a mistyped GSTIN shows its message on Ctrl+S and sends nothing; put right, it is sent
    // upper case. A cashier's editor shows the owner's details and takes no typing in them.
    void shopDetailsByKeyboard()
    {
        RunningApp app(Session{"admin", "Asha Patel", {{"shopType", "Grocery"}, {"email", "asha@shop.in"}}});
        app.server.on("PUT", "/api/auth/profile", FakeHttpServer::Response::json(200, R"({"_id":"u1"})"));
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        Navigator *nav = app.state().navigator();
        nav->replaceAll("DashboardScreen");
        nav->push("ProfileScreen");
        nav->push("EditProfileScreen");
        QTRY_COMPARE(app.focused(), QString("profileNameField"));
        const QStringList order{"profileEmailField",  "profilePhoneField", "shopTypeCombo",   "shopLegalNameField",
                                "shopAddressField",   "shopStateCombo",    "shopGstinField",  "shopUpiIdField",
                                "shopPayeeNameField", "saveProfileButton"};
        QQuickItem *flick = app.item("profileEditFlick");
        for (const QString &next : order) {
            app.key(Qt::Key_Tab);
            QTRY_COMPARE(app.focused(), next);
            // The field with the keyboard is within the visible part of the form.
            const QRectF shown = app.item(next)->mapRectToItem(flick, QRectF(0, 0, app.item(next)->width(), app.item(next)->height()));
            if (next != QLatin1String("saveProfileButton"))
                QVERIFY2(shown.top() >= 0 && shown.bottom() <= flick->height(), qPrintable(next));
        }
        fieldInput(app, "shopLegalNameField")->forceActiveFocus();
        app.type("Corner Stores");
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.focused(), QString("shopAddressField"));
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.focused(), QString("shopStateCombo"));
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.focused(), QString("shopGstinField"));
        app.type("27aapfu0939f1zw");
        app.key(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!app.item("shopGstinField")->property("errorText").toString().isEmpty());
        QCOMPARE(app.server.requestsTo("PUT", "/api/auth/profile").size(), 0);
        app.key(Qt::Key_Backspace);
        app.type("v");
        QTRY_VERIFY(app.item("shopGstinField")->property("errorText").toString().isEmpty());
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.focused(), QString("shopUpiIdField"));
        app.key(Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(app.server.requestsTo("PUT", "/api/auth/profile").size(), 1);
        const QJsonObject sent = app.server.requestsTo("PUT", "/api/auth/profile").first().json().toObject();
        QCOMPARE(sent.value("shopLegalName").toString(), QString("Corner Stores"));
        QCOMPARE(sent.value("gstin").toString(), QString("27AAPFU0939F1ZV"));
        QVERIFY(!sent.contains("upiId"));
        QTRY_COMPARE(nav->currentPage(), QString("ProfileScreen"));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    // The till's settings from the profile by keyboard: Down to "Till Code", Enter; the code
    // field has the focus, a wrong code is refused in place, Enter keeps a right one. A
    // cashier's dialog shows the code without letting it change.
    void tillSettingsByKeyboard_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("owner") << "admin";
        QTest::newRow("cashier") << "cashier";
    }
    void tillSettingsByKeyboard()
    {
        QFETCH(QString, role);
        const bool owner = role == QLatin1String("admin");
        RunningApp app(Session{role, "Asha", {{"shopState", "29"}, {"gstin", "29AAGCB7383J1Z4"}}});
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        Navigator *nav = app.state().navigator();
        DialogHost *dialogs = app.state().dialogs();
        nav->replaceAll("DashboardScreen");
        nav->push("ProfileScreen");
        QTRY_COMPARE(app.focused(), QString("editProfileRow"));
        app.key(Qt::Key_Down);
        QTRY_COMPARE(app.focused(), QString("tillCodeRow"));
        QCOMPARE(app.item("tillCodeRow")->property("subtitle").toString(), QString("Till code A"));
        app.key(Qt::Key_Return);
        QTRY_COMPARE(dialogs->kind(), QString("tillSettings"));
        QTRY_COMPARE(app.focused(), QString("tillCodeField"));
        QCOMPARE(app.item("tillCodeField")->property("readOnly").toBool(), !owner);
        KeyValueStore *prefs = app.state().dependencies().prefs;
        if (!owner) {
            app.type("Z");
            QCOMPARE(app.item("tillCodeField")->property("text").toString(), QString("A"));
            QVERIFY(!app.item("tillSettingsSave")->isVisible());
            app.key(Qt::Key_Escape);
            QTRY_VERIFY(!dialogs->active());
            QVERIFY(prefs->string("pos/tillCode").isEmpty());
            QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
            return;
        }
        app.key(Qt::Key_Backspace);
        app.type("/");
        app.key(Qt::Key_Return);
        QTRY_VERIFY(!app.item("tillCodeField")->property("errorText").toString().isEmpty());
        QVERIFY(dialogs->active());
        app.key(Qt::Key_Backspace);
        app.type("b2");
        QTRY_COMPARE(app.object("nextInvoice")->property("text").toString().left(3), QString("B2/"));
        app.key(Qt::Key_Return);
        QTRY_VERIFY(!dialogs->active());
        QCOMPARE(prefs->string("pos/tillCode"), QString("B2"));
        QTRY_COMPARE(app.item("tillCodeRow")->property("subtitle").toString(), QString("Till code B2"));
        QTRY_COMPARE(app.focused(), QString("tillCodeRow"));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    void cashierSeesTheOwnersShopDetails()
    {
        RunningApp app(Session{"cashier", "Ravi", {{"shopLegalName", "Corner Stores LLP"}, {"shopState", "29"}}});
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        Navigator *nav = app.state().navigator();
        nav->replaceAll("DashboardScreen");
        nav->push("EditProfileScreen");
        QTRY_VERIFY(app.item("shopLegalNameField"));
        QCOMPARE(app.item("shopLegalNameField")->property("text").toString(), QString("Corner Stores LLP"));
        QVERIFY(app.item("shopLegalNameField")->property("readOnly").toBool());
        QVERIFY(!app.item("shopStateCombo")->isEnabled());
        QCOMPARE(app.item("shopStateCombo")->property("displayText").toString(), QString("Karnataka"));
        fieldInput(app, "shopLegalNameField")->forceActiveFocus();
        app.type("x");
        QCOMPARE(app.item("shopLegalNameField")->property("text").toString(), QString("Corner Stores LLP"));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    // Against the reference backend: a sale that takes stock below its alert level makes the
    // low-stock card appear on the open notification screen without reloading; the banner
    // shows while the backend is stopped and goes when it is back.
    void liveFeedAndBannerAgainstTheBackend()
    {
        ReferenceServer backend;
        QVERIFY2(backend.start(), qPrintable(backend.error()));
        RunningApp app({{"api_server_base_url", backend.url()}});
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        AuthProvider *auth = app.state().auth();
        await(auth->registerAccount("Live Stores", "live@shop.in", "secret1", "Grocery"));
        NotificationProvider *feed = app.state().notifications();
        feed->socketService()->setReconnectTiming({std::chrono::milliseconds(200), std::chrono::milliseconds(500), 0, std::chrono::milliseconds(5000)});
        QTRY_VERIFY(feed->isConnected());
        app.state().navigator()->replaceAll("DashboardScreen");
        app.state().navigator()->push("NotificationScreen");
        QTRY_VERIFY(app.item("notificationList"));
        QCOMPARE(app.item("notificationList")->property("count").toInt(), 0);

        ProductProvider products{app.state().api()};
        await(products.addProduct(OrderedJson().add("name", "Masala Chai").add("price", 120).add("stock", 12)
                                      .add("lowStockAlert", 10).add("category", "Beverages")));
        await(products.fetchProducts(true));
        const auto chai = PosProduct::fromMap(products.products().first());
        QVERIFY(chai);
        CartProvider cart;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(cart.addItem(*chai), QString());
        OrderProvider orders{app.state().api()};
        await(orders.placeSale(cashSale(cart, {"Walk-in", ""}, cart.total())));
        QTRY_COMPARE(app.item("notificationList")->property("count").toInt(), 1);
        QCOMPARE(feed->notifications().first().title, QString("Low stock alert"));
        QCOMPARE(feed->unreadCount(), 1);

        // The backend stops: the channel drops, the next request fails; then it comes back.
        ConnectionStatus *status = app.state().connection();
        QVERIFY(!status->visible());
        QQuickItem *banner = app.item("connectionBanner");
        QVERIFY(banner);
        backend.stop();
        QTRY_VERIFY(status->visible());
        try {
            await(products.fetchProducts(true));
        } catch (const std::exception &) {
        }
        QTRY_COMPARE(status->state(), ConnectionStatus::State::ServerDown);
        QTRY_COMPARE(app.object("connectionBannerText")->property("text").toString(),
                     ConnectionStatus::textFor(ConnectionStatus::State::ServerDown));
        QVERIFY(backend.restart());
        QTRY_VERIFY_WITH_TIMEOUT(!status->visible(), 15000);
        QTRY_COMPARE(banner->height(), 0.0);
        QVERIFY(feed->isConnected());
    }
};

QTEST_MAIN(AccountScreens)
#include "tst_accountscreens.moc"
