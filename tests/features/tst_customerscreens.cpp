// The customer book's screens against a recording fake server: what a search sends as the
// user types, what a failed save or delete leaves on screen, the order breakdown's figures,
// what the detail tabs show and the ledger file's exact bytes.
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "customers/CustomerDetailModel.h"
#include "customers/CustomerListScreenModel.h"
#include "lists/CustomerListModel.h"
#include "models/CustomerRecord.h"
#include "models/Gst.h"
#include "lists/DisplayRowsModel.h"
#include "providers/CustomerProvider.h"
#include "shell/MessageBar.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <ctime>

using Response = FakeHttpServer::Response;

namespace {
// Builds the world each test runs in: a fake server with a signed-in client, scripted dialogs, a
// message bar, the customer provider and the list screen wired to them. Member order matters:
// customers is built from api.client, and the model, which is given pointers to the members above
// it, is declared last so that it is destroyed first. Nothing is requested here; a test scripts
// the server's answers before it starts a model.
struct Book {
    ApiFixture api;
    ScriptedDialogs dialogs;
    MessageBar messages;
    CustomerProvider customers{api.client};
    CustomerListScreenModel model;
    Book()
    {
        api.signIn();
        model.setCustomers(&customers);
        model.setContext({.messages = &messages, .dialogs = &dialogs});
    }
    // Every search finished: the holder answers in order.
    void settle() { QTRY_VERIFY(!customers.isLoading()); }
    // Reads what reached the server, not what the model believes it sent. A request without a
    // keyword gives an empty string, so "" in the result stands for the unfiltered list.
    QStringList searches() const
    {
        QStringList keywords;
        // FullyDecoded matters for text such as A&B: the ampersand travels as %26, and the default
        // decoding would leave it in that form.
        for (const auto &r : api.server.requestsTo("GET", "/api/customers"))
            keywords << QUrlQuery(r.query).queryItemValue("keyword", QUrl::FullyDecoded);
        return keywords;
    }
};

// Tests address these by row: Asha, c1, is row 0 and Ravi, c2, is row 1. Changing the order or the
// ids breaks the delete and edit tests, whose server paths name the ids.
QByteArray twoCustomers()
{
    return R"([{"_id":"c1","name":"Asha","mobile":"+919876543210","creditBalance":-250.4},
               {"_id":"c2","name":"Ravi","mobile":"+919812345678","creditBalance":0}])";
}

// Text that does not parse, or is not an object, gives an empty object without any error, so a
// typo in a literal shows up later as missing fields.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }
} // namespace

// Qt Test calls a slot ending in _data first and then runs its partner once for each row. Every
// slot that talks to the server makes its own Book, so requests, messages and dialog scripts never
// carry over from one row to the next.
class TstCustomerScreens : public QObject {
    Q_OBJECT
private slots:
    // Typing: nothing for one or two characters, a search from the third, all customers again
    // when the field is emptied.
    void searchFollowsTheTyping_data()
    {
        QTest::addColumn<QStringList>("typed");
        // The leading "" in each row is the unfiltered load that start() sends before anything is
        // typed.
        QTest::addColumn<QStringList>("searched");
        QTest::newRow("first frame") << QStringList{} << QStringList{""};
        QTest::newRow("one and two characters") << QStringList{"a", "as"} << QStringList{""};
        QTest::newRow("third character") << QStringList{"a", "as", "ash"} << QStringList{"", "ash"};
        // Six edits make two further requests: "ash" on reaching three characters and "" on
        // emptying the field. Going back through "as" and "a" sends nothing, so the list for "ash"
        // stays until the field is empty.
        QTest::newRow("back to empty") << QStringList{"a", "as", "ash", "as", "a", ""}
                                       << QStringList{"", "ash", ""};
        // Set in one step, as a paste would be. If the ampersand went out unescaped it would end
        // the parameter, and the keyword would be read back as "A".
        QTest::newRow("ampersand kept") << QStringList{"A&B"} << QStringList{"", "A&B"};
    }
    void searchFollowsTheTyping()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, searched);
        Book b;
        b.api.server.on("GET", "/api/customers", Response::json(200, "[]"));
        b.model.start();
        // The texts follow one another without a pause, yet "ash" is still expected when "" comes
        // after it. A delay that merged quick edits into one request would fail the row that goes
        // back to empty.
        for (const QString &text : typed)
            b.model.setSearchText(text);
        // Waits for the number of requests first, because they arrive through the event loop, then
        // lets the loads finish and compares the whole list, which also catches a surplus request
        // that came in meanwhile.
        QTRY_COMPARE(b.searches().size(), searched.size());
        b.settle();
        QCOMPARE(b.searches(), searched);
    }

    // A slow answer to an older search never replaces a newer one.
    void staleSearchAnswerIsDropped()
    {
        Book b;
        // Only the search for "ash" is answered at once. The unfiltered load from start() is held
        // open, which makes the older request the slower one.
        b.api.server.on("GET", "/api/customers", [](const FakeHttpServer::Request &r) {
            if (r.query.contains("keyword=ash"))
                return Response{200, R"([{"_id":"c1","name":"Asha"}])"};
            Response hang;
            hang.hang = true;
            return hang;
        });
        b.model.start();
        // The first request must be held at the server before the text changes; otherwise the test
        // would not be sure that an older answer is outstanding.
        QTRY_COMPARE(b.api.server.hungCount(), 1);
        b.model.setSearchText("ash");
        QTRY_COMPARE(b.model.customers()->rowCount(), 1);
        // Releases the older answer, which has two customers. Asha comes first in both answers, so
        // the row count is what tells them apart: 1 if the late answer was dropped, 2 if it was
        // taken.
        QVERIFY(b.api.server.answerHung(Response::json(200, twoCustomers())));
        // There is no event to wait for when nothing should happen. The pause gives the late
        // answer time to arrive, since the check would otherwise pass before it was delivered.
        QTest::qWait(100);
        QCOMPARE(b.model.customers()->rowCount(), 1);
        QCOMPARE(b.model.customers()->index(0).data(CustomerListModel::NameRole).toString(), "Asha");
    }

    // The dialog keeps what was typed when the save fails and says why; required fields are
    // checked before anything is sent; a created customer comes in with the current search.
    void editorSaves_data()
    {
        QTest::addColumn<QStringList>("fields"); // name, mobile, email, address
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("posts");
        QTest::addColumn<QString>("message");
        // Whether the editor emitted saved(), which the scripted dialog uses as its reason to
        // close.
        QTest::addColumn<bool>("closed");
        QTest::newRow("saved") << QStringList{"Asha", "98765 43210", "", "Main Road"} << 201 << 1
                               << "Created Successfully" << true;
        QTest::newRow("server refuses") << QStringList{"Asha", "9876543210", "a@b.in", ""} << 409 << 1
                                        << "Error: A customer with this mobile number already exists" << false;
        // The server is set to accept with 201, so zero posts and the message can only come from
        // the editor's own check.
        QTest::newRow("no mobile") << QStringList{"Asha", "", "", ""} << 201 << 0
                                   << "Name and Mobile are required" << false;
        // The required check refuses an empty mobile but lets a single blank through, so this row
        // does reach the server.
        QTest::newRow("blank mobile is sent") << QStringList{"Asha", " ", "", ""} << 201 << 1
                                              << "Created Successfully" << true;
    }
    // The scripted dialog plays the user inside editFlow: it fills the editor, saves, waits for
    // the end and answers with whether saved() was emitted. The checks after the await then look
    // at the message bar, the request body and the list's reload.
    void editorSaves()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, status);
        QFETCH(int, posts);
        QFETCH(QString, message);
        QFETCH(bool, closed);
        Book b;
        b.api.server.on("GET", "/api/customers", Response::json(200, "[]"));
        b.api.server.on("POST", "/api/customers",
                        Response::json(status, status == 201 ? R"({"_id":"c9","name":"Asha"})"
                                                             : R"({"message":"A customer with this mobile number already exists"})"));
        // The screen is never started here, so this search is the first list request. It must be
        // finished before the save, so that a second "Ash" can be put down to the created
        // customer.
        b.model.setSearchText("Ash");
        b.settle();
        CustomerEditorModel *editor = nullptr;
        bool answered = false;
        // Queued before editFlow runs, since the dialog is answered from inside it. The captured
        // references stay valid because the await below returns before the locals go out of scope.
        b.dialogs.script << [&](const QVariantMap &args) {
            editor = ScriptedDialogs::modelOf<CustomerEditorModel>(args);
            editor->setFields(fields[0], fields[1], fields[2], fields[3]);
            // The spy has to exist before save() is called, or an early signal would be missed.
            QSignalSpy saved(editor, &CustomerEditorModel::saved);
            editor->save();
            QTest::qWaitFor([&] { return !editor->saving(); });
            // Leaves a moment for saved() to be delivered in case it comes after saving() has
            // turned false.
            QTest::qWait(20);
            answered = !saved.isEmpty();
            return QVariant(answered);
        };
        // An empty record means a new customer, so the save goes out as a POST.
        await(b.model.editFlow({}));
        QCOMPARE(b.dialogs.opened, QStringList{"customerEditor"});
        QCOMPARE(answered, closed);
        QCOMPARE(b.messages.text(), message);
        const auto sent = b.api.server.requestsTo("POST", "/api/customers");
        QCOMPARE(int(sent.size()), posts);
        if (posts) {
            // The mobile is left out of the comparison because it is not sent as typed: in the
            // edit test below 9812345678 goes out as +919812345678.
            const QJsonObject body = sent.first().json().toObject();
            QCOMPARE(body.value("name").toString(), fields[0]);
            QCOMPARE(body.value("email").toString(), fields[2]);
            QCOMPARE(body.value("address").toString(), fields[3]);
        }
        // The first "Ash" is the search made above, the second the reload after the save. A reload
        // that forgot the search would show "" instead.
        if (closed)
            QTRY_COMPARE(b.searches(), (QStringList{"Ash", "Ash"}));
    }

    // Editing sends no userId and patches the card at once.
    void editPatchesTheCard()
    {
        Book b;
        b.api.server.on("GET", "/api/customers", Response::json(200, twoCustomers()));
        // The answer is an empty object, so the new name on the card cannot have come from the
        // server's reply to the save.
        b.api.server.on("PUT", "/api/customers/c2", Response::json(200, "{}"));
        b.model.start();
        b.settle();
        QString title, prefilled;
        b.dialogs.script << [&](const QVariantMap &args) {
            auto *editor = ScriptedDialogs::modelOf<CustomerEditorModel>(args);
            title = editor->title();
            prefilled = editor->property("name").toString();
            editor->setFields("Ravi Kumar", "9812345678", "", "");
            editor->save();
            QTest::qWaitFor([&] { return !editor->saving(); });
            return QVariant(true);
        };
        // Takes the record from the row as the screen would. Row 1 is Ravi, whose id c2 makes up
        // the PUT path scripted above.
        await(b.model.editFlow(QJsonObject::fromVariantMap(
            b.model.customers()->index(1).data(CustomerListModel::RecordRole).toMap())));
        QCOMPARE(title, QString("Edit Customer"));
        QCOMPARE(prefilled, QString("Ravi"));
        const QJsonObject body = b.api.server.requestsTo("PUT", "/api/customers/c2").first().json().toObject();
        QVERIFY(!body.contains("userId"));
        QCOMPARE(body.value("mobile").toString(), QString("+919812345678"));
        // Checked without waiting. The list answer still says Ravi, so the new name can come
        // neither from a reload nor from the empty PUT answer, only from what was typed.
        QCOMPARE(b.model.customers()->index(1).data(CustomerListModel::NameRole).toString(), QString("Ravi Kumar"));
    }

    // An address kept as an object shows as one line and goes back as it was unless edited.
    void editorKeepsTheAddress_data()
    {
        QTest::addColumn<QByteArray>("stored");   // the record's address, as JSON
        QTest::addColumn<QString>("prefilled");
        // An invalid variant and an empty string must stay distinct: the first leaves the property
        // alone, the second clears it.
        QTest::addColumn<QVariant>("typed");      // invalid: the field is not touched
        QTest::addColumn<QByteArray>("sent");
        const QByteArray object = R"({"addressLine":"12 MG Road","city":"Pune"})";
        QTest::newRow("object untouched") << object << "12 MG Road, Pune" << QVariant() << object;
        // Setting the same line again does not count as an edit. The editor goes by the text, so
        // the object with its separate city is kept and not flattened into one string.
        QTest::newRow("object retyped the same") << object << "12 MG Road, Pune" << QVariant("12 MG Road, Pune") << object;
        // Once the line differs, it can no longer be split back into its parts, and the address
        // goes out as plain text.
        QTest::newRow("object edited") << object << "12 MG Road, Pune" << QVariant("14 MG Road, Pune")
                                       << QByteArray(R"("14 MG Road, Pune")");
        QTest::newRow("object cleared") << object << "12 MG Road, Pune" << QVariant("") << QByteArray(R"("")");
        QTest::newRow("text untouched") << QByteArray(R"("Main Road")") << "Main Road" << QVariant()
                                        << QByteArray(R"("Main Road")");
        QTest::newRow("none") << QByteArray("null") << "" << QVariant() << QByteArray(R"("")");
    }
    void editorKeepsTheAddress()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, prefilled);
        QFETCH(QVariant, typed);
        QFETCH(QByteArray, sent);
        Book b;
        b.api.server.on("PUT", "/api/customers/c1", Response::json(200, "{}"));
        QJsonObject record = json(R"({"_id":"c1","name":"Asha","mobile":"+919876543210"})");
        // QJsonDocument takes an array or an object at the top level, so a bare string or null is
        // wrapped in an array and the first element taken out again.
        const QJsonValue address = QJsonDocument::fromJson("[" + stored + "]").array().first();
        // The row with null becomes a record with no address member at all, which shows as an
        // empty field and is sent as "".
        if (!address.isNull())
            record.insert("address", address);
        CustomerEditorModel editor(&b.customers, &b.messages, record, std::nullopt);
        QCOMPARE(editor.property("address").toString(), prefilled);
        if (typed.isValid())
            editor.setProperty("address", typed.toString());
        await(editor.saveAsync());
        const auto puts = b.api.server.requestsTo("PUT", "/api/customers/c1");
        QCOMPARE(puts.size(), 1);
        // Compared as JSON values, so an object and a string holding the same words are different.
        QCOMPARE(puts.first().json().toObject().value("address"),
                 QJsonDocument::fromJson("[" + sent + "]").array().first());
    }

    // A GSTIN goes out upper case when there is one, or empty when one was cleared; a buyer who
    // never had one sends none. A wrong one stops the save with its message under the field.
    void editorGstin_data()
    {
        QTest::addColumn<QVariant>("stored"); // the record's gstin; invalid: no member (adding)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("sent");   // invalid: no gstin member; null: nothing sent
        QTest::addColumn<QString>("error");
        // A variant holding nullptr is valid and null at once, which sets it apart from an invalid
        // one. The sent column needs three meanings: a value to be sent, no gstin member, and no
        // request at all.
        const QVariant nothing = QVariant::fromValue(nullptr);
        QTest::newRow("add without") << QVariant() << "" << QVariant() << "";
        // Blanks around the number are removed and the letters raised before it is checked and
        // sent.
        QTest::newRow("add, lower case and blanks") << QVariant() << " 27aapfu0939f1zv " << QVariant("27AAPFU0939F1ZV") << "";
        // Only the last character differs from the valid number in the row above, V having become
        // W. The expected text is taken from Gst, so rewording a message does not break these
        // rows.
        QTest::newRow("add, mistyped") << QVariant() << "27AAPFU0939F1ZW" << nothing
                                       << Gst::gstinMessage(Gst::GstinCheck::CheckCharacter);
        QTest::newRow("add, unknown state") << QVariant() << "99AAPFU0939F1ZV" << nothing
                                            << Gst::gstinMessage(Gst::GstinCheck::UnknownState);
        QTest::newRow("edit, kept") << QVariant("29AAGCB7383J1Z4") << "29AAGCB7383J1Z4" << QVariant("29AAGCB7383J1Z4") << "";
        QTest::newRow("edit, cleared") << QVariant("29AAGCB7383J1Z4") << "" << QVariant("") << "";
        QTest::newRow("edit, blanked") << QVariant("29AAGCB7383J1Z4") << "   " << QVariant("") << "";
        // An empty stored GSTIN counts as never having had one, so the member is left out. Compare
        // the cleared row above, where a real number was stored and "" must be sent to remove it.
        QTest::newRow("edit, server sent an empty one") << QVariant("") << "" << QVariant() << "";
        // Fourteen characters instead of fifteen, which is refused for its shape.
        QTest::newRow("edit, too short") << QVariant("29AAGCB7383J1Z4") << "29AAGCB7383J1Z" << nothing
                                         << Gst::gstinMessage(Gst::GstinCheck::Shape);
    }
    void editorGstin()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(QVariant, sent);
        QFETCH(QString, error);
        Book b;
        b.api.server.on("PUT", "/api/customers/c1", Response::json(200, "{}"));
        b.api.server.on("POST", "/api/customers", Response::json(201, R"({"_id":"c1"})"));
        QJsonObject record = json(R"({"name":"Asha","mobile":"+919876543210"})");
        // The id decides the route: with _id the editor sends a PUT, without it a POST. The rows
        // that add therefore leave out both id and gstin.
        if (stored.isValid()) {
            record.insert("_id", "c1");
            record.insert("gstin", stored.toString());
        }
        CustomerEditorModel editor(&b.customers, &b.messages, record, QStringLiteral("u1"));
        QCOMPARE(editor.gstin(), stored.toString());
        editor.setGstin(typed);
        await(editor.saveAsync());
        QCOMPARE(editor.gstinError(), error);
        const auto requests = stored.isValid() ? b.api.server.requestsTo("PUT", "/api/customers/c1")
                                               : b.api.server.requestsTo("POST", "/api/customers");
        // An invalid variant is null as well, so both tests are needed: only the valid null means
        // that no request may go out.
        QCOMPARE(requests.size(), sent.isNull() && sent.isValid() ? 0 : 1);
        if (requests.isEmpty())
            return;
        const QJsonObject body = requests.first().json().toObject();
        // A missing member and an empty one both read as "" in the next comparison, so presence
        // has to be checked separately.
        QCOMPARE(body.contains("gstin"), sent.isValid());
        QCOMPARE(body.value("gstin").toString(), sent.toString());
        // The customer's record reads the GSTIN back; absent and null read as none.
        QCOMPARE(CustomerRecord::gstin(body), sent.toString());
    }

    // The detail shows a registered buyer's GSTIN, and nothing for one without.
    void detailShowsTheGstin_data()
    {
        QTest::addColumn<QByteArray>("customer");
        QTest::addColumn<QString>("gstin");
        QTest::newRow("registered") << QByteArray(R"({"_id":"c1","gstin":"29AAGCB7383J1Z4"})") << "29AAGCB7383J1Z4";
        QTest::newRow("none") << QByteArray(R"({"_id":"c1"})") << "";
        QTest::newRow("null") << QByteArray(R"({"_id":"c1","gstin":null})") << "";
    }
    void detailShowsTheGstin()
    {
        QFETCH(QByteArray, customer);
        QFETCH(QString, gstin);
        Book b;
        b.api.server.on("GET", "/api/customers/c1/detail", Response::json(200, R"({"customer":)" + customer + "}"));
        b.api.server.on("GET", "/api/customers/c1/transactions", Response::json(200, "[]"));
        b.api.server.on("GET", "/api/customers/c1/orders", Response::json(200, "[]"));
        CustomerDetailModel detail;
        detail.setCustomers(&b.customers);
        detail.setContext({.dialogs = &b.dialogs});
        detail.setCustomerId("c1");
        detail.start();
        // Waits until the detail has been stored. The rows expecting an empty GSTIN could
        // otherwise pass on a profile that has not been filled yet.
        QTRY_VERIFY(b.customers.hasCustomerDetail());
        QTRY_VERIFY(!detail.loading());
        QCOMPARE(detail.profile().value("gstin").toString(), gstin);
    }

    // Delete asks first; refused by the server, the card stays and the message is the server's.
    void deleteAsksAndKeepsTheCardOnFailure_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("cardsLeft");
        QTest::addColumn<QString>("message");
        // The server would accept the delete, so the two cards left show that the answer in the
        // dialog stopped it.
        QTest::newRow("cancelled") << false << 200 << 2 << "";
        QTest::newRow("deleted") << true << 200 << 1 << "Customer Deleted";
        QTest::newRow("refused") << true << 400 << 2 << "Error: This customer still owes ₹250.40 and cannot be deleted";
    }
    void deleteAsksAndKeepsTheCardOnFailure()
    {
        QFETCH(bool, confirm);
        QFETCH(int, status);
        QFETCH(int, cardsLeft);
        QFETCH(QString, message);
        Book b;
        b.api.server.on("GET", "/api/customers", Response::json(200, twoCustomers()));
        b.api.server.on("DELETE", "/api/customers/c1",
                        Response::json(status, status == 200 ? R"({"message":"Customer deleted"})"
                                                             : R"({"message":"This customer still owes ₹250.40 and cannot be deleted"})"));
        b.model.start();
        b.settle();
        QVariantMap question;
        b.dialogs.script << [&](const QVariantMap &args) { question = args; return QVariant(confirm); };
        b.model.deleteCustomer(0);
        // The question opens asynchronously, so its text can be read only after the dialog has
        // been recorded as opened.
        QTRY_COMPARE(b.dialogs.opened.size(), 1);
        QCOMPARE(question.value("title").toString(), QString("Delete Customer?"));
        QCOMPARE(question.value("message").toString(),
                 QString("Are you sure you want to delete Asha? This cannot be undone."));
        // Where both cards should stay this passes at once, before any answer. The count is
        // therefore checked again after the load has settled and a short pause, to catch a card
        // that disappears late.
        QTRY_COMPARE(b.model.customers()->rowCount(), cardsLeft);
        b.settle();
        QTest::qWait(50);
        QCOMPARE(b.model.customers()->rowCount(), cardsLeft);
        QCOMPARE(b.messages.text(), message);
    }

    // The order details dialog's rows, including the round-off limit and amounts sent as text.
    void orderBreakdown_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QStringList>("orderRows");
        QTest::addColumn<QStringList>("paymentRows");
        // The due is what neither payment nor credit covers: 1000 - 600 - 100 = 300. The settled
        // amount is the covered part, 600 + 100 = 700.
        QTest::newRow("debt") << QByteArray(R"({"itemsPrice":900,"taxPrice":100,"totalPrice":1000,"payedAmount":600,"creditUsed":100})")
                              << QStringList{"Initial Amount (Before Tax)=₹900.00", "Tax=+ ₹100.00", "Amount With Tax=₹1000.00", "Order Amount=₹1000.00"}
                              << QStringList{"Paid Amount=₹600.00", "Credit Used=+ ₹100.00", "Debt Added / Due=₹300.00", "Final Amount Settled=₹700.00"};
        // Here 1000.75 - 700 leaves 300.75. The whole rupees become the due and the 0.75 is shown
        // as rounded off, while the order amount keeps its paise.
        QTest::newRow("round off") << QByteArray(R"({"itemsPrice":900,"taxPrice":100.75,"totalPrice":1000.75,"payedAmount":600,"creditUsed":100})")
                                   << QStringList{"Initial Amount (Before Tax)=₹900.00", "Tax=+ ₹100.75", "Amount With Tax=₹1000.75", "Point Removed (Round Off)=- ₹0.75", "Order Amount=₹1000.75"}
                                   << QStringList{"Paid Amount=₹600.00", "Credit Used=+ ₹100.00", "Debt Added / Due=₹300.00", "Final Amount Settled=₹700.00"};
        // Paid beyond the total, 1200 - 1000 = 200 goes to the wallet and the settled amount stops
        // at 1000. The order amount is the total as sent; the discount of 50 is shown but not
        // taken off again.
        QTest::newRow("extra paid") << QByteArray(R"({"itemsPrice":1000,"taxPrice":0,"discountPrice":50,"totalPrice":1000,"payedAmount":1200})")
                                    << QStringList{"Initial Amount (Before Tax)=₹1000.00", "Tax=+ ₹0.00", "Amount With Tax=₹1000.00", "Discount=- ₹50.00", "Order Amount=₹1000.00"}
                                    << QStringList{"Paid Amount=₹1200.00", "Extra Paid (Wallet Credit)=+ ₹200.00", "Final Amount Settled=₹1000.00"};
        // A given pay-later amount is the due. That leaves 300.40 - 250 = 50.40 unexplained, of
        // which at most 0.99 is shown as rounded off.
        QTest::newRow("pay later caps round off") << QByteArray(R"({"itemsPrice":"300.4","taxPrice":0,"totalPrice":"300.4","payedAmount":"0","payLaterAmount":250})")
                                                  << QStringList{"Initial Amount (Before Tax)=₹300.40", "Tax=+ ₹0.00", "Amount With Tax=₹300.40", "Point Removed (Round Off)=- ₹0.99", "Order Amount=₹300.40"}
                                                  << QStringList{"Paid Amount=₹0.00", "Debt Added / Due=₹250.00", "Final Amount Settled=₹0.00"};
        // Tax and the paid amount keep their rows at zero, while discount, round-off, credit and
        // due rows are left out.
        QTest::newRow("unreadable text is 0") << QByteArray(R"({"itemsPrice":"abc","totalPrice":"x"})")
                                              << QStringList{"Initial Amount (Before Tax)=₹0.00", "Tax=+ ₹0.00", "Amount With Tax=₹0.00", "Order Amount=₹0.00"}
                                              << QStringList{"Paid Amount=₹0.00", "Final Amount Settled=₹0.00"};
    }
    void orderBreakdown()
    {
        QFETCH(QByteArray, order);
        QFETCH(QStringList, orderRows);
        QFETCH(QStringList, paymentRows);
        const QJsonObject o = QJsonDocument::fromJson(order).object();
        // Flattens each row to label=text so that a failed comparison prints readable lines and
        // also covers the order of the rows.
        auto texts = [](const QList<OrderBreakdown::Row> &rows) {
            QStringList list;
            for (const auto &r : rows)
                list << r.label + "=" + r.text();
            return list;
        };
        QCOMPARE(texts(OrderBreakdown::orderRows(o)), orderRows);
        QCOMPARE(texts(OrderBreakdown::paymentRows(o)), paymentRows);
    }

    // The three loads start together; the tabs show what the book holds, the overview only
    // an address in object form, and a failed detail says so.
    void detailTabs()
    {
        Book b;
        b.api.server.on("GET", "/api/customers/c1/detail", Response::json(200, R"({
            "customer":{"_id":"c1","name":" Asha ","mobile":"+919876543210","address":{"city":"Pune"},"creditBalance":-250.4},
            "analytics":{"totalOrders":3,"totalSpent":1500.6,"averageOrderValue":500.2,
                         "monthlyPurchases":[{"month":"2026-11","totalSpent":0},{"month":"2026-12","totalSpent":1500}]}})"));
        b.api.server.on("GET", "/api/customers/c1/transactions", Response::json(200, R"([
            {"_id":"t1","type":"debt_added","amount":300,"date":"2026-12-01T10:00:00Z","orderId":{"_id":"0123456789abcdef01234567","totalPrice":1000,"createdAt":"2026-12-01T10:00:00Z"}},
            {"_id":"t2","type":"refund","amount":"12.5","date":"2026-12-02T10:00:00Z","orderId":"abc123"},
            {"_id":"t3","type":"payment","amount":50,"date":"2026-12-03T10:00:00Z"}])"));
        b.api.server.on("GET", "/api/customers/c1/orders", Response::json(200, R"([
            {"_id":"0123456789abcdef01234567","status":"completed","isPaid":true,"totalPrice":1000,"createdAt":"2026-12-01T10:00:00Z",
             "orderItems":[{"name":"Tea","qty":2,"price":250},{"name":"Rice","qty":1,"price":500}]}])"));
        CustomerDetailModel detail;
        detail.setCustomers(&b.customers);
        detail.setContext({.dialogs = &b.dialogs});
        detail.setCustomerId("c1");
        detail.setCustomerName("Asha");
        detail.start();
        QTRY_COMPARE(detail.orders()->rowCount(), 1);
        QTRY_COMPARE(detail.transactions()->rowCount(), 3);
        QTRY_VERIFY(!detail.loading() && !detail.failed());
        const QVariantMap p = detail.profile();
        QCOMPARE(p.value("name").toString(), QString("Asha"));
        QCOMPARE(p.value("address").toString(), QString("Pune"));
        QCOMPARE(p.value("balanceLabel").toString(), QString("Outstanding Debt"));
        // The stored balance is -250.4. The sign is turned into the debt label, and the amount is
        // shown without it.
        QCOMPARE(p.value("balanceText").toString(), QString("₹250.40"));
        // Rounded to whole rupees: 1500.6 becomes 1501.
        QCOMPARE(p.value("totalSpent").toString(), QString("₹1501"));
        QCOMPARE(detail.monthLabels(), (QStringList{"11", "12"}));
        // The chart's top lies a fifth above the highest month: 1500 gives 1800.
        QCOMPARE(detail.chartMax(), 1800.0);

        const QVariantMap debt = detail.transactions()->rowAt(0);
        QCOMPARE(debt.value("label").toString(), QString("Debt Added"));
        QCOMPARE(debt.value("colorName").toString(), QString("red"));
        // The first eight characters of the order's id.
        QCOMPARE(debt.value("orderText").toString(), QString("Order #01234567"));
        const QVariantMap other = detail.transactions()->rowAt(1);
        // A type without a label of its own is shown as the server wrote it, in blue. Its amount
        // came as the text "12.5" and is still formatted as money.
        QCOMPARE(other.value("label").toString(), QString("refund"));
        QCOMPARE(other.value("colorName").toString(), QString("blue"));
        QCOMPARE(other.value("amountText").toString(), QString("₹12.50"));
        QCOMPARE(detail.transactions()->rowAt(2).value("orderText").toString(), QString());

        const QVariantMap order = detail.orders()->rowAt(0);
        QCOMPARE(order.value("statusLine").toString(), QString("COMPLETED • PAID"));
        QCOMPARE(order.value("totalText").toString(), QString("₹1000.00"));
        // Counts the order's lines, not the quantities: Tea twice and Rice once are 2 items.
        QVERIFY(order.value("lineText").toString().endsWith(" • 2 items"));

        // The linked order's figures appear only for an expanded order object.
        QVariantMap shown;
        b.dialogs.script << [&](const QVariantMap &args) { shown = args; return QVariant(); };
        detail.showTransaction(0);
        QTRY_VERIFY(!shown.isEmpty());
        QStringList labels;
        for (const QVariant &line : shown.value("lines").toList())
            labels << line.toMap().value("label").toString();
        QCOMPARE(labels, (QStringList{"Amount", "Date", "Linked Order", "Order Total", "Order Date"}));
        // Without clearing, the wait below would pass at once on the first dialog's arguments.
        shown.clear();
        b.dialogs.script << [&](const QVariantMap &args) { shown = args; return QVariant(); };
        detail.showTransaction(1);
        QTRY_VERIFY(!shown.isEmpty());
        // This transaction's order is a bare id, so the order's total and date, two of the five
        // lines above, have nothing to be read from.
        QCOMPARE(shown.value("lines").toList().size(), 3);
        QCOMPARE(shown.value("description").toString(), QString("Transaction activity for this customer."));
    }

    // An expanded order's lines: whole quantities without a point, parts of a kilogram as sold.
    void expandedOrderLines_data()
    {
        // Kept as raw JSON so that 3.0 and the quoted 4 reach the parser exactly as written.
        QTest::addColumn<QByteArray>("qty");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("amount");
        QTest::newRow("whole") << QByteArray("2") << "Tea × 2" << "₹500.00";
        QTest::newRow("whole sent as real") << QByteArray("3.0") << "Tea × 3" << "₹750.00";
        QTest::newRow("half a kilogram") << QByteArray("0.5") << "Tea × 0.5" << "₹125.00";
        // The quantity keeps both decimals and is multiplied unrounded: 1.25 × 250 = 312.50.
        QTest::newRow("grams") << QByteArray("1.25") << "Tea × 1.25" << "₹312.50";
        QTest::newRow("as text") << QByteArray("\"4\"") << "Tea × 4" << "₹1000.00";
    }
    void expandedOrderLines()
    {
        QFETCH(QByteArray, qty);
        QFETCH(QString, text);
        QFETCH(QString, amount);
        Book b;
        b.api.server.on("GET", "/api/customers/c1/detail", Response::json(200, "{}"));
        b.api.server.on("GET", "/api/customers/c1/transactions", Response::json(200, "[]"));
        b.api.server.on("GET", "/api/customers/c1/orders", Response::json(200,
            R"([{"_id":"o1","createdAt":"2026-12-01T10:00:00Z","orderItems":[{"name":"Tea","qty":)" + qty
                + R"(,"price":250}]}])"));
        CustomerDetailModel detail;
        detail.setCustomers(&b.customers);
        detail.setCustomerId("c1");
        detail.start();
        QTRY_COMPARE(detail.orders()->rowCount(), 1);
        // Each value() falls back to an empty one, so a missing line fails the comparisons below
        // instead of reading past the end of a list.
        const QVariantMap line = detail.orders()->rowAt(0).value("items").toList().value(0).toMap();
        QCOMPARE(line.value("text").toString(), text);
        QCOMPARE(line.value("amountText").toString(), amount);
    }

    void failedDetailSaysSo()
    {
        Book b;
        b.api.server.on("GET", "/api/customers/c1/detail", Response::json(500, R"({"message":"boom"})"));
        b.api.server.on("GET", "/api/customers/c1/transactions", Response::json(500, "{}"));
        // A successful answer of the wrong kind, an object where the other tests send a list, is
        // taken as no orders.
        b.api.server.on("GET", "/api/customers/c1/orders", Response::json(200, "{}"));
        CustomerDetailModel detail;
        detail.setCustomers(&b.customers);
        detail.setCustomerId("c1");
        detail.start();
        QTRY_VERIFY(detail.failed());
        QCOMPARE(detail.transactions()->rowCount(), 0);
        QCOMPARE(detail.orders()->rowCount(), 0);
    }

    // The ledger file, byte for byte: BOM, header, CRLF, local times, quoted commas.
    void ledgerFileBytes()
    {
        qputenv("TZ", "Asia/Kolkata");
        // The C library rereads TZ here. The change holds for the whole process, and Qt Test runs
        // slots in the order they are declared, so a test added below this one would also run in
        // Indian time.
        tzset();
        // Kolkata is five and a half hours ahead of UTC: 10:00 becomes 15:30, and 18:45 on the 2nd
        // becomes 00:15 on the 3rd, which shows that the date moves along with the time.
        const QJsonArray txns = QJsonDocument::fromJson(R"([
            {"type":"debt_added","amount":300,"date":"2026-12-01T10:00:00Z","orderId":{"_id":"0123456789abcdef01234567","totalPrice":1000.5}},
            {"type":"refund, manual","amount":"12.5","date":"2026-12-02T18:45:00Z"}])").array();
        // The BOM needs its own literal. A hex escape takes in every hex digit that follows, so
        // the D and a of "Date" would become part of \xBF if the two were joined.
        const QByteArray expected = "\xEF\xBB\xBF"
                                    "Date,Type,Amount,Linked Order,Order Total\r\n"
                                    "2026-12-01 15:30,Debt Added,300.00,01234567,1000.50\r\n"
                                    "2026-12-03 00:15,\"refund, manual\",12.50,,\r\n";
        QCOMPARE(CustomerDetailModel::ledgerCsv(txns), expected);
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included after
// it; without that the class's meta-object code would be missing at link time.
QTEST_MAIN(TstCustomerScreens)
#include "tst_customerscreens.moc"
