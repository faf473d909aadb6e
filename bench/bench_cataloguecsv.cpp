// What the catalogue CSV costs for the 20,000-product demo shop:
// - the export file written from every product,
// - that file read and every line checked against the same catalogue (the round trip: every
//   line is already there),
// - a file of 20,000 new products checked (every line goes through the editor's rules).
#include "catalogue/CatalogueCsv.h"

#include <QCoreApplication>
#include <QJsonObject>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
QList<QJsonObject> catalogue(int count, int offset = 0)
{
    QList<QJsonObject> list;
    list.reserve(count);
    for (int i = offset; i < offset + count; ++i)
        list.append(QJsonObject{{"_id", QStringLiteral("p%1").arg(i)},
                                {"name", QStringLiteral("Product %1, %2 pack").arg(i).arg(1 + i % 12)},
                                {"description", i % 5 ? QString() : QStringLiteral("Shelf \"B\"\nrow %1").arg(i % 40)},
                                {"productCode", QStringLiteral("P-%1").arg(i + 1)},
                                {"sku", QStringLiteral("89%1").arg(10000000 + i)},
                                {"price", 10 + (i % 500) * 1.25}, {"costPrice", 8 + (i % 500)}, {"stock", i % 90},
                                {"category", QStringLiteral("Category %1").arg(i % 40)},
                                {"sale_unit", i % 3 ? "Piece (pc)" : "Kilogram (kg)"}, {"gstRate", i % 2 ? 5 : 18},
                                {"lowStockAlert", 10}, {"trackStock", i % 11 != 0}});
    return list;
}

QList<QJsonObject> categories()
{
    QList<QJsonObject> list;
    for (int i = 0; i < 40; ++i)
        list.append(QJsonObject{{"_id", QStringLiteral("c%1").arg(i)}, {"slug", QStringLiteral("category-%1").arg(i)},
                                {"name", QStringLiteral("Category %1").arg(i)}});
    return list;
}

void BM_ExportBytes(benchmark::State &state)
{
    const QList<QJsonObject> shop = catalogue(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CatalogueCsv::exportBytes(shop));
}
BENCHMARK(BM_ExportBytes)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ReviewExportedFile(benchmark::State &state)
{
    const QList<QJsonObject> shop = catalogue(int(state.range(0)));
    const QByteArray file = CatalogueCsv::exportBytes(shop);
    const QList<QJsonObject> cats = categories();
    for (auto _ : state) {
        const CatalogueCsv::Review review = CatalogueCsv::review(CatalogueCsv::read(file), shop, cats);
        if (review.already.size() != shop.size())
            state.SkipWithError("the round trip found new lines");
    }
}
BENCHMARK(BM_ReviewExportedFile)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ReviewNewProducts(benchmark::State &state)
{
    const QList<QJsonObject> shop = catalogue(int(state.range(0)));
    const QByteArray file = CatalogueCsv::exportBytes(catalogue(int(state.range(0)), int(state.range(0))));
    const QList<QJsonObject> cats = categories();
    for (auto _ : state) {
        const CatalogueCsv::Review review = CatalogueCsv::review(CatalogueCsv::read(file), shop, cats);
        if (review.accepted.size() != shop.size())
            state.SkipWithError("lines of new products were not accepted");
    }
}
BENCHMARK(BM_ReviewNewProducts)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
} // namespace

QUIVO_BENCHMARK_MAIN(QCoreApplication)
