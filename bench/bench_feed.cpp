// Two things the backend can make large, each against the plain way it used to be done:
// - a notification pushed into a feed of 10,000: a new one (to the front), and an update that
//   moves one to another place; the plain rule copied, searched and re-sorted the whole feed on
//   every push, turning each date into a local date-time on every comparison;
// - a held order of 500 items restored into the cart against a catalogue of 20,000 products;
//   each item used to be looked up by a search of the whole catalogue.
// The notification feed with its list model attached is measured too: the model's diff is
// linear in the feed.
#include "lists/NotificationListModel.h"
#include "models/AppNotification.h"
#include "pos/CartProvider.h"
#include "providers/NotificationProvider.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <algorithm>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
constexpr int kFeed = 10000;
constexpr int kCatalogue = 20000;
constexpr int kHeldItems = 500;

class SilentChannel : public NotificationSocketService {
public:
    void connect(QString, Handlers) override {}
    void disconnect() override {}
};

const QDateTime kStart(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);

AppNotification notification(int id, qint64 minutes, bool dated = true)
{
    QJsonObject json{{"_id", QStringLiteral("n%1").arg(id)}, {"type", "low_stock"}, {"title", "Low stock alert"},
                     {"message", "3 products are at or below their alert level"}, {"isRead", id % 3 == 0}};
    if (dated)
        json.insert("updatedAt", kStart.addSecs(minutes * 60).toString(Qt::ISODateWithMs));
    return AppNotification::fromJson(json);
}

// A feed of kFeed dated notifications, in order.
// The feed holders talk to no server here.
ApiService api;

void fill(NotificationProvider &provider)
{
    QRandomGenerator rng(7);
    for (int i = 0; i < kFeed; ++i)
        provider._upsertNotification(notification(i, rng.bounded(500000)));
}

void BM_NotificationPushNew(benchmark::State &state)
{
    NotificationProvider provider{api, std::make_unique<SilentChannel>()};
    fill(provider);
    int id = kFeed;
    for (auto _ : state) {
        provider._upsertNotification(notification(id, 500000 + id));
        ++id;
    }
    state.counters["feed"] = double(provider.notifications().size());
}
BENCHMARK(BM_NotificationPushNew)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_NotificationPushMove(benchmark::State &state)
{
    NotificationProvider provider{api, std::make_unique<SilentChannel>()};
    fill(provider);
    QRandomGenerator rng(11);
    for (auto _ : state)
        provider._upsertNotification(notification(int(rng.bounded(kFeed)), rng.bounded(500000)));
    state.counters["feed"] = double(provider.notifications().size());
}
BENCHMARK(BM_NotificationPushMove)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_NotificationPushUndated(benchmark::State &state)
{
    NotificationProvider provider{api, std::make_unique<SilentChannel>()};
    fill(provider);
    int id = kFeed;
    for (auto _ : state)
        provider._upsertNotification(notification(id++, 0, false));
    state.counters["feed"] = double(provider.notifications().size());
}
BENCHMARK(BM_NotificationPushUndated)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_NotificationPushMoveWithListModel(benchmark::State &state)
{
    NotificationProvider provider{api, std::make_unique<SilentChannel>()};
    fill(provider);
    NotificationListModel model(&provider);
    QRandomGenerator rng(11);
    for (auto _ : state)
        provider._upsertNotification(notification(int(rng.bounded(kFeed)), rng.bounded(500000)));
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(BM_NotificationPushMoveWithListModel)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The plain rule, as a push used to apply it.
void plainUpsert(QList<AppNotification> &feed, const AppNotification &n)
{
    QList<AppNotification> list = feed;
    const auto same = std::find_if(list.begin(), list.end(), [&](const AppNotification &o) { return o.id == n.id; });
    if (same != list.end())
        *same = n;
    else
        list.prepend(n);
    std::stable_sort(list.begin(), list.end(), [](const AppNotification &a, const AppNotification &b) {
        return a.isActive != b.isActive ? a.isActive : a.sortDate() > b.sortDate();
    });
    feed = list;
}

void BM_NotificationPushPlainRule(benchmark::State &state)
{
    NotificationProvider provider{api, std::make_unique<SilentChannel>()};
    fill(provider);
    QList<AppNotification> feed = provider.notifications();
    QRandomGenerator rng(11);
    const bool undated = state.range(0) == 1;
    for (auto _ : state)
        plainUpsert(feed, notification(int(rng.bounded(kFeed)), rng.bounded(500000), !undated));
}
BENCHMARK(BM_NotificationPushPlainRule)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

QList<PosProduct> catalogue()
{
    QList<PosProduct> products;
    products.reserve(kCatalogue);
    for (int i = 0; i < kCatalogue; ++i)
        products << PosProduct(QStringLiteral("6b1fd7df%1").arg(i, 16, 16, QLatin1Char('0')), QStringLiteral("Product %1").arg(i),
                               QStringLiteral("P-%1").arg(i), {}, 10 + i % 500, {}, QStringLiteral("Staples"), 1000, 5);
    return products;
}

QJsonObject heldOrder(const QList<PosProduct> &products)
{
    QRandomGenerator rng(3);
    QJsonArray items;
    for (int i = 0; i < kHeldItems; ++i) {
        const PosProduct &p = products[int(rng.bounded(kCatalogue))];
        items.append(QJsonObject{{"product", p.id()}, {"name", p.name()}, {"qty", 1 + int(rng.bounded(5))}, {"price", p.price()}});
    }
    return QJsonObject{{"_id", "h1"}, {"status", "hold"}, {"orderItems", items}};
}

void BM_RestoreHeldOrder(benchmark::State &state)
{
    const QList<PosProduct> products = catalogue();
    const QJsonObject order = heldOrder(products);
    for (auto _ : state) {
        CartProvider cart;
        cart.restoreHeldOrder(order, products);
        benchmark::DoNotOptimize(cart.total());
    }
}
BENCHMARK(BM_RestoreHeldOrder)->Unit(benchmark::kMillisecond);

// What the restore used to spend on finding the items: one search of the catalogue each.
void BM_HeldOrderLookupBySearch(benchmark::State &state)
{
    const QList<PosProduct> products = catalogue();
    const QJsonArray items = heldOrder(products).value("orderItems").toArray();
    for (auto _ : state) {
        int found = 0;
        for (const QJsonValue &item : items) {
            const QString id = item.toObject().value("product").toString();
            for (const PosProduct &p : products) {
                if (p.id() == id) {
                    ++found;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_HeldOrderLookupBySearch)->Unit(benchmark::kMillisecond);

} // namespace

QUIVO_BENCHMARK_MAIN(QCoreApplication)
