/*
 * Presents a provider's customers as a flat list of rows. Refreshing builds a new list of records
 * with ids and hands it to the base class's row replacement together with a key and an equality
 * test. Views then read from the stored rows, and the texts and balances are worked out from the
 * record on each request.
 */
#include "lists/CustomerListModel.h"
#include "format/Amounts.h"
#include "models/CustomerRecord.h"
#include "providers/CustomerProvider.h"

#include <cmath>

CustomerListModel::CustomerListModel(CustomerProvider *holder, QObject *parent)
    : ListModelBase(parent), m_holder(holder)
{
    follow(holder, &CustomerListModel::refresh);
    // Fills the rows from what the provider already holds, without waiting for a change.
    refresh();
}

int CustomerListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent gets 0, as Qt expects of a flat list.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CustomerListModel::data(const QModelIndex &index, int role) const
{
    // An index that is stale by row number or belongs to another model yields an empty value
    // instead of reaching m_rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RecordRow &row = m_rows[index.row()];
    const QJsonObject &c = row.record;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return CustomerRecord::displayName(c);
    case IdRole:
        return row.id;
    case BadgeLetterRole:
        return CustomerRecord::badgeLetter(c);
    case MobileRole:
        return CustomerRecord::mobile(c);
    case BalanceRole:
        return CustomerRecord::creditBalance(c);
    case HasDebtRole:
        return CustomerRecord::hasDebt(c);
    case BalanceLabelRole:
        return CustomerRecord::hasDebt(c) ? QStringLiteral("Debt") : QStringLiteral("Wallet");
    case BalanceTextRole:
        // The sign is dropped because the label carries it: a balance of -250 reads "₹250".
        return QStringLiteral("₹") + Amounts::fixedAmountText(std::fabs(CustomerRecord::creditBalance(c)), 0);
    case RecordRole:
        return c.toVariantMap();
    }
    return {};
}

QHash<int, QByteArray> CustomerListModel::roleNames() const
{
    return {
        {IdRole, "customerId"},         {NameRole, "name"},       {BadgeLetterRole, "badgeLetter"},
        {MobileRole, "mobile"},         {BalanceRole, "balance"}, {HasDebtRole, "hasDebt"},
        {BalanceLabelRole, "balanceLabel"}, {BalanceTextRole, "balanceText"}, {RecordRole, "record"},
    };
}

void CustomerListModel::refresh()
{
    QList<RecordRow> next;
    // The QPointer turns null once the provider is destroyed; the list then becomes empty and
    // loading is false.
    if (m_holder)
        next = recordRows(m_holder->customers(), CustomerRecord::id);
    replaceRows(m_rows, std::move(next), RecordRow::keyOf, RecordRow::sameAs);
    setLoading(m_holder && m_holder->isLoading());
}
