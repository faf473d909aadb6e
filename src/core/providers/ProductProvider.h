#pragma once
#include "lists/CatalogueIndex.h"
#include "models/PackedRecord.h"
#include "services/ApiService.h"
#include "store/CatalogueCopy.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <memory>
#include <optional>

// The shop's catalogue: products loaded page by page (the records the server sent, packed),
// categories, product saves and the next product code.
class ProductProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(int productCount READ productCount NOTIFY changed)
    Q_PROPERTY(QVariantList categories READ categoryMaps NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
    Q_PROPERTY(bool isLoadingAll READ isLoadingAll NOTIFY changed)
    Q_PROPERTY(bool isFromDisk READ isFromDisk NOTIFY changed)
public:
    static constexpr int pageSize = 20;

    explicit ProductProvider(ApiService &api, QObject *parent = nullptr);
    // The address product pictures are relative to.
    QString serverUrl() const { return m_api.serverUrl(); }

    // The loaded records (screen models read them from C++; the list can be long).
    // Shared, not copied: callers may keep it and compare it with a later one cheaply.
    const QList<PackedRecord> &products() const { return m_products; }
    const QList<QJsonObject> &categories() const { return m_categories; }
    // The loaded records searched, grouped and indexed by code; brought up to date when asked,
    // so every screen shares one index of the catalogue.
    const CatalogueIndex &catalogue() const
    {
        m_catalogue.update(m_products);
        return m_catalogue;
    }
    int productCount() const { return int(m_products.size()); }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    bool hasMore() const { return m_hasMore; }
    int currentPage() const { return m_currentPage; }

    // A fresh first page (refresh) or the next page. A next page is skipped while one is loading,
    // while a refresh runs or when the last page has been seen. A refresh supersedes any load
    // still running. Failures propagate after the flags are cleared.
    QCoro::Task<void> fetchProducts(bool refresh = false, std::optional<QString> userId = std::nullopt);
    // Every page of the catalogue, `limit` products a page with up to `inFlight` requests at
    // once. Progressive: each page joins the list as soon as the pages before it are in (a
    // product already loaded is not added twice), so the first page stays usable meanwhile.
    // Replacing: the list is swapped once, when the last page is in, so that stock figures
    // refresh without the list shrinking first. A refresh started meanwhile supersedes it.
    // One load at a time: asked again while one runs (not replacing), the caller waits for it
    // and shares its outcome instead of starting a second one.
    QCoro::Task<void> fetchAllPages(std::optional<QString> userId = std::nullopt, bool replace = false,
                                    int limit = 200, int inFlight = 2);
    // Pages still being fetched by fetchAllPages.
    bool isLoadingAll() const { return m_loadingAll > 0; }
    QCoro::Task<void> fetchCategories(QString userId);
    // A sale was booked: the sold products' stock drops at once, before the catalogue is
    // loaded again (products that keep no stock are left alone).
    void recordSold(const QHash<QString, qint64> &soldById);
    // Another account signs in: nothing of this one may stay, nor arrive later.
    Q_INVOKABLE void clear();

    // The shop's catalogue kept on this machine (null: none). Every complete load of the
    // catalogue is saved to it.
    void setDiskCopy(CatalogueCopy *copy);
    // Shows the saved catalogue unless the whole catalogue is loaded or loading; true when it
    // did. It replaces a first page (page loads still running are dropped); a load started
    // meanwhile wins, and the saved copy is then left out.
    QCoro::Task<bool> openFromDisk();
    // What is shown is the saved copy, not yet replaced by a load from the backend.
    bool isFromDisk() const { return m_fromDisk; }
    // Fields keep their order in the JSON body; with a picture they go as multipart text fields.
    QCoro::Task<void> addProduct(OrderedJson fields, std::optional<QString> imagePath = std::nullopt);
    QCoro::Task<void> updateProduct(QString id, OrderedJson fields, std::optional<QString> imagePath = std::nullopt);
    // The server's suggestion; the local computation when it has none or cannot be asked.
    QCoro::Task<QString> fetchNextProductCode();
    QString getNextProductCode() const;

signals:
    void changed();
    // A whole-catalogue load ended (completed, failed or superseded).
    void allPagesSettled();

private:
    QCoro::Task<QJsonValue> send(QString method, QString path, OrderedJson fields, std::optional<QString> imagePath);
    static QCoro::Task<void> loadNextPageDetached(ProductProvider *self);
    struct AllPagesRun {
        quint64 generation = 0;
        std::exception_ptr failure;
        bool done = false;
    };
    // Waits for the whole-catalogue load in flight (and any that supersedes it).
    QCoro::Task<void> joinAllPages();
    QVariantList categoryMaps() const;
    void saveToDisk();

    ApiService &m_api;
    QList<PackedRecord> m_products;
    mutable CatalogueIndex m_catalogue;
    QList<QJsonObject> m_categories;
    bool m_isLoading = false;
    bool m_isLoadingMore = false;
    bool m_hasMore = true;
    int m_currentPage = 1;
    bool m_isRefreshing = false; // a first page is loading (isLoading also covers saves)
    quint64 m_generation = 0;    // raised by every refresh
    quint64 m_account = 0;       // raised by clear(): answers for the previous account are dropped
    int m_loadingAll = 0;        // fetchAllPages runs
    std::shared_ptr<AllPagesRun> m_allRun; // the whole-catalogue load in flight
    QPointer<CatalogueCopy> m_disk;
    bool m_fromDisk = false;
};
