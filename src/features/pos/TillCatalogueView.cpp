#include "pos/TillCatalogueView.h"

#include <QDebug>
#include <QSet>
#include <algorithm>

namespace {
// Same buffer and length: the same contents, as long as one of the two lists is held.
template<typename T>
bool sameList(const QList<T> &a, const QList<T> &b)
{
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
    const auto it = m_index.constFind(category);
    return it == m_index.cend() ? QList<PosProduct>() : m_groups[*it].products;
}

void ProductGroups::appendGroup(const QString &category, QList<PosProduct> products)
{
    m_index.insert(category, m_groups.size());
    m_groups.append(ProductGroup{category, std::move(products)});
}

void ProductGroups::append(const QString &category, const PosProduct &product)
{
    auto it = m_index.constFind(category);
    if (it == m_index.cend()) {
        it = m_index.insert(category, m_groups.size());
        m_groups.append(ProductGroup{category, {}});
    }
    m_groups[*it].products.append(product);
}

TillCatalogueView::TillCatalogueView(QObject *parent) : QObject(parent) {}

void TillCatalogueView::setSearchQuery(const QString &text)
{
    m_searchQuery = text;
    emit changed();
}

void TillCatalogueView::setSelectedCategory(const QString &name)
{
    if (name == m_selectedCategory)
        return;
    m_selectedCategory = name;
    emit changed();
}

bool TillCatalogueView::SearchKeys::matches(const QString &q) const
{
    if (!q.contains(QChar(0)))
        return joined.contains(q);
    const QStringView all(joined);
    return all.left(nameLength).contains(q)
        || all.mid(nameLength + 1, codeLength).contains(q)
        || all.mid(nameLength + codeLength + 2).contains(q);
}

void TillCatalogueView::ensureConverted(const QList<QJsonObject> &records)
{
    if (m_hasConversion && sameList(records, m_convertedFrom))
        return;
    // Records that are unchanged at their position (a page appended, one product replaced)
    // keep their conversion; equal records usually share their data, which compares at once.
    QHash<QString, int> categoryIds;
    for (int id = 0; id < m_categoryNames.size(); ++id)
        categoryIds.insert(m_categoryNames[id], id);
    QList<Conversion> perRecord;
    perRecord.reserve(records.size());
    int skipped = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QJsonObject &record = records[i];
        if (i < m_convertedFrom.size() && record == m_convertedFrom[i]) {
            perRecord.append(m_perRecord.at(i));
        } else {
            Conversion c;
            c.product = PosProduct::fromMap(record);
            if (c.product) {
                const QString name = c.product->name().toLower();
                const QString code = c.product->productCodeText().toLower();
                c.keys.joined = name + QChar(0) + code + QChar(0) + c.product->skuText().toLower();
                c.keys.nameLength = name.size();
                c.keys.codeLength = code.size();
                auto id = categoryIds.constFind(c.product->category());
                if (id == categoryIds.cend()) {
                    id = categoryIds.insert(c.product->category(), int(m_categoryNames.size()));
                    m_categoryNames.append(c.product->category());
                }
                c.categoryId = *id;
            }
            perRecord.append(std::move(c));
        }
        if (!perRecord.last().product)
            ++skipped;
    }
    if (skipped > 0)
        qDebug().noquote() << QStringLiteral("Skipped %1 product record(s) that cannot be sold at the till").arg(skipped);

    m_convertedFrom = records;
    m_perRecord = std::move(perRecord);
    m_converted.clear();
    m_rows.clear();
    m_convertedCategoryIds.clear();
    m_converted.reserve(m_perRecord.size());
    m_rows.reserve(m_perRecord.size());
    m_convertedCategoryIds.reserve(m_perRecord.size());
    qsizetype textLength = 0;
    for (const Conversion &c : std::as_const(m_perRecord))
        textLength += c.product ? c.keys.joined.size() + 1 : 0;
    m_searchText.clear();
    m_searchText.reserve(textLength);
    m_searchStart.clear();
    m_searchStart.reserve(m_perRecord.size() + 1);
    for (const Conversion &c : std::as_const(m_perRecord)) {
        if (c.product) {
            m_converted.append(*c.product);
            m_rows.append(Row{&c.keys, c.categoryId});
            m_convertedCategoryIds.append(c.categoryId);
            m_searchStart.append(m_searchText.size());
            m_searchText += c.keys.joined;
            m_searchText += QChar(0);
        }
    }
    m_searchStart.append(m_searchText.size());
    m_hasConversion = true;
    m_hasFiltered = false;
}

QList<PosProduct> TillCatalogueView::convertProducts(const QList<QJsonObject> &records)
{
    ensureConverted(records);
    return m_converted;
}

QList<PosProduct> TillCatalogueView::filterProducts(const QList<QJsonObject> &records)
{
    ensureConverted(records);
    if (m_searchQuery.isEmpty())
        return m_converted;
    if (m_hasFiltered && m_filteredQuery == m_searchQuery)
        return m_filtered;

    const QString q = m_searchQuery.toLower();
    QList<PosProduct> out;
    QList<int> ids;
    out.reserve(m_converted.size());
    ids.reserve(m_converted.size());
    if (!q.contains(QChar(0))) {
        // A match cannot run across the NUL that ends each product's keys.
        const QStringView text(m_searchText);
        qsizetype product = 0;
        qsizetype pos = 0;
        while ((pos = text.indexOf(q, pos)) >= 0) {
            while (m_searchStart[product + 1] <= pos)
                ++product;
            out.append(m_converted[product]);
            ids.append(m_convertedCategoryIds[product]);
            pos = m_searchStart[product + 1];
        }
    } else {
        for (qsizetype i = 0; i < m_converted.size(); ++i) {
            const Row &row = m_rows[i];
            if (row.keys->matches(q)) {
                out.append(m_converted[i]);
                ids.append(row.categoryId);
            }
        }
    }
    m_filteredQuery = m_searchQuery;
    m_filtered = out;
    m_filteredCategoryIds = std::move(ids);
    m_hasFiltered = true;
    return out;
}

const QList<int> *TillCatalogueView::categoryIdsOf(const QList<PosProduct> &products) const
{
    if (m_hasConversion && sameList(products, m_converted))
        return &m_convertedCategoryIds;
    if (m_hasFiltered && sameList(products, m_filtered))
        return &m_filteredCategoryIds;
    return nullptr;
}

ProductGroups TillCatalogueView::groupProducts(const QList<PosProduct> &products)
{
    if (m_hasGroups && sameList(products, m_groupedFrom))
        return m_groups;
    ProductGroups groups;
    if (const QList<int> *ids = categoryIdsOf(products)) {
        // Known products: group by category id, no string hashing per product.
        QList<QList<PosProduct>> byId(m_categoryNames.size());
        QList<int> firstSeen;
        for (qsizetype i = 0; i < products.size(); ++i) {
            const int id = (*ids)[i];
            if (byId[id].isEmpty())
                firstSeen.append(id);
            byId[id].append(products[i]);
        }
        for (int id : std::as_const(firstSeen))
            groups.appendGroup(m_categoryNames[id], std::move(byId[id]));
    } else {
        for (const PosProduct &p : products)
            groups.append(p.category(), p);
    }
    m_groupedFrom = products;
    m_groups = groups;
    m_hasGroups = true;
    return groups;
}

QSet<QString> TillCatalogueView::categoriesOf(const QList<PosProduct> &products)
{
    QSet<QString> out;
    if (m_hasGroups && sameList(products, m_groupedFrom)) {
        for (const ProductGroup &g : m_groups.groups())
            out.insert(g.category);
        return out;
    }
    for (const PosProduct &p : products)
        out.insert(p.category());
    return out;
}

QStringList TillCatalogueView::getSortedCategories(const QList<PosProduct> &products,
                                               const QList<QJsonObject> &categoryRecords)
{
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
    if (m_selectedCategory.isEmpty() && !m_sorted.isEmpty())
        m_selectedCategory = m_sorted.first();
    return m_sorted;
}
