// How soon the dashboard is ready for a large shop, against the reference backend on loopback,
// set beside one backend round trip. A timing tool, not a test:
//   dashboard_at_scale [products] [customers] [days]     (default 20000 10000 90; seeding takes minutes)
// Reported, as medians of several runs after a warm-up:
//   - each of the dashboard's four requests alone, and the slowest of them (one round trip);
//   - the four as the dashboard sends them, all at once;
//   - the dashboard page opened in an offscreen window: built (its load sent), then its
//     figures drawn.
#include "ReferenceServer.h"
#include "UiHarness.h"
#include "dashboard/DashboardRules.h"
#include "models/AnalyticsModels.h"
#include "providers/AnalyticsProvider.h"
#include "providers/AuthProvider.h"
#include "services/ApiService.h"
#include "services/OrderedJson.h"

#include <QElapsedTimer>
#include <QApplication>
#include <algorithm>
#include <cstdio>

namespace {
constexpr int kRuns = 7;

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

template<typename F>
qint64 medianOf(F run)
{
    run(); // warm-up: the server's statement cache and the JIT
    QList<qint64> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        times << t.elapsed();
    }
    return median(times);
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the charts draw with widget classes
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const auto arg = [&](int i, const char *fallback) { return QString::fromLocal8Bit(argc > i ? argv[i] : fallback); };
    const QString products = arg(1, "20000"), customers = arg(2, "10000"), days = arg(3, "90");

    ReferenceServer server;
    const auto shop = server.seedShop({"--products", products, "--customers", customers, "--days", days});
    if (!shop || !server.start()) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.error()));
        return 1;
    }
    std::printf("%s\n", qPrintable(shop->summary));

    MemoryStore prefs;
    MemoryCredentialStore credentials;
    ApiService api;
    api.token().setStore(&credentials);
    prefs.setValue("api_server_base_url", server.url());
    await(api.hydrateFromPrefs(&prefs));
    AuthProvider auth(api, &prefs, nullptr);
    await(auth.login(shop->email, shop->password));
    const QString userId = auth.userId().value_or(QString());

    const auto body = [&] { return OrderedJson().add(QStringLiteral("userId"), userId); };
    const QString salesPath = AnalyticsProvider::salesPath(QDateTime::currentDateTime());
    struct Request { const char *name; std::function<void()> run; };
    const QList<Request> requests{
        {"profit", [&] { await(api.post(QStringLiteral("/analytics/profit"), body())); }},
        {"top-selling", [&] { await(api.post(QStringLiteral("/analytics/top-selling"), body())); }},
        {"dead-stock", [&] { await(api.post(QStringLiteral("/analytics/dead-stock"), body())); }},
        {"month's sales", [&] { await(api.get(salesPath)); }},
    };
    qint64 slowest = 0, oneAfterAnother = 0;
    for (const Request &r : requests) {
        const qint64 ms = medianOf(r.run);
        slowest = std::max(slowest, ms);
        oneAfterAnother += ms;
        std::printf("%-34s %6lld ms\n", (QByteArray(r.name) + " alone").constData(), ms);
    }
    std::printf("%-34s %6lld ms\n", "one round trip (slowest alone)", slowest);
    std::printf("%-34s %6lld ms\n", "the four one after another", oneAfterAnother);

    AnalyticsProvider analytics{api};
    const qint64 together = medianOf([&] { await(analytics.fetchDashboardData(userId)); });
    const double sales = AnalyticsRecord::totalSales(analytics.profitData());
    std::printf("%-34s %6lld ms  (%.2fx one round trip)\n", "the four at once", together, double(together) / slowest);

    // The page itself: the session as the login left it, then the home page opened afresh
    // each run until its sales figure is drawn.
    QHash<QString, QVariant> signedIn = UiHarness::signedInPrefs(server.url(), QStringLiteral("admin"));
    signedIn.insert("userId", userId);
    signedIn.insert("user", prefs.value("user"));
    UiHarness::RunningApp window(signedIn, credentials.m_values.value("token"));
    const QString expected = DashboardRules::wholeRupees(sales);
    const auto figureShown = [&] {
        QObject *card = window.object(QStringLiteral("totalSalesCard"));
        return card && card->property("visible").toBool() && card->property("amount").toString() == expected;
    };
    if (!QTest::qWaitFor(figureShown, 60000)) {
        std::fprintf(stderr, "the dashboard never showed %s\n", qPrintable(expected));
        return 1;
    }
    // A new page starts its own load once it is built; it is ready when that load has come
    // back and been drawn. Both moments are taken, so the build and the wait show apart.
    AnalyticsProvider *shared = window.state().analytics();
    QList<qint64> built, drawn;
    for (int run = 0; run <= kRuns; ++run) {
        QElapsedTimer t;
        qint64 sent = -1;
        bool done = false;
        const auto watch = QObject::connect(shared, &AnalyticsProvider::changed, [&] {
            if (sent < 0 && shared->isLoading())
                sent = t.elapsed();
            done = sent >= 0 && !shared->isLoading();
        });
        t.start();
        window.state().navigator()->replaceAll(QStringLiteral("AppHomeScreen"));
        if (!QTest::qWaitFor([&] { return done; }, 60000))
            std::fprintf(stderr, "the dashboard did not finish loading\n");
        QObject::disconnect(watch);
        QSignalSpy swapped(&window.view, &QQuickWindow::frameSwapped);
        swapped.wait(5000);
        if (run > 0) { // the first is the warm-up
            built << sent;
            drawn << t.elapsed();
        }
    }
    const qint64 page = median(drawn);
    std::printf("%-34s %6lld ms\n", "dashboard page built, load sent", median(built));
    std::printf("%-34s %6lld ms  (%.2fx one round trip)\n", "dashboard figures drawn", page, double(page) / slowest);
    std::printf("%-34s %6lld ms  (%.2fx one round trip)\n", "  of which waiting and drawing", page - median(built),
                double(page - median(built)) / slowest);
    return 0;
}
