// What shelf labels cost for the 20,000-product demo shop:
// - the label dialog judging every product's barcode on a sheet (once a sheet, then kept),
// - one full sheet of 65 drawn as an image (what a preview or the tests do),
// - ten sheets written as a PDF,
// - the thermal printer's bytes for 100 labels.
#include "labels/Ean13.h"
#include "labels/ShelfLabels.h"
#include "labels/ThermalLabels.h"

#include <QGuiApplication>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
QList<ShelfLabels::Content> labels(int count)
{
    QList<ShelfLabels::Content> out;
    out.reserve(count);
    for (int i = 1; i <= count; ++i)
        out.append({QStringLiteral("Product %1, %2 pack family size").arg(i).arg(1 + i % 12),
                    QStringLiteral("₹%1.00").arg(10 + i % 500),
                    i % 2 ? Ean13::inStoreCode(i) : QStringLiteral("SKU-%1").arg(i)});
    return out;
}

ShelfLabels::Run run(int count)
{
    return {*LabelSheet::byId(QStringLiteral("L7651")), labels(count)};
}

void tallyWholeShop(benchmark::State &state)
{
    const ShelfLabels::Run r = run(20000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShelfLabels::tally(r));
}
BENCHMARK(tallyWholeShop)->Unit(benchmark::kMillisecond);

void sheetImage(benchmark::State &state)
{
    const ShelfLabels::Run r = run(65);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShelfLabels::pageImage(r, 0, 300));
}
BENCHMARK(sheetImage)->Unit(benchmark::kMillisecond);

void tenSheetsPdf(benchmark::State &state)
{
    const ShelfLabels::Run r = run(650);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShelfLabels::pdf(r));
}
BENCHMARK(tenSheetsPdf)->Unit(benchmark::kMillisecond);

void thermalHundred(benchmark::State &state)
{
    const QList<ShelfLabels::Content> l = labels(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(ThermalLabels::document(l, EscPos::Format::ofColumns(32)));
}
BENCHMARK(thermalHundred)->Unit(benchmark::kMillisecond);
} // namespace

QUIVO_BENCHMARK_MAIN(QGuiApplication)
