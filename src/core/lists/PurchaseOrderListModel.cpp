/*
 * Shows the provider's purchase orders as rows, turning each order's fields into card text when a
 * view asks. refresh copies the whole list, hands it to replaceRows and then passes on the loading
 * state; it runs once at construction and again as the model follows its holder. The texts are
 * derived in data and not stored, so rows are compared by their orders alone.
 */
#include "lists/PurchaseOrderListModel.h"
#include "format/Amounts.h"
#include "format/Formatters.h"
#include "providers/PurchaseOrderProvider.h"

PurchaseOrderListModel::PurchaseOrderListModel(PurchaseOrderProvider *holder, QObject *parent)
    : ListModelBase(parent), m_holder(holder)
{
    follow(holder, &PurchaseOrderListModel::refresh);
    refresh();
}

int PurchaseOrderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PurchaseOrderListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PurchaseOrder &o = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return o.id;
    case Qt::DisplayRole:
    case OrderNoRole:
        return o.orderNo;
    case SupplierNameRole:
        return o.supplier.name;
    case BadgeLetterRole:
        // An empty name has no first letter and would leave the badge blank, hence the fixed one.
        return o.supplier.name.isEmpty() ? QStringLiteral("S") : o.supplier.name.left(1).toUpper();
    case StatusRole:
        return o.status;
    case StatusKeyRole:
        return o.status.toLower();
    case StatusTextRole:
        return o.status.toUpper();
    case DateTextRole:
        // The day is that of the local zone: an order created at 20:00 UTC on 4 January reads "Jan
        // 05, 2025" at UTC+05:30.
        return Formatters::formatDateTime(o.createdAt.toLocalTime(), Formatters::kMonthDayYear);
    case ItemsTextRole:
        return QStringLiteral("%1 items").arg(o.totalItems);
    case TotalTextRole:
        return QStringLiteral("₹") + Amounts::fixedAmountText(o.totalOrderPrice, 0);
    case CanReceiveRole: {
        // Lower-casing lets "Completed" match too; any other status, an empty one included, leaves
        // the order open for receiving.
        const QString status = o.status.toLower();
        return status != QLatin1String("completed") && status != QLatin1String("cancelled");
    }
    }
    return {};
}

QHash<int, QByteArray> PurchaseOrderListModel::roleNames() const
{
    return {
        {IdRole, "orderId"},           {OrderNoRole, "orderNo"},       {SupplierNameRole, "supplierName"},
        {BadgeLetterRole, "badgeLetter"}, {StatusRole, "status"},      {StatusKeyRole, "statusKey"},
        {StatusTextRole, "statusText"}, {DateTextRole, "dateText"},    {ItemsTextRole, "itemsText"},
        {TotalTextRole, "totalText"},  {CanReceiveRole, "canReceive"},
    };
}

void PurchaseOrderListModel::refresh()
{
    QList<PurchaseOrder> next;
    // Without a holder the new list stays empty, which clears the rows.
    if (m_holder)
        next = m_holder->purchaseOrders();
    replaceRows(m_rows, std::move(next), [](const PurchaseOrder &o) -> const QString & { return o.id; },
                [](const PurchaseOrder &a, const PurchaseOrder &b) { return a == b; });
    setLoading(m_holder && m_holder->isLoading());
}
