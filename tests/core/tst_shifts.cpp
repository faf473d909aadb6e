#include <QtTest>
#include "TestSupport.h"
#include "models/CashCount.h"
#include "models/ShiftFigures.h"
#include "models/ShiftRecord.h"
#include "models/ZReport.h"
#include "providers/ShiftProvider.h"
#include "services/LocalShiftStore.h"
#include "store/SaleQueue.h"
#include "store/ShopDatabase.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

using Response = FakeHttpServer::Response;
using ShiftFigures::Payment;

namespace {
QJsonObject obj(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

class FixedClock : public Clock {
public:
    QDateTime at = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    QDateTime now() const override { return at; }
};

CashCount countOf(std::initializer_list<std::pair<const char *, int>> pieces)
{
    CashCount c;
    for (const auto &[key, n] : pieces)
        c.setPieces(QString::fromLatin1(key), n);
    return c;
}

int nextId()
{
    static int n = 0;
    return ++n;
}

// A sale as the backend answers it; lines at a rate of their own.
QJsonObject sale(const QByteArray &money, const QByteArray &lines = R"([{"name":"Tea","qty":1,"price":100,"gstRate":5}])")
{
    return obj("{\"_id\":\"o" + QByteArray::number(nextId()) + "\",\"status\":\"completed\",\"orderItems\":" + lines + "," + money + "}");
}

ShiftProvider::User cashier() { return {"u-cash", "Asha", "shop-1", false}; }

// The cashier's shift s1 on the backend: ₹500 float, nothing since.
const QByteArray kOpenShift = R"({"_id":"s1","till":"A","user":{"_id":"u-cash","name":"Asha"},"status":"open",
    "openedAt":"2026-03-02T03:30:00.000Z","openingFloat":500,"openingCount":{"500":1},"entries":[],
    "report":{"sales":1,"salesTotal":100,"cashTaken":100,"expectedCash":600}})";

// A till on a backend that keeps shifts, with the sale queue the app gives it.
struct QueueTill {
    QTemporaryDir dir;
    ApiFixture api;
    FixedClock clock;
    std::unique_ptr<ShopDatabase> db = ShopDatabase::open(dir.path(), QStringLiteral("shop"), {SaleQueue::schema()});
    SaleQueue queue{api.client};
    ShiftProvider shifts{api.client, dir.filePath("shifts.json"), &clock};

    QueueTill()
    {
        api.signIn();
        api.server.on("GET", "/api/shifts/current", Response::json(200, kOpenShift));
        api.server.on("GET", "/api/shifts/s1", Response::json(200, kOpenShift));
        queue.setBackoff(std::chrono::hours(1), std::chrono::hours(1));
        queue.setDatabase(db.get());
        shifts.setSaleQueue(&queue);
        shifts.setUser(cashier());
        await(shifts.refresh());
    }
    QList<QueuedSale> shiftRows() const
    {
        QList<QueuedSale> out;
        for (const QueuedSale &r : queue.rows())
            if (r.isShiftRow())
                out << r;
        return out;
    }
};
ShiftProvider::User owner() { return {"shop-1", "Ravi", "shop-1", true}; }
} // namespace

Q_DECLARE_METATYPE(FakeHttpServer::Response)

class TstShifts : public QObject {
    Q_OBJECT
private slots:
    void countsByDenomination()
    {
        const CashCount c = countOf({{"500", 1}, {"100", 2}, {"c10", 3}, {"c1", 5}, {"25", 4}});
        QCOMPARE(c.totalPaise(), qint64(73500));
        // The ₹10 coin is not the ₹10 note; an unknown denomination is no count at all.
        QCOMPARE(c.pieces("10"), 0);
        QCOMPARE(c.toJson(), obj(R"({"500":1,"100":2,"c10":3,"c1":5})"));
        QCOMPARE(CashCount::fromJson(obj(R"({"500":1,"100":2,"c10":3,"c1":5,"200":0,"50":-1,"20":1.5,"2000":1})")), c);
        QCOMPARE(CashCount::denominations().size(), 11);
    }

    // The cash a sale brought and handed back: from its payment lines when it has them, else
    // from its method and amount paid; a walk-in's payment beyond the bill is change.
    void keptPayments_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QList<Payment>>("kept");
        QTest::newRow("cash, exact") << QByteArray(R"({"totalPrice":200,"paymentMethod":"Cash","payedAmount":200})")
                                     << QList<Payment>{{"Cash", 20000, 20000, 0}};
        QTest::newRow("cash, walk-in overpaid: change")
            << QByteArray(R"({"totalPrice":47.2,"paymentMethod":"Cash","payedAmount":50,"customerInfo":{"name":"Customer","phone":""}})")
            << QList<Payment>{{"Cash", 4720, 5000, 280}};
        QTest::newRow("cash, customer overpaid: wallet")
            << QByteArray(R"({"totalPrice":105,"paymentMethod":"Cash","payedAmount":150,"customerInfo":{"phone":"9800000001"}})")
            << QList<Payment>{{"Cash", 15000, 15000, 0}};
        QTest::newRow("backend names the wallet part")
            << QByteArray(R"({"totalPrice":100,"paymentMethod":"Cash","payedAmount":150,"walletCredit":30,"customerInfo":{"phone":"98"}})")
            << QList<Payment>{{"Cash", 13000, 15000, 2000}};
        QTest::newRow("wallet credit pays part") << QByteArray(R"({"totalPrice":100,"paymentMethod":"Cash","payedAmount":60,"creditUsed":40})")
                                                 << QList<Payment>{{"Cash", 6000, 6000, 0}};
        QTest::newRow("card, no method means cash") << QByteArray(R"({"totalPrice":105,"payedAmount":105})")
                                                    << QList<Payment>{{"Cash", 10500, 10500, 0}};
        QTest::newRow("no amount paid: the total") << QByteArray(R"({"totalPrice":105,"paymentMethod":"Card"})")
                                                   << QList<Payment>{{"Card", 10500, 10500, 0}};
        QTest::newRow("split, cash with its change")
            << QByteArray(R"({"totalPrice":315,"paymentMethod":"Cash","payedAmount":315,"payments":[
                 {"method":"Cash","amount":215,"tendered":500,"change":285},{"method":"Online","amount":100,"reference":"UPI1"}]})")
            << QList<Payment>{{"Cash", 21500, 50000, 28500}, {"Online", 10000, 10000, 0}};
        QTest::newRow("split, cash without tendered")
            << QByteArray(R"({"totalPrice":300,"payedAmount":300,"payments":[{"method":"Card","amount":200},{"method":"Cash","amount":100}]})")
            << QList<Payment>{{"Card", 20000, 20000, 0}, {"Cash", 10000, 10000, 0}};
        QTest::newRow("split, walk-in overpaid: off the cash first")
            << QByteArray(R"({"totalPrice":250,"payedAmount":300,"payments":[{"method":"Card","amount":200},{"method":"Cash","amount":100}]})")
            << QList<Payment>{{"Card", 20000, 20000, 0}, {"Cash", 5000, 10000, 5000}};
        QTest::newRow("unreadable lines: the sale's own figures")
            << QByteArray(R"({"totalPrice":80,"paymentMethod":"Online","payedAmount":80,"payments":[{"method":"Cash"}]})")
            << QList<Payment>{{"Online", 8000, 8000, 0}};
    }
    void keptPayments()
    {
        QFETCH(QByteArray, order);
        QFETCH(QList<Payment>, kept);
        QCOMPARE(ShiftFigures::keptPayments(obj(order)), kept);
    }

    void taxByRate()
    {
        // Each rate rounded once per bill, half up: 3 × ₹0.10 at 5% is 1.5 paise → 2.
        const QJsonObject bill = sale(R"("totalPrice":0.32,"taxPrice":0.02)", R"([{"qty":3,"price":0.1,"gstRate":5}])");
        QCOMPARE(ShiftFigures::taxOf(bill), (QList<TaxAtRate>{{5, 30, 2}}));
        // Lines sold before rates were recorded take what the bill's tax leaves.
        const QJsonObject old = sale(R"("totalPrice":128,"taxPrice":12)",
                                     R"([{"qty":1,"price":60},{"qty":2,"price":20,"gstRate":18},{"qty":1,"price":16,"gstRate":0}])");
        QCOMPARE(ShiftFigures::taxOf(old), (QList<TaxAtRate>{{-1, 6000, 480}, {0, 1600, 0}, {18, 4000, 720}}));
    }

    // The figures the backend checks for the same shift: float, three sales, cash in and out,
    // a no-sale opening, counted short by ₹1.70.
    void reportOfAShift()
    {
        ShiftRecord shift;
        shift.openedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        shift.openingCount = countOf({{"500", 1}, {"100", 2}, {"c10", 3}, {"c1", 5}});
        shift.openingFloat = shift.openingCount.totalPaise();
        shift.entries = {{"e1", ShiftEntry::Kind::CashIn, 50000, "Change from the bank", {}, {}},
                         {"e2", ShiftEntry::Kind::CashOut, 12050, "Milk for staff", {}, {}},
                         {"e3", ShiftEntry::Kind::NoSale, 0, {}, {}, {}}};
        const QJsonArray sales{
            sale(R"("totalPrice":200,"taxPrice":10,"discountPrice":10,"paymentMethod":"Cash","payedAmount":200)",
                 R"([{"qty":2,"price":100,"gstRate":5}])"),
            sale(R"("totalPrice":47.2,"taxPrice":7.2,"paymentMethod":"Cash","payedAmount":50,"customerInfo":{"phone":""})",
                 R"([{"qty":1,"price":40,"gstRate":18}])"),
            sale(R"("totalPrice":105,"taxPrice":5,"paymentMethod":"Card","payedAmount":105)")};
        const QJsonArray returns{sale(R"("totalPrice":105,"paymentMethod":"Cash","payedAmount":110,"customerInfo":{"phone":""})")};
        const ShiftReport r = ShiftFigures::report(shift, sales, returns, shift.openedAt.addSecs(3600), 136000);
        QCOMPARE(r.sales, 3);
        QCOMPARE(r.salesTotal, qint64(35220));
        QCOMPARE(r.discounts, qint64(1000));
        QCOMPARE(r.byMethod, (QMap<QString, qint64>{{"Cash", 24720}, {"Online", 0}, {"Card", 10500}}));
        QCOMPARE(r.cashTaken, qint64(25000));
        QCOMPARE(r.changeGiven, qint64(280));
        QCOMPARE(r.cashIn, qint64(50000));
        QCOMPARE(r.cashOut, qint64(12050));
        QCOMPARE(r.noSales, 1);
        // The return gives back the ₹105 the sale kept, not the ₹110 handed over.
        QCOMPARE(r.returns, 1);
        QCOMPARE(r.cashRefunded, qint64(10500));
        QCOMPARE(r.expectedCash, qint64(73500 + 25000 - 280 + 50000 - 12050 - 10500));
        QCOMPARE(*r.difference, 136000 - r.expectedCash);
        QCOMPARE(r.taxByRate, (QList<TaxAtRate>{{5, 30000, 1500}, {18, 4000, 720}}));

        // What this machine keeps of each sale comes to the same report.
        QJsonArray keptSales, keptReturns;
        for (const QJsonValue &v : sales)
            keptSales.append(ShiftFigures::essentials(v.toObject()));
        for (const QJsonValue &v : returns)
            keptReturns.append(ShiftFigures::essentials(v.toObject()));
        const ShiftReport kept = ShiftFigures::report(shift, keptSales, keptReturns, r.to, 136000);
        QCOMPARE(kept.toJson(), r.toJson());
    }

    // The backend's shift as documented, read into paise, and written back the same.
    void backendShiftRoundTrip()
    {
        const QJsonObject json = obj(R"({"_id":"s1","till":"A","user":{"_id":"u1","name":"Asha"},"status":"closed",
          "openedAt":"2026-03-02T03:30:00.000Z","closedAt":"2026-03-02T13:05:00.000Z",
          "openingFloat":735,"openingCount":{"100":2,"500":1,"c10":3,"c1":5},
          "entries":[{"_id":"e1","kind":"cash_out","amount":120.5,"reason":"Milk","at":"2026-03-02T05:00:00.000Z","by":"u1"}],
          "countedCount":{"500":2,"200":1,"100":1,"50":1,"10":1},"countedCash":1360,"closedBy":{"_id":"u1","name":"Asha"},
          "report":{"from":"2026-03-02T03:30:00.000Z","to":"2026-03-02T13:05:00.000Z","sales":3,"salesTotal":352.2,
            "returns":{"count":0,"amount":0},"discounts":10,"byMethod":{"Cash":247.2,"Online":0,"Card":105},
            "cashTaken":250,"changeGiven":2.8,"cashIn":500,"cashOut":120.5,"cashRefunded":0,"noSales":1,
            "expectedCash":1361.7,"countedCash":1360,"difference":-1.7,
            "taxByRate":[{"rate":5,"taxable":300,"tax":15},{"rate":18,"taxable":40,"tax":7.2}]}})");
        const auto s = ShiftRecord::fromJson(json);
        QVERIFY(s);
        QVERIFY(!s->open);
        QCOMPARE(s->openingFloat, qint64(73500));
        QCOMPARE(s->entries.size(), 1);
        QCOMPARE(s->entries[0].amountPaise, qint64(12050));
        QCOMPARE(s->countedCount.totalPaise(), qint64(136000));
        QCOMPARE(s->report.expectedCash, qint64(136170));
        QCOMPARE(*s->report.difference, qint64(-170));
        QCOMPARE(s->report.changeGiven, qint64(280));
        QCOMPARE(s->report.taxByRate[1], (TaxAtRate{18, 4000, 720}));
        const auto again = ShiftRecord::fromJson(s->toJson());
        QCOMPARE(again->toJson(), s->toJson());
        QCOMPARE(again->report.difference, s->report.difference);
        QVERIFY(!ShiftRecord::fromJson(obj(R"({"till":"A"})")));

        const ZReport z = ZReport::of(*s, "Demo Store");
        QCOMPARE(z.title, QStringLiteral("Z Report"));
        const QStringList lines = z.textLines(32);
        const auto row = [&](const QString &label, const QString &value) {
            return lines.contains(label + QString(32 - label.size() - value.size(), ' ') + value);
        };
        QVERIFY(row("Expected cash", "₹1,361.70"));
        QVERIFY(row("Difference", "Short ₹1.70"));
        QVERIFY(row("GST 18% on ₹40.00", "₹7.20"));
        for (const QString &l : lines)
            QVERIFY2(l.size() <= 32, qPrintable(l));
    }

    // What the backend answers decides where shifts are kept: a backend without the routes
    // (404, 405, an answer of another shape) gets them kept on this machine.
    void whereShiftsAreKept_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("listAnswer");
        QTest::addColumn<bool>("local");
        QTest::newRow("backend keeps shifts") << 200 << QByteArray("[]") << false;
        QTest::newRow("no route") << 404 << QByteArray(R"({"message":"Not found: GET /api/shifts"})") << true;
        QTest::newRow("method not allowed") << 405 << QByteArray(R"({"message":"Method Not Allowed"})") << true;
        QTest::newRow("another shape") << 200 << QByteArray(R"({"ok":true})") << true;
    }
    void whereShiftsAreKept()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, listAnswer);
        QFETCH(bool, local);
        QTemporaryDir dir;
        ApiFixture api;
        api.signIn();
        FixedClock clock;
        api.server.on("GET", "/api/shifts/current", Response::json(404, status == 200 && !local ? R"({"message":"No open shift"})"
                                                                                                 : R"({"message":"Not found"})"));
        api.server.on("GET", "/api/shifts", Response::json(status, listAnswer));
        api.server.on("POST", "/api/shifts", Response::json(201, R"({"_id":"s9","till":"B","user":{"_id":"u-cash","name":"Asha"},
            "status":"open","openedAt":"2026-03-02T03:30:00.000Z","openingFloat":700,"openingCount":{"500":1,"100":2},"entries":[],
            "report":{"expectedCash":700}})"));
        ShiftProvider shifts(api.client, dir.filePath("shifts.json"), &clock);
        shifts.setUser(cashier());
        await(shifts.refresh());
        QVERIFY(!shifts.hasOpenShift());
        QCOMPARE(shifts.keptOnThisMachine(), local);
        QCOMPARE(api.server.requestsTo("GET", "/api/shifts").last().query, QStringLiteral("from=2026-03-02&to=2026-03-02"));

        const ShiftRecord opened = await(shifts.open("B", countOf({{"500", 1}, {"100", 2}})));
        QCOMPARE(opened.local, local);
        QCOMPARE(opened.openingFloat, qint64(70000));
        QCOMPARE(opened.report.expectedCash, qint64(70000));
        QCOMPARE(api.server.requestsTo("POST", "/api/shifts").size(), local ? 0 : 1);
        if (!local) {
            const auto sent = api.server.requestsTo("POST", "/api/shifts").first();
            QCOMPARE(sent.json().toObject(), obj(R"({"till":"B","openingCount":{"500":1,"100":2}})"));
            QVERIFY(!sent.header("idempotency-key").isEmpty());
        }
        // Kept here only when the backend keeps none; a backend's shift is only remembered.
        LocalShiftStore stored(dir.filePath("shifts.json"));
        QCOMPARE(stored.shifts().size(), local ? 1 : 0);
        QCOMPARE(stored.lastSeen("shop-1", "u-cash").has_value(), !local);
        QVERIFY(shifts.hasOpenShift());
        QCOMPARE(failureOf([&] { await(shifts.open("B", {})); }).text, QStringLiteral("Exception: You already have an open shift"));
    }

    // A shift kept on this machine: cash in and out, the sales and returns the till booked
    // (each once), the close with its difference, and the store read again by a later start.
    void shiftKeptOnThisMachine()
    {
        QTemporaryDir dir;
        ApiFixture api;
        api.signIn();
        api.server.setFallback([](const FakeHttpServer::Request &r) {
            return Response::json(404, "{\"message\":\"Not found: " + r.method + " " + r.path.toUtf8() + "\"}");
        });
        FixedClock clock;
        const QString path = dir.filePath("shifts.json");
        ShiftProvider shifts(api.client, path, &clock);
        shifts.setUser(cashier());
        const ShiftRecord opened = await(shifts.open("A", countOf({{"100", 5}})));
        QSignalSpy changed(&shifts, &ShiftProvider::changed);

        await(shifts.addEntry(ShiftEntry::Kind::CashOut, 12050, "  Milk  "));
        shifts.recordNoSale();
        QTRY_COMPARE(shifts.current()->entries.size(), 2);
        const QJsonObject walkIn = sale(R"("totalPrice":47.2,"paymentMethod":"Cash","payedAmount":50,"customerInfo":{"phone":""})");
        shifts.recordSale(walkIn);
        shifts.recordSale(walkIn); // the same booking answered twice
        shifts.recordSale(sale(R"("totalPrice":105,"paymentMethod":"Card","payedAmount":105)"));
        shifts.recordSale(obj(R"({"_id":"held","status":"hold","totalPrice":99})"));
        QVERIFY(changed.count() >= 4);
        QCOMPARE(shifts.current()->report.sales, 2);
        QCOMPARE(shifts.current()->entries[0].reason, QStringLiteral("Milk"));
        QCOMPARE(shifts.current()->report.expectedCash, qint64(50000 - 12050 + 5000 - 280));

        const QList<std::pair<QString, Failure>> refused{
            {"no amount", failureOf([&] { await(shifts.addEntry(ShiftEntry::Kind::CashIn, 0, "Float")); })},
            {"no reason", failureOf([&] { await(shifts.addEntry(ShiftEntry::Kind::CashIn, 100, " ")); })},
            {"long reason", failureOf([&] { await(shifts.addEntry(ShiftEntry::Kind::CashIn, 100, QString(121, 'x'))); })}};
        for (const auto &[name, f] : refused)
            QVERIFY2(!f.ok(), qPrintable(name));
        QCOMPARE(shifts.current()->entries.size(), 2);

        clock.at = clock.at.addSecs(8 * 3600);
        const ShiftRecord closed = await(shifts.close(opened.id, countOf({{"100", 4}, {"c2", 1}})));
        QVERIFY(!closed.open);
        QCOMPARE(closed.closedAt, clock.at);
        QCOMPARE(*closed.report.countedCash, qint64(40200));
        QCOMPARE(*closed.report.difference, qint64(40200 - 42670));
        QVERIFY(!shifts.hasOpenShift());
        QCOMPARE(failureOf([&] { await(shifts.close(opened.id, {})); }).text, QStringLiteral("Exception: This shift is already closed"));
        // The store keeps the closed report, not the sales behind it.
        QFile store(path);
        QVERIFY(store.open(QIODevice::ReadOnly));
        const QJsonObject kept = QJsonDocument::fromJson(store.readAll()).object().value("shifts").toArray().first().toObject();
        QCOMPARE(kept.value("sales").toArray().size(), 0);
        QCOMPARE(kept.value("shift").toObject().value("report").toObject().value("sales").toInt(), 2);
        // After the close nothing more counts in it.
        shifts.recordSale(sale(R"("totalPrice":10,"paymentMethod":"Cash","payedAmount":10)"));
        QVERIFY(api.server.requestsTo("POST", "/api/shifts/" + opened.id + "/close").isEmpty());

        // A later start reads the same shift back, its report as it was closed.
        ShiftProvider later(api.client, path, &clock);
        later.setUser(cashier());
        const auto listed = await(later.list(QDate(2026, 3, 2), QDate(2026, 3, 2)));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].toJson(), closed.toJson());
        QVERIFY(await(later.list(QDate(2026, 3, 3), QDate(2026, 3, 4))).isEmpty());
    }

    // On this machine as on the backend: a cashier closes their own shift only and sees only
    // their own; the owner sees and may close every shift of the shop, and no other shop's.
    void whoMayCloseAndSee()
    {
        QTemporaryDir dir;
        ApiFixture api;
        api.signIn();
        api.server.setFallback([](const FakeHttpServer::Request &) { return Response::json(404, R"({"message":"Not found"})"); });
        FixedClock clock;
        const QString path = dir.filePath("shifts.json");
        QString cashierShift;
        {
            ShiftProvider asCashier(api.client, path, &clock);
            asCashier.setUser(cashier());
            cashierShift = await(asCashier.open("A", countOf({{"50", 2}}))).id;
        }
        ShiftProvider shifts(api.client, path, &clock);
        shifts.setUser(ShiftProvider::User{"u-other", "Second", "shop-1", false});
        QVERIFY(await(shifts.list(QDate(2026, 3, 1), QDate(2026, 3, 2))).isEmpty());
        QCOMPARE(failureOf([&] { await(shifts.close(cashierShift, {})); }).text, QStringLiteral("Exception: You can only close your own shift"));
        shifts.setUser(ShiftProvider::User{"shop-2", "Elsewhere", "shop-2", true});
        QVERIFY(await(shifts.list(QDate(2026, 3, 1), QDate(2026, 3, 2))).isEmpty());
        QVERIFY(!failureOf([&] { await(shifts.close(cashierShift, {})); }).ok());
        shifts.setUser(owner());
        QCOMPARE(await(shifts.list(QDate(2026, 3, 1), QDate(2026, 3, 2))).size(), 1);
        const ShiftRecord closed = await(shifts.close(cashierShift, countOf({{"50", 2}})));
        QCOMPARE(closed.closedByName, QStringLiteral("Ravi"));
        QCOMPARE(*closed.report.difference, qint64(0));
    }

    // On a backend that keeps shifts, an entry is posted once (under an Idempotency-Key) and
    // the shift read again for its figures; the close posts the count.
    void entriesAndCloseOnTheBackend()
    {
        QTemporaryDir dir;
        ApiFixture api;
        api.signIn();
        const QByteArray open = R"({"_id":"s1","till":"A","user":{"_id":"u-cash","name":"Asha"},"status":"open",
            "openedAt":"2026-03-02T03:30:00.000Z","openingFloat":500,"openingCount":{"500":1},"entries":[],"report":{"expectedCash":500}})";
        api.server.on("GET", "/api/shifts/current", Response::json(200, open));
        api.server.on("POST", "/api/shifts/s1/entries", Response::json(201, R"({"_id":"e1","kind":"cash_in","amount":250})"));
        api.server.on("GET", "/api/shifts/s1", Response::json(200, QByteArray(open).replace(R"("expectedCash":500)", R"("expectedCash":750)")));
        api.server.on("POST", "/api/shifts/s1/close", Response::json(200, QByteArray(open).replace(R"("status":"open")", R"("status":"closed")")));
        FixedClock clock;
        ShiftProvider shifts(api.client, dir.filePath("shifts.json"), &clock);
        shifts.setUser(cashier());
        await(shifts.refresh());
        QCOMPARE(shifts.current()->id, QStringLiteral("s1"));
        QVERIFY(!shifts.keptOnThisMachine());
        const ShiftRecord after = await(shifts.addEntry(ShiftEntry::Kind::CashIn, 25000, "Change from the bank"));
        QCOMPARE(after.report.expectedCash, qint64(75000));
        const auto posted = api.server.requestsTo("POST", "/api/shifts/s1/entries");
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0].json().toObject(), obj(R"({"kind":"cash_in","amount":250,"reason":"Change from the bank"})"));
        QVERIFY(!posted[0].header("idempotency-key").isEmpty());
        shifts.recordNoSale();
        QTRY_COMPARE(api.server.requestsTo("POST", "/api/shifts/s1/entries").size(), 2);
        QCOMPARE(api.server.requestsTo("POST", "/api/shifts/s1/entries")[1].json().toObject(), obj(R"({"kind":"no_sale"})"));

        await(shifts.close("s1", countOf({{"500", 1}, {"200", 1}, {"50", 1}})));
        QCOMPARE(api.server.requestsTo("POST", "/api/shifts/s1/close")[0].json().toObject(),
                 obj(R"({"countedCount":{"500":1,"200":1,"50":1}})"));
        QVERIFY(!shifts.hasOpenShift());
        LocalShiftStore stored(dir.filePath("shifts.json"));
        QVERIFY(stored.shifts().isEmpty());
        QVERIFY(!stored.lastSeen("shop-1", "u-cash")); // closed: nothing to remember
    }

    // A till started again while the backend is away still knows the shift it last read, with
    // what waits in its queue: the cashier can take cash out and close. Another user of the
    // same machine does not get it.
    void restartedOfflineKnowsTheShift()
    {
        auto till = std::make_unique<QueueTill>();
        till->api.server.on("POST", "/api/shifts/s1/entries", Response::json(503, R"({"message":"down"})"));
        await(till->shifts.addEntry(ShiftEntry::Kind::CashOut, 20000, "Milk"));
        const QString store = till->dir.filePath("shifts.json");

        ShiftProvider again(till->api.client, store, &till->clock);
        till->api.server.clear();
        till->api.server.on("GET", "/api/shifts/current", Response::json(503, R"({"message":"down"})"));
        till->api.server.on("POST", "/api/shifts/s1/entries", Response::json(503, R"({"message":"down"})"));
        again.setSaleQueue(&till->queue);
        again.setUser(cashier());
        await(again.refresh());
        QVERIFY(again.hasOpenShift());
        QCOMPARE(again.current()->id, QStringLiteral("s1"));
        QCOMPARE(again.current()->report.expectedCash, qint64(40000)); // 600 float and sale, less the queued 200
        await(again.addEntry(ShiftEntry::Kind::CashIn, 5000, "Change"));
        QCOMPARE(till->shiftRows().size(), 2);
        QCOMPARE(again.current()->report.expectedCash, qint64(45000));

        ShiftProvider someoneElse(till->api.client, store, &till->clock);
        someoneElse.setSaleQueue(&till->queue);
        someoneElse.setUser(owner());
        QVERIFY(!failureOf([&] { await(someoneElse.refresh()); }).ok());
        QVERIFY(!someoneElse.hasOpenShift());
    }

    // A cash entry or close that meets a backend out of reach (no answer, 5xx) waits in the sale
    // queue under the key it went under, with the moment it was made; a refusal (4xx) is the
    // cashier's to see and keeps nothing.
    void offlineEntriesGoToTheQueue_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("error");
        Response dropped = Response::json(201, R"({"_id":"e1"})");
        dropped.dropAfter = 0;
        QTest::newRow("no answer") << dropped << true << "";
        QTest::newRow("server error") << Response::json(500, R"({"message":"boom"})") << true << "";
        QTest::newRow("gateway down") << Response::json(503, R"({"message":"down"})") << true << "";
        QTest::newRow("shift closed") << Response::json(409, R"({"message":"This shift is closed"})") << false << "This shift is closed";
        QTest::newRow("refused") << Response::json(400, R"({"message":"amount must be more than 0"})") << false
                                 << "amount must be more than 0";
    }
    void offlineEntriesGoToTheQueue()
    {
        QFETCH(Response, answer);
        QFETCH(bool, queued);
        QFETCH(QString, error);
        QueueTill till;
        till.api.server.on("POST", "/api/shifts/s1/entries", answer);
        till.api.server.on("POST", "/api/shifts/s1/close", answer);
        till.clock.at = QDateTime(QDate(2026, 3, 2), QTime(11, 15), Qt::UTC);

        const Failure cashOut = failureOf([&] { await(till.shifts.addEntry(ShiftEntry::Kind::CashOut, 50000, " Change for the bank ")); });
        QCOMPARE(cashOut.ok(), queued);
        if (!queued) {
            QVERIFY2(cashOut.text.contains(error), qPrintable(cashOut.text));
            QVERIFY(!failureOf([&] { await(till.shifts.close("s1", countOf({{"100", 1}}))); }).ok());
            QCOMPARE(till.queue.rows().size(), 0);
            QVERIFY(till.shifts.hasOpenShift());
            QCOMPARE(till.shifts.current()->report.expectedCash, qint64(60000));
            return;
        }
        const auto posted = till.api.server.requestsTo("POST", "/api/shifts/s1/entries");
        QCOMPARE(posted.size(), 1);
        const QList<QueuedSale> rows = till.shiftRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].kind, QueuedSale::Kind::ShiftEntry);
        QCOMPARE(rows[0].shiftId(), QStringLiteral("s1"));
        QCOMPARE(rows[0].reference.toUtf8(), posted[0].header("idempotency-key"));
        QJsonObject expected = posted[0].json().toObject();
        expected.insert("at", till.clock.at.toString(Qt::ISODateWithMs));
        QCOMPARE(rows[0].body, expected);
        // The shift shows the entry as made, and the figures the last known ones with it.
        const ShiftRecord shown = *till.shifts.current();
        QCOMPARE(shown.entries.size(), 1);
        QVERIFY(shown.entries[0].pending);
        QCOMPARE(shown.entries[0].reason, QStringLiteral("Change for the bank"));
        QCOMPARE(shown.report.cashOut, qint64(50000));
        QCOMPARE(shown.report.expectedCash, qint64(10000));
        QCOMPARE(shown.report.sales, 1);

        // Behind a waiting row the close is not tried: it goes into the queue after it.
        const ShiftRecord closed = await(till.shifts.close("s1", countOf({{"100", 1}})));
        QCOMPARE(till.api.server.requestsTo("POST", "/api/shifts/s1/close").size(), 0);
        QVERIFY(closed.pending);
        QVERIFY(!closed.open);
        QCOMPARE(*closed.report.difference, qint64(0));
        QVERIFY(!till.shifts.hasOpenShift());
        QCOMPARE(till.shiftRows().size(), 2);
        QCOMPARE(till.shiftRows()[1].kind, QueuedSale::Kind::ShiftClose);
        QCOMPARE(till.shiftRows()[1].body.value("countedCount").toObject(), (QJsonObject{{"100", 1}}));
        QVERIFY(ZReport::of(closed, QString()).header.contains("Not sent yet: figures as this till last knew them"));
        // Listed (the backend still has it open): closed here, its figures with the cash out.
        till.api.server.on("GET", "/api/shifts", Response::json(200, "[" + kOpenShift + "]"));
        const QList<ShiftRecord> listed = await(till.shifts.list(QDate(2026, 3, 2), QDate(2026, 3, 2)));
        QCOMPARE(listed.size(), 1);
        QVERIFY(!listed[0].open);
        QVERIFY(listed[0].pending);
        // Read again while the backend is out of reach: still closed here, not opened twice.
        QCOMPARE(failureOf([&] { await(till.shifts.close("s1", countOf({{"100", 1}}))); }).text,
                 QStringLiteral("Exception: This shift's close is already waiting to be sent"));
        await(till.shifts.refresh());
        QVERIFY(!till.shifts.hasOpenShift());
    }

    // The drawer opened with F9 while the backend is away is a queued no-sale; a till on a
    // backend that answers posts it at once.
    void noSaleOffline()
    {
        QueueTill till;
        till.api.server.on("POST", "/api/shifts/s1/entries", Response::json(502, R"({"message":"Bad gateway"})"));
        till.shifts.recordNoSale();
        QTRY_COMPARE(till.shiftRows().size(), 1);
        QCOMPARE(till.shiftRows()[0].entryKind, ShiftEntry::Kind::NoSale);
        QCOMPARE(till.shiftRows()[0].body.value("kind").toString(), QStringLiteral("no_sale"));
        QCOMPARE(till.shifts.current()->report.noSales, 1);
    }

    // Sales made offline, a cash out and the close go to the backend in the order they were
    // made once it answers, so the close's figures hold the sales; the till then knows the
    // shift closed and the cash out booked.
    void queuedCloseGoesAfterTheSales()
    {
        QueueTill till;
        till.api.server.on("POST", "/api/orders", Response::json(503, R"({"message":"down"})"));
        till.api.server.on("POST", "/api/shifts/s1/entries", Response::json(503, R"({"message":"down"})"));
        till.api.server.on("POST", "/api/shifts/s1/close", Response::json(503, R"({"message":"down"})"));
        OrderedJson sale;
        sale.add("orderItems", QJsonValue(QJsonArray{QJsonObject{{"product", "p1"}, {"name", "Tea"}, {"qty", 1}, {"price", 100}}}))
            .add("totalPrice", 100).add("payedAmount", 100).add("paymentMethod", "Cash").add("status", "completed");
        await(till.shifts.addEntry(ShiftEntry::Kind::CashOut, 20000, "Milk"));
        QVERIFY(till.queue.enqueue({QueuedSale::Kind::Sale, "sale-1", {}, sale, {}, till.clock.at}));
        // The drawer holds the waiting sale's cash: the figures count it before the backend does.
        QCOMPARE(till.shifts.current()->report.sales, 2);
        QCOMPARE(till.shifts.current()->report.expectedCash, qint64(50000));
        till.clock.at = till.clock.at.addSecs(60);
        const ShiftRecord closed = await(till.shifts.close("s1", countOf({{"200", 2}, {"100", 1}})));
        QVERIFY(closed.pending);
        QCOMPARE(closed.report.expectedCash, qint64(50000));
        QCOMPARE(*closed.report.difference, qint64(0));

        till.api.server.clear();
        till.api.server.on("POST", "/api/orders", Response::json(201, R"({"_id":"o1","status":"completed"})"));
        till.api.server.on("POST", "/api/shifts/s1/entries", Response::json(201, R"({"_id":"e1","kind":"cash_out","amount":200})"));
        till.api.server.on("POST", "/api/shifts/s1/close",
                           Response::json(200, QByteArray(kOpenShift).replace(R"("status":"open")", R"("status":"closed")")));
        till.api.server.on("GET", "/api/shifts/current", Response::json(404, R"({"message":"No open shift"})"));
        await(till.queue.sendAll());
        QStringList order;
        for (const auto &r : till.api.server.requests())
            order << r.method + ' ' + r.path;
        QCOMPARE(order, (QStringList{"POST /api/shifts/s1/entries", "POST /api/orders", "POST /api/shifts/s1/close"}));
        QCOMPARE(till.queue.unsentCount(), 0);
        QCOMPARE(till.api.server.requests()[2].json().toObject().value("closedAt").toString(),
                 till.clock.at.toString(Qt::ISODateWithMs));
        QVERIFY(!till.shifts.hasOpenShift());
        await(till.shifts.refresh());
        QVERIFY(!till.shifts.hasOpenShift());
    }

    // Opened while the backend is away (one that answered this run that it keeps shifts): the
    // opening waits in the queue under a id of this till's, the entries and the close behind it;
    // once booked, they go to the id the backend gave the shift.
    void openedOfflineGoesFirst()
    {
        QueueTill till;
        till.api.server.on("GET", "/api/shifts/current", Response::json(404, R"({"message":"No open shift"})"));
        till.api.server.on("GET", "/api/shifts", Response::json(200, "[]"));
        await(till.shifts.refresh());
        QVERIFY(!till.shifts.hasOpenShift());
        for (const char *path : {"/api/shifts", "/api/shifts/s7/entries", "/api/shifts/s7/close"})
            till.api.server.on("POST", path, Response::json(503, R"({"message":"down"})"));
        const ShiftRecord opened = await(till.shifts.open("C", countOf({{"100", 5}})));
        QVERIFY(opened.id.startsWith("offline-"));
        QVERIFY(opened.pending);
        QCOMPARE(opened.report.expectedCash, qint64(50000));
        await(till.shifts.addEntry(ShiftEntry::Kind::CashIn, 2000, "Change"));
        await(till.shifts.refresh()); // the backend knows nothing of it yet: still open here
        QCOMPARE(till.shifts.current()->id, opened.id);
        QCOMPARE(till.shifts.current()->report.expectedCash, qint64(52000));
        const ShiftRecord closed = await(till.shifts.close(opened.id, countOf({{"100", 5}, {"20", 1}})));
        QCOMPARE(*closed.report.difference, qint64(0));
        QCOMPARE(till.shiftRows().size(), 3);
        QCOMPARE(till.shiftRows()[0].kind, QueuedSale::Kind::ShiftOpen);

        till.api.server.clear();
        till.api.server.on("POST", "/api/shifts", Response::json(201, R"({"_id":"s7","status":"open"})"));
        till.api.server.on("POST", "/api/shifts/s7/entries", Response::json(201, R"({"_id":"e1"})"));
        till.api.server.on("POST", "/api/shifts/s7/close", Response::json(200, R"({"_id":"s7","status":"closed"})"));
        await(till.queue.sendAll());
        QStringList order;
        for (const auto &r : till.api.server.requests())
            order << r.method + ' ' + r.path;
        QCOMPARE(order, (QStringList{"POST /api/shifts", "POST /api/shifts/s7/entries", "POST /api/shifts/s7/close"}));
        const QJsonObject opening = till.api.server.requests()[0].json().toObject();
        QCOMPARE(opening.value("openedAt").toString(), till.clock.at.toString(Qt::ISODateWithMs));
        QCOMPARE(opening.value("openingCount").toObject(), (QJsonObject{{"100", 5}}));
        QCOMPARE(till.queue.unsentCount(), 0);
        QVERIFY(!till.shifts.hasOpenShift());
    }

    // Without the queue, or before the backend said it keeps shifts, opening needs the backend:
    // out of reach, the cashier is told so in words.
    void openingOfflineSaysSo()
    {
        QTemporaryDir dir;
        ApiFixture api;
        api.signIn();
        api.server.on("GET", "/api/shifts/current", Response::json(404, R"({"message":"No open shift"})"));
        api.server.on("GET", "/api/shifts", Response::json(200, "[]"));
        api.server.on("POST", "/api/shifts", Response::json(503, R"({"message":"down"})"));
        FixedClock clock;
        ShiftProvider shifts(api.client, dir.filePath("shifts.json"), &clock);
        shifts.setUser(cashier());
        await(shifts.refresh());
        QCOMPARE(failureOf([&] { await(shifts.open("A", countOf({{"500", 1}}))); }).text,
                 QStringLiteral("Exception: Opening a shift needs the server, which cannot be reached now. "
                                "Try again when the connection is back."));
        QVERIFY(!shifts.hasOpenShift());
        QVERIFY(!QFile::exists(dir.filePath("shifts.json")));
    }

    // An entry whose answer was lost goes again under the same key (the backend answers the
    // first booking); one the backend refused, or another entry, under a key of its own.
    void retriedEntryKeepsItsKey()
    {
        QTemporaryDir dir;
        ApiFixture api;
        api.signIn();
        api.server.on("GET", "/api/shifts/current", Response::json(200, R"({"_id":"s1","user":{"_id":"u-cash"},"status":"open",
            "openingFloat":500,"entries":[],"report":{"expectedCash":500}})"));
        api.server.on("GET", "/api/shifts/s1", Response::json(200, R"({"_id":"s1","user":{"_id":"u-cash"},"status":"open",
            "openingFloat":500,"entries":[],"report":{"expectedCash":500}})"));
        QList<Response> answers;
        Response lost = Response::json(201, R"({"_id":"e1","kind":"cash_out","amount":20})");
        lost.dropAfter = 5;
        answers << lost << Response::json(201, R"({"_id":"e1"})") << Response::json(400, R"({"message":"reason is too long"})")
                << Response::json(201, R"({"_id":"e2"})") << Response::json(201, R"({"_id":"e3"})");
        api.server.on("POST", "/api/shifts/s1/entries", [&answers](const FakeHttpServer::Request &) { return answers.takeFirst(); });
        FixedClock clock;
        ShiftProvider shifts(api.client, dir.filePath("shifts.json"), &clock);
        shifts.setUser(cashier());
        await(shifts.refresh());
        const auto milk = [&] { await(shifts.addEntry(ShiftEntry::Kind::CashOut, 2000, "Milk")); };
        // The cut answer reads as a network failure or, when the socket closes a moment later,
        // as an unreadable answer; either way nothing says it was refused, so the key stays.
        const Failure cut = failureOf(milk);
        QVERIFY2(cut.type == QStringLiteral("NetworkException") || cut.type == QStringLiteral("ApiException"), qPrintable(cut.type));
        milk();
        QVERIFY(!failureOf(milk).ok()); // refused
        milk();
        await(shifts.addEntry(ShiftEntry::Kind::CashOut, 2000, "Tea"));
        QStringList keys;
        for (const auto &r : api.server.requestsTo("POST", "/api/shifts/s1/entries"))
            keys << QString::fromUtf8(r.header("idempotency-key"));
        QCOMPARE(keys.size(), 5);
        QCOMPARE(keys[1], keys[0]);
        QVERIFY(keys[2] != keys[1]);
        QVERIFY(keys[3] != keys[2]);
        QVERIFY(keys[4] != keys[3]);
    }
};

QTEST_GUILESS_MAIN(TstShifts)
#include "tst_shifts.moc"
