/*
 * Runs cash shifts from the opening float to the printed Z report, with a local HTTP server as the
 * backend and a clock that moves only when a test sets it. Typed pieces go into a counter, the
 * screen model turns them into a count, and ShiftProvider records the opening, the cash entries
 * and the close, either in a file on this machine or through the sale queue. The closed shift then
 * travels as a variant map through the navigator to the report model, which makes a PDF or an
 * ESC/POS job. Amounts are whole paise in the records and in addEntry(), but rupees in JSON and in
 * the typed fields.
 */
#include <QtTest>
#include "EscPosReader.h"
#include "FakeNetworkPrinter.h"
#include "ScriptedDialogs.h"
#include "print/RawPrinter.h"
#include "store/SaleQueue.h"
#include "store/ShopDatabase.h"
#include "TestSupport.h"
#include "lists/DisplayRowsModel.h"
#include "providers/AuthProvider.h"
#include "providers/ShiftProvider.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include "shifts/DenominationCounter.h"
#include "shifts/ShiftListScreenModel.h"
#include "shifts/ShiftReportModel.h"
#include "shifts/ShiftScreenModel.h"
#include "shifts/ZReportPrinter.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {
// Time stands still at 09:00 on 2 March 2026 until a test changes at, so dates in ranges and file
// names can be compared exactly.
class FixedClock : public Clock {
public:
    QDateTime at = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    QDateTime now() const override { return at; }
};

// Reads one role of every row as text, so a bool comes out as "true" or "false". A role name the
// model does not have makes key() return 0, which is Qt::DisplayRole, so a misspelt name yields
// display texts and not an error.
QStringList column(const QAbstractItemModel *model, const QByteArray &role)
{
    const int r = model->roleNames().key(role);
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->index(i, 0).data(r).toString();
    return out;
}

// A till whose backend keeps no shifts: the screens' models wired as the app wires them.
struct Till {
    QTemporaryDir dir;
    ApiFixture api;
    FixedClock clock;
    Navigator navigator;
    MessageBar messages;
    ScriptedDialogs dialogs;
    FixedFolders folders{dir.filePath("Documents")};
    ShiftProvider shifts{api.client, dir.filePath("shifts.json"), &clock};
    ShiftScreenModel screen;
    QAbstractItemModelTester counterTester{screen.counter()->rows()};
    QAbstractItemModelTester figuresTester{screen.figures()};
    QAbstractItemModelTester entriesTester{screen.entries()};

    Till()
    {
        api.signIn();
        // The 404 also covers the shift routes, which is what makes ShiftProvider keep the shifts
        // itself. A test that wants a backend with shifts registers its own routes, and those are
        // used before this answer.
        api.server.setFallback([](const FakeHttpServer::Request &) {
            return FakeHttpServer::Response::json(404, R"({"message":"Not found"})");
        });
        for (const QString &page : {"ShiftScreen", "ShiftListScreen", "ShiftReportScreen"})
            navigator.registerPage(page, QUrl("qrc:/" + page + ".qml"));
        navigator.push("ShiftScreen");
        // The last field marks an owner; Asha is a cashier, and shifts opened before another
        // setUser() are hers.
        shifts.setUser(ShiftProvider::User{"u-cash", "Asha", "shop-1", false});
        screen.setContext({.navigator = &navigator, .messages = &messages, .dialogs = &dialogs, .clock = &clock, .folders = &folders});
        screen.setShifts(&shifts);
    }
};
} // namespace

class TstShiftScreens : public QObject {
    Q_OBJECT
private slots:
    void counterReadsTypedPieces_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("total");
        QTest::newRow("pieces") << "3" << true << "₹1,500.00";
        QTest::newRow("blank is none") << " " << true << "₹0.00";
        // Refused input leaves the earlier count in place, so the total stays at the one ₹500 note
        // set before. A blank is accepted and means none, which brings the total to zero.
        QTest::newRow("not a number") << "3a" << false << "₹500.00";
        QTest::newRow("negative") << "-2" << false << "₹500.00";
        QTest::newRow("more than a drawer holds") << "100001" << false << "₹500.00";
    }
    void counterReadsTypedPieces()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, total);
        DenominationCounter counter;
        QAbstractItemModelTester tester(counter.rows());
        QVERIFY(counter.setPieces("500", "1"));
        QCOMPARE(counter.setPieces("500", typed), taken);
        QCOMPARE(counter.totalText(), total);
        // There is no ₹2000 row, and an unknown denomination is refused instead of being added.
        QVERIFY(!counter.setPieces("2000", "1"));
        // Rows run from the largest note down to the smallest coin.
        QCOMPARE(column(counter.rows(), "label").first(), QStringLiteral("₹500"));
        QCOMPARE(column(counter.rows(), "label").last(), QStringLiteral("₹1 coin"));
    }

    // Open with the float, cash out with a reason, close against the expected cash: a count
    // that is short is asked about first, and "Count Again" keeps the shift open.
    void openRunAndClose()
    {
        Till till;
        await(till.screen.refreshAsync());
        QCOMPARE(till.screen.mode(), ShiftScreenModel::Mode::Opening);
        QVERIFY(till.screen.keptOnThisMachine());
        QCOMPARE(till.screen.till(), QStringLiteral("A"));
        till.screen.counter()->setPieces("100", "5");
        // A "c" before the value means the coin. Four ₹5 coins and five ₹100 notes make ₹520,
        // which is the 52000 paise checked below.
        till.screen.counter()->setPieces("c5", "4");
        await(till.screen.openAsync());
        QCOMPARE(till.screen.mode(), ShiftScreenModel::Mode::Running);
        QCOMPARE(till.shifts.current()->openingFloat, qint64(52000));
        // The counter is emptied after the opening, so the float is not taken for the closing
        // count.
        QCOMPARE(till.screen.counter()->totalText(), QStringLiteral("₹0.00"));

        // What the cashier must fix is said, and nothing is recorded.
        till.screen.setCashOut(true);
        // The amount is checked before the reason: with a good reason and a bad amount, the error
        // names the amount.
        till.screen.setEntryAmount("abc");
        till.screen.setEntryReason("Milk");
        await(till.screen.entryAsync());
        QCOMPARE(till.screen.entryError(), QStringLiteral("Enter an amount above ₹0"));
        till.screen.setEntryAmount("20.00");
        // Spaces alone do not count as a reason.
        till.screen.setEntryReason(" ");
        await(till.screen.entryAsync());
        QCOMPARE(till.screen.entryError(), QStringLiteral("Enter a reason"));
        till.screen.setEntryReason("Milk");
        await(till.screen.entryAsync());
        QCOMPARE(till.screen.entryError(), QString());
        // The field is cleared once the entry is recorded, so a second press does not record the
        // same amount again.
        QCOMPARE(till.screen.entryAmount(), QString());
        QCOMPARE(column(till.screen.entries(), "amountText"), QStringList{"− ₹20.00"});
        // The last figure is the cash expected in the drawer: 520 − 20 = 500.
        QCOMPARE(column(till.screen.figures(), "value").last(), QStringLiteral("₹500.00"));

        till.screen.startClose();
        // startClose() returns before the figures are in, so the test waits for the mode before it
        // counts.
        QTRY_COMPARE(till.screen.mode(), ShiftScreenModel::Mode::Closing);
        // 4 × 100 + 50 = 450, which is 50 less than expected.
        till.screen.counter()->setPieces("100", "4");
        till.screen.counter()->setPieces("50", "1");
        QCOMPARE(till.screen.expectedText(), QStringLiteral("₹500.00"));
        QCOMPARE(till.screen.differenceText(), QStringLiteral("Short ₹50.00"));
        QCOMPARE(till.screen.differenceTone(), QStringLiteral("red"));
        // A single scripted answer, "Count Again". The later close must do without one, as the
        // count of opened dialogs shows.
        till.dialogs.script = {ScriptedDialogs::reply(false)};
        QVERIFY(!await(till.screen.closeAsync()));
        QCOMPARE(till.dialogs.opened, QStringList{"confirm"});
        QVERIFY(till.shifts.hasOpenShift());

        // 24 × 2 + 3 × 1 = 51 more makes 501, one over. Too much cash is marked orange, too little
        // red.
        till.screen.counter()->setPieces("c2", "24");
        till.screen.counter()->setPieces("c1", "3");
        QCOMPARE(till.screen.differenceText(), QStringLiteral("Over ₹1.00"));
        QCOMPARE(till.screen.differenceTone(), QStringLiteral("orange"));
        // The two coins are cleared with a blank before others are counted: 450 + 2 × 20 + 2 × 5 =
        // 500.
        till.screen.counter()->setPieces("c1", "");
        till.screen.counter()->setPieces("c2", "");
        till.screen.counter()->setPieces("c20", "2");
        till.screen.counter()->setPieces("c5", "2");
        QCOMPARE(till.screen.differenceText(), QStringLiteral("₹0.00"));
        // An even drawer closes without a question, and the report replaces the screen.
        QVERIFY(await(till.screen.closeAsync()));
        QCOMPARE(till.dialogs.opened.size(), 1);
        QVERIFY(!till.shifts.hasOpenShift());
        // The report takes the place of ShiftScreen on the stack, so going back cannot lead to the
        // count of a closed shift.
        QCOMPARE(till.navigator.pages(), QStringList{"ShiftReportScreen"});
    }

    // Past shifts of the range with their differences; one opens as its report, which prints
    // to a PDF in the documents folder, never over an earlier one.
    void pastShiftsAndTheirReport()
    {
        Till till;
        // Two shifts one after the other: the first opens with ₹500 and is counted at ₹400, the
        // second is even at ₹300. The clock moves on an hour before each close, so they run from 9
        // to 10 and from 10 to 11.
        for (const auto &[float100, counted100] : {std::pair{5, 4}, std::pair{3, 3}}) {
            CashCount open;
            open.setPieces("100", float100);
            const ShiftRecord s = await(till.shifts.open("A", open));
            CashCount counted;
            counted.setPieces("100", counted100);
            till.clock.at = till.clock.at.addSecs(3600);
            await(till.shifts.close(s.id, counted));
        }
        ShiftListScreenModel list;
        QAbstractItemModelTester tester(list.shifts());
        list.setContext({.navigator = &till.navigator, .messages = &till.messages, .clock = &till.clock});
        list.setShifts(&till.shifts);
        list.start();
        QTRY_COMPARE(list.shifts()->rowCount(), 2);
        // The range at the start is seven days with today included: 24 to 28 February and 1 to 2
        // March.
        QCOMPARE(list.startDay(), QDate(2026, 2, 24));
        // Newest first, so the even shift is row 0 and the short one row 1.
        QCOMPARE(column(list.shifts(), "differenceText"), (QStringList{"₹0.00", "Short ₹100.00"}));
        QCOMPARE(column(list.shifts(), "differenceTone"), (QStringList{"green", "red"}));
        QCOMPARE(list.totalDifferenceText(), QStringLiteral("Drawers over these days: Short ₹100.00"));
        // The days come in the wrong order and are swapped, so the range starts on 1 March and
        // still holds both shifts.
        list.setRangeIso("2026-03-03", "2026-03-01");
        QCOMPARE(list.startDay(), QDate(2026, 3, 1));
        QTRY_COMPARE(list.shifts()->rowCount(), 2);

        list.openShift(1);
        QCOMPARE(till.navigator.currentPage(), QStringLiteral("ShiftReportScreen"));
        ShiftReportModel report;
        QAbstractItemModelTester reportTester(report.rows());
        report.setContext({.messages = &till.messages, .folders = &till.folders});
        // The same kind of map that the navigator hands to the report page.
        report.setShift(list.records()[1].toJson().toVariantMap());
        QCOMPARE(report.title(), QStringLiteral("Z Report"));
        QVERIFY(report.header().contains("Kept on this machine"));
        const QStringList labels = column(report.rows(), "label");
        const int difference = int(labels.indexOf("Difference"));
        // indexOf() gives -1 for a missing label, so this check has to come before the value at
        // that index is read.
        QVERIFY(difference > 0);
        QCOMPARE(column(report.rows(), "value")[difference], QStringLiteral("Short ₹100.00"));
        const QString first = report.savePdf();
        // Saving again leaves the first file as it is and adds a number to the new name.
        const QString second = report.savePdf();
        QVERIFY2(first.endsWith("Z Report Till A 2026-03-02.pdf"), qPrintable(first));
        QVERIFY(second.endsWith("(2).pdf"));
        QFile pdf(first);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Every PDF file begins with these five bytes, so the test needs no PDF reader to see that
        // one was written.
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    // Sales made offline go before the close (the backend's report counts only what it has
    // booked); when some cannot go, the cashier is asked, and "Wait" keeps the shift open.
    void waitingSalesGoBeforeTheClose_data()
    {
        QTest::addColumn<int>("orderStatus");
        QTest::addColumn<bool>("asked");
        QTest::newRow("booked") << 201 << false;
        QTest::newRow("server down") << 503 << true;
    }
    void waitingSalesGoBeforeTheClose()
    {
        QFETCH(int, orderStatus);
        QFETCH(bool, asked);
        Till till;
        // A 201 books the sale and empties the queue; a 503 leaves it waiting.
        till.api.server.on("POST", "/api/orders", FakeHttpServer::Response::json(orderStatus,
            orderStatus == 201 ? R"({"_id":"o9","status":"completed","totalPrice":100})" : R"({"message":"down"})"));
        auto db = ShopDatabase::open(till.dir.path(), QStringLiteral("shop"), {SaleQueue::schema()});
        SaleQueue queue(till.api.client);
        // With a minute between attempts, no retry falls within the test, so exactly one POST is
        // expected in both rows.
        queue.setBackoff(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000));
        // The queue keeps its sales in this database, so it is set before enqueue(). The database
        // is declared first and thus outlives the queue.
        queue.setDatabase(db.get());
        OrderedJson body;
        body.add("orderItems", QJsonValue(QJsonArray{QJsonObject{{"product", "p1"}, {"name", "Tea"}, {"qty", 1}, {"price", 100}}}))
            .add("totalPrice", 100).add("paymentMethod", "Cash").add("payedAmount", 100).add("status", "completed");
        QVERIFY(queue.enqueue({QueuedSale::Kind::Sale, "ref-1", {}, body, {}, till.clock.at}));
        // The sale is still waiting here, so the attempt counted below comes later, before the
        // close is settled.
        QCOMPARE(queue.unsentCount(), 1);
        till.screen.setSaleQueue(&queue);
        await(till.screen.refreshAsync());
        // Nothing is counted at the opening or at the close, so the drawer is even and a question
        // can only be about the waiting sale.
        await(till.screen.openAsync());
        till.screen.startClose();
        QTRY_COMPARE(till.screen.mode(), ShiftScreenModel::Mode::Closing);
        // Used only in the "server down" row, where it means "Wait".
        till.dialogs.script = {ScriptedDialogs::reply(false)};
        const bool closed = await(till.screen.closeAsync());
        QCOMPARE(till.api.server.requestsTo("POST", "/api/orders").size(), 1);
        QCOMPARE(till.dialogs.opened, asked ? QStringList{"confirm"} : QStringList{});
        QCOMPARE(closed, !asked);
        QCOMPARE(till.shifts.hasOpenShift(), asked);
    }

    // The owner closes a cashier's open shift from the list: the same count as a cashier's own
    // close, against that shift's figures, then its Z report. A cashier is offered it only for
    // their own shift, in the list and on the report.
    void ownerClosesACashiersShift_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("canClose");
        QTest::newRow("owner") << "shop-1" << true << 1 << true;
        QTest::newRow("the cashier herself") << "u-cash" << false << 1 << true;
        QTest::newRow("another cashier") << "u-other" << false << 0 << false;
    }
    void ownerClosesACashiersShift()
    {
        QFETCH(QString, userId);
        QFETCH(bool, owner);
        QFETCH(int, listed);
        QFETCH(bool, canClose);
        Till till;
        CashCount open;
        open.setPieces("500", 2);
        // Opened and charged as Asha, before the user is switched. The float is 2 × 500 = 1000,
        // and the 10000 paise paid out leave ₹900 expected.
        const ShiftRecord shift = await(till.shifts.open("B", open));
        await(till.shifts.addEntry(ShiftEntry::Kind::CashOut, 10000, "Milk"));
        till.shifts.setUser(ShiftProvider::User{userId, owner ? "Ravi" : "Someone", "shop-1", owner});

        ShiftListScreenModel list;
        QAbstractItemModelTester tester(list.shifts());
        list.setContext({.navigator = &till.navigator, .messages = &till.messages, .clock = &till.clock});
        list.setShifts(&till.shifts);
        list.start();
        // Waits for the loading to end and not for a row, because another cashier's list stays
        // empty.
        QTRY_VERIFY(!list.loading());
        QCOMPARE(list.shifts()->rowCount(), listed);
        // The report of the same shift offers the close to the same people.
        AuthProvider auth{till.api.client, &till.api.prefs, nullptr};
        const QJsonObject user{{"_id", userId}, {"name", "U"}, {"email", "u@shop.in"}, {"token", "tok-1"}, {"role", owner ? "admin" : "cashier"}};
        till.api.server.on("POST", "/api/auth/login", FakeHttpServer::Response::json(200, QJsonDocument(user).toJson(QJsonDocument::Compact)));
        await(auth.login("u@shop.in", "secret"));
        ShiftReportModel report;
        report.setAuth(&auth);
        report.setShift(shift.toJson().toVariantMap());
        QCOMPARE(report.canClose(), canClose);
        // Another cashier sees no row, so there is nothing to close.
        if (!listed)
            return;
        QCOMPARE(column(list.shifts(), "canClose"), QStringList{"true"});

        // The third argument of requested() holds the parameters a page would be opened with.
        // Taking them from the spy tests the hand-over between the models without any QML.
        QSignalSpy went(&till.navigator, &Navigator::requested);
        list.closeShift(0);
        QCOMPARE(till.navigator.currentPage(), QStringLiteral("ShiftScreen"));
        QCOMPARE(went.size(), 1);
        const QVariantMap closing = went.first().at(2).toMap().value("closing").toMap();
        // A new screen model, as opening the page would create, fed with the shift that the list
        // passed on.
        ShiftScreenModel screen;
        screen.setContext({.navigator = &till.navigator, .messages = &till.messages, .dialogs = &till.dialogs, .clock = &till.clock});
        screen.setShifts(&till.shifts);
        screen.setClosing(closing);
        await(screen.refreshAsync());
        QCOMPARE(screen.mode(), ShiftScreenModel::Mode::Closing);
        QCOMPARE(screen.expectedText(), QStringLiteral("₹900.00"));
        // The subtitle names the cashier whose shift it is, also when the owner is the one
        // counting.
        QVERIFY2(screen.subtitle().startsWith("Till B · Asha"), qPrintable(screen.subtitle()));
        screen.counter()->setPieces("500", "1");
        screen.counter()->setPieces("200", "2");
        QCOMPARE(screen.differenceText(), QStringLiteral("₹0.00"));
        QVERIFY(await(screen.closeAsync()));
        QCOMPARE(till.navigator.currentPage(), QStringLiteral("ShiftReportScreen"));
        // The last request is the one that opens the report; its map must hold the shift as
        // closed, not as the list handed it over.
        const QVariantMap shown = went.last().at(2).toMap().value("shift").toMap();
        QCOMPARE(shown.value("status").toString(), QStringLiteral("closed"));
        QCOMPARE(shown.value("_id").toString(), shift.id);
        // Rupees in the map: 500 + 2 × 200.
        QCOMPARE(shown.value("countedCash").toDouble(), 900.0);
        // The list's row is compared after a reload, when the closed shift must no longer offer
        // the close.
        list.reload();
        QTRY_COMPARE(column(list.shifts(), "canClose"), QStringList{"false"});
    }

    // Counting another's shift, Escape goes back to the list and closes nothing.
    void leavingAnotherShiftsCount()
    {
        Till till;
        CashCount open;
        open.setPieces("500", 1);
        const ShiftRecord shift = await(till.shifts.open("B", open));
        till.shifts.setUser(ShiftProvider::User{"shop-1", "Ravi", "shop-1", true});
        // Builds the stack as the list leaves it, with the list right below the count, so that one
        // step back ends there.
        till.navigator.push("ShiftListScreen");
        till.navigator.push("ShiftScreen");
        ShiftScreenModel screen;
        screen.setContext({.navigator = &till.navigator, .messages = &till.messages, .dialogs = &till.dialogs, .clock = &till.clock});
        screen.setShifts(&till.shifts);
        screen.setClosing(shift.toJson().toVariantMap());
        screen.cancelClose();
        QCOMPARE(till.navigator.currentPage(), QStringLiteral("ShiftListScreen"));
        // Read from the provider, not from the screen: the shift itself must still be open.
        QCOMPARE(await(till.shifts.list(QDate(2026, 3, 2), QDate(2026, 3, 2))).value(0).open, true);
    }

    // A shift on a backend that cannot be reached: the close needs no question about the sales
    // waiting, since it waits behind them; the report shows the count against the last known
    // figures and says it is not sent yet.
    void offlineCloseWaitsBehindTheSales()
    {
        Till till;
        // This backend does keep shifts: the opening float is 500 rupees, and the entries are
        // empty.
        const QByteArray open = R"({"_id":"s1","till":"A","user":{"_id":"u-cash","name":"Asha"},"status":"open",
            "openedAt":"2026-03-02T03:30:00.000Z","openingFloat":500,"openingCount":{"500":1},"entries":[],"report":{"expectedCash":500}})";
        till.api.server.on("GET", "/api/shifts/current", FakeHttpServer::Response::json(200, open));
        // Every POST fails with 503, which means down for now, so the entry and the close are kept
        // for later and not given up.
        for (const char *path : {"/api/orders", "/api/shifts/s1/entries", "/api/shifts/s1/close"})
            till.api.server.on("POST", path, FakeHttpServer::Response::json(503, R"({"message":"down"})"));
        auto db = ShopDatabase::open(till.dir.path(), QStringLiteral("shop"), {SaleQueue::schema()});
        SaleQueue queue(till.api.client);
        queue.setBackoff(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000));
        queue.setDatabase(db.get());
        // The provider puts entries and closes in the same queue as the sales. That order lets the
        // close wait behind whatever came before it.
        till.shifts.setSaleQueue(&queue);
        till.screen.setSaleQueue(&queue);
        await(till.screen.refreshAsync());
        QCOMPARE(till.screen.mode(), ShiftScreenModel::Mode::Running);
        till.screen.setCashOut(true);
        till.screen.setEntryAmount("100");
        till.screen.setEntryReason("Milk");
        await(till.screen.entryAsync());
        QVERIFY2(till.messages.text().startsWith("Cash out recorded on this computer"), qPrintable(till.messages.text()));
        QCOMPARE(column(till.screen.entries(), "time").value(0).endsWith("not sent yet"), true);
        // The last known figure from the backend, 500, less the 100 that is recorded here but not
        // sent.
        QCOMPARE(till.screen.expectedText(), QStringLiteral("₹400.00"));

        till.screen.startClose();
        QTRY_COMPARE(till.screen.mode(), ShiftScreenModel::Mode::Closing);
        // 2 × 200 matches the expected ₹400, so no question about a difference can come up either.
        till.screen.counter()->setPieces("200", "2");
        // Clears the message about the cash out, so the text checked below can only come from the
        // close.
        till.messages.dismiss();
        QVERIFY(await(till.screen.closeAsync()));
        QCOMPARE(till.dialogs.opened, QStringList{});
        QVERIFY(!till.shifts.hasOpenShift());
        // The cash out and the close; no sale was made in this test.
        QCOMPARE(queue.leftToSend(), 2);
        QVERIFY2(till.messages.text().startsWith("Shift closed on this computer"), qPrintable(till.messages.text()));
        QCOMPARE(till.navigator.currentPage(), QStringLiteral("ShiftReportScreen"));
    }

    // On a thermal printer the report is ESC/POS fitted to the paper: every row within its
    // columns, "Rs." where the printer has no rupee sign, cut once. A printer that is off says so.
    void reportOnTheThermalPrinter_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("58 mm") << 32;
        QTest::newRow("80 mm") << 48;
    }
    void reportOnTheThermalPrinter()
    {
        QFETCH(int, columns);
        Till till;
        CashCount open;
        open.setPieces("500", 2);
        const ShiftRecord s = await(till.shifts.open("A", open));
        // The long reason is there to test the width: it does not fit on one row of 32 columns
        // beside its amount.
        await(till.shifts.addEntry(ShiftEntry::Kind::CashOut, 15050, "Supplier for milk and curd, morning delivery"));
        CashCount counted;
        // 500 + 200 + 7 × 20 = 840 is counted, while 1000 − 150.50 = 849.50 is expected, so the
        // drawer is ₹9.50 short.
        counted.setPieces("500", 1);
        counted.setPieces("200", 1);
        counted.setPieces("c20", 7);
        const ShiftRecord closed = await(till.shifts.close(s.id, counted));

        FakeNetworkPrinter printer;
        PrinterSettings settings;
        settings.kind = PrinterSettings::Kind::Network;
        settings.networkAddress = printer.address();
        settings.columns = columns;
        ShiftReportModel report;
        report.setContext({.messages = &till.messages});
        report.setDirectPrinter(std::make_shared<RawPrinter>(settings, nullptr));
        // Uses the record returned by close(); s was taken at the opening and has neither the
        // entry nor the count.
        report.setShift(closed.toJson().toVariantMap());
        report.print();
        QTRY_COMPARE(printer.jobs().size(), 1);
        // The job can reach the printer before the model has heard that it went through, so both
        // are waited for before the message is read.
        QTRY_VERIFY(!report.printing());
        QCOMPARE(till.messages.text(), QStringLiteral("Z report printed"));
        const EscPosPrint paper = readEscPos(printer.jobs().first());
        QVERIFY2(paper.errors.isEmpty(), qPrintable(paper.errors.join("; ")));
        QVERIFY(paper.widest() <= columns);
        QCOMPARE(paper.cuts, 1);
        // Printing a report must not open the cash drawer.
        QCOMPARE(paper.drawerPulses, 0);
        const auto *title = paper.find("Z Report");
        // find() returns a null pointer when no row has the text, so it is tested before the row's
        // style is read.
        QVERIFY(title && title->large);
        const auto *difference = paper.find("Difference");
        QVERIFY(difference && difference->bold);
        QVERIFY2(difference->text.endsWith("Short Rs.9.50"), qPrintable(difference->text));
        QVERIFY(paper.find("Supplier"));
        // The minus and the rupee sign used on screen are replaced by a hyphen and "Rs." on paper.
        QVERIFY(paper.find("- Rs.150.50"));
        QVERIFY(paper.find("- Change given"));

        printer.switchOff();
        // Without this the text "Z report printed" from the first run would still be there while
        // the second one is under way.
        till.messages.dismiss();
        report.print();
        QTRY_VERIFY(!report.printing());
        QVERIFY2(till.messages.text().startsWith("Error: "), qPrintable(till.messages.text()));
    }
};

// Needs the same pairing with the moc include below as any test class declared in a .cpp file.
QTEST_MAIN(TstShiftScreens)
#include "tst_shiftscreens.moc"
