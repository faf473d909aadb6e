#pragma once
#include "lists/ListModelBase.h"
#include "models/PurchaseOrderModels.h"

class PurchaseOrderProvider;

// The purchase orders last listed, as the order cards show them.
class PurchaseOrderListModel : public ListModelBase {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        OrderNoRole,
        SupplierNameRole,
        BadgeLetterRole, // supplier's first letter upper-cased, "S" without a name
        StatusRole,      // as the backend wrote it
        StatusKeyRole,   // lower-cased, for the pill's colour
        StatusTextRole,  // upper-cased
        DateTextRole,    // "Jan 05, 2025"
        ItemsTextRole,   // "3 items"
        TotalTextRole,   // "₹1250", whole rupees
        CanReceiveRole,  // neither completed nor cancelled
    };
    Q_ENUM(Role)

    explicit PurchaseOrderListModel(PurchaseOrderProvider *holder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refresh();

    QPointer<PurchaseOrderProvider> m_holder;
    QList<PurchaseOrder> m_rows;
};
