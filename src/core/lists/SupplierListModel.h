#pragma once
#include "lists/ListModelBase.h"
#include "lists/RecordRows.h"

class SupplierProvider;

// The shop's suppliers, as the supplier cards show them.
class SupplierListModel : public ListModelBase {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,        // company, "Unknown" when absent
        AvatarLetterRole, // first character of the company, "S" without one
        ContactNameRole,  // "N/A" when absent
        PhoneRole,        // "N/A" when absent
        OptionLabelRole,  // contact name as the purchase-order editor lists it
        RecordRole,
    };
    Q_ENUM(Role)

    explicit SupplierListModel(SupplierProvider *holder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refresh();

    QPointer<SupplierProvider> m_holder;
    QList<RecordRow> m_rows;
};
