#pragma once
#include "models/PosModels.h"
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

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
    // A category not in the map yet, with its products.
    void appendGroup(const QString &category, QList<PosProduct> products);

private:
    QList<ProductGroup> m_groups;
    QHash<QString, qsizetype> m_index;
};

// The till's search text and highlighted category, and the searchable, category-grouped view of
// the catalogue it lays out on every pass. Derived lists are remembered per input list, so
// repeated layouts over unchanged inputs do not convert the catalogue again.
class TillCatalogueView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    Q_PROPERTY(QString selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY changed)
public:
    explicit TillCatalogueView(QObject *parent = nullptr);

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
    // Lower-cased name, code and SKU joined by NUL, so one scan searches all three; a query
    // holding NUL itself is searched field by field.
    struct SearchKeys {
        QString joined;
        qsizetype nameLength = 0;
        qsizetype codeLength = 0;
        bool matches(const QString &lowerQuery) const;
    };
    // One entry per record of the last catalogue list; a record that cannot be converted has none.
    struct Conversion {
        std::optional<PosProduct> product;
        SearchKeys keys;
        int categoryId = -1;
    };
    struct Row {
        const SearchKeys *keys;
        int categoryId;
    };
    void ensureConverted(const QList<QJsonObject> &records);
    // Category ids of the products when they are a list this controller produced.
    const QList<int> *categoryIdsOf(const QList<PosProduct> &products) const;
    QSet<QString> categoriesOf(const QList<PosProduct> &products);

    QString m_searchQuery;
    QString m_selectedCategory;

    // The last catalogue list, held so that its buffer cannot be reused by another list.
    QList<QJsonObject> m_convertedFrom;
    QList<Conversion> m_perRecord;
    bool m_hasConversion = false;
    QList<PosProduct> m_converted;
    QList<Row> m_rows;              // parallel to m_converted
    // Every converted product's search keys end to end, each followed by NUL, and where each
    // begins (plus the total length): one pass over contiguous text finds the matches in order.
    QString m_searchText;
    QList<qsizetype> m_searchStart;
    QList<int> m_convertedCategoryIds; // parallel to m_converted
    QStringList m_categoryNames;    // by id

    bool m_hasFiltered = false;
    QString m_filteredQuery;
    QList<PosProduct> m_filtered;
    QList<int> m_filteredCategoryIds;

    bool m_hasGroups = false;
    QList<PosProduct> m_groupedFrom;
    ProductGroups m_groups;

    bool m_hasSorted = false;
    QList<PosProduct> m_sortedFrom;
    QList<QJsonObject> m_sortedCategoryRecords;
    QStringList m_sorted;
};
