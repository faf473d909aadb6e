// The till opened from the catalogue saved on this machine, at 20,000 products in 40
// categories: from the till asking for the saved copy to a screenful of cards read back from its
// grid (the goal: within 300 ms). Beside it, the saving of that catalogue: the time the till's
// thread spends handing it over (the goal: nothing it would notice) and the time until the copy
// is on disk, on the worker.
#include "pos/CartProvider.h"
#include "pos/CategoryStripModel.h"
#include "pos/TillCardsModel.h"
#include "pos/TillCatalogueView.h"
#include "providers/ProductProvider.h"
#include "services/ApiService.h"
#include "store/CatalogueCopy.h"
#include "store/ShopDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
constexpr int kProducts = 20000;
constexpr int kCategories = 40;
constexpr int kVisibleCards = 48;

// The shape the reference backend sends, with names that repeat as a shop's do.
QList<QJsonObject> catalogue()
{
    static const char *const words[] = {"Masala", "Tea", "Basmati", "Rice", "Toor", "Dal", "Ghee", "Sugar",
                                        "Salt", "Atta", "Biscuit", "Soap", "Oil", "Paneer", "Curd", "Bread"};
    QList<QJsonObject> out;
    out.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i) {
        QRandomGenerator rng(quint32(7 + i));
        const QString name = QStringLiteral("%1 %2 %3g")
                                 .arg(QLatin1String(words[rng.bounded(16)]), QLatin1String(words[rng.bounded(16)]))
                                 .arg(50 * (1 + rng.bounded(20)));
        const QString category = QStringLiteral("Category %1").arg(rng.bounded(kCategories));
        out.append(QJsonObject{
            {QStringLiteral("_id"), QStringLiteral("6b3b7bc0%1").arg(i, 16, 16, QLatin1Char('0'))},
            {QStringLiteral("user"), QStringLiteral("6b3b7bc09b30bdc1a7fc95dc")},
            {QStringLiteral("name"), name},
            {QStringLiteral("description"), name + QString::fromUtf8(" – ") + category},
            {QStringLiteral("productCode"), QStringLiteral("P-%1").arg(i + 1)},
            {QStringLiteral("sku"), QString::number(890000100000LL + 7 * i)},
            {QStringLiteral("price"), 10 + rng.bounded(500)},
            {QStringLiteral("costPrice"), 8.0 + rng.bounded(4000) / 10.0},
            {QStringLiteral("gstRate"), (i % 4) * 6},
            {QStringLiteral("hsnCode"), QStringLiteral("0902")},
            {QStringLiteral("stock"), int(rng.bounded(400))},
            {QStringLiteral("lowStockAlert"), 10},
            {QStringLiteral("trackStock"), true},
            {QStringLiteral("category"), category},
            {QStringLiteral("sale_unit"), QStringLiteral("Piece (pc)")},
            {QStringLiteral("image"), QStringLiteral("/uploads/c%1-%2.png").arg(i % kCategories).arg(i, 8, 16, QLatin1Char('0'))},
            {QStringLiteral("createdAt"), QStringLiteral("2026-09-06T11:00:16.113Z")},
            {QStringLiteral("updatedAt"), QStringLiteral("2026-11-28T11:00:16.113Z")},
        });
    }
    return out;
}

QList<QJsonObject> categories()
{
    QList<QJsonObject> out;
    for (int i = 0; i < kCategories; ++i)
        out.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("c%1").arg(i)},
                               {QStringLiteral("slug"), QStringLiteral("c-%1").arg(i)},
                               {QStringLiteral("name"), QStringLiteral("Category %1").arg(i)}});
    return out;
}

void waitForSave(CatalogueCopy &copy)
{
    QEventLoop loop;
    QObject::connect(&copy, &CatalogueCopy::saved, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Shop {
    QTemporaryDir dir;
    std::unique_ptr<ShopDatabase> db = ShopDatabase::open(dir.path(), QStringLiteral("bench"), {CatalogueCopy::schema()});
    CatalogueCopy copy;
    Shop()
    {
        copy.setDatabase(db.get());
        copy.saveCatalogue(PackedRecord::packAll(catalogue()), categories(), QDateTime::currentDateTimeUtc());
        waitForSave(copy);
    }
};

// The till as it opens: its lists exist (empty) when the saved catalogue is asked for.
void BM_TillOpensFromDisk(benchmark::State &state)
{
    Shop shop;
    ApiService api;
    ProductProvider products(api);
    products.setDiskCopy(&shop.copy);
    TillCatalogueView controller;
    CartProvider cart;
    TillCardsModel grid(&controller, &products, &cart);
    CategoryStripModel strip(&controller, &products);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const bool opened = QCoro::waitFor(products.openFromDisk());
        for (int row = 0; row < std::min(kVisibleCards, grid.rowCount()); ++row)
            for (int role = TillCardsModel::ProductIdRole; role <= TillCardsModel::ProductRole; ++role)
                benchmark::DoNotOptimize(grid.data(grid.index(row), role));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!opened || grid.rowCount() < kVisibleCards)
            state.SkipWithError("the saved catalogue was not shown");
        state.PauseTiming();
        products.clear();
        state.ResumeTiming();
    }
    state.counters["products"] = double(kProducts);
}
BENCHMARK(BM_TillOpensFromDisk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// Saving the whole catalogue: `till_ms` is what the till's thread spends; the time is until
// the copy is committed on the worker.
void BM_CatalogueSaved(benchmark::State &state)
{
    Shop shop;
    const QList<PackedRecord> records = PackedRecord::packAll(catalogue());
    const QList<QJsonObject> listed = categories();
    double tillMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        shop.copy.saveCatalogue(records, listed, QDateTime::currentDateTimeUtc());
        tillMs += double(clock.nsecsElapsed()) / 1e6;
        waitForSave(shop.copy);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["till_ms"] = benchmark::Counter(tillMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CatalogueSaved)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

QUIVO_BENCHMARK_MAIN(QCoreApplication)
