#include "pos/CategoryStripModel.h"
#include "pos/TillSections.h"
#include "models/ProductRecord.h"
#include "services/ApiService.h"

CategoryStripModel::CategoryStripModel(TillCatalogueView *controller, ProductProvider *products, QObject *parent)
    : ListModelBase(parent), m_controller(controller), m_products(products)
{
    follow(controller, &CategoryStripModel::refresh);
    follow(products, &CategoryStripModel::refresh);
    refresh();
}

int CategoryStripModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CategoryStripModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &e = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return e.name;
    case ImageUrlRole:
        return e.imageUrl;
    case ProductCountRole:
        return e.productCount;
    case HighlightedRole:
        return e.highlighted;
    }
    return {};
}

QHash<int, QByteArray> CategoryStripModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {ImageUrlRole, "imageUrl"},
        {ProductCountRole, "productCount"},
        {HighlightedRole, "highlighted"},
    };
}

QString CategoryStripModel::pictureUrl(const QString &image) const
{
    if (image.startsWith(QLatin1String("http")))
        return image;
    return ProductRecord::pictureAddress(m_products->serverUrl(), image);
}

void CategoryStripModel::refresh()
{
    if (!m_controller || !m_products) {
        m_built = false;
        replaceRows(m_rows, {}, [](const Entry &e) -> const QString & { return e.name; }, std::equal_to<Entry>());
        return;
    }
    setLoading(m_products->isLoading());
    const QList<PackedRecord> &records = m_products->products();
    const QList<QJsonObject> &categories = m_products->categories();
    const QString &query = m_controller->searchQuery();
    const bool sameSections = m_built && sameBuffer(records, m_records) && sameBuffer(categories, m_categoryRecords)
        && query == m_query;

    QList<Entry> next;
    if (sameSections) {
        next = m_rows;
    } else {
        const TillSections till = TillSections::of(*m_controller, *m_products);
        const CatalogueIndex &index = m_products->catalogue();
        next.reserve(till.order.size());
        for (int s = 0; s < till.sections.size(); ++s) {
            const QList<int> &entries = till.sections[s].entries;
            Entry e{till.order[s], QString(), int(entries.size()), false};
            for (int entry : entries) {
                const QJsonValue image = index.record(entry).value(QLatin1String("image"));
                if (image.isString()) {
                    e.imageUrl = pictureUrl(image.toString());
                    break;
                }
            }
            next.append(std::move(e));
        }
        m_records = records;
        m_categoryRecords = categories;
        m_query = query;
        m_built = true;
    }
    // Read after the sections: laying them out highlights the first when none is.
    const QString &selected = m_controller->selectedCategory();
    for (Entry &e : next)
        e.highlighted = e.name == selected;
    replaceRows(m_rows, std::move(next), [](const Entry &e) -> const QString & { return e.name; },
                std::equal_to<Entry>());
}
