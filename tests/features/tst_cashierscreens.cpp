// The owner's cashier screen against a recording fake server: who may use it, the counts and
// cards, what the form and password dialogs check and send, what a refused save leaves on
// screen, and the sign-in switch.
#include "ScriptedDialogs.h"
#include "ModelProbe.h"
#include "TestSupport.h"
#include "admin/CashierScreenModel.h"
#include "lists/DisplayRowsModel.h"
#include "providers/AuthProvider.h"
#include "providers/CashierProvider.h"
#include "shell/MessageBar.h"
#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using Response = FakeHttpServer::Response;

namespace {
// An empty role leaves the key out altogether, which is how the tests get an account without a
// role.
QByteArray userJson(const QString &role)
{
    QJsonObject user{{"_id", "u1"}, {"name", "Asha"}, {"email", "asha@shop.in"}, {"token", "tok-1"}};
    if (!role.isEmpty())
        user.insert("role", role);
    return QJsonDocument(user).toJson(QJsonDocument::Compact);
}

// The records differ in what they lack: "k2" has no phone, "k3" has no name or isActive and a
// blank phone. The cards' fallbacks and the counts depend on these gaps.
const QByteArray kThree = R"([{"_id":"k1","name":"ravi","email":"ravi@shop.in","phone":"98450","isActive":true},
    {"_id":"k2","name":"Meena","email":"meena@shop.in","isActive":true},
    {"_id":"k3","phone":""}])";

// A signed-in account with its screen model, wired to a fake server. Members are destroyed in
// reverse order, so the model goes before the providers, dialogs and message bar it points to, and
// the tester goes before the model it watches.
struct Staff {
    ApiFixture api;
    ScriptedDialogs dialogs;
    MessageBar messages;
    AuthProvider auth{api.client, &api.prefs, nullptr};
    CashierProvider cashiers{api.client};
    CashierManagementScreenModel model;
    // Checks the list model's row and index rules at each change in every test, without being
    // called.
    QAbstractItemModelTester tester{model.cashiers()};
    // Signs in first, because the role that decides about access comes from the login answer. The
    // cashier list is only prepared as an answer here; load() fetches it.
    explicit Staff(const QString &role = "admin", const QByteArray &list = kThree)
    {
        api.server.on("POST", "/api/auth/login", Response::json(200, userJson(role)));
        await(auth.login("asha@shop.in", "secret"));
        api.server.on("GET", "/api/auth/cashiers", Response::json(200, list));
        model.setCashiers(&cashiers);
        model.setAuth(&auth);
        model.setContext({.messages = &messages, .dialogs = &dialogs});
    }
    // A separate step, so a test can replace the prepared list answer first, as loadFailureIsShown
    // does.
    void load()
    {
        await(model.reloadAsync());
    }
    // The record as the provider holds it, with its id, where the model's rows hold display texts.
    QJsonObject cashier(int row) const { return cashiers.cashiers().at(row).toObject(); }
};

// Fills a dialog model's fields and presses its confirm button; true when it closed.
template<typename Form, typename Fill>
ScriptedDialogs::Answer press(Fill fill, bool *closed, QStringList *errors = nullptr, QString *kept = nullptr)
{
    // Runs later, when the screen opens the dialog. The result pointers are copied into the
    // closure, so the variables behind them must live until the dialog has been answered.
    return [fill, closed, errors, kept](const QVariantMap &args) {
        Form *form = ScriptedDialogs::modelOf<Form>(args);
        fill(form);
        // Made before save(), so a signal emitted during the call itself is counted as well.
        QSignalSpy saved(form, &Form::saved);
        form->save();
        // A form that fails its checks sends nothing and is not saving, so this returns at once;
        // otherwise it waits for the server's answer.
        QTest::qWaitFor([&] { return !form->saving(); });
        *closed = !saved.isEmpty();
        if (errors) {
            // A form type without one of these properties gives an invalid value, which is
            // skipped, so both dialogs can share this code. The order of the names is the order of
            // the expected errors.
            for (const char *p : {"nameError", "emailError", "passwordError", "confirmError"})
                if (form->property(p).isValid() && !form->property(p).toString().isEmpty())
                    *errors << form->property(p).toString();
        }
        // Read after the save, so it shows whether the form still holds the password.
        if (kept)
            *kept = form->property("password").toString();
        // The dialog's own result, from which the screen learns whether anything was saved.
        return QVariant(*closed);
    };
}
} // namespace

class TstCashierScreens : public QObject {
    Q_OBJECT
private slots:
    // Only an owner reads or changes cashiers; anyone else sees the notice and sends nothing,
    // whichever way an action is asked for.
    void onlyOwnersManage_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("owner") << "admin" << true;
        QTest::newRow("no role reads as owner") << "" << true;
        QTest::newRow("cashier") << "cashier" << false;
        QTest::newRow("platform operator") << "super_admin" << false;
    }
    void onlyOwnersManage()
    {
        QFETCH(QString, role);
        QFETCH(bool, allowed);
        Staff s(role);
        // Prepared for every role, so a switch that wrongly got through would be answered and
        // counted like any other request.
        s.api.server.on("PUT", "/api/auth/cashiers/k1", Response::json(200, "{}"));
        // Drops the login made by the constructor from the record, so the counts below start at
        // zero.
        s.api.server.clear();
        s.load();
        // Three actions open a dialog and the last one sends a request directly. No dialog answer
        // is scripted, so no form is saved and only the load and the switch reach the server.
        s.model.addCashier();
        s.model.editCashier(0);
        s.model.changePassword(0);
        s.model.setActive(0, false);
        // A refused action gives no signal to wait for, so a fixed time is allowed for a stray
        // request to show up.
        QTest::qWait(50);
        QCOMPARE(s.model.allowed(), allowed);
        QCOMPARE(s.api.server.requests().size(), allowed ? 2 : 0); // the list, the switch
        QCOMPARE(s.dialogs.opened.size(), allowed ? 3 : 0);
        QCOMPARE(s.model.cashiers()->rowCount(), allowed ? 3 : 0);
    }

    // Three cashiers, two with isActive true and one without it: 3, 2, 1; cards with fallbacks.
    void countsAndCards()
    {
        Staff s;
        s.load();
        QCOMPARE(s.model.total(), 3);
        QCOMPARE(s.model.active(), 2);
        QCOMPARE(s.model.inactive(), 1);
        const DisplayRowsModel *rows = s.model.cashiers();
        // The initial is taken from the displayed name and put in upper case: "ravi" gives R, and
        // the nameless record gives C from its fallback "Cashier".
        QCOMPARE(column(rows, "initial"), (QStringList{"R", "M", "C"}));
        QCOMPARE(column(rows, "name"), (QStringList{"ravi", "Meena", "Cashier"}));
        // A record without isActive counts as inactive, here as in the totals.
        QCOMPARE(column(rows, "statusText"), (QStringList{"Active", "Active", "Inactive"}));
        QCOMPARE(column(rows, "switchSubtitle").last(), QString("Cashier login is blocked"));
        QCOMPARE(column(rows, "phone"), (QStringList{"98450", "", ""}));
    }

    // A failed load shows the server's text without the "Exception: " prefix.
    void loadFailureIsShown()
    {
        Staff s;
        // Takes the place of the list answer that the constructor prepared for the same route.
        s.api.server.on("GET", "/api/auth/cashiers", Response::json(500, R"({"message":"Database down"})"));
        s.load();
        QCOMPARE(s.messages.text(), QString("Database down"));
        QCOMPARE(s.messages.type(), MessageBar::Kind::Error);
        // The loading flag has to be cleared on failure too, or the screen would stay busy.
        QVERIFY(!s.model.loading());
    }

    // The form's checks, what it sends, and what a refusal leaves: the dialog open with the
    // input as typed and the server's message.
    void formSaves_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QStringList>("fields"); // name, email, phone, password, confirm
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("message");
        // Three kinds of value: empty means that nothing may be sent, JSON is compared byte for
        // byte, and other text such as "POST" means sent without looking at the body.
        QTest::addColumn<QByteArray>("body");
        // Name, email and phone lose their outer spaces, but the space in front of the password
        // belongs to it and must arrive unchanged.
        const QStringList good{"  Kiran ", " kiran@shop.in ", " 98450 12345 ", " secret", " secret"};
        QTest::newRow("created, trimmed, password as typed")
            << false << good << 201 << QStringList{} << "Cashier created"
            << QByteArray(R"({"name":"Kiran","email":"kiran@shop.in","phone":"98450 12345","password":" secret"})");
        QTest::newRow("six characters pass") << false << QStringList{"K", "k@s", "", "123456", "123456"} << 201
                                             << QStringList{} << "Cashier created"
                                             << QByteArray(R"({"name":"K","email":"k@s","phone":"","password":"123456"})");
        // The status is of no use in rows that stop at the form's checks; no request gets as far
        // as an answer.
        QTest::newRow("five characters refused")
            << false << QStringList{"K", "k@s", "", "12345", "12345"} << 201
            << QStringList{"Password must be at least 6 characters"} << "" << QByteArray();
        // All faults are reported together and not one at a time. Both passwords are long enough,
        // so only the mismatch is named.
        QTest::newRow("checks before anything is sent")
            << false << QStringList{"  ", "kiran.shop.in", "", "secret1", "secret2"} << 201
            << QStringList{"Enter cashier name", "Enter a valid email", "Passwords do not match"} << ""
            << QByteArray();
        // Spaces alone count as no email and get a message of their own, different from that for a
        // malformed one. The empty password is no fault when editing.
        QTest::newRow("blank email") << true << QStringList{"Kiran", "   ", "", "", ""} << 200
                                     << QStringList{"Enter email"} << "" << QByteArray();
        QTest::newRow("server refuses, input kept")
            << false << QStringList{"Kiran", "ravi@shop.in", "", "secret", "secret"} << 409
            << QStringList{} << "Email already registered" << QByteArray("POST");
        // The body has no password key at all, so an edit cannot overwrite the password with an
        // empty one.
        QTest::newRow("edited, no password sent")
            << true << QStringList{" Ravi K ", "ravi@shop.in", "98450", "", ""} << 200 << QStringList{} << "Cashier updated"
            << QByteArray(R"({"name":"Ravi K","email":"ravi@shop.in","phone":"98450"})");
    }
    void formSaves()
    {
        QFETCH(bool, edit);
        QFETCH(QStringList, fields);
        QFETCH(int, status);
        QFETCH(QStringList, errors);
        QFETCH(QString, message);
        QFETCH(QByteArray, body);
        Staff s;
        s.load();
        const QByteArray refusal = R"({"message":"Email already registered"})";
        s.api.server.on("POST", "/api/auth/cashiers",
                        Response::json(status, status < 300 ? R"({"_id":"k9","name":"Kiran","isActive":true})" : refusal));
        s.api.server.on("PUT", "/api/auth/cashiers/k1",
                        Response::json(status, R"({"_id":"k1","name":"Ravi K","isActive":true})"));
        bool closed = false;
        QStringList shown;
        QString kept;
        // Queued before the action, since the dialog takes its answer from the script when it
        // opens.
        s.dialogs.script << press<CashierFormModel>(
            [&](CashierFormModel *f) { f->setFields(fields[0], fields[1], fields[2], fields[3], fields[4]); }, &closed,
            &shown, &kept);
        if (edit)
            s.model.editCashier(0);
        else
            s.model.addCashier();
        QTRY_COMPARE(s.dialogs.opened, QStringList{"cashierForm"});
        // An empty script means that the answer has been taken, though the flow behind the dialog
        // may still be running; the short wait after it lets the message and the list follow.
        QTRY_VERIFY(s.dialogs.script.isEmpty());
        QTest::qWait(20);
        const bool sent = !body.isEmpty();
        QCOMPARE(closed, sent && status < 300);
        QCOMPARE(shown, errors);
        // Not saved: the dialog keeps what was typed; saved: no password stays behind.
        QCOMPARE(kept, closed ? QString() : fields[3]);
        // Faults found by the form stay in the dialog and leave the message bar empty; a refusal
        // by the server is shown in the bar.
        QCOMPARE(s.messages.text(), message);
        const auto posts = s.api.server.requestsTo(edit ? "PUT" : "POST",
                                                   edit ? "/api/auth/cashiers/k1" : "/api/auth/cashiers");
        QCOMPARE(posts.size(), sent ? 1 : 0);
        if (sent && body.startsWith('{'))
            QCOMPARE(posts.first().body, body);
        // The new cashier goes to the top of the list, taken from the server's answer and not from
        // a second load.
        if (closed && !edit) {
            QCOMPARE(s.model.total(), 4);
            QCOMPARE(column(s.model.cashiers(), "name").first(), QString("Kiran"));
        }
        if (closed && edit)
            QCOMPARE(column(s.model.cashiers(), "name").first(), QString("Ravi K"));
    }

    // Editing a cashier removed on the server meanwhile reports success and changes no card.
    void editOfAnUnlistedCashier()
    {
        Staff s;
        s.load();
        s.api.server.on("PUT", "/api/auth/cashiers/gone", Response::json(200, R"({"_id":"gone","name":"X"})"));
        bool closed = false;
        s.dialogs.script << press<CashierFormModel>([](CashierFormModel *f) { f->setFields("X", "x@y", ""); }, &closed);
        // Calls the flow directly with a record of its own, because editCashier takes a row and
        // this cashier has none.
        await(s.model.formFlow(QJsonObject{{"_id", "gone"}, {"name", "Old"}}));
        QVERIFY(closed);
        QCOMPARE(s.messages.text(), QString("Cashier updated"));
        QCOMPARE(column(s.model.cashiers(), "name"), (QStringList{"ravi", "Meena", "Cashier"}));
    }

    void passwordDialog_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("message");
        // The limit is six characters, as in the form for new cashiers; the next row is one short
        // of it.
        QTest::newRow("six characters") << "abc123" << "abc123" << 200 << true << true << "Cashier password updated";
        QTest::newRow("five characters") << "abc12" << "abc12" << 200 << false << false << "";
        QTest::newRow("mismatch") << "abc123" << "abc124" << 200 << false << false << "";
        QTest::newRow("server refuses") << "abc123" << "abc123" << 404 << true << false << "Cashier not found";
    }
    void passwordDialog()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(int, status);
        QFETCH(bool, sent);
        QFETCH(bool, closed);
        QFETCH(QString, message);
        Staff s;
        s.load();
        // Answered in every row, so in the rows with nothing sent it is the dialog that stops the
        // request and not a missing route.
        s.api.server.on("PUT", "/api/auth/cashiers/k2/password",
                        Response::json(status, status == 200 ? "{}" : R"({"message":"Cashier not found"})"));
        bool done = false;
        QString prompt;
        s.dialogs.script << press<CashierPasswordModel>(
            [&](CashierPasswordModel *f) {
                // Read before the fields are set and saved, while the dialog is as the user first
                // sees it.
                prompt = f->prompt();
                f->setFields(password, confirm);
            },
            &done);
        // Row 1 is Meena, "k2", which the prompt and the route both have to match.
        await(s.model.passwordFlow(s.cashier(1)));
        QCOMPARE(prompt, QString("Set a new password for Meena."));
        QCOMPARE(done, closed);
        QCOMPARE(s.messages.text(), message);
        const auto puts = s.api.server.requestsTo("PUT", "/api/auth/cashiers/k2/password");
        QCOMPARE(puts.size(), sent ? 1 : 0);
        if (sent)
            QCOMPARE(puts.first().json().toObject(), (QJsonObject{{"password", password}}));
    }

    // The switch asks the server; the card follows the answer, and a refusal leaves it as listed.
    void statusSwitch_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("blocked") << 0 << 200 << "Cashier deactivated" << QStringList{"Inactive", "Active", "Inactive"};
        // "k3" has no isActive and so counts as blocked; pressing its switch asks for true.
        QTest::newRow("unblocked") << 2 << 200 << "Cashier activated" << QStringList{"Active", "Active", "Active"};
        QTest::newRow("refused") << 0 << 400 << "Not allowed" << QStringList{"Active", "Active", "Inactive"};
    }
    void statusSwitch()
    {
        QFETCH(int, row);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        Staff s;
        s.load();
        // The value expected in the request is the opposite of the listed state: false for row 0,
        // true for row 2.
        const bool to = row == 2;
        const QString id = row == 2 ? "k3" : "k1";
        const QByteArray answer = status == 200 ? QJsonDocument(QJsonObject{{"_id", id}, {"isActive", to}}).toJson()
                                                : QByteArray(R"({"message":"Not allowed"})");
        s.api.server.on("PUT", "/api/auth/cashiers/" + id, Response::json(status, answer));
        s.model.toggleActive(row);
        // A second press while the first is on its way sends nothing more.
        s.model.toggleActive(row);
        // The message comes at the end of the round trip, so the request and the cards can be
        // compared directly after it.
        QTRY_COMPARE(s.messages.text(), message);
        const auto puts = s.api.server.requestsTo("PUT", "/api/auth/cashiers/" + id);
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().json().toObject(), (QJsonObject{{"isActive", to}}));
        QCOMPARE(column(s.model.cashiers(), "statusText"), after);
        // The busy mark has to go after a refusal as well, otherwise that switch could not be
        // pressed again.
        QCOMPARE(column(s.model.cashiers(), "switching"), (QStringList{"false", "false", "false"}));
    }
};

// Needs no display: the screen's models run on a plain core application, and the scripted dialogs
// open no window.
QTEST_GUILESS_MAIN(TstCashierScreens)
#include "tst_cashierscreens.moc"
