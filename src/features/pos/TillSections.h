#pragma once
#include "pos/TillCatalogueView.h"
#include "providers/ProductProvider.h"

// What the till shows of the catalogue right now, as TillCatalogueView derives it: the products
// that match the search, grouped by category, and the order of the sections. The controller
// remembers each step for unchanged inputs, so the grid and the category strip share the work.
struct TillSections {
    QList<PosProduct> visible;
    ProductGroups groups;
    QStringList order;

    static TillSections of(TillCatalogueView &controller, const ProductProvider &products)
    {
        TillSections s;
        s.visible = controller.filterProducts(products.products());
        s.groups = controller.groupProducts(s.visible);
        s.order = controller.getSortedCategories(s.visible, products.categories());
        return s;
    }
};

// Same buffer and length: the same contents while one of the two lists is held.
template<typename T>
bool sameBuffer(const QList<T> &a, const QList<T> &b)
{
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}
