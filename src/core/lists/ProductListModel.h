#pragma once
#include "lists/ListModelBase.h"
#include <QJsonObject>

class ProductProvider;

// The catalogue's loaded products, in the holder's order, as the product screens show them.
// Follows the holder: a loaded page is a ranged insert, a saved product a dataChanged, a fresh
// first page a removal of the old rows and an insert of the new.
class ProductListModel : public ListModelBase {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        CodeRole,      // product code, empty when none
        SkuRole,
        CategoryRole,  // "Uncategorized" without one
        PriceTextRole, // "₹120.00"
        StockRole,
        LowStockRole,  // below the list's fixed threshold of 20
        ImageUrlRole,  // empty without a picture
        RecordRole,    // the record as the server sent it, for the editor
    };
    Q_ENUM(Role)

    static constexpr qint64 lowStockThreshold = 20;

    explicit ProductListModel(ProductProvider *holder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QJsonObject recordAt(int row) const;

protected:
    void requestMore() override;

private:
    struct Row {
        QString id;
        QJsonObject record;
    };
    void refresh();

    QPointer<ProductProvider> m_holder;
    QList<Row> m_rows;
};
