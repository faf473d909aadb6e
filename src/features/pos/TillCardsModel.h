#pragma once
#include <QtQml/qqmlregistration.h>
#include "lists/ListModelBase.h"
#include "lists/SectionRowsModel.h"
#include "models/PosModels.h"

#include <QHash>
#include "models/PackedRecord.h"
#include <QJsonObject>
#include <QStringList>

class CartProvider;
class TillCatalogueView;
class ProductProvider;

// One product card of the till's grid: its catalogue entry, the stamp of the record read (the
// product's id is the grid's copy of that entry's), and where it stands in its section.
struct TillGridRow {
    int entry = -1;
    quint32 stamp = 0;
    int section = 0;
    int indexInSection = 0;
};
Q_DECLARE_TYPEINFO(TillGridRow, Q_RELOCATABLE_TYPE);

// The till's product grid as one flat list: the products that match the search, section by
// section in the till's category order (the catalogue index decides both), each row knowing its
// section. A loaded page is inserted where its products belong (one range per section it adds
// to); a narrower or wider search removes or inserts rows the same way, and resets the list
// only when that would take too many ranges (a first letter typed over a big catalogue). The
// same search typed again or a new highlight changes nothing, and a cart change is a
// dataChanged of the cards whose quantity in the cart changed. The till asks for no pages of
// its own: the grid shows what the catalogue has loaded.
class TillCardsModel : public ListModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through a screen model")
    Q_PROPERTY(QStringList sections READ sections NOTIFY sectionsChanged)
public:
    enum Role {
        ProductIdRole = Qt::UserRole + 1,
        NameRole,
        PriceTextRole,     // "₹99.5"
        StockRole,
        InCartRole,        // quantity of the product in the cart
        RemainingRole,     // stock less what is in the cart: the card's badge
        OutOfStockRole,    // nothing left to add: veiled, ignores taps
        LowRemainingRole,  // 9 or fewer left: the badge is red
        ImageUrlRole,      // empty without a picture
        GstRateRole,
        CategoryRole,
        SectionIndexRole,
        IndexInSectionRole,
        FirstInSectionRole,
        ProductRole,       // the PosProduct, for CartProvider.addItem
    };
    Q_ENUM(Role)

    // The cart is optional; without one nothing counts as in the cart.
    TillCardsModel(TillCatalogueView *controller, ProductProvider *products, CartProvider *cart = nullptr,
                  QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Section names in order.
    const QStringList &sections() const { return m_sections; }
    // Row of a section's first product (where to scroll for a category); -1 without one.
    Q_INVOKABLE int firstRowOfCategory(const QString &category) const;
    // The category a row belongs to (to highlight while scrolling); empty outside the list.
    Q_INVOKABLE QString categoryOfRow(int row) const;
    Q_INVOKABLE int sectionRowCount(int section) const;
    PosProduct productAt(int row) const;

    // The grid as the drawn rows lay it out: its sections, and each card's record stamp (a
    // product changed where it stands is another card).
    SectionRowsModel::Sections drawnSections() const;
    // The cards from grid row `first` on as the drawn rows' delegates read them: maps with the
    // role names above (but the product) and `gridRow`.
    QVariantList cardMaps(int first, int count) const;
    // The rows a list view draws of this grid, in the till's figures. They follow the grid:
    // a page adds rows after a section's last one or refreshes that row, a new section inserts
    // its rows, a cart change refreshes the rows of the cards concerned; only other columns lay
    // everything out again.
    SectionRowsModel *makeDrawnRows(QObject *parent = nullptr);

signals:
    void sectionsChanged();

private:
    void refresh();
    void refreshCart();
    // Each applies `next` as ranged inserts (or removes) when it only adds (or only takes
    // away) rows, in few enough ranges; false, changing nothing, otherwise.
    bool insertRowsOf(const QList<TillGridRow> &next);
    bool removeRowsOf(const QList<TillGridRow> &next);
    void emitChangedRows(QList<TillGridRow> next);
    void setSections(const QStringList &names, const QList<int> &starts);
    PosProduct productOf(const TillGridRow &row) const;
    // What a card shows that takes building, kept by record stamp: views read every role of
    // the cards they show, and again after each range inserted.
    struct Card {
        PosProduct product;
        QString priceText;
        bool hasPriceText = false;
        QString imageUrl;    // null until built
        QString imageServer; // the address it was built against
    };
    Card &cardOf(const TillGridRow &row) const;
    qint64 inCart(const QString &productId) const { return m_inCart.value(productId); }
    const QString &idOf(const TillGridRow &row) const { return m_ids[row.entry]; }
    bool sameProduct(const TillGridRow &a, const TillGridRow &b) const
    {
        return a.stamp == b.stamp || idOf(a) == idOf(b);
    }

    QPointer<TillCatalogueView> m_controller;
    QPointer<ProductProvider> m_products;
    QPointer<CartProvider> m_cart;

    // Inputs of the last build, held so their buffers stay theirs.
    bool m_built = false;
    QList<PackedRecord> m_records;
    QList<QJsonObject> m_categoryRecords;
    QString m_query;
    // Stamp and id of every catalogue entry at the last build: whether the catalogue kept them,
    // and the ids of the rows (a kept row's entry has its id still).
    QList<quint32> m_stamps;
    QList<QString> m_ids;

    QList<TillGridRow> m_rows;
    QStringList m_sections;
    QList<int> m_sectionStarts; // plus the row count at the end
    QHash<QString, qint64> m_inCart;
    mutable QHash<quint32, Card> m_cards;
    mutable Card m_staleCard; // a row whose record has changed since (none while views read)
};
