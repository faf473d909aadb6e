#pragma once
#include "lists/ListModelBase.h"
#include "lists/RecordRows.h"

class CustomerProvider;

// The customer book's last search result, as the customer cards show it.
class CustomerListModel : public ListModelBase {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,         // trimmed name, "Unknown Customer" when empty
        BadgeLetterRole,
        MobileRole,
        BalanceRole,      // wallet credit above 0, debt below
        HasDebtRole,
        BalanceLabelRole, // "Wallet" or "Debt"
        BalanceTextRole,  // "₹250": the balance without its sign, whole rupees
        RecordRole,
    };
    Q_ENUM(Role)

    explicit CustomerListModel(CustomerProvider *holder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refresh();

    QPointer<CustomerProvider> m_holder;
    QList<RecordRow> m_rows;
};
