#pragma once
#include <QtQml/qqmlregistration.h>
#include "lists/ListModelBase.h"
#include "models/PosModels.h"

class CartProvider;
class ProductProvider;

// The lines of the sale being rung up. A quantity change is a dataChanged of its line, an added
// line an insert, a removed line a remove; resuming a held order replaces the lines.
class CartLinesModel : public ListModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through a screen model")
public:
    enum Role {
        ProductIdRole = Qt::UserRole + 1,
        NameRole,
        QuantityRole,
        UnitPriceTextRole, // "₹99.5"
        LineTotalTextRole, // "₹352": with tax, whole rupees
        GstRateRole,
        ImageUrlRole,      // empty without a picture
        AtStockLimitRole,  // "+" would be refused
    };
    Q_ENUM(Role)

    explicit CartLinesModel(CartProvider *holder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Where the lines' pictures come from.
    void setProducts(ProductProvider *products);

private:
    void refresh();

    QPointer<CartProvider> m_holder;
    QPointer<ProductProvider> m_products;
    QList<PosCartItem> m_rows;
};
