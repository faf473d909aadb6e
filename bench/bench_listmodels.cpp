// What the till's list models cost at 20,000 products in 40 categories, measured from the
// holder's notification to the last model having told its views (the till's grid and category
// strip both listen, and a view-sized window of cards is read back after each change):
// - a keystroke in the search field (the goal: within 4 ms),
// - a page of 50 or 200 products appended to the catalogue (the goal: inserted, not rebuilt),
// - a full reload of the catalogue, for comparison,
// - a product added to the cart,
// - the same keystroke, page and reload through the rows the till's list view draws, and a
//   keystroke in the product list's search through the rows its view draws.
// Beside the wall time, each reports `cpu_ms`: this thread's processor time over the same span,
// which a busy shared machine inflates less.
// The catalogue reaches ProductProvider the way it does in the app: as JSON from a server, here
// a small in-process one.
#include "pos/CategoryStripModel.h"
#include "pos/TillCardsModel.h"
#include "inventory/ProductListScreenModel.h"
#include "lists/SectionRowsModel.h"
#include "pos/CartProvider.h"
#include "pos/TillCatalogueView.h"
#include "providers/ProductProvider.h"
#include "services/ApiService.h"
#include "services/CredentialStore.h"
#include "services/KeyValueStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>

namespace {
constexpr int kProducts = 20000;
constexpr int kCategories = 40;
constexpr int kPage = 50;
constexpr int kVisibleCards = 48;
constexpr int kVisibleRows = 30;

const char *const kWords[] = {"Masala", "Tea", "Basmati", "Rice", "Toor", "Dal", "Ghee", "Sugar", "Salt", "Atta",
                              "Biscuit", "Soap", "Oil", "Paneer", "Curd", "Bread", "Jam", "Coffee", "Noodles", "Chips"};

qint64 threadCpuNanos()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

QString categoryName(int i)
{
    return (i % 3 == 0 ? QStringLiteral("category ") : QStringLiteral("Category ")) + QString::number(i);
}

// Product number i is always the same product.
QJsonObject product(int i, int stockOffset = 0)
{
    QRandomGenerator rng(quint32(42 + i));
    const QString name = QStringLiteral("%1 %2 %3g")
                             .arg(QLatin1String(kWords[rng.bounded(20)]), QLatin1String(kWords[rng.bounded(20)]))
                             .arg(50 * (1 + rng.bounded(20)));
    return QJsonObject{
        {QStringLiteral("_id"), QStringLiteral("65f0c0ffee%1").arg(i, 14, 16, QLatin1Char('0'))},
        {QStringLiteral("user"), QStringLiteral("65f0aaaaaaaaaaaaaaaaaaaa")},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), QStringLiteral("Everyday item ") + QString::number(i)},
        {QStringLiteral("productCode"), QStringLiteral("P-%1").arg(i + 1)},
        {QStringLiteral("sku"), QStringLiteral("SKU%1").arg(890000 + i)},
        {QStringLiteral("price"), 10.0 + rng.bounded(5000) / 10.0},
        {QStringLiteral("costPrice"), 8.0 + rng.bounded(4000) / 10.0},
        {QStringLiteral("gstRate"), (i % 4) * 6},
        {QStringLiteral("stock"), int(rng.bounded(200)) + stockOffset},
        {QStringLiteral("lowStockAlert"), 10},
        {QStringLiteral("trackStock"), true},
        {QStringLiteral("category"), categoryName(int(rng.bounded(kCategories)))},
        {QStringLiteral("sale_unit"), QStringLiteral("Piece (pc)")},
        {QStringLiteral("image"), QStringLiteral("/uploads/products/%1.jpg").arg(i)},
        {QStringLiteral("createdAt"), QStringLiteral("2025-01-05T10:00:00.000Z")},
        {QStringLiteral("updatedAt"), QStringLiteral("2025-01-06T10:00:00.000Z")},
    };
}

QByteArray productsJson(int first, int count, int stockOffset = 0)
{
    QJsonArray out;
    for (int i = first; i < first + count; ++i)
        out.append(product(i, stockOffset));
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// The server lists 30 of the 40 categories, plus two without products.
QByteArray categoriesJson()
{
    QJsonArray out;
    for (int i = kCategories + 1; i >= 10; --i)
        out.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("c%1").arg(i)},
                               {QStringLiteral("slug"), QStringLiteral("c-%1").arg(i)},
                               {QStringLiteral("name"), categoryName(i)}});
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// Answers GET requests with whatever `answer` gives for the path and query.
class Server : public QObject {
public:
    std::function<QByteArray(const QString &path, const QUrlQuery &query)> answer;

    Server()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(socket);
        const QUrl target(QStringLiteral("http://host") + QString::fromLatin1(line.value(1)));
        const QByteArray body = answer(target.path(), QUrlQuery(target));
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// The till as it stands with its lists, against a server whose first page is the whole
// catalogue and whose later pages bring kPage products each.
struct Till {
    Server server;
    MemoryStore prefs;
    MemoryCredentialStore credentials;
    ApiService api;
    int stockOffset = 0;
    int pageProducts = kPage;
    ProductProvider products{api};
    TillCatalogueView controller;
    CartProvider cart;
    std::unique_ptr<TillCardsModel> grid;
    std::unique_ptr<CategoryStripModel> strip;
    QElapsedTimer clock;
    qint64 cpuStart = 0;
    qint64 lastNanos = 0;
    qint64 lastCpuNanos = 0;

    explicit Till(bool withStrip = true)
    {
        server.answer = [this](const QString &path, const QUrlQuery &query) {
            if (path == QLatin1String("/api/categories"))
                return categoriesJson();
            const int page = query.queryItemValue(QStringLiteral("page")).toInt();
            return page == 1 ? productsJson(0, kProducts, stockOffset)
                             : productsJson(kProducts + (page - 2) * pageProducts, pageProducts);
        };
        api.token().setStore(&credentials);
        prefs.setValue(QStringLiteral("api_server_base_url"), server.url());
        QCoro::waitFor(api.hydrateFromPrefs(&prefs));
        QCoro::waitFor(products.fetchCategories(QStringLiteral("u1")));
        QCoro::waitFor(products.fetchProducts(true));

        // Timed from the first listener of each holder to the last.
        const auto start = [this] {
            clock.start();
            cpuStart = threadCpuNanos();
        };
        const auto stop = [this] {
            lastNanos = clock.nsecsElapsed();
            lastCpuNanos = threadCpuNanos() - cpuStart;
        };
        QObject::connect(&products, &ProductProvider::changed, start);
        QObject::connect(&controller, &TillCatalogueView::changed, start);
        QObject::connect(&cart, &CartProvider::changed, start);
        grid = std::make_unique<TillCardsModel>(&controller, &products, &cart);
        if (withStrip)
            strip = std::make_unique<CategoryStripModel>(&controller, &products);
        // A view reads the roles of the cards it shows after every change.
        const auto readVisible = [this] {
            for (int row = 0; row < std::min(kVisibleCards, grid->rowCount()); ++row)
                for (int role = TillCardsModel::ProductIdRole; role <= TillCardsModel::ProductRole; ++role)
                    benchmark::DoNotOptimize(grid->data(grid->index(row), role));
        };
        QObject::connect(grid.get(), &QAbstractItemModel::modelReset, readVisible);
        QObject::connect(grid.get(), &QAbstractItemModel::rowsInserted, readVisible);
        QObject::connect(&products, &ProductProvider::changed, stop);
        QObject::connect(&controller, &TillCatalogueView::changed, stop);
        QObject::connect(&cart, &CartProvider::changed, stop);
    }
    ~Till()
    {
        api.token().setStore(nullptr);
    }
    // Records the last span as this iteration's time.
    void report(benchmark::State &state)
    {
        state.SetIterationTime(double(lastNanos) / 1e9);
        cpuTotal += double(lastCpuNanos) / 1e6;
        state.counters["cpu_ms"] = benchmark::Counter(cpuTotal, benchmark::Counter::kAvgIterations);
    }
    double cpuTotal = 0;
};

// Typing "masala" and deleting it again, one keystroke per iteration; the empty search shows
// all 20,000 products. Arg: 1 with the category strip listening too.
void BM_GridKeystroke(benchmark::State &state)
{
    Till till(state.range(0) != 0);
    const QStringList keys = {QStringLiteral("m"),     QStringLiteral("ma"),  QStringLiteral("mas"),
                              QStringLiteral("masa"),  QStringLiteral("masal"), QStringLiteral("masala"),
                              QStringLiteral("masal"), QStringLiteral("masa"), QStringLiteral("mas"),
                              QStringLiteral("ma"),    QStringLiteral("m"),     QString()};
    int resets = 0;
    QObject::connect(till.grid.get(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    qsizetype k = 0;
    for (auto _ : state) {
        till.controller.setSearchQuery(keys[k]);
        k = (k + 1) % keys.size();
        till.report(state);
    }
    state.counters["resets"] = benchmark::Counter(resets, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GridKeystroke)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120)->Repetitions(5)->ReportAggregatesOnly(true);

// The rows the till's list view draws of its grid.
std::unique_ptr<QAbstractItemModel> drawnRows(TillCardsModel *grid)
{
    return std::unique_ptr<QAbstractItemModel>(grid->makeDrawnRows());
}

// What a view reads after a change: the cards of a screenful of rows.
void readScreenful(const QAbstractItemModel &rows)
{
    const int cards = rows.roleNames().key("cards");
    for (int r = 0; r < std::min(kVisibleRows, rows.rowCount()); ++r)
        benchmark::DoNotOptimize(rows.data(rows.index(r, 0), cards));
}

const QStringList kKeystrokes = {QStringLiteral("m"),     QStringLiteral("ma"),   QStringLiteral("mas"),
                                 QStringLiteral("masa"),  QStringLiteral("masal"), QStringLiteral("masala"),
                                 QStringLiteral("masal"), QStringLiteral("masa"), QStringLiteral("mas"),
                                 QStringLiteral("ma"),    QStringLiteral("m"),     QString()};

// The same keystrokes through the rows the till's list view draws: the grid's change, then
// the drawn rows worked out again (queued after the grid's signals) and a screenful of
// cards read, as the view does.
void BM_TillRowsKeystroke(benchmark::State &state)
{
    Till till(true);
    const std::unique_ptr<QAbstractItemModel> rows = drawnRows(till.grid.get());
    rows->setProperty("width", 768);
    QCoreApplication::processEvents();
    qsizetype k = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        till.controller.setSearchQuery(kKeystrokes[k]);
        QCoreApplication::processEvents();
        readScreenful(*rows);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        k = (k + 1) % kKeystrokes.size();
    }
}
BENCHMARK(BM_TillRowsKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120)->Repetitions(3)->ReportAggregatesOnly(true);

// A page (arg 0) or a full reload (arg 1) through the till's drawn rows: timed from the holder's
// notification to the rows laid out again and a screenful read. Arg 2: the page's size.
void BM_TillRowsPageOrReload(benchmark::State &state)
{
    Till till(true);
    till.pageProducts = int(state.range(1));
    const std::unique_ptr<QAbstractItemModel> rows = drawnRows(till.grid.get());
    rows->setProperty("width", 768);
    QCoreApplication::processEvents();
    int resets = 0;
    QObject::connect(rows.get(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    for (auto _ : state) {
        QCoro::waitFor(till.products.fetchProducts(state.range(0) != 0));
        QCoreApplication::processEvents();
        readScreenful(*rows);
        state.SetIterationTime(double(till.clock.nsecsElapsed()) / 1e9);
    }
    state.counters["resets"] = benchmark::Counter(resets, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = rows->rowCount();
}
BENCHMARK(BM_TillRowsPageOrReload)->Args({0, 200})->Args({1, 0})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// The same keystrokes in the product list's search: its sections, shortcuts and drawn rows
// worked out again, and a screenful of cards read.
void BM_ProductListRowsKeystroke(benchmark::State &state)
{
    Till till(false);
    // The catalogue is whole: a search asks for no more pages.
    till.pageProducts = 0;
    QCoro::waitFor(till.products.fetchProducts());
    ProductListScreenModel list;
    list.setProducts(&till.products);
    list.setWidth(1000);
    qsizetype k = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        list.setSearchText(kKeystrokes[k]);
        readScreenful(*list.rows());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        k = (k + 1) % kKeystrokes.size();
    }
}
BENCHMARK(BM_ProductListRowsKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60)->Repetitions(3)->ReportAggregatesOnly(true);

// A page of products arriving on top of 20,000 (the catalogue grows by one page per
// iteration). Args: 1 with the search "a" in the field; the page's size.
void BM_GridPageAppended(benchmark::State &state)
{
    Till till;
    till.pageProducts = int(state.range(1));
    if (state.range(0) != 0)
        till.controller.setSearchQuery(QStringLiteral("a"));
    int resets = 0;
    QObject::connect(till.grid.get(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    for (auto _ : state) {
        QCoro::waitFor(till.products.fetchProducts());
        till.report(state);
    }
    state.counters["resets"] = benchmark::Counter(resets, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = till.grid->rowCount();
}
BENCHMARK(BM_GridPageAppended)->Args({0, kPage})->Args({1, kPage})->Args({0, 200})->Args({1, 200})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

// A refresh that brings the 20,000 products back as new records: the same (arg 0) or every
// stock figure changed (arg 1). Timed: the refreshed list's arrival (the emptying before it is
// cheap and not counted).
void BM_GridFullReload(benchmark::State &state)
{
    Till till;
    for (auto _ : state) {
        till.stockOffset = state.range(0) != 0 ? till.stockOffset + 1 : 0;
        QCoro::waitFor(till.products.fetchProducts(true));
        till.report(state);
    }
}
BENCHMARK(BM_GridFullReload)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// One more unit of a product in the cart: the grid finds that product's card.
void BM_GridCartChange(benchmark::State &state)
{
    Till till;
    const PosProduct product = till.grid->productAt(till.grid->rowCount() / 2);
    for (auto _ : state) {
        // Once its whole stock is in the cart, the cart starts again (that change is timed too).
        if (!till.cart.addItem(product).isEmpty())
            till.cart.clearCart();
        till.report(state);
    }
}
BENCHMARK(BM_GridCartChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

QUIVO_BENCHMARK_MAIN(QCoreApplication)
