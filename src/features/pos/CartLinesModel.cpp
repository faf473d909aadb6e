#include "pos/CartLinesModel.h"
#include "format/Amounts.h"
#include "models/ProductRecord.h"
#include "pos/CartProvider.h"
#include "providers/ProductProvider.h"
#include "services/ApiService.h"

CartLinesModel::CartLinesModel(CartProvider *holder, QObject *parent) : ListModelBase(parent), m_holder(holder)
{
    follow(holder, &CartLinesModel::refresh);
    refresh();
}

int CartLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CartLinesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PosCartItem &line = m_rows[index.row()];
    switch (role) {
    case ProductIdRole:
        return line.productId;
    case Qt::DisplayRole:
    case NameRole:
        return line.name;
    case QuantityRole:
        return line.qty;
    case UnitPriceTextRole:
        return QStringLiteral("₹") + Amounts::plainNumberText(line.price);
    case LineTotalTextRole:
        return QStringLiteral("₹") + Amounts::fixedAmountText(line.total(), 0);
    case GstRateRole:
        return line.gstRate;
    case ImageUrlRole:
        if (!line.image)
            return QString();
        return ProductRecord::pictureAddress(m_products ? m_products->serverUrl() : ApiService::defaultServerUrl(),
                                             *line.image);
    case AtStockLimitRole:
        return line.qty >= line.stock;
    }
    return {};
}

QHash<int, QByteArray> CartLinesModel::roleNames() const
{
    return {
        {ProductIdRole, "productId"},         {NameRole, "name"},
        {QuantityRole, "quantity"},           {UnitPriceTextRole, "unitPriceText"},
        {LineTotalTextRole, "lineTotalText"}, {GstRateRole, "gstRate"},
        {ImageUrlRole, "imageUrl"},           {AtStockLimitRole, "atStockLimit"},
    };
}

void CartLinesModel::refresh()
{
    QList<PosCartItem> next;
    if (m_holder)
        next = m_holder->items();
    replaceRows(m_rows, std::move(next), [](const PosCartItem &l) -> const QString & { return l.productId; },
                [](const PosCartItem &a, const PosCartItem &b) { return a == b; });
}

void CartLinesModel::setProducts(ProductProvider *products) { m_products = products; }
