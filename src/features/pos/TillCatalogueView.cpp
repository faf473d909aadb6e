#include "pos/TillCatalogueView.h"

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

void TillCatalogueView::highlightFirst(const QStringList &sections)
{
    if (m_selectedCategory.isEmpty() && !sections.isEmpty())
        m_selectedCategory = sections.first();
}
