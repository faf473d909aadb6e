/*
 * Mirrors the notifications of a provider as list rows. Each refresh takes the provider's whole
 * list and lets replaceRows() work out the difference from m_rows, matching by id and using
 * sameNotification() to find changed contents. Times and product lines are built in data() when a
 * view asks for them.
 */
#include "lists/NotificationListModel.h"
#include "format/Formatters.h"
#include "providers/NotificationProvider.h"

#include <QVariantList>
#include <QVariantMap>

namespace {
// replaceRows() announces a kept row only when this returns false, so a field that data() shows
// but this leaves out would change without views hearing of it.
bool sameNotification(const AppNotification &a, const AppNotification &b)
{
    return a.id == b.id && a.type == b.type && a.title == b.title && a.message == b.message
        && a.isRead == b.isRead && a.isActive == b.isActive && a.productCount == b.productCount
        && a.createdAt == b.createdAt && a.updatedAt == b.updatedAt && a.lastTriggeredAt == b.lastTriggeredAt
        && a.products == b.products;
}

QVariantList productLines(const AppNotification &n)
{
    QVariantList out;
    out.reserve(n.products.size());
    for (const LowStockProductSummary &p : n.products) {
        // A missing code and an empty one are treated alike: the label is then the name alone,
        // without the separator.
        const QString code = p.productCode.value_or(QString());
        out.append(QVariantMap{
            {QStringLiteral("label"), code.isEmpty() ? p.name : code + QStringLiteral(" • ") + p.name},
            {QStringLiteral("levelText"), QStringLiteral("%1/%2").arg(p.stock).arg(p.lowStockAlert)},
        });
    }
    return out;
}
} // namespace

NotificationListModel::NotificationListModel(NotificationProvider *holder, QObject *parent)
    : ListModelBase(parent), m_holder(holder)
{
    follow(holder, &NotificationListModel::refresh);
    // follow() only connects signals, so notifications the holder already has are fetched here.
    refresh();
}

int NotificationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString NotificationListModel::timeText(const AppNotification &n)
{
    // The first time that is set wins, even if a later one in the chain is more recent.
    const std::optional<QDateTime> &shown = n.lastTriggeredAt ? n.lastTriggeredAt : n.updatedAt ? n.updatedAt : n.createdAt;
    return shown ? Formatters::formatDateTime(shown->toLocalTime(), Formatters::kDayMonthTime) : QString();
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AppNotification &n = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return n.id;
    case TypeRole:
        return n.type;
    case Qt::DisplayRole:
    case TitleRole:
        return n.title;
    case MessageRole:
        return n.message;
    case IsReadRole:
        return n.isRead;
    case IsActiveRole:
        return n.isActive;
    case TimeTextRole:
        return timeText(n);
    case ProductsRole:
        return productLines(n);
    }
    return {};
}

QHash<int, QByteArray> NotificationListModel::roleNames() const
{
    return {
        {IdRole, "notificationId"}, {TypeRole, "type"},       {TitleRole, "title"},
        {MessageRole, "message"},   {IsReadRole, "isRead"},   {IsActiveRole, "isActive"},
        {TimeTextRole, "timeText"}, {ProductsRole, "products"},
    };
}

void NotificationListModel::refresh()
{
    // Stays empty when the holder is gone, which removes all rows and turns loading off below.
    QList<AppNotification> next;
    if (m_holder)
        next = m_holder->notifications();
    replaceRows(m_rows, std::move(next), [](const AppNotification &n) -> const QString & { return n.id; },
                sameNotification);
    // Set after the rows, so whoever reacts to loading ending already finds the new ones.
    setLoading(m_holder && m_holder->isLoading());
}
