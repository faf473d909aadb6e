// What a busy month's GSTR-1 files cost to build: 30,000 sales of one to five lines at mixed
// rates, one in ten to a registered buyer, one in seventeen returned (the files only; fetching
// the register is the backend's time). Here: 30,000 in about 0.4 s, 1,000 in 12 ms.
#include "models/Gstr1.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
// Sale i has 1 + i % 5 lines, and line k takes rate and code k, so a five-line sale covers all
// five rates. Sums are kept in whole paise and divided by 100 only for the JSON. Sale 2: lines of
// 2550, 10200 and 22950 paise at 0, 5 and 12% give 35700 plus 3264 tax, a total of 389.64.
Gstr1::Input month(int count)
{
    const double rates[] = {0, 5, 12, 18, 28};
    const char *codes[] = {"0401", "0902", "1905", "3401", "8528"};
    Gstr1::Input in;
    in.seller = TaxInvoice::Seller::fromUser({{"shopState", "29"}, {"gstin", "29AAGCB7383J1Z4"}});
    in.month = QDate(2026, 12, 1);
    in.customers.insert("c1", {"Ravi Traders", "29AABCR1234K1ZD"});
    for (int i = 0; i < count; ++i) {
        QJsonArray items;
        qint64 taxPaise = 0, itemsPaise = 0;
        for (int k = 0; k < 1 + i % 5; ++k) {
            const qint64 price = 2550 * (k + 1);
            items.append(QJsonObject{{"product", QStringLiteral("p%1").arg(k)}, {"name", QStringLiteral("Item %1").arg(k)},
                                     {"qty", 1 + k}, {"price", price / 100.0}, {"gstRate", rates[k]}, {"hsnCode", codes[k]}});
            itemsPaise += price * (1 + k);
            // Prices are before tax; each line's tax is rounded to the nearest paisa before it is
            // added.
            taxPaise += qint64(price * (1 + k) * rates[k] / 100 + 0.5);
        }
        // Days stop at 28 and hours at 17 UTC, so every sale falls inside in.month and before the
        // return date below.
        QJsonObject o{{"_id", QStringLiteral("o%1").arg(i)},
                      {"status", i % 17 == 0 ? "returned" : "completed"},
                      {"createdAt", QStringLiteral("2026-12-%1T%2:%3:00.000Z").arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                        .arg(i % 18, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))},
                      {"invoiceNo", QStringLiteral("A/2026-27/%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
                      {"orderItems", items}, {"taxPrice", taxPaise / 100.0}, {"totalPrice", (itemsPaise + taxPaise) / 100.0}};
        if (i % 17 == 0) {
            o.insert("returnedAt", "2026-12-29T06:00:00.000Z");
            // Returned sales are numbered without gaps: sale 0 gets 0001, sale 17 gets 0002.
            o.insert("creditNoteNo", QStringLiteral("A-CN/26-27/%1").arg(i / 17 + 1, 4, 10, QLatin1Char('0')));
        }
        // The id must match the key in in.customers, which holds the buyer's GSTIN.
        if (i % 10 == 0)
            o.insert("customer", "c1");
        in.orders.append(o);
    }
    return in;
}

void buildMonth(benchmark::State &state)
{
    const Gstr1::Input in = month(int(state.range(0)));
    for (auto _ : state) {
        const Gstr1::Result r = Gstr1::build(in);
        benchmark::DoNotOptimize(r.files.size());
    }
    // Reports sales per second, which makes the runs of 1,000 and 30,000 comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(buildMonth)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);
} // namespace

QUIVO_BENCHMARK_MAIN(QCoreApplication)
