// Shifts against the reference backend: a cashier's shift with sales paid every way, cash in and
// out and a no-sale opening, closed against the drawer. The figures the backend reports are the
// ones this client works out from the same booked sales (as it does for a backend without shifts).
#include "ReferenceBackend.h"
#include "TestSupport.h"
#include "models/ShiftFigures.h"
#include "providers/AuthProvider.h"
#include "providers/CashierProvider.h"
#include "providers/OrderProvider.h"
#include "providers/ProductProvider.h"
#include "providers/ShiftProvider.h"
#include "store/SaleQueue.h"
#include "store/ShopDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A second client of the same backend, for another user's session.
struct SecondClient {
    MemoryStore prefs;
    MemoryCredentialStore credentials;
    ApiService client;
    explicit SecondClient(const QString &url)
    {
        client.token().setStore(&credentials);
        prefs.setValue(QStringLiteral("api_server_base_url"), url);
        await(client.hydrateFromPrefs(&prefs));
    }
    ~SecondClient() { client.token().setStore(nullptr); }
};

CashCount countOf(std::initializer_list<std::pair<const char *, int>> pieces)
{
    CashCount c;
    for (const auto &[key, n] : pieces)
        c.setPieces(QString::fromLatin1(key), n);
    return c;
}

OrderedJson saleOf(const QJsonObject &product, int qty, double tax, const QByteArray &money)
{
    const double items = product.value("price").toDouble() * qty;
    QJsonObject body = QJsonDocument::fromJson("{" + money + "}").object();
    body.insert("orderItems", QJsonArray{QJsonObject{{"product", product.value("_id")}, {"name", product.value("name")},
                                                     {"qty", qty}, {"price", product.value("price")}}});
    body.insert("itemsPrice", items);
    body.insert("taxPrice", tax);
    body.insert("discountPrice", 0);
    body.insert("totalPrice", items + tax);
    body.insert("creditUsed", 0);
    body.insert("status", "completed");
    body.insert("customerInfo", QJsonObject{{"name", "Customer"}, {"phone", ""}});
    return OrderedJson(body);
}

// A till's shifts kept on disk with its offline queue, which retries only when told to.
struct QueuedTill {
    QTemporaryDir dir;
    std::unique_ptr<ShopDatabase> db;
    SaleQueue queue;
    ShiftProvider shifts;
    QueuedTill(ApiService &client, AuthProvider &auth)
        : db(ShopDatabase::open(dir.path(), QStringLiteral("shop"), {SaleQueue::schema()})), queue(client),
          shifts(client, dir.filePath("shifts.json"))
    {
        queue.setBackoff(std::chrono::hours(1), std::chrono::hours(1));
        queue.setDatabase(db.get());
        shifts.setSaleQueue(&queue);
        shifts.bindAuth(&auth);
    }
};
} // namespace

class ShiftsBackend : public QObject {
    Q_OBJECT
    ReferenceBackend m_backend;

private slots:
    void initTestCase() { QVERIFY2(m_backend.startInRange(3300, 3399), qPrintable(m_backend.error())); }
    void cleanupTestCase() { m_backend.finish(); }

    void cashierShiftClosedAgainstItsSales()
    {
        AuthProvider owner(m_backend.client, &m_backend.prefs, nullptr);
        await(owner.registerAccount("Meena Stores", "meena@shifts.in", "secret1", "Grocery"));
        ProductProvider products{m_backend.client};
        await(products.addProduct(OrderedJson().add("name", "Tea").add("price", 100).add("gstRate", 5).add("stock", 100)
                                      .add("category", "Drinks")));
        await(products.fetchProducts(true));
        const QJsonObject tea = products.products().first().toObject();
        CashierProvider cashiers(m_backend.client);
        for (const char *who : {"asha", "ravi"})
            await(cashiers.createCashier(OrderedJson().add("name", QString(who)).add("email", QString(who) + "@shifts.in")
                                             .add("phone", "").add("password", "secret1")));

        SecondClient asha(m_backend.server.url());
        AuthProvider ashaAuth(asha.client, &asha.prefs, nullptr);
        await(ashaAuth.login("asha@shifts.in", "secret1"));
        QTemporaryDir dir;
        ShiftProvider shifts(asha.client, dir.filePath("shifts.json"));
        shifts.bindAuth(&ashaAuth);
        await(shifts.refresh());
        QVERIFY(!shifts.hasOpenShift());
        QVERIFY(!shifts.keptOnThisMachine());
        const ShiftRecord opened = await(shifts.open("B", countOf({{"500", 1}, {"100", 2}, {"c10", 3}, {"c1", 5}})));
        QCOMPARE(opened.openingFloat, qint64(73500));

        // Sales: a walk-in's ₹50 for ₹47.25 (change), a card sale through the till's own path,
        // and a bill split between cash (₹500 handed over) and UPI.
        QJsonArray booked;
        OrderProvider orders(asha.client);
        connect(&orders, &OrderProvider::saleBooked, this, [&booked](const QJsonObject &o) { booked.append(o); });
        SaleDraft card;
        card.lines = {SaleLine{tea.value("_id").toString(), "Tea", 1, 10000, 5, {}}};
        card.payments = {SalePayment{"Card", 10500}};
        card.itemsPaise = 10000;
        card.taxPaise = 500;
        card.totalPaise = 10500;
        await(orders.placeSale(card));
        for (const OrderedJson &body : {saleOf(tea, 1, 5, R"("paymentMethod":"Cash","payedAmount":110)"),
                                        saleOf(tea, 3, 15, R"("paymentMethod":"Cash","payedAmount":315,"payments":[
                                            {"method":"Cash","amount":215,"tendered":500,"change":285},
                                            {"method":"Online","amount":100,"reference":"UPI1"}])")})
            booked.append(await(asha.client.post("/orders", body)).toObject());
        await(shifts.addEntry(ShiftEntry::Kind::CashIn, 50000, "Change from the bank"));
        await(shifts.addEntry(ShiftEntry::Kind::CashOut, 12050, "Milk for staff"));
        shifts.recordNoSale();
        QTRY_COMPARE(shifts.current()->entries.size(), 3);

        // Another cashier is refused the close (the backend would answer 403, which the client
        // takes for a refused session, so it is never sent); the owner sees the shift running.
        SecondClient ravi(m_backend.server.url());
        AuthProvider raviAuth(ravi.client, &ravi.prefs, nullptr);
        await(raviAuth.login("ravi@shifts.in", "secret1"));
        QTemporaryDir raviDir;
        ShiftProvider raviShifts(ravi.client, raviDir.filePath("shifts.json"));
        raviShifts.bindAuth(&raviAuth);
        await(raviShifts.refresh());
        QCOMPARE(failureOf([&] { await(raviShifts.close(opened.id, {})); }).text, QString("Exception: You can only close your own shift"));
        QVERIFY(raviAuth.isAuthenticated());
        QVERIFY(await(raviShifts.list(QDate::currentDate(), QDate::currentDate())).isEmpty());
        ShiftProvider ownerShifts(m_backend.client, dir.filePath("owner.json"));
        ownerShifts.bindAuth(&owner);
        const auto running = await(ownerShifts.list(QDate::currentDate(), QDate::currentDate()));
        QCOMPARE(running.size(), 1);
        QVERIFY(running[0].open);

        const CashCount counted = countOf({{"500", 3}, {"50", 1}, {"c20", 1}, {"c5", 1}});
        const ShiftRecord closed = await(shifts.close(opened.id, counted));
        QVERIFY(!closed.open);
        QVERIFY(!shifts.hasOpenShift());
        const ShiftReport &r = closed.report;
        QCOMPARE(r.sales, 3);
        QCOMPARE(r.byMethod.value("Card"), qint64(10500));
        QCOMPARE(r.byMethod.value("Online"), qint64(10000));
        QCOMPARE(r.cashTaken, qint64(11000 + 50000));
        QCOMPARE(r.changeGiven, qint64(500 + 28500));
        QCOMPARE(r.noSales, 1);
        QCOMPARE(*r.countedCash, counted.totalPaise());
        QCOMPARE(*r.difference, counted.totalPaise() - r.expectedCash);

        // The same figures worked out here from the sales the backend booked.
        const ShiftReport mine = ShiftFigures::report(closed, booked, {}, closed.closedAt, counted.totalPaise());
        QCOMPARE(mine.salesTotal, r.salesTotal);
        QCOMPARE(mine.byMethod, r.byMethod);
        QCOMPARE(mine.cashTaken, r.cashTaken);
        QCOMPARE(mine.changeGiven, r.changeGiven);
        QCOMPARE(mine.expectedCash, r.expectedCash);
        QCOMPARE(mine.taxByRate, r.taxByRate);

        QCOMPARE(failureOf([&] { await(shifts.close(opened.id, counted)); }).text, QString("This shift is already closed"));
        const auto listed = await(ownerShifts.list(QDate::currentDate(), QDate::currentDate()));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].report.difference, r.difference);
        QCOMPARE(listed[0].userName, QString("asha"));
    }

    // Opened online; then the backend stops, and a cash out, a sale and the close are made on
    // the till. When it is back the queue sends them in that order: the backend has the cash out
    // at its offline moment and the close at its own, with the sale in its figures.
    void offlineEntriesAndCloseGoWithTheQueue()
    {
        AuthProvider owner(m_backend.client, &m_backend.prefs, nullptr);
        await(owner.registerAccount("Nila Stores", "nila@shifts.in", "secret1", "Grocery"));
        ProductProvider products{m_backend.client};
        await(products.addProduct(OrderedJson().add("name", "Rice").add("price", 120).add("stock", 10).add("category", "Food")));
        await(products.fetchProducts(true));
        const QJsonObject rice = products.products().first().toObject();
        QueuedTill till(m_backend.client, owner);
        SaleQueue &queue = till.queue;
        ShiftProvider &shifts = till.shifts;
        const ShiftRecord opened = await(shifts.open("A", countOf({{"500", 1}})));
        QTest::qWait(5); // the moments below fall after the opening

        m_backend.server.stop();
        await(shifts.addEntry(ShiftEntry::Kind::CashOut, 10000, "Change for the bank"));
        QTest::qWait(5);
        QVERIFY(queue.enqueue({QueuedSale::Kind::Sale, "offline-sale-1", {},
                               saleOf(rice, 2, 0, R"("paymentMethod":"Cash","payedAmount":240)"), {}, QDateTime::currentDateTime()}));
        QTest::qWait(5);
        const ShiftRecord closed = await(shifts.close(opened.id, countOf({{"500", 1}, {"100", 1}, {"20", 2}})));
        QVERIFY(closed.pending);
        QVERIFY(!shifts.hasOpenShift());
        const QList<QueuedSale> rows = queue.rows();
        QCOMPARE(rows.size(), 3);
        const QDateTime cashOutAt = rows[0].soldAt, soldAt = rows[1].soldAt, closedAt = rows[2].soldAt;

        QVERIFY2(m_backend.server.restart(), qPrintable(m_backend.error()));
        await(queue.sendAll());
        QCOMPARE(queue.unsentCount(), 0);
        // Sent once more (as after a crash before the rows were marked): nothing is booked twice.
        for (const QueuedSale &row : rows)
            if (row.isShiftRow())
                await(m_backend.client.post(row.kind == QueuedSale::Kind::ShiftClose ? "/shifts/" + opened.id + "/close"
                                                                                     : "/shifts/" + opened.id + "/entries",
                                            OrderedJson(row.body), {{"Idempotency-Key", row.reference.toUtf8()}}));

        const auto onBackend = ShiftRecord::fromJson(await(m_backend.client.get("/shifts/" + opened.id)).toObject());
        QVERIFY(onBackend);
        QVERIFY(!onBackend->open);
        QCOMPARE(onBackend->entries.size(), 1);
        QCOMPARE(onBackend->entries[0].at, cashOutAt.toUTC());
        QCOMPARE(onBackend->closedAt, closedAt.toUTC());
        QVERIFY(soldAt < closedAt);
        const ShiftReport &r = onBackend->report;
        QCOMPARE(r.sales, 1);
        QCOMPARE(r.salesTotal, qint64(24000));
        QCOMPARE(r.cashOut, qint64(10000));
        QCOMPARE(r.expectedCash, qint64(50000 + 24000 - 10000));
        QCOMPARE(*r.difference, qint64(0));
        QCOMPARE(r.to, closedAt.toUTC());
    }

    // Opened with the backend stopped (after it said it keeps shifts), a cash in and the close:
    // once back, the backend has the shift from its offline opening to its offline close.
    void shiftOpenedOfflineReachesTheBackend()
    {
        AuthProvider owner(m_backend.client, &m_backend.prefs, nullptr);
        await(owner.registerAccount("Tara Stores", "tara@shifts.in", "secret1", "Grocery"));
        QueuedTill till(m_backend.client, owner);
        SaleQueue &queue = till.queue;
        ShiftProvider &shifts = till.shifts;
        await(shifts.refresh());
        QVERIFY(!shifts.hasOpenShift());

        m_backend.server.stop();
        const ShiftRecord opened = await(shifts.open("D", countOf({{"100", 3}})));
        QTest::qWait(5);
        await(shifts.addEntry(ShiftEntry::Kind::CashIn, 5000, "Change"));
        QTest::qWait(5);
        await(shifts.close(opened.id, countOf({{"100", 3}, {"50", 1}})));
        const QList<QueuedSale> rows = queue.rows();
        QCOMPARE(rows.size(), 3);

        QVERIFY2(m_backend.server.restart(), qPrintable(m_backend.error()));
        await(queue.sendAll());
        QCOMPARE(queue.unsentCount(), 0);
        const QJsonArray listed = await(m_backend.client.get("/shifts")).toArray();
        QCOMPARE(listed.size(), 1);
        const auto onBackend = ShiftRecord::fromJson(listed.first().toObject());
        QVERIFY(onBackend && !onBackend->open);
        QCOMPARE(onBackend->till, QString("D"));
        QCOMPARE(onBackend->openedAt, rows[0].soldAt.toUTC());
        QCOMPARE(onBackend->entries.size(), 1);
        QCOMPARE(onBackend->entries[0].at, rows[1].soldAt.toUTC());
        QCOMPARE(onBackend->closedAt, rows[2].soldAt.toUTC());
        QCOMPARE(*onBackend->report.difference, qint64(0));
    }
};

QTEST_GUILESS_MAIN(ShiftsBackend)
#include "tst_shiftsbackend.moc"
