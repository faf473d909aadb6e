/*
 * Tests how SaleQueue stores sales, held orders, completions and shift rows on disk and sends them
 * to the backend. The two reader tests feed hand-built rows to SaleQueueRows::read and need
 * neither database nor server. The others open a ShopDatabase in a temporary folder with the
 * queue's schema, attach it before the first enqueue, and build entries with the helpers at the
 * top. Tests that send also sign in and script a fake HTTP server before sendAll, then wait for
 * the round to end. Outcomes are checked in the queue's rows, in the state column on disk and in
 * the requests the server recorded.
 */
#include <QtTest>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "TestSupport.h"
#include "services/OrderedJson.h"
#include "store/SaleQueue.h"

namespace {

using State = QueuedSale::State;
using Kind = QueuedSale::Kind;

// The offset and the milliseconds matter where the tests compare text, since the queue must write
// the moment out in just this form. Comparisons between QDateTime values look at the instant only.
const QDateTime kSoldAt = QDateTime::fromString(QStringLiteral("2026-03-02T14:05:00.000+05:30"), Qt::ISODateWithMs);

// The line's price is the total divided by the quantity, so qty must not be zero: 2 pieces for 50
// give a price of 25. The body carries no moment of sale; the queue adds that when the entry is
// written.
OrderedJson saleBody(const QString &product, int qty, double total, const QString &status = QStringLiteral("completed"))
{
    return OrderedJson()
        .add(QStringLiteral("orderItems"), QList<OrderedJson>{OrderedJson()
                                                                 .add(QStringLiteral("name"), QStringLiteral("Tea"))
                                                                 .add(QStringLiteral("qty"), qty)
                                                                 .add(QStringLiteral("price"), total / qty)
                                                                 .add(QStringLiteral("product"), product)})
        .add(QStringLiteral("totalPrice"), total)
        .add(QStringLiteral("status"), status)
        .add(QStringLiteral("customerInfo"), OrderedJson().add(QStringLiteral("name"), QStringLiteral("Asha")));
}

// Only a completion gets a held order id, and the tests that send one script the address ending in
// held-1 to match. Only a hold has the status "hold"; a completion shares "completed" with a plain
// sale.
SaleQueue::Entry entry(const QString &reference, const QString &product, int qty, double total, Kind kind = Kind::Sale)
{
    return {kind, reference, kind == Kind::Completion ? QStringLiteral("held-1") : QString(),
            saleBody(product, qty, total, kind == Kind::Hold ? QStringLiteral("hold") : QStringLiteral("completed")),
            QStringLiteral("A/2025-26/00007"), kSoldAt};
}

// The row every rowReader case starts from. Its content (p1 twice, 50 rupees, Asha, the moment of
// kSoldAt) is repeated as expected values in rowReader(), so the two must change together. The
// values are positional and follow the field order of QueueRow.
QueueRow goodRow()
{
    return {1, QStringLiteral("sale"), QStringLiteral("ref-1"), QString(), saleBody(QStringLiteral("p1"), 2, 50).toJson(),
            QString(), QStringLiteral("2026-03-02T14:05:00+05:30"), QStringLiteral("waiting"), QString(), 0, QString()};
}

// Leaves out the moment on purpose, so that a test can see the queue add it under "at".
OrderedJson cashOutBody(double rupees, const QString &reason)
{
    return OrderedJson().add(QStringLiteral("kind"), QStringLiteral("cash_out")).add(QStringLiteral("amount"), rupees)
        .add(QStringLiteral("reason"), reason);
}

// A shift row as stored: the body carries the moment under its own name.
QueueRow shiftRow(const QString &kind, QByteArray body)
{
    // For shift rows the fourth value, heldOrderId, holds the shift's id: the reader is expected
    // to hand it back through shiftId(), and the "no shift" case clears it. The moment here must
    // equal the one in the body, or the row reads as Damaged.
    return {7, kind, QStringLiteral("key-7"), QStringLiteral("shift-1"), std::move(body), QString(),
            QStringLiteral("2026-03-02T14:05:00.000+05:30"), QStringLiteral("waiting"), QString(), 0, QString()};
}

QList<State> states(const SaleQueue &queue)
{
    QList<State> out;
    for (const QueuedSale &r : queue.rows())
        out << r.state;
    return out;
}

// Asks the table directly, because booked and voided rows leave queue.rows() but stay on disk. A
// failed query and a missing row both give a null string.
QString storedState(ShopDatabase &db, const QString &reference)
{
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("SELECT state FROM sale_queue WHERE reference = ?"));
    q.addBindValue(reference);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// Waits for a round of sending to end.
void settle(SaleQueue &queue)
{
    // The macro runs the event loop while it waits, which is what lets replies arrive. A queue
    // that is not sending passes at once, so call this only after sendAll().
    QTRY_VERIFY_WITH_TIMEOUT(!queue.isSending(), 10000);
}

} // namespace

// Lets a QueueRow travel through a QTest data column, which stores its values by meta-type. The
// macro specialises a Qt template, so it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(QueueRow)

class TstSaleQueue : public QObject {
    Q_OBJECT
private slots:
    // Every column is outside input: a row that does not hold together is Damaged with a
    // reason, never an exception, and never taken for a sale.
    void rowReader_data()
    {
        QTest::addColumn<QueueRow>("row");
        QTest::addColumn<int>("state");
        // A fragment of the expected reason; empty means the row must read without a problem.
        QTest::addColumn<QString>("problem");
        const QueueRow good = goodRow();
        QTest::newRow("sale") << good << int(State::Waiting) << "";
        // Each case below starts again from the good row and breaks one thing, so the reason
        // reported can only come from that change.
        QueueRow r = good;
        // A refusal by the backend is a state of a sound row: its text sits in message, while
        // problem stays empty.
        r.state = QStringLiteral("attention");
        r.message = QStringLiteral("Product not found");
        QTest::newRow("refused") << r << int(State::NeedsAttention) << "";
        r = good; r.kind = QStringLiteral("refund");
        QTest::newRow("unknown kind") << r << int(State::Damaged) << "kind";
        r = good; r.state = QStringLiteral("lost");
        QTest::newRow("unknown state") << r << int(State::Damaged) << "state";
        r = good; r.reference = QString();
        QTest::newRow("no reference") << r << int(State::Damaged) << "reference";
        r = good; r.reference = QStringLiteral("two words");
        QTest::newRow("reference with a blank") << r << int(State::Damaged) << "reference";
        // Pins only that 201 characters are refused, not what the longest accepted reference is.
        r = good; r.reference = QString(201, QLatin1Char('r'));
        QTest::newRow("reference too long") << r << int(State::Damaged) << "reference";
        // The good row has no held order id, so changing the kind is enough to break it.
        r = good; r.kind = QStringLiteral("completion");
        QTest::newRow("completion without its held order") << r << int(State::Damaged) << "held order";
        r = good; r.soldAt = QStringLiteral("yesterday");
        QTest::newRow("moment of sale") << r << int(State::Damaged) << "moment";
        r = good; r.body = QByteArray("{\"orderItems\": [");
        QTest::newRow("cut-off body") << r << int(State::Damaged) << "content";
        // Valid JSON, but the reader needs an object at the top, so it gives the same reason as a
        // body that cannot be parsed.
        r = good; r.body = QByteArray("[1,2]");
        QTest::newRow("body is a list") << r << int(State::Damaged) << "content";
        r = good; r.body = QByteArray("{\"orderItems\": [], \"totalPrice\": 1}");
        QTest::newRow("no lines") << r << int(State::Damaged) << "no lines";
        // The quantity must be a whole number; 1.5 damages the row and is not rounded.
        r = good; r.body = QByteArray("{\"orderItems\": [{\"product\": \"p\", \"qty\": 1.5}], \"totalPrice\": 1}");
        QTest::newRow("fraction of a unit") << r << int(State::Damaged) << "line";
        r = good; r.body = QByteArray("{\"orderItems\": [{\"product\": 7, \"qty\": 1}], \"totalPrice\": 1}");
        QTest::newRow("product not text") << r << int(State::Damaged) << "line";
        r = good; r.body = QByteArray("{\"orderItems\": [{\"product\": \"p\", \"qty\": 1}], \"totalPrice\": \"12\"}");
        QTest::newRow("total as text") << r << int(State::Damaged) << "total";
    }
    void rowReader()
    {
        QFETCH(QueueRow, row);
        QFETCH(int, state);
        QFETCH(QString, problem);
        const QueuedSale sale = SaleQueueRows::read(row);
        QCOMPARE(int(sale.state), state);
        // The row number must survive even for a damaged row, since voidSale() finds the row by
        // it.
        QCOMPARE(sale.seq, row.seq);
        QVERIFY2(sale.problem.contains(problem), qPrintable(sale.problem));
        // Needed beside the check above, because every string contains the empty string: without
        // it a sound row with an unexpected problem would pass.
        QCOMPARE(sale.problem.isEmpty(), problem.isEmpty());
        if (sale.state == State::Damaged) {
            // A damaged row must not hold back stock, even where part of its lines could be read.
            QVERIFY(sale.quantities().isEmpty());
        } else {
            // Rupees in the body become whole paise: 50 rupees are 5000.
            QCOMPARE(sale.totalPaise, qint64(5000));
            QCOMPARE(sale.customerName, QStringLiteral("Asha"));
            // The row's text has no milliseconds and still matches, as both name the same instant.
            QCOMPARE(sale.soldAt, kSoldAt);
            QCOMPARE(sale.quantities(), (QHash<QString, qint64>{{QStringLiteral("p1"), 2}}));
        }
    }

    // A shift entry or close made offline is read back like a sale: what the backend takes,
    // or Damaged with the reason (a close read with part of its count would close short).
    void shiftRowReader_data()
    {
        QTest::addColumn<QueueRow>("row");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("paise");
        // The moment appears in the body under a name that depends on the kind: "at" for an entry,
        // "closedAt" for a close, "openedAt" for an opening.
        const QByteArray at = R"("at":"2026-03-02T14:05:00.000+05:30")";
        const QByteArray closedAt = R"("closedAt":"2026-03-02T14:05:00.000+05:30")";
        // Hides the file's entry() helper within this method. The members are joined to the moment
        // by a comma, so they must not be empty.
        const auto entry = [&](const QByteArray &members) { return shiftRow(QStringLiteral("shift_entry"), "{" + members + "," + at + "}"); };
        const auto close = [&](const QByteArray &count) { return shiftRow(QStringLiteral("shift_close"), R"({"countedCount":)" + count + "," + closedAt + "}"); };
        const int entryKind = int(Kind::ShiftEntry), closeKind = int(Kind::ShiftClose);
        // The total is positive for cash going out as well; the direction is told by the body's
        // "kind", not by a sign.
        QTest::newRow("cash out") << entry(R"("kind":"cash_out","amount":500,"reason":"Change for the bank")") << ""
                                  << entryKind << qint64(50000);
        QTest::newRow("cash in, paise") << entry(R"("kind":"cash_in","amount":20.5,"reason":"Float")") << ""
                                        << entryKind << qint64(2050);
        // Opening the drawer without a sale needs neither amount nor reason and counts as 0 paise.
        QTest::newRow("no sale") << entry(R"("kind":"no_sale")") << "" << entryKind << qint64(0);
        // Two of "500" make 1000 rupees and three of "c10" make 30, so 1030 rupees or 103000
        // paise.
        QTest::newRow("close") << close(R"({"500":2,"c10":3})") << "" << closeKind << qint64(103000);
        // An empty count is a valid count of nothing. A count that is absent altogether is
        // damaged, as a later case shows.
        QTest::newRow("close of an empty drawer") << close("{}") << "" << closeKind << qint64(0);
        const int openKind = int(Kind::ShiftOpen);
        const QByteArray openedAt = R"("openedAt":"2026-03-02T14:05:00.000+05:30")";
        // The float is summed like a close: five of "100" are 500 rupees, 50000 paise.
        QTest::newRow("opening") << shiftRow(QStringLiteral("shift_open"), R"({"till":"A","openingCount":{"100":5},)" + openedAt + "}")
                                 << "" << openKind << qint64(50000);
        QTest::newRow("opening without a float") << shiftRow(QStringLiteral("shift_open"), "{" + openedAt + "}") << "count"
                                                 << openKind << qint64(0);
        QueueRow r = entry(R"("kind":"no_sale")");
        r.heldOrderId.clear();
        QTest::newRow("no shift") << r << "shift" << entryKind << qint64(0);
        r = entry(R"("kind":"no_sale")");
        r.soldAt = QStringLiteral("later");
        QTest::newRow("moment unreadable") << r << "moment" << entryKind << qint64(0);
        // The row says 14:05 and the body 15:05. The two must agree, otherwise the moment sent
        // would differ from the one stored beside it.
        QTest::newRow("body's moment differs")
            << shiftRow(QStringLiteral("shift_entry"), R"({"kind":"no_sale","at":"2026-03-02T15:05:00.000+05:30"})") << "moment"
            << entryKind << qint64(0);
        // The moment is right but under "soldAt", which a close does not use, so it counts as
        // missing.
        QTest::newRow("moment under a sale's name")
            << shiftRow(QStringLiteral("shift_close"), R"({"countedCount":{},"soldAt":"2026-03-02T14:05:00.000+05:30"})") << "moment"
            << closeKind << qint64(0);
        QTest::newRow("unknown entry") << entry(R"("kind":"refund","amount":5,"reason":"x")") << "kind" << entryKind << qint64(0);
        QTest::newRow("amount zero") << entry(R"("kind":"cash_in","amount":0,"reason":"x")") << "amount" << entryKind << qint64(0);
        QTest::newRow("amount as text") << entry(R"("kind":"cash_out","amount":"500","reason":"x")") << "amount" << entryKind << qint64(0);
        // Blanks alone do not make a reason.
        QTest::newRow("no reason") << entry(R"("kind":"cash_out","amount":5,"reason":"  ")") << "reason" << entryKind << qint64(0);
        // 121 characters are one case of too long; the longest accepted length is not pinned here.
        // The text is joined from pieces because the reason is generated.
        QTest::newRow("reason too long") << entry("\"kind\":\"cash_out\",\"amount\":5,\"reason\":\"" + QByteArray(121, 'r') + "\"")
                                         << "reason" << entryKind << qint64(0);
        QTest::newRow("close without a count") << shiftRow(QStringLiteral("shift_close"), "{" + closedAt + "}") << "count"
                                               << closeKind << qint64(0);
        // One unknown denomination spoils the whole close: the expected total is 0, not the 50000
        // paise of the piece that is known.
        QTest::newRow("unknown denomination") << close(R"({"500":1,"2000":1})") << "count" << closeKind << qint64(0);
        QTest::newRow("part of a piece") << close(R"({"500":1.5})") << "count" << closeKind << qint64(0);
        QTest::newRow("pieces as text") << close(R"({"500":"2"})") << "count" << closeKind << qint64(0);
        QTest::newRow("cut-off body") << shiftRow(QStringLiteral("shift_close"), R"({"countedCount":)") << "content"
                                      << closeKind << qint64(0);
    }
    void shiftRowReader()
    {
        QFETCH(QueueRow, row);
        QFETCH(QString, problem);
        QFETCH(int, kind);
        QFETCH(qint64, paise);
        const QueuedSale read = SaleQueueRows::read(row);
        // The kind must be recognised in the damaged rows too, so they can still be shown as what
        // they are.
        QCOMPARE(int(read.kind), kind);
        QVERIFY2(read.problem.contains(problem), qPrintable(read.problem));
        // Damaged exactly when a reason is given, in both directions.
        QCOMPARE(read.state == State::Damaged, !problem.isEmpty());
        // Damaged rows are expected to total 0, so no half-read amount gets through.
        QCOMPARE(read.totalPaise, paise);
        // Never stock, whatever the body holds.
        QVERIFY(read.quantities().isEmpty());
        if (problem.isEmpty()) {
            QCOMPARE(read.shiftId(), QStringLiteral("shift-1"));
            QCOMPARE(read.soldAt, kSoldAt);
        }
    }

    // Rows survive a new start in their order, with soldAt in their body; a reference is kept
    // once; a damaged row shows beside the others and stays on disk; holds take no stock.
    void keptOnDisk()
    {
        QTemporaryDir dir;
        ApiFixture api;
        {
            // The block ends the first run: the queue goes before the database it uses, and what
            // follows can only come from disk.
            auto db = ShopDatabase::open(dir.path(), QStringLiteral("shop"), {SaleQueue::schema()});
            SaleQueue queue(api.client);
            queue.setDatabase(db.get());
            QSignalSpy changed(&queue, &SaleQueue::changed);
            QVERIFY(queue.enqueue(entry(QStringLiteral("r1"), QStringLiteral("p1"), 2, 40)));
            QVERIFY(queue.enqueue(entry(QStringLiteral("r2"), QStringLiteral("p2"), 1, 10, Kind::Hold)));
            QVERIFY(queue.enqueue(entry(QStringLiteral("r3"), QStringLiteral("p1"), 3, 60, Kind::Completion)));
            // The same reference again succeeds, so a caller may safely repeat an enqueue, but it
            // adds no row and emits no change. Four calls therefore give three signals.
            QVERIFY(queue.enqueue(entry(QStringLiteral("r1"), QStringLiteral("p1"), 2, 40)));
            QCOMPARE(changed.count(), 3);
            QString error;
            // A reference with a blank is refused at the door and the reason handed back, the same
            // rule the reader applies to stored rows.
            QVERIFY(!queue.enqueue(entry(QStringLiteral("bad ref"), QStringLiteral("p1"), 1, 1), &error));
            QVERIFY(!error.isEmpty());
            QSqlQuery q(db->db());
            // Written past enqueue(), which would not let it in: the body is two bytes that are
            // not JSON and the moment is no date. The column says "waiting", yet the reader must
            // report Damaged.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO sale_queue (kind, reference, body, sold_at, state)"
                                          " VALUES ('sale', 'r4', x'00ff', 'now', 'waiting')")));
        }
        auto db = ShopDatabase::open(dir.path(), QStringLiteral("shop"), {SaleQueue::schema()});
        // One unreadable row must not cause anything to be moved aside when the database is opened
        // again.
        QVERIFY(db->movedAside().isEmpty());
        SaleQueue queue(api.client);
        queue.setDatabase(db.get());
        const QList<QueuedSale> rows = queue.rows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(states(queue), (QList<State>{State::Waiting, State::Waiting, State::Waiting, State::Damaged}));
        QCOMPARE(rows[0].reference, QStringLiteral("r1"));
        QCOMPARE(rows[0].invoiceNo, QStringLiteral("A/2025-26/00007"));
        QCOMPARE(rows[0].soldAt, kSoldAt);
        // The body given to enqueue() had no "soldAt"; the queue put it there, with offset and
        // milliseconds intact.
        QCOMPARE(rows[0].body.value(QLatin1String("soldAt")).toString(), QStringLiteral("2026-03-02T14:05:00.000+05:30"));
        QCOMPARE(rows[1].kind, Kind::Hold);
        QCOMPARE(rows[2].heldOrderId, QStringLiteral("held-1"));
        // Two from r1 and three from r3 make 5 of p1. The hold's p2 is left out, and the damaged
        // row gives nothing.
        QCOMPARE(queue.waitingQuantities(), (QHash<QString, qint64>{{QStringLiteral("p1"), 5}}));
        // Unsent covers holds and damaged rows as well, while only the damaged one asks for
        // attention.
        QCOMPARE(queue.unsentCount(), 4);
        QCOMPARE(queue.attentionCount(), 1);
        // Given up by the owner: off the list, still on disk.
        QVERIFY(queue.voidSale(rows[3].seq));
        QCOMPARE(storedState(*db, QStringLiteral("r4")), QStringLiteral("voided"));
        QCOMPARE(queue.rows().size(), 3);
    }

    // One round: the rows go in order, each under its own reference to its own address. What
    // the backend answers the second row decides its state and whether the third goes.
    void sending_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        // The expected states of r1, r2 and r3 on disk, in that order.
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("retrying");
        const auto sent = int(State::Sent), waiting = int(State::Waiting), attention = int(State::NeedsAttention);
        QTest::newRow("booked") << 201 << QByteArray(R"({"_id":"o2"})") << QList<int>{sent, sent, sent} << "" << 3 << false;
        // The backend refuses the reused key but names the order already booked under it, so the
        // row counts as sent. The same status without an order, two cases down, is a refusal that
        // needs attention.
        QTest::newRow("booked before under the reference")
            << 422 << QByteArray(R"({"message":"This Idempotency-Key was already used for a different request","order":{"_id":"o2"}})")
            << QList<int>{sent, sent, sent} << "" << 3 << false;
        // A refusal concerns this row alone, so the round goes on and r3 is still sent.
        QTest::newRow("refused") << 400 << QByteArray(R"({"message":"Product not found"})")
                                 << QList<int>{sent, attention, sent} << "Product not found" << 3 << false;
        QTest::newRow("reference refused without an order") << 422 << QByteArray(R"({"message":"Bad key"})")
                                 << QList<int>{sent, attention, sent} << "Bad key" << 3 << false;
        // A server error says nothing about the row, so it keeps waiting and the round stops
        // there: two requests, with r3 untried and its place in the order kept.
        QTest::newRow("server error") << 503 << QByteArray(R"({"message":"down"})")
                                      << QList<int>{sent, waiting, waiting} << "" << 2 << true;
        // A success status is not enough. Without a readable answer the row is not taken as booked
        // and is treated like a server error.
        QTest::newRow("unreadable success") << 200 << QByteArray("<html>") << QList<int>{sent, waiting, waiting} << "" << 2 << true;
    }
    void sending()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QList<int>, after);
        QFETCH(QString, message);
        QFETCH(int, requests);
        QFETCH(bool, retrying);
        QTemporaryDir dir;
        ApiFixture api;
        api.signIn();
        auto db = ShopDatabase::open(dir.path(), QStringLiteral("shop"), {SaleQueue::schema()});
        SaleQueue queue(api.client);
        // An hour between tries means no retry can fall within the test, which keeps the number of
        // requests exact.
        queue.setBackoff(std::chrono::hours(1), std::chrono::hours(1));
        queue.setDatabase(db.get());
        QVERIFY(queue.enqueue(entry(QStringLiteral("r1"), QStringLiteral("p1"), 1, 10)));
        // A completion goes by PUT to its held order, so the answer under test reaches r2 only; r1
        // and r3 go by POST and are always booked.
        QVERIFY(queue.enqueue(entry(QStringLiteral("r2"), QStringLiteral("p2"), 2, 20, Kind::Completion)));
        QVERIFY(queue.enqueue(entry(QStringLiteral("r3"), QStringLiteral("p3"), 3, 30, Kind::Hold)));
        // The id is made from the key, so each booked order gets its own: r1 becomes "o-r1".
        api.server.on("POST", QStringLiteral("/api/orders"), [](const FakeHttpServer::Request &r) {
            return FakeHttpServer::Response::json(201, QByteArray("{\"_id\":\"o-") + r.header("Idempotency-Key") + "\"}");
        });
        api.server.on("PUT", QStringLiteral("/api/orders/held-1"), FakeHttpServer::Response::json(status, answer));
        QSignalSpy booked(&queue, &SaleQueue::booked);
        QList<QueuedSale> before = queue.rows();

        queue.sendAll();
        settle(queue);

        const QList<FakeHttpServer::Request> sentRequests = api.server.requests();
        QCOMPARE(sentRequests.size(), requests);
        const QStringList refs{QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")};
        for (int i = 0; i < sentRequests.size(); ++i) {
            QCOMPARE(QString::fromLatin1(sentRequests[i].header("Idempotency-Key")), refs[i]);
            // Compared as text, so the offset and the milliseconds must arrive unchanged.
            QCOMPARE(sentRequests[i].json().toObject().value(QLatin1String("soldAt")).toString(), kSoldAt.toString(Qt::ISODateWithMs));
        }
        QCOMPARE(sentRequests[1].method, QByteArray("PUT"));
        // The server's ids are kept with the rows on disk; booked rows leave the list.
        QList<int> stored;
        for (const QString &ref : refs) {
            const QString s = storedState(*db, ref);
            // Any state other than sent or attention, a missing row included, maps to Waiting.
            stored << int(s == QLatin1String("sent") ? State::Sent : s == QLatin1String("attention") ? State::NeedsAttention : State::Waiting);
        }
        QCOMPARE(stored, after);
        // One signal for each row that was booked: two when r2 is refused, one when the round
        // stops at it.
        QCOMPARE(booked.count(), int(after.count(int(State::Sent))));
        // Second signal, second argument: the id taken from the order inside the 422 answer, not
        // from a normal success.
        if (status == 422 && answer.contains("order"))
            QCOMPARE(booked.at(1).at(1).toString(), QStringLiteral("o2"));
        QCOMPARE(queue.rows().size(), int(after.size() - after.count(int(State::Sent))));
        // r1 has been booked and has left the list, so the first row is r2.
        if (!message.isEmpty())
            QCOMPARE(queue.rows().first().message, message);
        // Checks the wait only in the cases marked as retrying; in the others both sides are
        // false.
        QCOMPARE(queue.nextBackoff() == std::chrono::hours(1) && retrying, retrying);
        // The same rows from disk, as the next start would find them.
        SaleQueue again(api.client);
        again.setDatabase(db.get());
        QCOMPARE(again.rows().size(), queue.rows().size());
        QCOMPARE(again.waitingQuantities(), queue.waitingQuantities());
    }

    // Shift rows go in the order they were made among the sales, each to its shift's address
    // under its key with its moment; the close's answer decides its state as a sale's would.
    void shiftRowsGoWithTheSales_data()
    {
        QTest::addColumn<int>("closeStatus");
        QTest::addColumn<QByteArray>("closeAnswer");
        QTest::addColumn<QString>("closeState");
        QTest::addColumn<QString>("message");
        QTest::newRow("closed") << 200 << QByteArray(R"({"_id":"s 1","status":"closed"})") << "sent" << "";
        // The answer names the earlier result under "order" even though it is a shift, and that is
        // enough to count the close as sent.
        QTest::newRow("closed before under the key")
            << 422 << QByteArray(R"({"message":"This Idempotency-Key was already used for a different request","order":{"_id":"s 1"}})") << "sent" << "";
        // Trying again could not change this answer, so the close waits for the owner and keeps
        // the server's message.
        QTest::newRow("closed on the server meanwhile") << 409 << QByteArray(R"({"message":"This shift is already closed"})")
                                                        << "attention" << "This shift is already closed";
        QTest::newRow("server down") << 502 << QByteArray(R"({"message":"Bad gateway"})") << "waiting" << "";
    }
    void shiftRowsGoWithTheSales()
    {
        QFETCH(int, closeStatus);
        QFETCH(QByteArray, closeAnswer);
        QFETCH(QString, closeState);
        QFETCH(QString, message);
        QTemporaryDir dir;
        ApiFixture api;
        api.signIn();
        auto db = ShopDatabase::open(dir.path(), QStringLiteral("shop"), {SaleQueue::schema()});
        SaleQueue queue(api.client);
        queue.setBackoff(std::chrono::hours(1), std::chrono::hours(1));
        queue.setDatabase(db.get());
        // The blank is deliberate: the id must be percent-encoded in the address, as "s%201"
        // below.
        const QString shift = QStringLiteral("s 1");
        QVERIFY(queue.enqueue({Kind::ShiftEntry, QStringLiteral("k-out"), shift, cashOutBody(500, QStringLiteral("Bank")), {}, kSoldAt}));
        QVERIFY(queue.enqueue(entry(QStringLiteral("r1"), QStringLiteral("p1"), 1, 10)));
        // Made a minute after the other rows, so that the "closedAt" check cannot pass with
        // another row's moment.
        QVERIFY(queue.enqueue({Kind::ShiftClose, QStringLiteral("k-close"), shift,
                               OrderedJson().add(QStringLiteral("countedCount"), OrderedJson().add(QStringLiteral("500"), 1)), {},
                               kSoldAt.addSecs(60)}));
        // Only the sale holds stock; the two shift rows add nothing.
        QCOMPARE(queue.waitingQuantities(), (QHash<QString, qint64>{{QStringLiteral("p1"), 1}}));
        api.server.on("POST", QStringLiteral("/api/orders"), FakeHttpServer::Response::json(201, R"({"_id":"o1"})"));
        api.server.on("POST", QStringLiteral("/api/shifts/s%201/entries"), FakeHttpServer::Response::json(201, R"({"_id":"e1"})"));
        api.server.on("POST", QStringLiteral("/api/shifts/s%201/close"), FakeHttpServer::Response::json(closeStatus, closeAnswer));
        queue.sendAll();
        settle(queue);

        const QList<FakeHttpServer::Request> sent = api.server.requests();
        // Three requests in every case, because the close is last and its answer has no later row
        // to stop.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].path, QStringLiteral("/api/shifts/s%201/entries"));
        QCOMPARE(sent[1].path, QStringLiteral("/api/orders"));
        QCOMPARE(sent[2].path, QStringLiteral("/api/shifts/s%201/close"));
        QCOMPARE(sent[0].header("Idempotency-Key"), QByteArray("k-out"));
        QCOMPARE(sent[2].header("Idempotency-Key"), QByteArray("k-close"));
        const QJsonObject out = sent[0].json().toObject();
        QCOMPARE(out.value("at").toString(), kSoldAt.toString(Qt::ISODateWithMs));
        QCOMPARE(out.value("amount").toDouble(), 500.0);
        // An entry carries its moment under "at" only; the name used for sales must not slip in
        // beside it.
        QVERIFY(!out.contains("soldAt"));
        const QJsonObject close = sent[2].json().toObject();
        QCOMPARE(close.value("closedAt").toString(), kSoldAt.addSecs(60).toString(Qt::ISODateWithMs));
        QCOMPARE(close.value("countedCount").toObject(), (QJsonObject{{"500", 1}}));
        QCOMPARE(storedState(*db, QStringLiteral("k-out")), QStringLiteral("sent"));
        QCOMPARE(storedState(*db, QStringLiteral("k-close")), closeState);
        // The entry and the sale were booked and have left, so the close is the first row.
        if (!message.isEmpty())
            QCOMPARE(queue.rows().first().message, message);
        // A close that needs attention counts as unsent just like one that waits.
        QCOMPARE(queue.unsentCount(), closeState == QLatin1String("sent") ? 0 : 1);
    }

    // Unreachable: the row waits and is tried again after a wait that doubles up to its
    // limit; once it goes through the wait starts over. A refused row goes again only when
    // the owner says so.
    void retriesAndSendAgain()
    {
        QTemporaryDir dir;
        ApiFixture api;
        api.signIn();
        auto db = ShopDatabase::open(dir.path(), QStringLiteral("shop"), {SaleQueue::schema()});
        SaleQueue queue(api.client);
        // Short waits keep the test quick, and the limit is reached after two doublings: 50, 100,
        // 200.
        queue.setBackoff(std::chrono::milliseconds(50), std::chrono::milliseconds(200));
        queue.setDatabase(db.get());
        QVERIFY(queue.enqueue(entry(QStringLiteral("r1"), QStringLiteral("p1"), 1, 10)));
        int calls = 0;
        api.server.on("POST", QStringLiteral("/api/orders"), [&calls](const FakeHttpServer::Request &) {
            ++calls;
            // Three failures and then a success, so each of the three waits is used once before
            // the row goes through.
            return calls <= 3 ? FakeHttpServer::Response::json(500, "{}") : FakeHttpServer::Response::json(201, R"({"_id":"o1"})");
        });
        QList<std::chrono::milliseconds> waits;
        // Notes the wait each time the queue reports a change while idle with the row still
        // unsent. The signal may come more than once per wait, so the checks below ask only
        // whether a value was seen.
        connect(&queue, &SaleQueue::changed, this, [&] {
            if (!queue.isSending() && queue.unsentCount() == 1)
                waits << queue.nextBackoff();
        });
        queue.sendAll();
        QTRY_COMPARE_WITH_TIMEOUT(queue.unsentCount(), 0, 10000);
        // sendAll() was called once; the three further tries come from the queue's own timer.
        QCOMPARE(calls, 4);
        QVERIFY(waits.contains(std::chrono::milliseconds(50)));
        QVERIFY(waits.contains(std::chrono::milliseconds(100)));
        QVERIFY(waits.contains(std::chrono::milliseconds(200)));
        QCOMPARE(queue.nextBackoff(), std::chrono::milliseconds(50));

        // Takes the place of the counting handler. A 409 is a refusal, so this row must stop at
        // NeedsAttention and not be retried.
        api.server.on("POST", QStringLiteral("/api/orders"), FakeHttpServer::Response::json(409, R"({"message":"Invoice number A/1 is already used"})"));
        QVERIFY(queue.enqueue(entry(QStringLiteral("r2"), QStringLiteral("p1"), 1, 10)));
        queue.sendAll();
        settle(queue);
        QCOMPARE(states(queue), QList<State>{State::NeedsAttention});
        // A row number that does not exist is reported as false.
        QVERIFY(!queue.sendAgain(9999));
        api.server.on("POST", QStringLiteral("/api/orders"), FakeHttpServer::Response::json(201, R"({"_id":"o2"})"));
        // Sends by itself, with no sendAll() needed, and the refused row goes through under its
        // old reference.
        QVERIFY(queue.sendAgain(queue.rows().first().seq));
        QTRY_COMPARE(queue.unsentCount(), 0);
        QCOMPARE(storedState(*db, QStringLiteral("r2")), QStringLiteral("sent"));
        // Booked already: writing it again keeps the one on disk and sends nothing more.
        QVERIFY(queue.enqueue(entry(QStringLiteral("r2"), QStringLiteral("p1"), 1, 10)));
        QCOMPARE(queue.unsentCount(), 0);
        QCOMPARE(storedState(*db, QStringLiteral("r2")), QStringLiteral("sent"));
        // Relies on r1, the first row of a fresh table, having the number 1.
        QVERIFY(!queue.voidSale(1)); // booked rows cannot be voided
    }
};

// Runs with a QCoreApplication: the event loop needed for network and timers, but no display. The
// .moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstSaleQueue)
#include "tst_salequeue.moc"
