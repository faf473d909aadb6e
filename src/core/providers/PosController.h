#pragma once
#include "models/PosModels.h"
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

// Products of one category, in list order.
struct ProductGroup {
    QString category;
    QList<PosProduct> products;
};

// Category name → products, in the order each category first occurs.
class ProductGroups {
public:
    const QList<ProductGroup> &groups() const { return m_groups; }
    QStringList keys() const;
    bool contains(const QString &category) const { return m_index.contains(category); }
    QList<PosProduct> value(const QString &category) const;
    qsizetype size() const { return m_groups.size(); }
    bool isEmpty() const { return m_groups.isEmpty(); }
    void append(const QString &category, const PosProduct &product);

private:
    QList<ProductGroup> m_groups;
    QHash<QString, qsizetype> m_index;
};

// The till's search text and highlighted category, and the searchable, category-grouped view of
// the catalogue it lays out on every pass. Derived lists are remembered per input list, so
// repeated layouts over unchanged inputs do not convert the catalogue again.
class PosController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    Q_PROPERTY(QString selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY changed)
public:
    explicit PosController(QObject *parent = nullptr);

    const QString &searchQuery() const { return m_searchQuery; }
    const QString &selectedCategory() const { return m_selectedCategory; }
    // Stored as typed; notifies even when unchanged.
    Q_INVOKABLE void setSearchQuery(const QString &text);
    // Notifies only on a change.
    Q_INVOKABLE void setSelectedCategory(const QString &name);

    // Every record as the till sells it, in order; records that cannot be converted are left out.
    QList<PosProduct> convertProducts(const QList<QJsonObject> &records);
    // The converted records that match the search (name, code or SKU, case-insensitive).
    QList<PosProduct> filterProducts(const QList<QJsonObject> &records);
    ProductGroups groupProducts(const QList<PosProduct> &products);
    // Server categories that have products, in server order, then the products' other
    // categories by character code. Highlights the first when nothing is highlighted, without
    // notifying.
    QStringList getSortedCategories(const QList<PosProduct> &products, const QList<QJsonObject> &categoryRecords);

signals:
    void changed();

private:
    struct SearchKeys {
        QString name;
        QString code;
        QString sku;
    };
    void ensureConverted(const QList<QJsonObject> &records);
    QSet<QString> categoriesOf(const QList<PosProduct> &products);

    QString m_searchQuery;
    QString m_selectedCategory;

    // Conversion of the last catalogue list (held, so its buffer cannot be reused by another).
    QList<QJsonObject> m_convertedFrom;
    bool m_hasConversion = false;
    QList<PosProduct> m_converted;
    QList<SearchKeys> m_keys;

    bool m_hasFiltered = false;
    QString m_filteredQuery;
    QList<PosProduct> m_filtered;

    bool m_hasGroups = false;
    QList<PosProduct> m_groupedFrom;
    ProductGroups m_groups;

    bool m_hasSorted = false;
    QList<PosProduct> m_sortedFrom;
    QList<QJsonObject> m_sortedCategoryRecords;
    QStringList m_sorted;
};
