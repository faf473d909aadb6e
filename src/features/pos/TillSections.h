#pragma once
#include "lists/CatalogueIndex.h"
#include "pos/TillCatalogueView.h"
#include "providers/ProductProvider.h"

// What the till shows of the catalogue right now: the products it can sell that match the
// search, in sections in the server's category order (the rest by name after them). Laying
// them out highlights the first section when none is.
struct TillSections {
    QList<CatalogueIndex::Section> sections;
    QStringList order;

    static TillSections of(TillCatalogueView &view, const ProductProvider &products)
    {
        const CatalogueIndex &index = products.catalogue();
        QList<int> sellable = index.matching(view.searchQuery());
        sellable.removeIf([&index](int entry) { return !index.sellable(entry); });
        TillSections s;
        s.sections = index.sections(sellable, CatalogueIndex::SectionOrder::Listed, products.categories());
        s.order = index.sectionNames(s.sections);
        view.highlightFirst(s.order);
        return s;
    }
};

// Same buffer and length: the same contents while one of the two lists is held.
template<typename T>
bool sameBuffer(const QList<T> &a, const QList<T> &b)
{
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}
