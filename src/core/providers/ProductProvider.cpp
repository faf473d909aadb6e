#include "providers/ProductProvider.h"
#include <QPointer>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroFuture>
#include "store/CatalogueCopy.h"
#include "providers/BusyGuard.h"
#include "errors/AppException.h"
#include "models/PosModels.h"
#include "models/ProductRecord.h"

#include <QDateTime>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QDebug>
#include <QSet>
#include <QUrl>

namespace {
// The catalogue it replaced, or the pages it was read from, are free now but kept by the
// allocator (much of it in the arena of the thread that read the saved copy): hand the empty
// pages back.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Throws before the caller has changed its lists, so an answer of the wrong shape leaves them as
// they were.
QJsonArray requireList(const QJsonValue &answer)
{
    if (!answer.isArray())
        throw ApiException(QStringLiteral("Unexpected response from server"));
    return answer.toArray();
}

QJsonObject requireObject(const QJsonValue &answer)
{
    if (!answer.isObject())
        throw ApiException(QStringLiteral("Unexpected response from server"));
    return answer.toObject();
}

// Entries that are not objects are dropped, so the result can be shorter than the array. Page
// loads therefore judge a full page by the raw array: 20 entries with one null among them still
// count as 20.
QList<QJsonObject> objectsOf(const QJsonArray &array)
{
    QList<QJsonObject> out;
    out.reserve(array.size());
    for (const QJsonValue &v : array)
        if (v.isObject())
            out.append(v.toObject());
    return out;
}

QList<PackedRecord> packedOf(const QJsonArray &array)
{
    QList<PackedRecord> out;
    out.reserve(array.size());
    for (const QJsonValue &v : array)
        if (v.isObject())
            out.append(PackedRecord(v.toObject()));
    return out;
}

// Keeps reserved characters from changing the path or query: a&b becomes a%26b and a/b becomes
// a%2Fb. The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
} // namespace

ProductProvider::ProductProvider(ApiService &api, QObject *parent) : QObject(parent), m_api(api) {}

QCoro::Task<void> ProductProvider::fetchProducts(bool refresh, std::optional<QString> userId)
{
    // Every refresh starts a new generation: a page load begun before it (first or next page)
    // is outdated when it answers and leaves the list, the page counter and the flags alone.
    if (refresh) {
        ++m_generation;
        m_fromDisk = false;
        m_currentPage = 1;
        m_hasMore = true;
        m_products.clear();
        m_isLoading = true;
        m_isRefreshing = true;
        m_isLoadingMore = false;
    } else {
        // While a refresh runs the next page is not known yet: the refresh decides it.
        if (!m_hasMore || m_isLoadingMore || m_isRefreshing)
            co_return;
        m_isLoadingMore = true;
    }
    const quint64 generation = m_generation;
    emit changed();

    QString path = QStringLiteral("/products?page=%1&limit=%2").arg(m_currentPage).arg(pageSize);
    if (userId)
        path += QString::fromLatin1("&userId=") + encoded(*userId);
    // A failure is raised only after the flags are cleared and listeners told.
    std::exception_ptr failure;
    // A page load may be left running on its own (see updateProduct): the provider may be gone
    // by the time the answer arrives.
    const QPointer<ProductProvider> self(this);
    QJsonValue answer;
    try {
        answer = co_await m_api.get(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (generation != m_generation) {
        if (failure)
            qDebug().noquote() << QString::fromLatin1("Fetch Products Error (superseded): ") + errorText(failure);
        co_return;
    }
    if (!failure) {
        try {
            const QJsonArray page = requireList(answer);
            if (page.size() < pageSize)
                m_hasMore = false;
            if (refresh) {
                m_products = packedOf(page);
            } else {
                QSet<QString> known;
                for (const PackedRecord &p : m_products)
                    known.insert(ProductRecord::id(p));
                for (const PackedRecord &p : packedOf(page))
                    if (!known.contains(ProductRecord::id(p)))
                        m_products.append(p);
            }
            m_currentPage += 1;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (refresh) {
        m_isLoading = false;
        m_isRefreshing = false;
    } else {
        m_isLoadingMore = false;
    }
    emit changed();
    if (failure) {
        qDebug().noquote() << QString::fromLatin1("Fetch Products Error: ") + errorText(failure);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> ProductProvider::joinAllPages()
{
    const QPointer<ProductProvider> self(this);
    while (self && m_allRun) {
        // The local pointer keeps the run and its outcome readable after fetchAllPages has reset
        // m_allRun.
        const std::shared_ptr<AllPagesRun> run = m_allRun;
        // The signal does not say which run ended, so the run's own flag is checked again after
        // each wake-up.
        while (self && !run->done)
            co_await qCoro(this, &ProductProvider::allPagesSettled);
        if (!self)
            co_return;
        // A newer load took over from the one joined: its outcome is the one that counts.
        if (m_allRun && m_allRun != run)
            continue;
        if (run->failure)
            std::rethrow_exception(run->failure);
        co_return;
    }
}

QCoro::Task<void> ProductProvider::fetchAllPages(std::optional<QString> userId, bool replace, int limit, int inFlight)
{
    // Two loads appending into one list would add every product twice.
    if (!replace && m_allRun && m_allRun->generation == m_generation) {
        co_await joinAllPages();
        co_return;
    }
    limit = qMax(1, limit);
    inFlight = qMax(1, inFlight);
    const QPointer<ProductProvider> self(this);
    if (replace) // the new list supersedes whatever paging ran before
        ++m_generation;
    const quint64 generation = m_generation;
    const auto run = std::make_shared<AllPagesRun>();
    run->generation = generation;
    m_allRun = run;
    ++m_loadingAll;
    emit changed();

    QSet<QString> known;
    qsizetype knownSize = -1; // the list's size when `known` was last made from it
    const auto refreshKnown = [&] {
        // A next page loaded beside this one may have grown the list meanwhile.
        if (replace || knownSize == m_products.size())
            return;
        known.clear();
        for (const PackedRecord &p : std::as_const(m_products))
            known.insert(ProductRecord::id(p));
        knownSize = m_products.size();
    };
    QList<PackedRecord> collected;
    QHash<int, QList<PackedRecord>> arrived; // pages that came before an earlier one
    int nextToJoin = 1;
    int nextToAsk = 1;
    int lastPage = 0; // the first short page: nothing is asked beyond it
    std::exception_ptr failure;
    const auto stale = [&] { return !self || generation != m_generation; };
    const auto joinInOrder = [&] {
        bool grew = false;
        refreshKnown();
        // A short page past the end can answer before the end's own: it never joins.
        while ((lastPage == 0 || nextToJoin <= lastPage) && arrived.contains(nextToJoin)) {
            for (const PackedRecord &p : arrived.take(nextToJoin)) {
                const QString id = ProductRecord::id(p);
                if (known.contains(id))
                    continue;
                known.insert(id);
                (replace ? collected : m_products).append(p);
                grew = true;
            }
            ++nextToJoin;
        }
        if (!replace)
            knownSize = m_products.size();
        if (grew && !replace)
            emit changed();
    };
    // A few workers take the next page number in turn, so that several requests are in flight.
    const auto worker = [&]() -> QCoro::Task<void> {
        while (!failure && !stale() && (lastPage == 0 || nextToAsk <= lastPage)) {
            const int page = nextToAsk++;
            QString path = QStringLiteral("/products?page=%1&limit=%2").arg(page).arg(limit);
            if (userId)
                path += QString::fromLatin1("&userId=") + encoded(*userId);
            QJsonArray list;
            try {
                list = requireList(co_await m_api.get(path));
            } catch (...) {
                if (self && !failure)
                    failure = std::current_exception();
                co_return;
            }
            if (stale())
                co_return;
            if (list.size() < limit && (lastPage == 0 || page < lastPage))
                lastPage = page;
            if (lastPage == 0 || page <= lastPage)
                arrived.insert(page, packedOf(list));
            joinInOrder();
        }
    };
    std::vector<QCoro::Task<void>> workers;
    for (int i = 0; i < inFlight; ++i)
        workers.push_back(worker());
    for (auto &w : workers)
        co_await w;
    run->failure = failure;
    run->done = true;
    if (!self)
        co_return;
    if (!stale() && !failure) {
        if (replace)
            m_products = collected;
        m_hasMore = false;
        m_fromDisk = false;
        saveToDisk();
    }
    if (m_allRun == run)
        m_allRun.reset();
    --m_loadingAll;
    emit changed();
    emit allPagesSettled();
    // The listeners have let go of the list it replaced, and the pages read on the way are free.
    if (!failure && self && !stale()) {
        collected = {};
        releaseFreedMemory();
    }
    if (failure) {
        qDebug().noquote() << QString::fromLatin1("Fetch All Products Error: ") + errorText(failure);
        std::rethrow_exception(failure);
    }
}

void ProductProvider::recordSold(const QHash<QString, qint64> &soldById)
{
    if (soldById.isEmpty())
        return;
    bool changedAny = false;
    for (PackedRecord &p : m_products) {
        const auto sold = soldById.constFind(ProductRecord::id(p));
        if (sold == soldById.cend() || !ProductRecord::trackStock(p))
            continue;
        p.insert(QStringLiteral("stock"), double(ProductRecord::stock(p) - *sold));
        changedAny = true;
    }
    if (changedAny)
        emit changed();
}

QCoro::Task<bool> ProductProvider::openFromDisk()
{
    // A whole catalogue in memory, or on its way, beats the saved one; a first page does not.
    if (!m_disk || !m_disk->isOpen() || (!m_hasMore && !m_products.isEmpty()) || m_loadingAll > 0)
        co_return false;
    const QPointer<ProductProvider> self(this);
    const quint64 generation = m_generation;
    const quint64 account = m_account;
    const qsizetype loaded = m_products.size();
    CatalogueCopy::Snapshot saved = co_await m_disk->load();
    // A load from the backend started meanwhile, a page that came in, another account, or a
    // copy smaller than the page already shown: the saved copy is not shown.
    if (!self || generation != m_generation || account != m_account || m_products.size() != loaded
        || m_loadingAll > 0 || !saved.present || saved.products.size() < loaded)
        co_return false;
    // Pages still on their way (a first page, the next one) would land on the saved catalogue.
    ++m_generation;
    if (m_isRefreshing) { // a product save keeps its own busy flag
        m_isLoading = false;
        m_isRefreshing = false;
    }
    m_isLoadingMore = false;
    m_products = std::move(saved.products);
    if (m_categories.isEmpty())
        m_categories = std::move(saved.categories);
    m_hasMore = false;
    m_fromDisk = true;
    emit changed();
    releaseFreedMemory();
    co_return true;
}

void ProductProvider::saveToDisk()
{
    if (m_disk)
        m_disk->saveCatalogue(m_products, m_categories, QDateTime::currentDateTimeUtc());
}

void ProductProvider::clear()
{
    // Loads still running belong to the old generation: their answers are dropped.
    ++m_generation;
    m_fromDisk = false;
    ++m_account;
    m_products.clear();
    m_categories.clear();
    m_currentPage = 1;
    m_hasMore = true;
    m_isLoading = false;
    m_isRefreshing = false;
    m_isLoadingMore = false;
    emit changed();
}

QCoro::Task<void> ProductProvider::fetchCategories(QString userId)
{
    std::exception_ptr failure;
    const QPointer<ProductProvider> self(this);
    const quint64 account = m_account;
    try {
        const QJsonArray list = requireList(co_await m_api.get(QString::fromLatin1("/categories?userId=") + encoded(userId)));
        if (!self || account != m_account)
            co_return; // signed out (or the account changed) meanwhile
        m_categories = objectsOf(list);
        // Categories that arrive after the whole catalogue go to its saved copy too.
        if (!m_hasMore && !m_fromDisk && m_loadingAll == 0 && !m_isRefreshing && !m_products.isEmpty())
            saveToDisk();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << QString::fromLatin1("Fetch Categories Error: ") + errorText(failure);
        std::rethrow_exception(failure);
    }
    emit changed();
}

// The parameters are taken by value so that they live in the coroutine while it waits.
QCoro::Task<QJsonValue> ProductProvider::send(QString method, QString path, OrderedJson fields,
                                              std::optional<QString> imagePath)
{
    if (!imagePath || imagePath->isEmpty()) {
        if (method == QLatin1String("POST"))
            co_return co_await m_api.post(path, fields);
        co_return co_await m_api.put(path, fields);
    }
    const QJsonObject values = fields.toObject();
    FormFields form;
    // A QJsonObject sorts its members by key, so the order comes from fields.keys() and the object
    // serves only for looking up values.
    for (const QString &key : fields.keys())
        form.append({key, JsonRead::textForm(values.value(key))});
    const MultipartFile file{QString::fromLatin1("image"), *imagePath};
    if (method == QLatin1String("POST"))
        co_return co_await m_api.postMultipart(form, file);
    co_return co_await m_api.putMultipart(path, form, file);
}

QCoro::Task<void> ProductProvider::addProduct(OrderedJson fields, std::optional<QString> imagePath)
{
    BusyGuard busy(m_isLoading, [this] { emit changed(); });
    const QJsonObject created =
        requireObject(co_await send(QString::fromLatin1("POST"), QString::fromLatin1("/products"), fields, imagePath));
    m_products.append(PackedRecord(created));
}

QCoro::Task<void> ProductProvider::updateProduct(QString id, OrderedJson fields, std::optional<QString> imagePath)
{
    BusyGuard busy(m_isLoading, [this] { emit changed(); });
    const QJsonObject updated = requireObject(
        co_await send(QString::fromLatin1("PUT"), QString::fromLatin1("/products/") + encoded(id), fields, imagePath));
    for (qsizetype i = 0; i < m_products.size(); ++i) {
        if (ProductRecord::id(m_products[i]) == id) {
            m_products[i] = PackedRecord(updated);
            co_return;
        }
    }
    // Not among the loaded pages: load the next one instead, without waiting for it.
    loadNextPageDetached(this);
}

// Static, with the provider used only to start the load; fetchProducts itself checks whether the
// provider still exists after its wait. The caller drops the task, which keeps running without it.
QCoro::Task<void> ProductProvider::loadNextPageDetached(ProductProvider *self)
{
    try {
        co_await self->fetchProducts();
    } catch (...) {
        // Already logged by fetchProducts; nobody waits for this load.
    }
}

// A failed request is logged and not passed on. A missing or null code, or one that is blank after
// trimming, also ends in the local computation.
QCoro::Task<QString> ProductProvider::fetchNextProductCode()
{
    std::exception_ptr failure;
    QJsonValue answer;
    try {
        answer = co_await m_api.get(QString::fromLatin1("/products/next-code"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << QString::fromLatin1("Fetch Next Product Code Error: ") + errorText(failure);
    } else if (answer.isObject()) {
        const QJsonValue code = answer.toObject().value(QLatin1String("nextProductCode"));
        if (!code.isUndefined() && !code.isNull()) {
            const QString text = JsonRead::textForm(code).trimmed();
            if (!text.isEmpty())
                co_return text;
        }
    }
    co_return getNextProductCode();
}

QString ProductProvider::getNextProductCode() const
{
    // Works on the loaded products only, so the result can depend on which pages are in.
    return ProductRecord::nextProductCode(m_products);
}

QVariantList ProductProvider::categoryMaps() const
{
    QVariantList out;
    out.reserve(m_categories.size());
    for (const QJsonObject &c : m_categories)
        out.append(c.toVariantMap());
    return out;
}

void ProductProvider::setDiskCopy(CatalogueCopy *copy) { m_disk = copy; }
