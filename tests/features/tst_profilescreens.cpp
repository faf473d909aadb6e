// The account screens against a recording fake server: what the profile shows for the stored
// account, what the editor checks and sends, what a refused save leaves on screen, the update
// alerts switch and the theme and sign-out flows.
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "models/Gst.h"
#include "platform/Platform.h"
#include "profile/ProfileScreenModel.h"
#include "profile/TillSettingsModel.h"
#include "providers/AuthProvider.h"
#include "providers/InvoiceSeries.h"
#include "providers/OrderProvider.h"
#include "providers/ThemeProvider.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using Response = FakeHttpServer::Response;

namespace {
QJsonObject json(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// A signed-in account restored from preferences, the screens' collaborators and both models.
struct Account {
    ApiFixture api;
    ScriptedDialogs dialogs;
    MessageBar messages;
    Navigator navigator;
    QStringList shown;
    AuthProvider auth{api.client, &api.prefs, nullptr};
    ThemeProvider theme{ThemeProvider::Mode::Light, &api.prefs};
    explicit Account(const QJsonObject &user)
    {
        api.signIn();
        api.prefs.setValue(QStringLiteral("userId"), QStringLiteral("u1"));
        api.prefs.setValue(QStringLiteral("user"), QString::fromUtf8(QJsonDocument(user).toJson()));
        await(auth.checkAuth());
        navigator.push(QStringLiteral("DashboardScreen"));
        navigator.push(QStringLiteral("ProfileScreen"));
        QObject::connect(&messages, &MessageBar::changed, &messages, [this] {
            if (!messages.visible())
                return;
            shown << messages.text();
            QTimer::singleShot(0, &messages, &MessageBar::dismiss);
        });
    }
    void wire(ProfileScreenModel &m)
    {
        m.setAuth(&auth);
        m.setTheme(&theme);
        m.setContext({.navigator = &navigator, .messages = &messages, .dialogs = &dialogs});
    }
    void wire(EditProfileScreenModel &m)
    {
        m.setAuth(&auth);
        m.setContext({.navigator = &navigator, .messages = &messages});
    }
};

class FixedClock : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 14), QTime(15, 0)); }
};

const QByteArray kOwner = R"({"_id":"u1","name":"Corner Shop","email":"owner@corner.in","phone":"98765",
                              "role":"admin","shopType":"Grocery","autoUpdateEnabled":false})";
} // namespace

class TstProfileScreens : public QObject {
    Q_OBJECT
private slots:
    // The profile's header and the editor's card from the stored account record.
    void headerFollowsTheAccount_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QStringList>("profile"); // name, email, badge, pill
        QTest::addColumn<QStringList>("editor");  // initials, display name, pill, shop pill
        QTest::newRow("owner") << kOwner
                               << QStringList{"Corner Shop", "owner@corner.in", "C", "ADMIN"}
                               << QStringList{"CS", "Corner Shop", "ADMIN", "Grocery"};
        QTest::newRow("no role counts as admin, no name or mail")
            << QByteArray(R"({"_id":"u1"})")
            << QStringList{"User Name", AccountText::kPlaceholderEmail, "U", "ADMIN"}
            << QStringList{"YN", "Your Name", "ADMIN", "No Shop Type"};
        QTest::newRow("cashier, lower-case name")
            << QByteArray(R"({"_id":"u2","name":"ravi  kumar ","role":"cashier","email":"r@x.in"})")
            << QStringList{"ravi  kumar ", "r@x.in", "R", "CASHIER"}
            << QStringList{"RK", "ravi  kumar", "CASHIER", "No Shop Type"};
    }
    void headerFollowsTheAccount()
    {
        QFETCH(QByteArray, user);
        QFETCH(QStringList, profile);
        QFETCH(QStringList, editor);
        Account a(json(user));
        ProfileScreenModel p;
        a.wire(p);
        QCOMPARE((QStringList{p.name(), p.email(), p.badgeLetter(), p.rolePill()}), profile);
        EditProfileScreenModel e;
        a.wire(e);
        QCOMPARE((QStringList{e.initials(), e.displayName(), e.rolePill(), e.shopTypePill()}), editor);
    }

    // Initials from the name as typed: runs of blanks, one word, nothing.
    void initialsFollowTheTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("initials");
        QTest::newRow("three words, extra blanks") << "  Corner  Shop   Owner " << "CO";
        QTest::newRow("one word") << "shop" << "S";
        QTest::newRow("empty field") << "" << "YN";
        QTest::newRow("blanks only") << "   " << "YN";
        QTest::newRow("tab between words") << "asha\tpatel" << "AP";
    }
    void initialsFollowTheTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, initials);
        Account a(json(kOwner));
        EditProfileScreenModel e;
        a.wire(e);
        e.setName(typed);
        QCOMPARE(e.initials(), initials);
    }

    // The checks on save; a refused form sends nothing.
    void saveChecksTheFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("shopType");
        QTest::addColumn<QStringList>("errors"); // name, email, shop type
        QTest::newRow("all good") << "Asha" << "a@b.in" << "Grocery" << QStringList{"", "", ""};
        QTest::newRow("dot before the at sign is accepted") << "Asha" << "a.b@in" << "Fashion" << QStringList{"", "", ""};
        QTest::newRow("at sign without dot") << "Asha" << "a@bin" << "Grocery"
                                             << QStringList{"", "Please enter a valid email", ""};
        QTest::newRow("blank name and mail, no shop type")
            << "   " << "  " << ""
            << QStringList{"Please enter your name", "Please enter your email", "Please select a shop type"};
        QTest::newRow("dot without at sign") << "Asha" << "asha.in" << "Pharmacy"
                                             << QStringList{"", "Please enter a valid email", ""};
    }
    void saveChecksTheFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, shopType);
        QFETCH(QStringList, errors);
        Account a(json(R"({"_id":"u1","name":"x"})"));
        a.api.server.on("PUT", "/api/auth/profile", Response::json(200, kOwner));
        EditProfileScreenModel e;
        a.wire(e);
        e.setName(name);
        e.setEmail(email);
        e.setPhone(QString()); // a phone number may be left empty
        e.setShopType(shopType);
        await(e.submitAsync());
        QCOMPARE((QStringList{e.nameError(), e.emailError(), e.shopTypeError()}), errors);
        const bool valid = errors == QStringList{"", "", ""};
        QCOMPARE(a.api.server.requestsTo("PUT", "/api/auth/profile").size(), valid ? 1 : 0);
    }

    // What is sent (trimmed), and what each answer leaves: a success closes the editor with the
    // new values on the profile; a refusal shows the server's text and keeps the typing.
    void saveOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("closed");
        QTest::newRow("saved") << 200
                               << QByteArray(R"({"_id":"u1","name":"Asha Patel","email":"asha@shop.in","phone":"12345","shopType":"Pharmacy"})")
                               << "Profile updated successfully" << true;
        QTest::newRow("address taken") << 400 << QByteArray(R"({"message":"Email already in use"})")
                                       << "Email already in use" << false;
        QTest::newRow("server fault") << 500 << QByteArray(R"({"error":"Database unavailable"})")
                                      << "Database unavailable" << false;
    }
    void saveOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, closed);
        Account a(json(kOwner));
        a.navigator.push(QStringLiteral("EditProfileScreen"));
        a.api.server.on("PUT", "/api/auth/profile", Response::json(status, body));
        ProfileScreenModel profile;
        a.wire(profile);
        EditProfileScreenModel e;
        a.wire(e);
        e.setName(QStringLiteral("  Asha Patel "));
        e.setEmail(QStringLiteral(" asha@shop.in"));
        e.setPhone(QStringLiteral(" 12345 "));
        e.setShopType(QStringLiteral("Pharmacy"));
        await(e.submitAsync());

        const auto sent = a.api.server.requestsTo("PUT", "/api/auth/profile");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(json(sent.first().body),
                 json(R"({"name":"Asha Patel","email":"asha@shop.in","phone":"12345","shopType":"Pharmacy"})"));
        QTRY_COMPARE(a.shown, QStringList{message});
        QCOMPARE(a.navigator.currentPage(), closed ? QStringLiteral("ProfileScreen") : QStringLiteral("EditProfileScreen"));
        QVERIFY(!e.saving());
        if (closed) {
            QCOMPARE(profile.name(), QStringLiteral("Asha Patel"));
            QCOMPARE(profile.email(), QStringLiteral("asha@shop.in"));
        } else {
            QCOMPARE((QStringList{e.name(), e.email(), e.phone(), e.shopType()}),
                     (QStringList{"  Asha Patel ", " asha@shop.in", " 12345 ", "Pharmacy"}));
            QCOMPARE(profile.name(), QStringLiteral("Corner Shop"));
        }
    }

    // A save in flight cannot be started again; the account changing meanwhile does not
    // overwrite what the user typed.
    void oneSaveAtATimeAndTypingIsKept()
    {
        Account a(json(kOwner));
        Response held;
        held.hang = true;
        a.api.server.on("PUT", "/api/auth/profile", held);
        EditProfileScreenModel e;
        a.wire(e);
        e.setName(QStringLiteral("Typed Name"));
        e.submit();
        QVERIFY(e.saving());
        QCOMPARE(e.saveLabel(), QStringLiteral("Saving Changes..."));
        await(e.submitAsync());
        QTRY_COMPARE(a.api.server.hungCount(), 1);
        QVERIFY(a.api.server.answerHung(Response::json(200, R"({"_id":"u1","name":"Server Name"})")));
        QTRY_VERIFY(!e.saving());
        QCOMPARE(a.api.server.requestsTo("PUT", "/api/auth/profile").size(), 1);
        QCOMPARE(e.name(), QStringLiteral("Typed Name"));
        QCOMPARE(e.saveLabel(), QStringLiteral("Save Changes"));
    }

    // A shop type outside the ten is kept as a choice rather than silently dropped on save.
    void unknownShopTypeIsKept()
    {
        Account a(json(R"({"_id":"u1","name":"A","email":"a@b.in","shopType":"Bakery"})"));
        a.api.server.on("PUT", "/api/auth/profile", Response::json(200, R"({"_id":"u1"})"));
        EditProfileScreenModel e;
        a.wire(e);
        QCOMPARE(e.shopTypes().size(), 11);
        QCOMPARE(e.shopTypeIndex(), 10);
        await(e.submitAsync());
        QCOMPARE(json(a.api.server.requestsTo("PUT", "/api/auth/profile").first().body).value("shopType").toString(),
                 QStringLiteral("Bakery"));
    }

    // The shop's details go along only when they have a value or were cleared, so an untouched,
    // empty section leaves the body exactly as a backend without them knows it. A GSTIN or UPI
    // ID that is wrong stops the save with its message; a cashier never sends the owner's.
    void shopDetailsOnSave_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QVariantMap>("typed");  // property -> value; "shopState" takes a code
        QTest::addColumn<QByteArray>("body");    // exactly as sent; empty: nothing sent
        QTest::addColumn<QStringList>("errors"); // GSTIN, UPI ID
        const QByteArray today = R"({"name":"Corner Shop","email":"owner@corner.in","phone":"98765","shopType":"Grocery")";
        const QByteArray stored = R"({"_id":"u1","name":"Corner Shop","email":"owner@corner.in","phone":"98765",
            "role":"admin","shopType":"Grocery","shopLegalName":"Corner Stores LLP","shopAddress":"1 MG Road",
            "shopState":"29","gstin":"29AAGCB7383J1Z4","upiId":"corner@okbank","upiPayeeName":"Corner Stores"})";
        const QStringList none{"", ""};
        QTest::newRow("untouched and empty: today's body") << kOwner << QVariantMap{} << today + "}" << none;
        QTest::newRow("blanks only: today's body")
            << kOwner << QVariantMap{{"shopLegalName", "  "}, {"gstin", "  "}} << today + "}" << none;
        QTest::newRow("set: trimmed, GSTIN upper case")
            << kOwner
            << QVariantMap{{"shopLegalName", " Corner Stores LLP "}, {"shopAddress", "1 MG Road\nBengaluru"},
                           {"shopState", "29"}, {"gstin", " 29aagcb7383j1z4"}, {"upiId", "corner@okbank "},
                           {"upiPayeeName", "Corner Stores"}}
            << today + R"(,"shopLegalName":"Corner Stores LLP","shopAddress":"1 MG Road\nBengaluru","shopState":"29",)"
                       R"("gstin":"29AAGCB7383J1Z4","upiId":"corner@okbank","upiPayeeName":"Corner Stores"})"
            << none;
        QTest::newRow("unregistered shop: no GSTIN, only what has a value")
            << kOwner << QVariantMap{{"shopLegalName", "Corner Stores"}, {"shopState", "07"}}
            << today + R"(,"shopLegalName":"Corner Stores","shopState":"07"})" << none;
        QTest::newRow("stored details go back as they are")
            << stored << QVariantMap{}
            << today + R"(,"shopLegalName":"Corner Stores LLP","shopAddress":"1 MG Road","shopState":"29",)"
                       R"("gstin":"29AAGCB7383J1Z4","upiId":"corner@okbank","upiPayeeName":"Corner Stores"})"
            << none;
        QTest::newRow("cleared details are sent empty")
            << stored << QVariantMap{{"gstin", ""}, {"upiId", ""}, {"shopState", ""}}
            << today + R"(,"shopLegalName":"Corner Stores LLP","shopAddress":"1 MG Road","shopState":"",)"
                       R"("gstin":"","upiId":"","upiPayeeName":"Corner Stores"})"
            << none;
        QTest::newRow("GSTIN mistyped") << kOwner << QVariantMap{{"gstin", "29AAGCB7383J1Z5"}} << QByteArray()
            << QStringList{Gst::gstinMessage(Gst::GstinCheck::CheckCharacter), ""};
        QTest::newRow("GSTIN too short") << kOwner << QVariantMap{{"gstin", "29AAGCB7383J1Z"}} << QByteArray()
            << QStringList{Gst::gstinMessage(Gst::GstinCheck::Shape), ""};
        QTest::newRow("GSTIN of another state than the chosen one")
            << kOwner << QVariantMap{{"shopState", "07"}, {"gstin", "29AAGCB7383J1Z4"}} << QByteArray()
            << QStringList{Gst::gstinMessage(Gst::GstinCheck::OtherState), ""};
        QTest::newRow("state changed under a stored GSTIN") << stored << QVariantMap{{"shopState", "27"}} << QByteArray()
            << QStringList{Gst::gstinMessage(Gst::GstinCheck::OtherState), ""};
        for (const char *upi : {"corner.okbank", "corner@ok@bank", "corner @okbank", "@okbank", "corner@"})
            QTest::addRow("UPI ID '%s'", upi) << kOwner << QVariantMap{{"upiId", upi}} << QByteArray()
                                              << QStringList{"", "Enter a UPI ID such as shopname@bank"};
        QTest::newRow("cashier: the owner's details stay out, typing is ignored")
            << QByteArray(stored).replace(R"("role":"admin")", R"("role":"cashier")")
            << QVariantMap{{"shopLegalName", "Mine"}, {"gstin", "bad"}} << today + "}" << none;
    }
    void shopDetailsOnSave()
    {
        QFETCH(QByteArray, user);
        QFETCH(QVariantMap, typed);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, errors);
        Account a(json(user));
        a.api.server.on("PUT", "/api/auth/profile", Response::json(200, R"({"_id":"u1"})"));
        EditProfileScreenModel e;
        a.wire(e);
        for (auto it = typed.begin(); it != typed.end(); ++it) {
            if (it.key() == QLatin1String("shopState"))
                e.setShopState(it.value().toString());
            else
                QVERIFY(e.setProperty(it.key().toLatin1(), it.value()));
        }
        await(e.submitAsync());
        QCOMPARE((QStringList{e.gstinError(), e.upiIdError()}), errors);
        const auto sent = a.api.server.requestsTo("PUT", "/api/auth/profile");
        QCOMPARE(sent.size(), body.isEmpty() ? 0 : 1);
        if (!body.isEmpty())
            QCOMPARE(sent.first().body, body);
    }

    // What the editor shows of the stored details: the state by name, a cashier read-only, the
    // platform operator none, and a message that goes once the GSTIN is put right.
    void shopDetailsOnScreen()
    {
        Account a(json(R"({"_id":"u1","role":"admin","shopState":"29","gstin":null,"upiId":7})"));
        EditProfileScreenModel e;
        a.wire(e);
        QVERIFY(e.shopEditable());
        QCOMPARE(e.stateChoices().value(e.shopStateIndex()), QStringLiteral("Karnataka"));
        QCOMPARE(e.stateChoices().first(), QStringLiteral("Not set"));
        QCOMPARE(e.gstin(), QString());
        QCOMPARE(e.upiId(), QStringLiteral("7"));
        e.setShopStateIndex(0);
        QCOMPARE(e.shopState(), QString());
        QCOMPARE(e.shopStateIndex(), 0);
        e.setShopState(QStringLiteral("29"));
        e.setGstin(QStringLiteral("27AAPFU0939F1ZV"));
        QVERIFY(!e.validate());
        QCOMPARE(e.gstinError(), Gst::gstinMessage(Gst::GstinCheck::OtherState));
        e.setShopState(QStringLiteral("27"));
        QCOMPARE(e.gstinError(), QString());

        Account unknown(json(R"({"_id":"u1","shopState":"99"})"));
        EditProfileScreenModel u;
        unknown.wire(u);
        QVERIFY(u.shopEditable()); // no role counts as the owner
        QCOMPARE(u.shopStateIndex(), -1);

        Account cashier(json(R"({"_id":"u2","role":"cashier","shopLegalName":"Corner Stores LLP","shopState":"29"})"));
        EditProfileScreenModel c;
        cashier.wire(c);
        QVERIFY(!c.shopEditable());
        QCOMPARE(c.shopLegalName(), QStringLiteral("Corner Stores LLP"));
        c.setShopStateIndex(0);
        QCOMPARE(c.shopState(), QStringLiteral("29"));
        QVERIFY(c.showsShop());

        Account platform(json(R"({"_id":"u9","role":"super_admin"})"));
        EditProfileScreenModel o;
        platform.wire(o);
        QVERIFY(!o.showsShop());
        QVERIFY(!o.shopEditable());
    }

    // The update alerts switch sends the new value; the switch shows what the holder reports,
    // so a refusal leaves it where it was, with the error in red.
    void updateAlertsSwitch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("accepted") << 200 << true << QStringList{};
        QTest::newRow("refused") << 500 << false << QStringList{"Preferences are locked"};
    }
    void updateAlertsSwitch()
    {
        QFETCH(int, status);
        QFETCH(bool, expected);
        QFETCH(QStringList, messages);
        Account a(json(kOwner));
        a.api.server.on("PUT", "/api/auth/preferences",
                        status == 200 ? Response::json(200, R"({"_id":"u1","autoUpdateEnabled":true})")
                                      : Response::json(status, R"({"message":"Preferences are locked"})"));
        ProfileScreenModel p;
        a.wire(p);
        QVERIFY(!p.autoUpdateEnabled());
        await(p.setAutoUpdateAsync(true));
        QCOMPARE(json(a.api.server.requestsTo("PUT", "/api/auth/preferences").first().body),
                 json(R"({"autoUpdateEnabled":true})"));
        QCOMPARE(p.autoUpdateEnabled(), expected);
        QCOMPARE(a.auth.autoUpdateEnabled(), expected);
        QTest::qWait(20);
        QCOMPARE(a.shown, messages);
        QVERIFY(!p.savingPreference());
    }

    // The theme sheet: the current mode is marked; the chosen one is applied and kept;
    // closing the sheet changes nothing.
    void themeSheet_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("stored");
        QTest::newRow("dark") << QVariant("dark") << "dark" << "Dark" << "dark";
        QTest::newRow("system") << QVariant("system") << "system" << "System" << "system";
        QTest::newRow("dismissed") << QVariant() << "light" << "Light" << "";
    }
    void themeSheet()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, mode);
        QFETCH(QString, label);
        QFETCH(QString, stored);
        Account a(json(kOwner));
        ProfileScreenModel p;
        a.wire(p);
        QCOMPARE(p.themeLabel(), QStringLiteral("Light"));
        QString offered;
        a.dialogs.script << [&](const QVariantMap &args) {
            offered = args.value("current").toString();
            return answer;
        };
        await(p.chooseThemeAsync());
        QCOMPARE(a.dialogs.opened, QStringList{"themeSheet"});
        QCOMPARE(offered, QStringLiteral("light"));
        QCOMPARE(a.theme.themeModeName(), mode);
        QCOMPARE(p.themeLabel(), label);
        QCOMPARE(a.api.prefs.string("themeMode"), stored);
    }

    // Logout asks first; only "Logout" signs out and leaves the whole stack for sign-in.
    // The till's code from its settings: the owner's entry is checked, kept in this machine's
    // preferences and both its series (invoices, credit notes) go on after the shop's last
    // numbers; a cashier sees the code and cannot change it.
    void tillCode_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("asked"); // prefixes of the series asked for
        QTest::addColumn<QStringList>("next");  // invoice, credit note
        const QByteArray registered = R"({"_id":"u1","name":"Asha","role":"admin","shopState":"29","gstin":"29AAGCB7383J1Z4"})";
        QTest::newRow("owner of a registered shop, lower case")
            << registered << "b2" << true << "" << "B2" << QStringList{"B2/2026-27/", "B2-CN/26-27/"}
            << QStringList{"B2/2026-27/00043", "B2-CN/26-27/0008"};
        QTest::newRow("three characters") << registered << "ABC" << false << "Enter one or two letters or digits" << "A"
                                          << QStringList{} << QStringList{"", ""};
        QTest::newRow("a slash") << registered << "A/" << false << "Enter one or two letters or digits" << "A"
                                 << QStringList{} << QStringList{"", ""};
        QTest::newRow("unregistered owner: no series asked") << kOwner << "C" << true << "" << "C" << QStringList{}
                                                             << QStringList{"C/2026-27/00001", "C-CN/26-27/0001"};
        QTest::newRow("cashier: read only")
            << QByteArray(R"({"_id":"u2","name":"Ravi","role":"cashier","shopState":"29","gstin":"29AAGCB7383J1Z4"})")
            << "Z" << false << "" << "A" << QStringList{} << QStringList{"A/2026-27/00001", "A-CN/26-27/0001"};
    }
    void tillCode()
    {
        QFETCH(QByteArray, user);
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, next);
        Account a(json(user));
        a.api.server.on("GET", "/api/orders/document-series/last", [](const FakeHttpServer::Request &r) {
            const QString prefix = QUrlQuery(r.query).queryItemValue("prefix", QUrl::FullyDecoded);
            return Response::json(200, prefix.contains("-CN/") ? R"({"number":7})" : R"({"number":42})");
        });
        OrderProvider orders{a.api.client};
        ProfileScreenModel profile;
        FixedClock clock;
        a.wire(profile);
        profile.setContext({.navigator = &a.navigator, .messages = &a.messages, .dialogs = &a.dialogs, .clock = &clock});
        profile.setTill(&a.api.prefs, &orders);
        QCOMPARE(profile.tillSubtitle(), QStringLiteral("Till code A"));
        bool opened = false;
        bool result = false;
        QStringList seen; // error, next invoice, next credit note
        a.dialogs.script << [&](const QVariantMap &args) {
            TillSettingsModel *shown = ScriptedDialogs::modelOf<TillSettingsModel>(args);
            opened = shown != nullptr;
            if (!shown)
                return QVariant();
            shown->setTillCode(typed);
            result = await(shown->saveAsync());
            seen = {shown->error(), shown->nextInvoice(), shown->nextCreditNote()};
            return QVariant(result);
        };
        QSignalSpy changed(&profile, &ProfileScreenModel::changed);
        await(profile.tillSettingsAsync());
        QVERIFY(opened);
        QCOMPARE(result, saved);
        QTEST(seen.value(0), "error");
        QCOMPARE(seen.mid(1), next);
        QTEST(InvoiceSeries(&a.api.prefs).tillCode(), "kept");
        QFETCH(QString, kept);
        QCOMPARE(profile.tillSubtitle(), "Till code " + kept);
        QVERIFY(changed.count() > 0);
        QStringList prefixes;
        for (const auto &r : a.api.server.requestsTo("GET", "/api/orders/document-series/last"))
            prefixes << QUrlQuery(r.query).queryItemValue("prefix", QUrl::FullyDecoded);
        QCOMPARE(prefixes, asked);
    }

    void logoutAsksFirst_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("confirmed") << QVariant(true) << true;
        QTest::newRow("cancelled") << QVariant(false) << false;
        QTest::newRow("dismissed") << QVariant() << false;
    }
    void logoutAsksFirst()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, signedOut);
        Account a(json(kOwner));
        ProfileScreenModel p;
        a.wire(p);
        QVariantMap asked;
        a.dialogs.script << [&](const QVariantMap &args) {
            asked = args;
            return answer;
        };
        await(p.logoutAsync());
        QCOMPARE(asked.value("title").toString(), QStringLiteral("Logout"));
        QCOMPARE(asked.value("message").toString(), QStringLiteral("Are you sure you want to logout?"));
        QCOMPARE(asked.value("confirmLabel").toString(), QStringLiteral("Logout"));
        QCOMPARE(a.auth.isAuthenticated(), !signedOut);
        const QStringList expected = signedOut ? QStringList{"LoginScreen"} : QStringList{"DashboardScreen", "ProfileScreen"};
        QCOMPARE(a.navigator.pages(), expected);
    }
};

QTEST_MAIN(TstProfileScreens)
#include "tst_profilescreens.moc"
