/*
 * Copies the provider's products into rows and answers views from that copy. The constructor ties
 * refresh to the holder and runs it once; each refresh builds a new list, lets replaceRows bring
 * the shown rows to it, then updates the loading and more flags. Cells are read from the stored
 * JSON when asked for, so only the id is kept beside the record. requestMore just starts a fetch,
 * and its products reach the rows through refresh.
 */
#include "lists/ProductListModel.h"
#include "format/Amounts.h"
#include "models/ProductRecord.h"
#include "providers/ProductProvider.h"
#include "services/ApiService.h"

ProductListModel::ProductListModel(ProductProvider *holder, QObject *parent)
    : ListModelBase(parent), m_holder(holder)
{
    follow(holder, &ProductListModel::refresh);
    // The holder may have products loaded before this model exists, so the first fill does not
    // wait for a change.
    refresh();
}

int ProductListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ProductListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    const QJsonObject &p = row.record;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return ProductRecord::name(p);
    case IdRole:
        return row.id;
    case CodeRole:
        return ProductRecord::productCode(p);
    case SkuRole:
        return ProductRecord::sku(p);
    case CategoryRole:
        return ProductRecord::categoryOrUncategorized(p);
    case PriceTextRole:
        return QStringLiteral("₹") + Amounts::fixedAmountText(ProductRecord::price(p), 2);
    case StockRole:
        return ProductRecord::stock(p);
    case LowStockRole:
        // Strictly below the threshold: a stock of 19 is low, 20 is not.
        return ProductRecord::stock(p) < lowStockThreshold;
    case ImageUrlRole: {
        const std::optional<QString> image = ProductRecord::image(p);
        return image ? ProductRecord::pictureAddress(ApiService::serverUrl(), *image) : QString();
    }
    case RecordRole:
        return p.toVariantMap();
    }
    return {};
}

QHash<int, QByteArray> ProductListModel::roleNames() const
{
    return {
        {IdRole, "productId"},     {NameRole, "name"},         {CodeRole, "code"},
        {SkuRole, "sku"},          {CategoryRole, "category"}, {PriceTextRole, "priceText"},
        {StockRole, "stock"},      {LowStockRole, "lowStock"}, {ImageUrlRole, "imageUrl"},
        {RecordRole, "record"},
    };
}

QJsonObject ProductListModel::recordAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].record : QJsonObject();
}

void ProductListModel::requestMore()
{
    if (m_holder)
        runDetached(m_holder->fetchProducts());
}

void ProductListModel::refresh()
{
    QList<Row> next;
    if (m_holder) {
        const QList<QJsonObject> &records = m_holder->products();
        next.reserve(records.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            // Records kept from the last list share their data: their id is known already.
            const bool kept = i < m_rows.size() && m_rows[i].record == records[i];
            // Ids are reused by position: when 50 products join 50 unchanged rows, only the new 50
            // have their id read.
            next.append(Row{kept ? m_rows[i].id : ProductRecord::id(records[i]), records[i]});
        }
    }
    // Rows are paired by id, and the record comparison tells which paired rows changed.
    replaceRows(m_rows, std::move(next), [](const Row &r) -> const QString & { return r.id; },
                [](const Row &a, const Row &b) { return a.record == b.record; });
    // Set for a first page and a further one alike; without a holder this flag and the next are
    // false.
    setLoading(m_holder && (m_holder->isLoading() || m_holder->isLoadingMore()));
    // Before the first page the screen loads it; "more" is what lies beyond the loaded pages.
    setHasMore(m_holder && m_holder->hasMore() && m_holder->currentPage() > 1);
}
