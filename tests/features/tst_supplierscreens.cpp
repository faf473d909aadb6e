// The supplier screens against a recording fake server: what is loaded for whom, what a save
// sends and what a failed save leaves on screen, and deleting.
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "purchasing/SupplierScreenModels.h"
#include "lists/SupplierListModel.h"
#include "providers/AuthProvider.h"
#include "providers/SupplierProvider.h"
#include "shell/MessageBar.h"
#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using Response = FakeHttpServer::Response;

namespace {
// Builds the list screen's model on real providers over a fake server. The providers come before
// the model so that they outlive it, and start() is left to loaded(), so a test can attach a
// tester first.
struct Suppliers {
    ApiFixture api;
    ScriptedDialogs dialogs;
    MessageBar messages;
    AuthProvider auth{api.client, &api.prefs, nullptr};
    SupplierProvider suppliers{api.client};
    SupplierListScreenModel model;
    // Without signedIn no login is made and auth holds no user, which is how the tests reach the
    // paths where the owner of the suppliers isn't known.
    Suppliers(bool signedIn = true)
    {
        if (signedIn) {
            api.server.on("POST", "/api/auth/login",
                          Response::json(200, R"({"_id":"u1","name":"Asha","role":"admin","token":"tok-1"})"));
            await(auth.login("asha@shop.in", "secret"));
        }
        api.server.on("GET", "/api/supplier", Response::json(200, twoSuppliers()));
        model.setSuppliers(&suppliers);
        model.setAuth(&auth);
        model.setContext({.messages = &messages, .dialogs = &dialogs});
    }
    // The second supplier has an empty company and neither phone nor email, so that its card shows
    // the fallbacks.
    static QByteArray twoSuppliers()
    {
        return R"([{"_id":"s1","company":"Sharma Traders","name":"Ramesh","phone":"9876543210","email":"r@st.in"},
                   {"_id":"s2","company":"","name":"Lata"}])";
    }
    void loaded()
    {
        model.start();
        QTRY_VERIFY(!suppliers.isLoading());
        QTRY_COMPARE(model.suppliers()->rowCount(), 2);
    }
    // Reads the record back out of the model through RecordRole, so editFlow and deleteFlow get
    // the data the card holds and not a copy typed into the test.
    QJsonObject recordAt(int row) const
    {
        return QJsonObject::fromVariantMap(model.suppliers()->index(row).data(SupplierListModel::RecordRole).toMap());
    }
    // Counts from the server's beginning, the first load included; tests therefore compare against
    // a count taken before their own step.
    int fetches() const { return int(api.server.requestsTo("GET", "/api/supplier").size()); }
};
} // namespace

class TstSupplierScreens : public QObject {
    Q_OBJECT
private slots:
    // The list asks for the signed-in user's suppliers; the cards' fallbacks.
    void listLoadsForTheSignedInUser_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("query");
        // u1 is the _id in the login answer. Without a user the request still goes out, only with
        // an empty query.
        QTest::newRow("signed in") << true << "userId=u1";
        QTest::newRow("nobody known") << false << "";
    }
    void listLoadsForTheSignedInUser()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, query);
        Suppliers s(signedIn);
        QAbstractItemModelTester tester(s.model.suppliers());
        s.loaded();
        QCOMPARE(s.api.server.requestsTo("GET", "/api/supplier").first().query, query);
        const auto *list = s.model.suppliers();
        QCOMPARE(list->index(0).data(SupplierListModel::TitleRole).toString(), QString("Sharma Traders"));
        // An empty company: "S" in the avatar, an empty title; no phone: "N/A".
        QCOMPARE(list->index(1).data(SupplierListModel::AvatarLetterRole).toString(), QString("S"));
        QCOMPARE(list->index(1).data(SupplierListModel::TitleRole).toString(), QString());
        QCOMPARE(list->index(1).data(SupplierListModel::PhoneRole).toString(), QString("N/A"));
    }

    // Adding and editing: what is sent, and a failure keeps the dialog open with what was typed.
    void saveKeepsTheFormUntilItSucceeds_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("refetches");
        // The columns hang together: a dialog that closes for a known user brings a confirmation
        // and one reload, a refusal brings neither.
        QTest::newRow("added") << true << false << 201 << true << 1 << "Supplier Added Successfully" << 1;
        QTest::newRow("add refused") << true << false << 400 << false << 1 << "Error: Company is required" << 0;
        // Adding needs the user's id in the body, so without a user nothing is sent and the dialog
        // stays open.
        QTest::newRow("add without a user") << false << false << 201 << false << 0 << "User not logged in" << 0;
        QTest::newRow("updated") << true << true << 200 << true << 1 << "Supplier Updated" << 1;
        QTest::newRow("update unreachable") << true << true << 500 << false << 1 << "Error: " << 0;
        // Saved, but without a user nothing is reloaded or confirmed.
        QTest::newRow("update without a user") << false << true << 200 << true << 1 << "" << 0;
    }
    void saveKeepsTheFormUntilItSucceeds()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, edit);
        QFETCH(int, status);
        QFETCH(bool, closed);
        QFETCH(int, sent);
        QFETCH(QString, message);
        QFETCH(int, refetches);
        Suppliers s(signedIn);
        s.loaded();
        // One answer serves both routes; from status 400 on it carries a refusal's message instead
        // of a saved record.
        const QByteArray answer = status >= 400 ? R"({"message":"Company is required"})" : R"({"_id":"s3"})";
        s.api.server.on("POST", "/api/supplier", Response::json(status, answer));
        s.api.server.on("PUT", "/api/supplier/s1", Response::json(status, answer));
        // The script runs while editFlow is waiting for the dialog, so it copies what the editor
        // shows into these locals for the checks afterwards.
        QString heading, prefilled, keptCompany;
        bool answered = false;
        s.dialogs.script << [&](const QVariantMap &args) {
            auto *editor = ScriptedDialogs::modelOf<SupplierEditorModel>(args);
            // Heading and company are read before setFields overwrites them; the spy further down
            // is set up before save() so that it can't miss the signal.
            heading = editor->heading();
            prefilled = editor->property("company").toString();
            editor->setFields("Gupta & Sons", "Vikram", "9812345678", "v@gupta.in");
            QSignalSpy saved(editor, &SupplierEditorModel::saved);
            editor->save();
            // Runs the event loop until the answer is in, because the fake server can't reply
            // while the script holds the thread.
            QTest::qWaitFor([&] { return !editor->saving(); });
            keptCompany = editor->property("company").toString();
            answered = !saved.isEmpty();
            return QVariant(answered);
        };
        const int before = s.fetches();
        // An empty record asks for a new supplier; record 0 is Sharma Traders with id s1, the one
        // the PUT route answers for.
        await(s.model.editFlow(edit ? s.recordAt(0) : QJsonObject()));
        QCOMPARE(heading, edit ? QString("Edit Supplier") : QString("Add New Supplier"));
        QCOMPARE(prefilled, edit ? QString("Sharma Traders") : QString());
        QCOMPARE(answered, closed);
        QCOMPARE(keptCompany, QString("Gupta & Sons"));
        // An empty expectation must match exactly; the others are compared as prefixes, since the
        // row with status 500 fixes no more than "Error: ".
        if (message.isEmpty())
            QCOMPARE(s.messages.text(), QString());
        else
            QVERIFY2(s.messages.text().startsWith(message), qPrintable(s.messages.text()));
        const auto requests = s.api.server.requestsTo(edit ? "PUT" : "POST", edit ? "/api/supplier/s1" : "/api/supplier");
        QCOMPARE(int(requests.size()), sent);
        if (sent) {
            const QByteArray body = requests.first().body;
            // The keys are read from the raw body because QJsonObject sorts its keys and would
            // hide the order sent. An update leaves userId out.
            QCOMPARE(topLevelKeys(body), edit ? (QStringList{"company", "name", "phone", "email"})
                                              : (QStringList{"userId", "company", "name", "phone", "email"}));
            QCOMPARE(requests.first().json()["company"].toString(), QString("Gupta & Sons"));
        }
        // The reload may still be on its way when editFlow returns, hence the retrying comparison.
        QTRY_COMPARE(s.fetches() - before, refetches);
    }

    // Delete asks with the company's name; the card goes at once, a refusal keeps it.
    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("cardsLeft");
        QTest::addColumn<QString>("message");
        // The route would answer 200, so two cards left show that declining stopped the deletion.
        QTest::newRow("cancelled") << false << 200 << 2 << "";
        QTest::newRow("deleted") << true << 200 << 1 << "Supplier Deleted";
        QTest::newRow("refused") << true << 404 << 2 << "Error: Supplier not found";
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, confirm);
        QFETCH(int, status);
        QFETCH(int, cardsLeft);
        QFETCH(QString, message);
        Suppliers s;
        s.loaded();
        s.api.server.on("DELETE", "/api/supplier/s1",
                        Response::json(status, status == 200 ? "{}" : R"({"message":"Supplier not found"})"));
        QVariantMap asked;
        s.dialogs.script << [&](const QVariantMap &args) {
            asked = args;
            return QVariant(confirm);
        };
        const int before = s.fetches();
        await(s.model.deleteFlow(s.recordAt(0)));
        QCOMPARE(asked.value("title").toString(), QString("Delete Supplier?"));
        QCOMPARE(asked.value("message").toString(),
                 QString("Are you sure you want to delete \"Sharma Traders\"? This action cannot be undone."));
        QCOMPARE(s.model.suppliers()->rowCount(), cardsLeft);
        QCOMPARE(s.messages.text(), message);
        QCOMPARE(s.fetches(), before); // no new listing
    }
};

QTEST_GUILESS_MAIN(TstSupplierScreens)
#include "tst_supplierscreens.moc"
