// What the sales register costs with 1,000 orders on screen (the goal: well within a frame):
// - the list model built from the server's answer and every card's texts read once (what a
//   fling from top to bottom asks),
// - a reload answering the same orders (rows kept, nothing re-read),
// - the accountant's CSV of the same orders.
#include "lists/OrderListModel.h"
#include "orders/OrdersScreenModel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
QJsonArray orders(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        QJsonArray items;
        for (int k = 0; k < 1 + i % 5; ++k)
            items.append(QJsonObject{{"name", QStringLiteral("Item %1").arg(k)}, {"qty", 1 + k}, {"price", 25.5 * (k + 1)}});
        QJsonObject o{{"_id", QStringLiteral("6761a0c2f1e4b2a9%1").arg(i, 8, 16, QLatin1Char('0'))},
                      {"status", i % 17 == 0 ? "returned" : "completed"},
                      {"paymentStatus", i % 7 == 0 ? "partial_paid" : "paid"},
                      {"paymentMethod", i % 3 == 0 ? "Online" : "Cash"},
                      {"createdAt", QStringLiteral("2026-12-%1T%2:%3:00.000Z").arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                        .arg(i % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))},
                      {"orderItems", items}, {"itemsPrice", 500.0 + i}, {"taxPrice", 90.0}, {"discountPrice", 0},
                      {"totalPrice", 590.0 + i}, {"payedAmount", 590.0 + i}, {"creditUsed", 0}};
        if (i % 4)
            o.insert("customerInfo", QJsonObject{{"name", QStringLiteral("Customer %1").arg(i % 300)},
                                                 {"phone", QStringLiteral("+9198%1").arg(10000000 + i)}});
        list.append(o);
    }
    return list;
}

void readAll(OrderListModel &model)
{
    const auto roles = model.roleNames().keys();
    for (int row = 0; row < model.rowCount(); ++row)
        for (int role : roles)
            if (role != OrderListModel::RecordRole)
                benchmark::DoNotOptimize(model.index(row).data(role));
}

// Arg 0: building only; 1: and every card's texts read once.
void BM_OrderListBuild(benchmark::State &state)
{
    const QJsonArray answer = orders(1000);
    for (auto _ : state) {
        OrderListModel model(nullptr);
        model.setOrders(answer);
        if (state.range(0))
            readAll(model);
    }
}
BENCHMARK(BM_OrderListBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_OrderListSameReload(benchmark::State &state)
{
    const QJsonArray answer = orders(int(state.range(0)));
    OrderListModel model(nullptr);
    model.setOrders(answer);
    for (auto _ : state) {
        // A reload's answer is parsed afresh: equal records, not shared ones.
        state.PauseTiming();
        const QJsonArray again = QJsonDocument::fromJson(QJsonDocument(answer).toJson()).array();
        state.ResumeTiming();
        model.setOrders(again);
    }
}
BENCHMARK(BM_OrderListSameReload)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_OrdersCsv(benchmark::State &state)
{
    const QJsonArray answer = orders(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(OrdersScreenModel::ordersCsv(answer, QDateTime()));
}
BENCHMARK(BM_OrdersCsv)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
} // namespace

QUIVO_BENCHMARK_MAIN(QCoreApplication)
