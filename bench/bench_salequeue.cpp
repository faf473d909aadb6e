// Keeping a sale on disk when the backend is away: the insert and its durable commit
// (synchronous=FULL in WAL mode), one sale per sample, as the till does it before the receipt.
// Reported as p50/p95 over the samples. QUIVO_BENCH_DIR picks the disk (default: the temp folder).
#include "services/ApiService.h"
#include "services/OrderedJson.h"
#include "store/SaleQueue.h"
#include <QCoreApplication>
#include <QSqlQuery>
#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// The figures agree with one another: five lines of 2 at 45.5 make 455, 18% of that is 81.9, and
// the total and the paid amount are both 536.9. Change one and the others must follow.
OrderedJson fiveLineSale()
{
    QList<OrderedJson> items;
    for (int i = 0; i < 5; ++i)
        items << OrderedJson()
                     .add(QStringLiteral("name"), QStringLiteral("Product %1 with a longer name").arg(i))
                     .add(QStringLiteral("qty"), 2)
                     .add(QStringLiteral("price"), 45.5)
                     .add(QStringLiteral("product"), QStringLiteral("6650a1b2c3d4e5f6a7b8c9%1").arg(i, 2, 10, QLatin1Char('0')))
                     .add(QStringLiteral("gstRate"), 18)
                     .add(QStringLiteral("hsnCode"), QStringLiteral("0902"));
    return OrderedJson()
        .add(QStringLiteral("orderItems"), items)
        .add(QStringLiteral("itemsPrice"), 455)
        .add(QStringLiteral("taxPrice"), 81.9)
        .add(QStringLiteral("discountPrice"), 0)
        .add(QStringLiteral("totalPrice"), 536.9)
        .add(QStringLiteral("paymentMethod"), QStringLiteral("Cash"))
        .add(QStringLiteral("payedAmount"), 536.9)
        .add(QStringLiteral("creditUsed"), 0)
        .add(QStringLiteral("status"), QStringLiteral("completed"))
        .add(QStringLiteral("customerInfo"), OrderedJson().add(QStringLiteral("name"), QStringLiteral("Customer")).add(QStringLiteral("phone"), QString()))
        .add(QStringLiteral("invoiceNo"), QStringLiteral("A/2026-27/00042"));
}

// Takes the nearest rank in a sorted copy, so the caller's samples keep their order. With 500
// samples, p = 0.95 gives 0.95 * 499 + 0.5 = 474.55, hence index 474. An empty list returns 0
// before size() - 1 could wrap round.
double percentile(const std::vector<double> &v, double p)
{
    std::vector<double> s(v);
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[std::min(s.size() - 1, size_t(p * double(s.size() - 1) + 0.5))];
}

void BM_EnqueueDurable(benchmark::State &state)
{
    const QString base = qEnvironmentVariable("QUIVO_BENCH_DIR");
    // QTemporaryDir fills in the XXXXXX and creates only that last folder, so a base given by the
    // variable must already exist. Declared before the database, the folder is removed after the
    // database handle is gone.
    QTemporaryDir dir(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/queue-bench-XXXXXX") : base + QStringLiteral("/queue-bench-XXXXXX"));
    auto db = ShopDatabase::open(dir.path(), QStringLiteral("bench"), {SaleQueue::schema()});
    ApiService api;
    SaleQueue queue(api);
    queue.setDatabase(db.get());
    const OrderedJson body = fiveLineSale();
    std::vector<double> ms;
    for (auto _ : state) {
        // Each sample gets its own id, while body and invoice number repeat. The entry is built
        // before the clock starts, so its cost stays out of the figure.
        const SaleQueue::Entry entry{QueuedSale::Kind::Sale, QUuid::createUuid().toString(QUuid::WithoutBraces), QString(),
                                     body, QStringLiteral("A/2026-27/00042"), QDateTime::currentDateTime()};
        const auto start = std::chrono::steady_clock::now();
        const bool kept = queue.enqueue(entry);
        const auto end = std::chrono::steady_clock::now();
        if (!kept)
            state.SkipWithError("not written");
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        // SetIterationTime takes seconds, whereas the list for the percentiles holds milliseconds.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["max_ms"] = percentile(ms, 1.0);
}
// The fixed count gives the percentiles 500 samples on every run. UseManualTime makes the reported
// time the one handed over in the loop, not the whole loop body.
BENCHMARK(BM_EnqueueDurable)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening a shop's file holds its check of the whole file (quick_check): with a catalogue of
// 20,000 products of ~500 bytes each beside the queue, what that costs at every start.
void BM_OpenLargeShop(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        // The inner block ends the seeding handle's life before the first timed open.
        auto db = ShopDatabase::open(dir.path(), QStringLiteral("bench"), {SaleQueue::schema()});
        // One transaction spans all the inserts; otherwise SQLite would commit each of the 20,000
        // rows separately.
        db->transaction(ShopDatabase::Commit::Normal, [](QSqlDatabase &conn) {
            QSqlQuery q(conn);
            if (!q.exec(QStringLiteral("CREATE TABLE products (id TEXT PRIMARY KEY, record BLOB)")))
                return false;
            q.prepare(QStringLiteral("INSERT INTO products VALUES (?, ?)"));
            const QByteArray record(500, 'x');
            for (int i = 0; i < 20000; ++i) {
                // Values bind by position, id first, and the count starts again after each exec,
                // so one prepared statement serves every row.
                q.addBindValue(QStringLiteral("p%1").arg(i));
                q.addBindValue(record);
                if (!q.exec())
                    return false;
            }
            return true;
        });
    }
    for (auto _ : state) {
        // The handle dies at the end of each pass, so the time covers letting it go as well as
        // opening.
        auto db = ShopDatabase::open(dir.path(), QStringLiteral("bench"), {SaleQueue::schema()});
        benchmark::DoNotOptimize(db.get());
    }
}
BENCHMARK(BM_OpenLargeShop)->Unit(benchmark::kMillisecond);

} // namespace

QUIVO_BENCHMARK_MAIN(QCoreApplication)
