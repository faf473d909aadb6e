// The waiting sales page and signing out with sales waiting, over a real queue on a temporary
// database and a recording fake server.
#include "ModelProbe.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "dashboard/DashboardDrawerModel.h"
#include "lists/DisplayRowsModel.h"
#include "providers/AuthProvider.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include "shell/SignOut.h"
#include "store/SaleQueue.h"
#include "waitingsales/WaitingSalesModel.h"
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using Response = FakeHttpServer::Response;

namespace {

// One order line of quantity 1 whose price equals totalPrice, so body("p1", 50) is an order for
// exactly 50 and the page's total can be checked against the argument.
OrderedJson body(const QString &product, double total)
{
    return OrderedJson()
        .add("orderItems", QList<OrderedJson>{OrderedJson().add("product", product).add("qty", 1).add("price", total)})
        .add("totalPrice", total)
        .add("customerInfo", OrderedJson().add("name", "Ravi"));
}

// A signed-in shop's sale queue (rounds only when asked) and the page's model.
struct QueueShop {
    // Order matters: members are destroyed last to first, so the model goes before the queue,
    // dialogs and messages it holds by address, the queue before its database and client, and the
    // database before its directory.
    QTemporaryDir dir;
    ApiFixture api;
    std::unique_ptr<ShopDatabase> db = ShopDatabase::open(dir.path(), "shop", {SaleQueue::schema()});
    SaleQueue queue{api.client};
    ScriptedDialogs dialogs;
    MessageBar messages;
    WaitingSalesModel model;
    // The offset is written out, so this is the same moment (05:00 UTC) in whatever time zone the
    // test runs. The shops place their other entries around it with addSecs.
    const QDateTime at = QDateTime::fromString("2026-05-04T10:30:00.000+05:30", Qt::ISODateWithMs);
    QueueShop()
    {
        api.signIn();
        // An hour for both values keeps a retry after a 503 from starting by itself within a test,
        // which would change row states between two checks.
        queue.setBackoff(std::chrono::hours(1), std::chrono::hours(1));
        queue.setDatabase(db.get());
    }
    // After the first round: what the page shows from then on.
    void show()
    {
        // The round has to finish before the model gets the queue; by then the refused entries
        // carry their state and the backend's message.
        await(queue.sendAll());
        model.setContext({.messages = &messages, .dialogs = &dialogs});
        model.setQueue(&queue);
    }
};

// A queue with a booked-later sale, one the backend refuses and one row damaged on disk.
struct Shop : QueueShop {
    Shop()
    {
        // The reference comes back to the fake server as the Idempotency-Key header, which is how
        // the handler below tells this sale from r-waiting.
        queue.enqueue({QueuedSale::Kind::Sale, "r-refused", {}, body("gone", 236), "A/2026-27/00007", at});
        queue.enqueue({QueuedSale::Kind::Sale, "r-waiting", {}, body("p1", 50), {}, at.addSecs(60)});
        // Written with plain SQL because enqueue takes a well-formed entry. Both the body (an
        // unclosed brace) and sold_at are unreadable, and the row must still appear on the page.
        QSqlQuery(db->db()).exec("INSERT INTO sale_queue (kind, reference, body, sold_at, state) VALUES ('sale', 'r-damaged', '{', 'x', 'waiting')");
        // The insert above went past the queue, so the database is set again to make it load the
        // damaged row.
        queue.setDatabase(db.get());
        // The two answers lead to different states: the 400 is a refusal that needs the user,
        // while the 503 says nothing about the sale itself and leaves it waiting.
        api.server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) {
            return r.header("Idempotency-Key") == "r-refused" ? Response::json(400, "{\"message\":\"Tea is not in the catalogue\"}")
                                                               : Response::json(503, R"({"message":"down"})");
        });
        show();
    }
};

// A shift opened offline and a cash out, both refused by the backend, then a no-sale and the
// close waiting behind them.
struct ShiftShop : QueueShop {
    ShiftShop()
    {
        // Five notes of 100 make the ₹500.00 float that shiftRows expects. A minute before the
        // cash out, this entry is the first row.
        queue.enqueue({QueuedSale::Kind::ShiftOpen, "k-open", "offline-1",
                       OrderedJson().add("till", "A").add("openingCount", OrderedJson().add("100", 5)), {}, at.addSecs(-60)});
        queue.enqueue({QueuedSale::Kind::ShiftEntry, "k-out", "s1",
                       OrderedJson().add("kind", "cash_out").add("amount", 500).add("reason", "Change for the bank"), {}, at});
        queue.enqueue({QueuedSale::Kind::ShiftEntry, "k-drawer", "s1", OrderedJson().add("kind", "no_sale"), {}, at.addSecs(60)});
        // The keys are denominations and c5 counts as 5: 2 × 500 + 1 × 5 gives the ₹1005.00 shown
        // as counted.
        queue.enqueue({QueuedSale::Kind::ShiftClose, "k-close", "s1",
                       OrderedJson().add("countedCount", OrderedJson().add("500", 2).add("c5", 1)), {}, at.addSecs(120)});
        api.server.on("POST", "/api/shifts", Response::json(409, R"({"message":"You already have an open shift"})"));
        // Both entries post to the same path, so the key picks the answer: the cash out gets a 409
        // and needs attention, the no-sale a 503 and stays waiting with the close behind it.
        api.server.on("POST", "/api/shifts/s1/entries", [](const FakeHttpServer::Request &r) {
            return r.header("Idempotency-Key") == "k-out" ? Response::json(409, R"({"message":"This shift is closed"})")
                                                           : Response::json(503, R"({"message":"down"})");
        });
        show();
    }
};

} // namespace

// Each test function builds its own shop, so no queue, database or scripted reply carries over. A
// function with a _data partner runs once for each row that partner adds.
class TstWaitingSales : public QObject {
    Q_OBJECT
private slots:
    // One row per unsent sale, in the order they were made; what each offers follows its state.
    void rows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("canSendAgain");
        QTest::addColumn<bool>("canVoid");
        QTest::newRow("refused") << 0 << "Needs attention" << "₹236.00" << "Tea is not in the catalogue" << true << true;
        // The message is empty although the server answered "down": a temporary failure is not
        // shown as a reason on the row.
        QTest::newRow("waiting") << 1 << "Waiting" << "₹50.00" << "" << false << false;
        // With no readable body there is no total to show and nothing that could be sent, so
        // voiding is the one action left.
        QTest::newRow("damaged") << 2 << "Cannot be read" << "—" << "the moment of sale is missing or malformed" << false << true;
    }
    void rows()
    {
        QFETCH(int, row);
        Shop shop;
        // The tester listens to the model's signals and fails the test if rows change without the
        // matching notifications.
        QAbstractItemModelTester tester(shop.model.rows());
        QCOMPARE(shop.model.rows()->rowCount(), 3);
        const QVariantMap r = shop.model.rows()->rowAt(row);
        QTEST(r.value("state").toString(), "state");
        QTEST(r.value("total").toString(), "total");
        QTEST(r.value("message").toString(), "message");
        QTEST(r.value("canSendAgain").toBool(), "canSendAgain");
        QTEST(r.value("canVoid").toBool(), "canVoid");
        // The page shows local time, so the expected text goes through the same conversion instead
        // of being a fixed string that would hold in one time zone only.
        QCOMPARE(shop.model.rows()->rowAt(0).value("time").toString(),
                 QDateTime::fromString("2026-05-04T10:30:00+05:30", Qt::ISODate).toLocalTime().toString("dd MMM yyyy, hh:mm AP"));
        // The refused and the damaged row both count as needing attention, which gives 2 beside
        // the 1 waiting.
        QCOMPARE(shop.model.summary(), QString("1 waiting for the server · 2 need your attention"));
    }

    // A shift's entries and close made offline wait on the same page: what each is in words,
    // and a refused one with the backend's reason, to send again or void.
    void shiftRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("opening") << 0 << "Shift opened — float ₹500.00" << "₹500.00" << "Needs attention" << "You already have an open shift";
        QTest::newRow("cash out") << 1 << "Cash out ₹500.00 — Change for the bank" << "₹500.00" << "Needs attention" << "This shift is closed";
        QTest::newRow("no sale") << 2 << "No sale — drawer opened" << "—" << "Waiting" << "";
        QTest::newRow("close") << 3 << "Shift close — counted ₹1005.00" << "₹1005.00" << "Waiting" << "";
    }
    void shiftRows()
    {
        QFETCH(int, row);
        ShiftShop shop;
        QAbstractItemModelTester tester(shop.model.rows());
        QCOMPARE(shop.model.rows()->rowCount(), 4);
        const QVariantMap r = shop.model.rows()->rowAt(row);
        // For shift entries the customer field carries the description in words, so it is compared
        // with the "what" column.
        QTEST(r.value("customer").toString(), "what");
        QTEST(r.value("total").toString(), "total");
        QTEST(r.value("state").toString(), "state");
        QTEST(r.value("message").toString(), "message");
    }

    void voidingAShiftEntrySaysWhatItIs()
    {
        ShiftShop shop;
        QVariantMap asked;
        // A function in place of ScriptedDialogs::reply, so the arguments of the dialog can be
        // kept for the checks below before it answers yes.
        shop.dialogs.script = {[&asked](const QVariantMap &arguments) {
            asked = arguments;
            return QVariant(true);
        }};
        await(shop.model.voidFlow(1));
        QCOMPARE(shop.dialogs.opened, QStringList{"confirm"});
        QCOMPARE(asked.value("title").toString(), QString("Void this shift entry?"));
        // Compared only up to "made at", which leaves the rest of the sentence unchecked.
        QVERIFY2(asked.value("message").toString().startsWith("“Cash out ₹500.00 — Change for the bank” made at"),
                 qPrintable(asked.value("message").toString()));
        // Only the chosen row goes: the opening stays although it was refused too, and the others
        // keep their order.
        QCOMPARE(column(shop.model.rows(), "customer"),
                 (QStringList{"Shift opened — float ₹500.00", "No sale — drawer opened", "Shift close — counted ₹1005.00"}));
    }

    // Voiding asks first; kept, nothing changes; voided, the row leaves the page and stays on
    // disk. Sent again, a refused sale is booked and leaves the page.
    void voidAndSendAgain()
    {
        Shop shop;
        QAbstractItemModelTester tester(shop.model.rows());
        // Replies are used in order, one for each dialog: the first voidFlow is declined, the
        // second confirmed.
        shop.dialogs.script = {ScriptedDialogs::reply(false), ScriptedDialogs::reply(true)};
        await(shop.model.voidFlow(2));
        QCOMPARE(shop.dialogs.opened, QStringList{"confirm"});
        QCOMPARE(shop.model.rows()->rowCount(), 3);
        await(shop.model.voidFlow(2));
        QCOMPARE(column(shop.model.rows(), "state"), (QStringList{"Needs attention", "Waiting"}));
        // Read straight from the table, since the model no longer lists the row and could not show
        // that it was kept as voided.
        QSqlQuery q(shop.db->db());
        QVERIFY(q.exec("SELECT state FROM sale_queue WHERE reference = 'r-damaged'") && q.next());
        QCOMPARE(q.value(0).toString(), QString("voided"));
        // A waiting row cannot be voided: no question is asked.
        await(shop.model.voidFlow(1));
        QCOMPARE(shop.dialogs.opened.size(), 2);

        // Takes the place of the handler set up in Shop, so from here both remaining sales would
        // be accepted.
        shop.api.server.on("POST", "/api/orders", Response::json(201, R"({"_id":"o-1"})"));
        // Sending now takes the waiting ones; the refused one goes only when asked.
        QVERIFY(shop.model.canSendNow());
        shop.model.sendNow();
        // sendNow is not awaited, so the check is repeated while the event loop runs, until the
        // waiting sale has gone or the time is up.
        QTRY_COMPARE(column(shop.model.rows(), "state"), QStringList{"Needs attention"});
        QVERIFY(!shop.model.canSendNow());
        // Row 0 is the refused sale, now the only one left; with it booked, the page is empty.
        shop.model.sendAgain(0);
        QTRY_VERIFY(shop.model.empty());
        QCOMPARE(shop.model.summary(), QString("Every sale has reached the server."));
    }

    void signOutQuestion_data()
    {
        QTest::addColumn<int>("waiting");
        QTest::addColumn<QString>("start");
        // Zero sales must give no question at all, so its start text is never compared; one and
        // three cover the singular and plural wording.
        QTest::newRow("none") << 0 << "";
        QTest::newRow("one") << 1 << "1 sale has not reached";
        QTest::newRow("several") << 3 << "3 sales have not reached";
    }
    void signOutQuestion()
    {
        QFETCH(int, waiting);
        QFETCH(QString, start);
        QTemporaryDir dir;
        ApiFixture api;
        auto db = ShopDatabase::open(dir.path(), "shop", {SaleQueue::schema()});
        SaleQueue queue(api.client);
        queue.setDatabase(db.get());
        for (int i = 0; i < waiting; ++i)
            queue.enqueue({QueuedSale::Kind::Sale, QString("r%1").arg(i), {}, body("p1", 10), {}, QDateTime::currentDateTime()});
        const std::optional<DialogHost::Question> q = waitingSalesQuestion(&queue);
        QCOMPARE(q.has_value(), waiting > 0);
        if (q)
            QVERIFY2(q->message.startsWith(start), qPrintable(q->message));
        // Without a queue there is nothing to warn about, so a null pointer is accepted and gives
        // no question.
        QVERIFY(!waitingSalesQuestion(nullptr));
    }

    // From the drawer: staying signed in keeps the session; signing out keeps the sales on disk.
    void drawerSignOutAsksWhileSalesWait()
    {
        Shop shop;
        AuthProvider auth(shop.api.client, &shop.api.prefs, nullptr);
        shop.api.server.on("POST", "/api/auth/login", Response::json(200, R"({"_id":"u1","name":"Asha","token":"tok-1","role":"admin"})"));
        shop.api.server.on("POST", "/api/auth/logout", Response::json(200, "{}"));
        await(auth.login("asha@shop.in", "secret"));
        Navigator navigator;
        DashboardDrawerModel drawer;
        drawer.setContext({.navigator = &navigator, .dialogs = &shop.dialogs, .api = &shop.api.client});
        drawer.setAuth(&auth);
        drawer.setSaleQueue(&shop.queue);
        // The first reply stays signed in and the second signs out, matching the two logoutAsync
        // calls below.
        shop.dialogs.script = {ScriptedDialogs::reply(false), ScriptedDialogs::reply(true)};
        await(drawer.logoutAsync());
        QCOMPARE(shop.dialogs.opened, QStringList{"confirm"});
        QVERIFY(auth.isAuthenticated());
        await(drawer.logoutAsync());
        QVERIFY(!auth.isAuthenticated());
        // A second queue on the same database counts what is stored, not what the first one holds
        // in memory: the refused, the waiting and the damaged entry make 3.
        SaleQueue later(shop.api.client);
        later.setDatabase(shop.db.get());
        QCOMPARE(later.unsentCount(), 3);
    }
};

// The dialogs are scripted and no window is shown, so a core application is enough and the test
// runs without a display.
QTEST_GUILESS_MAIN(TstWaitingSales)
#include "tst_waitingsales.moc"
