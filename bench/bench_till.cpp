// The till lays out its product grid on every pass: the catalogue index's search over the whole
// catalogue, then its sections in the till's order. 20,000 products in 40 categories,
// one-letter search.
#include "lists/CatalogueIndex.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {
constexpr int kProducts = 20000;
constexpr int kCategories = 40;

const char *const kWords[] = {"Masala", "Tea", "Basmati", "Rice", "Toor", "Dal", "Ghee", "Sugar", "Salt", "Atta",
                              "Biscuit", "Soap", "Oil", "Paneer", "Curd", "Bread", "Jam", "Coffee", "Noodles", "Chips"};

QString categoryName(int i)
{
    // Mixed case so the unlisted ones sort by code order.
    return (i % 3 == 0 ? QStringLiteral("category ") : QStringLiteral("Category ")) + QString::number(i);
}

QList<QJsonObject> makeCatalogue()
{
    QRandomGenerator rng(42);
    QList<QJsonObject> out;
    out.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i) {
        const QString name = QStringLiteral("%1 %2 %3g")
                                 .arg(QLatin1String(kWords[rng.bounded(20)]), QLatin1String(kWords[rng.bounded(20)]))
                                 .arg(50 * (1 + rng.bounded(20)));
        QJsonObject p;
        p.insert(QStringLiteral("_id"), QStringLiteral("65f0c0ffee%1").arg(i, 14, 16, QLatin1Char('0')));
        p.insert(QStringLiteral("user"), QStringLiteral("65f0aaaaaaaaaaaaaaaaaaaa"));
        p.insert(QStringLiteral("name"), name);
        p.insert(QStringLiteral("description"), QStringLiteral("Everyday item ") + QString::number(i));
        p.insert(QStringLiteral("productCode"), QStringLiteral("P-%1").arg(i + 1));
        p.insert(QStringLiteral("sku"), QStringLiteral("SKU%1").arg(890000 + i));
        p.insert(QStringLiteral("price"), 10.0 + rng.bounded(5000) / 10.0);
        p.insert(QStringLiteral("costPrice"), 8.0 + rng.bounded(4000) / 10.0);
        p.insert(QStringLiteral("gstRate"), (i % 4) * 6);
        p.insert(QStringLiteral("stock"), int(rng.bounded(200)));
        p.insert(QStringLiteral("lowStockAlert"), 10);
        p.insert(QStringLiteral("trackStock"), true);
        p.insert(QStringLiteral("category"), categoryName(int(rng.bounded(kCategories))));
        p.insert(QStringLiteral("sale_unit"), QStringLiteral("Piece (pc)"));
        p.insert(QStringLiteral("image"), QStringLiteral("/uploads/products/%1.jpg").arg(i));
        p.insert(QStringLiteral("createdAt"), QStringLiteral("2025-01-05T10:00:00.000Z"));
        p.insert(QStringLiteral("updatedAt"), QStringLiteral("2025-01-06T10:00:00.000Z"));
        out.append(p);
    }
    return out;
}

// The server lists 30 of the 40 categories (plus two without products).
QList<QJsonObject> makeCategoryRecords()
{
    QList<QJsonObject> out;
    for (int i = kCategories + 1; i >= 10; --i) {
        const QString name = categoryName(i);
        out.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("c%1").arg(i)},
                               {QStringLiteral("slug"), name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'))},
                               {QStringLiteral("name"), name}});
    }
    return out;
}

// Packed, as the holder keeps it.
const QList<PackedRecord> &catalogue()
{
    static const QList<PackedRecord> c = PackedRecord::packAll(makeCatalogue());
    return c;
}

const QList<QJsonObject> &categoryRecords()
{
    static const QList<QJsonObject> c = makeCategoryRecords();
    return c;
}

struct Till {
    CatalogueIndex index;
    QString query;
    void setSearchQuery(const QString &q) { query = q; }
};

void layout(Till &till, const QList<PackedRecord> &products)
{
    till.index.update(products);
    const QList<int> visible = till.index.matching(till.query);
    const auto sections = till.index.sections(visible, CatalogueIndex::SectionOrder::Listed, categoryRecords());
    benchmark::DoNotOptimize(sections.size());
    benchmark::DoNotOptimize(till.index.sectionNames(sections).size());
}

// Steady state: layout passes over an unchanged catalogue and search (scrolling, cart changes).
void BM_TillLayoutPass(benchmark::State &state)
{
    Till controller;
    controller.setSearchQuery(QStringLiteral("a"));
    layout(controller, catalogue());
    for (auto _ : state)
        layout(controller, catalogue());
}
BENCHMARK(BM_TillLayoutPass)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The first pass after a keystroke: search, sections and order computed anew.
void BM_TillLayoutAfterKeystroke(benchmark::State &state)
{
    Till controller;
    layout(controller, catalogue());
    bool flip = false;
    for (auto _ : state) {
        controller.setSearchQuery(flip ? QStringLiteral("a") : QStringLiteral("e"));
        flip = !flip;
        layout(controller, catalogue());
    }
}
BENCHMARK(BM_TillLayoutAfterKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Records that are new objects (as after a reload from the server).
QList<PackedRecord> deepCopy(const QList<PackedRecord> &records, bool changeStock)
{
    QList<PackedRecord> out;
    out.reserve(records.size());
    for (const PackedRecord &r : records) {
        QJsonObject copy = QJsonDocument::fromJson(QJsonDocument(r.toObject()).toJson(QJsonDocument::Compact)).object();
        if (changeStock)
            copy.insert(QStringLiteral("stock"), copy.value(QStringLiteral("stock")).toInt() + 1);
        out.append(PackedRecord(copy));
    }
    return out;
}

// The first pass after the product list loaded one more page of 20.
void BM_TillLayoutAfterPageAppended(benchmark::State &state)
{
    const QList<PackedRecord> base = catalogue().mid(0, kProducts - 20);
    const QList<PackedRecord> page = catalogue().mid(kProducts - 20);
    Till controller;
    controller.setSearchQuery(QStringLiteral("a"));
    layout(controller, base);
    for (auto _ : state) {
        state.PauseTiming();
        QList<PackedRecord> grown = base;
        grown.append(page);
        QList<PackedRecord> again = base; // back to the shorter list for the next round
        state.ResumeTiming();
        layout(controller, grown);
        state.PauseTiming();
        layout(controller, again);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TillLayoutAfterPageAppended)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The first pass after a reload whose records are new objects: equal ones (arg 0), or every
// stock figure changed (arg 1, everything converted again).
void BM_TillLayoutAfterReload(benchmark::State &state)
{
    const bool changed = state.range(0) != 0;
    const QList<PackedRecord> a = deepCopy(catalogue(), false);
    const QList<PackedRecord> b = deepCopy(catalogue(), changed);
    Till controller;
    controller.setSearchQuery(QStringLiteral("a"));
    layout(controller, a);
    bool flip = false;
    for (auto _ : state) {
        layout(controller, flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(BM_TillLayoutAfterReload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
