/*
 * Turns raw product records into the till's products, filters them by the search text, groups them
 * by category and puts the category names in order. filterProducts works on what ensureConverted
 * stored, while groupProducts and getSortedCategories take a product list from the caller. Each
 * step keeps its last input beside its last result and is skipped when sameList recognises the
 * input. That works because a list returned from a cache still shares its buffer with the cached
 * one.
 */
#include "providers/PosController.h"

#include <QDebug>
#include <QSet>
#include <algorithm>

namespace {
// Same buffer and length: the same contents, as long as one of the two lists is held.
template<typename T>
bool sameList(const QList<T> &a, const QList<T> &b)
{
    // Two empty lists count as the same whatever their buffers are. Equal contents in separately
    // built lists compare as different, which costs a recomputation but never gives a wrong
    // result.
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}
} // namespace

QStringList ProductGroups::keys() const
{
    QStringList out;
    out.reserve(m_groups.size());
    for (const ProductGroup &g : m_groups)
        out.append(g.category);
    return out;
}

QList<PosProduct> ProductGroups::value(const QString &category) const
{
    // An unknown category gives an empty list and adds nothing to the index.
    const auto it = m_index.constFind(category);
    return it == m_index.cend() ? QList<PosProduct>() : m_groups[*it].products;
}

void ProductGroups::append(const QString &category, const PosProduct &product)
{
    auto it = m_index.constFind(category);
    if (it == m_index.cend()) {
        // The size before the append is the position the new group will get, so this insert has to
        // come first. Products of Tea, Cake, Tea give Tea index 0 and Cake index 1, and the third
        // product joins group 0.
        it = m_index.insert(category, m_groups.size());
        m_groups.append(ProductGroup{category, {}});
    }
    m_groups[*it].products.append(product);
}

PosController::PosController(QObject *parent) : QObject(parent) {}

void PosController::setSearchQuery(const QString &text)
{
    // The filtered list needs no reset here, because filterProducts compares the new text with
    // m_filteredQuery.
    m_searchQuery = text;
    emit changed();
}

void PosController::setSelectedCategory(const QString &name)
{
    if (name == m_selectedCategory)
        return;
    m_selectedCategory = name;
    emit changed();
}

void PosController::ensureConverted(const QList<QJsonObject> &records)
{
    if (m_hasConversion && sameList(records, m_convertedFrom))
        return;
    QList<PosProduct> converted;
    QList<SearchKeys> keys;
    converted.reserve(records.size());
    keys.reserve(records.size());
    int skipped = 0;
    for (const QJsonObject &record : records) {
        auto product = PosProduct::fromMap(record);
        if (!product) {
            ++skipped;
            continue;
        }
        // Keys and products grow together and a skipped record adds to neither, so m_keys[i]
        // describes m_converted[i].
        keys.append(SearchKeys{product->name().toLower(), product->productCodeText().toLower(),
                               product->skuText().toLower()});
        converted.append(*product);
    }
    if (skipped > 0)
        qDebug().noquote() << QStringLiteral("Skipped %1 product record(s) that cannot be sold at the till").arg(skipped);
    m_convertedFrom = records;
    m_converted = std::move(converted);
    m_keys = std::move(keys);
    m_hasConversion = true;
    // The filtered list came from the former conversion; without this an unchanged query would
    // bring it back.
    m_hasFiltered = false;
}

QList<PosProduct> PosController::convertProducts(const QList<QJsonObject> &records)
{
    ensureConverted(records);
    return m_converted;
}

QList<PosProduct> PosController::filterProducts(const QList<QJsonObject> &records)
{
    ensureConverted(records);
    if (m_searchQuery.isEmpty())
        return m_converted;
    if (m_hasFiltered && m_filteredQuery == m_searchQuery)
        return m_filtered;

    // Both sides are lower case: the query LAT becomes lat and finds Latte through its stored key
    // latte.
    const QString q = m_searchQuery.toLower();
    QList<PosProduct> out;
    for (qsizetype i = 0; i < m_converted.size(); ++i) {
        const SearchKeys &k = m_keys[i];
        if (k.name.contains(q) || k.code.contains(q) || k.sku.contains(q))
            out.append(m_converted[i]);
    }
    m_filteredQuery = m_searchQuery;
    // The member and the returned list share one buffer, so groupProducts can recognise the list
    // when it is handed in again.
    m_filtered = out;
    m_hasFiltered = true;
    return out;
}

ProductGroups PosController::groupProducts(const QList<PosProduct> &products)
{
    if (m_hasGroups && sameList(products, m_groupedFrom))
        return m_groups;
    ProductGroups groups;
    for (const PosProduct &p : products)
        groups.append(p.category(), p);
    m_groupedFrom = products;
    m_groups = groups;
    m_hasGroups = true;
    return groups;
}

QSet<QString> PosController::categoriesOf(const QList<PosProduct> &products)
{
    QSet<QString> out;
    // Groups made from this very list already hold each category once, which spares a pass over
    // all products.
    if (m_hasGroups && sameList(products, m_groupedFrom)) {
        for (const ProductGroup &g : m_groups.groups())
            out.insert(g.category);
        return out;
    }
    for (const PosProduct &p : products)
        out.insert(p.category());
    return out;
}

QStringList PosController::getSortedCategories(const QList<PosProduct> &products,
                                               const QList<QJsonObject> &categoryRecords)
{
    // With products in Tea, Misc and Cake, and server records Cake, Juice, Tea, the result is
    // Cake, Tea, Misc: Juice has no products and Misc is not on the server's list.
    if (!m_hasSorted || !sameList(products, m_sortedFrom) || !sameList(categoryRecords, m_sortedCategoryRecords)) {
        const QSet<QString> inProducts = categoriesOf(products);
        QSet<QString> listed;
        QStringList sorted;
        for (const QJsonObject &record : categoryRecords) {
            const QJsonValue name = record.value(QLatin1String("name"));
            if (!name.isString())
                continue;
            listed.insert(name.toString());
            if (inProducts.contains(name.toString()))
                sorted.append(name.toString());
        }
        // A QSet has no dependable order, so the leftovers must be sorted to come out the same
        // each time.
        QStringList others;
        for (const QString &name : inProducts)
            if (!listed.contains(name))
                others.append(name);
        std::sort(others.begin(), others.end()); // UTF-16 code unit order
        sorted += others;
        m_sortedFrom = products;
        m_sortedCategoryRecords = categoryRecords;
        m_sorted = sorted;
        m_hasSorted = true;
    }
    // This stands outside the cached part, so a selection set back to empty is filled again even
    // when the order is remembered.
    if (m_selectedCategory.isEmpty() && !m_sorted.isEmpty())
        m_selectedCategory = m_sorted.first();
    return m_sorted;
}
