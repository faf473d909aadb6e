/*
 * Shows orders fetched on request, turning each stored JSON record into display values when a view
 * reads it. reload() asks the holder, filters the answer and passes it to setOrders(), which
 * updates the rows by id. m_generation numbers the requests, so an answer overtaken by a newer
 * reload() or by clear() is dropped.
 */
#include "lists/OrderListModel.h"
#include "format/Amounts.h"
#include "format/Formatters.h"
#include "models/SaleOrderRecord.h"
#include "providers/OrderProvider.h"

OrderListModel::OrderListModel(OrderProvider *holder, QObject *parent) : ListModelBase(parent), m_holder(holder)
{
    follow(holder, &OrderListModel::clear);
}

int OrderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString OrderListModel::paymentStatusText(const QString &paymentStatus)
{
    if (paymentStatus.toLower() == QLatin1String("partial_paid"))
        return QStringLiteral("PARTIAL PAID");
    // replace() works in place, so it needs a copy of the const argument. "not_paid" becomes "NOT
    // PAID".
    return QString(paymentStatus).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

QString OrderListModel::paymentStatusTone(const QString &paymentStatus)
{
    const QString s = paymentStatus.toLower();
    if (s == QLatin1String("paid"))
        return QStringLiteral("green");
    if (s == QLatin1String("partial_paid"))
        return QStringLiteral("orange");
    if (s == QLatin1String("refunded"))
        return QStringLiteral("bluegrey");
    // Every other status, an empty one included, is red.
    return QStringLiteral("red");
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RecordRow &row = m_rows[index.row()];
    const QJsonObject &o = row.record;
    switch (role) {
    case IdRole:
        return row.id;
    case Qt::DisplayRole:
    case ShortNumberRole:
        return Formatters::shortOrderNumber(row.id);
    case StatusKeyRole:
        return SaleOrderRecord::status(o).toLower();
    case StatusTextRole:
        return SaleOrderRecord::status(o).toUpper();
    case PaymentStatusKeyRole:
        return SaleOrderRecord::paymentStatus(o).toLower();
    case PaymentStatusTextRole:
        return paymentStatusText(SaleOrderRecord::paymentStatus(o));
    case PaymentMethodRole:
        return SaleOrderRecord::paymentMethod(o);
    case IsCashRole:
        // Compared with its exact case, unlike the status checks, which lower it first.
        return SaleOrderRecord::paymentMethod(o) == QLatin1String("Cash");
    case CustomerNameRole:
        return SaleOrderRecord::customerName(o);
    case CustomerPhoneRole:
        return SaleOrderRecord::customerPhone(o);
    case TimeTextRole:
        return Formatters::formatDateTime(SaleOrderRecord::createdAt(o, m_clock->now()).toLocalTime(),
                                          Formatters::kCardDateTime);
    case TotalTextRole:
        return QStringLiteral("₹") + Amounts::fixedAmountText(SaleOrderRecord::totalPrice(o), 0);
    case ItemsTextRole:
        return QStringLiteral("%1 items").arg(SaleOrderRecord::itemCount(o));
    case CanReturnRole:
        // Only completed orders qualify, however the status is capitalised.
        return SaleOrderRecord::status(o).toLower() == QLatin1String("completed");
    case StatusToneRole:
        return SaleOrderRecord::statusTone(SaleOrderRecord::status(o));
    case PaymentToneRole:
        return paymentStatusTone(SaleOrderRecord::paymentStatus(o));
    case RecordRole:
        return o.toVariantMap();
    }
    return {};
}

QHash<int, QByteArray> OrderListModel::roleNames() const
{
    return {
        {IdRole, "orderId"},
        {ShortNumberRole, "shortNumber"},
        {StatusKeyRole, "statusKey"},
        {StatusTextRole, "statusText"},
        {PaymentStatusKeyRole, "paymentStatusKey"},
        {PaymentStatusTextRole, "paymentStatusText"},
        {PaymentMethodRole, "paymentMethod"},
        {IsCashRole, "isCash"},
        {CustomerNameRole, "customerName"},
        {CustomerPhoneRole, "customerPhone"},
        {TimeTextRole, "timeText"},
        {TotalTextRole, "totalText"},
        {StatusToneRole, "statusTone"},
        {PaymentToneRole, "paymentTone"},
        {ItemsTextRole, "itemsText"},
        {CanReturnRole, "canReturn"},
        {RecordRole, "record"},
    };
}

// query and keep are taken by value because the coroutine goes on after its caller has moved on;
// references could dangle once it is suspended.
QCoro::Task<void> OrderListModel::reload(OrderQuery query, std::function<bool(const QJsonObject &)> keep)
{
    if (!m_holder)
        co_return;
    // If a second reload() starts while the first waits, the first holds 1 and the counter stands
    // at 2, so the first answer is ignored whichever arrives first.
    const quint64 generation = ++m_generation;
    const QPointer<OrderListModel> self(this);
    setLoading(true);
    // getAllOrders answers an empty list on failure; it does not raise.
    const QJsonArray answer = co_await m_holder->getAllOrders(query.customerPhone, query.endDate, query.paymentMethod,
                                                             query.startDate, query.status);
    // self is tested first, since m_generation may only be read while the model exists. Loading is
    // left alone: a newer reload() still needs it on, and clear() has already turned it off.
    if (!self || generation != m_generation)
        co_return;
    QJsonArray shown;
    // Without keep everything passes; with it, entries that are not objects are dropped before it
    // is called.
    for (const QJsonValue &order : answer)
        if (!keep || (order.isObject() && keep(order.toObject())))
            shown.append(order);
    // The rows are in place before loading ends, so a view does not briefly see an empty list that
    // has finished loading.
    setOrders(shown);
    setLoading(false);
}

void OrderListModel::setOrders(const QJsonArray &orders)
{
    // Orders whose id stays are updated in place where possible, instead of the list being reset
    // on each reload.
    replaceRows(m_rows, recordRows(orders, SaleOrderRecord::id), RecordRow::keyOf, RecordRow::sameAs);
}

QJsonObject OrderListModel::recordAt(int row) const
{
    // A row outside the list gives an empty object, so callers need not check the range first.
    return row >= 0 && row < m_rows.size() ? m_rows[row].record : QJsonObject();
}

void OrderListModel::clear()
{
    // Only the holder's destruction matters here: it keeps no orders that could change.
    if (m_holder)
        return;
    // Makes a reload() still waiting discard its answer. That reload() then returns without
    // touching the loading flag, which is why it is turned off here.
    ++m_generation;
    replaceRows(m_rows, {}, RecordRow::keyOf, RecordRow::sameAs);
    setLoading(false);
}
