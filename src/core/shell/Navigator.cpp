#include "shell/Navigator.h"

Navigator::Navigator(QObject *parent) : QObject(parent) {}

void Navigator::registerPage(const QString &name, const QUrl &url) { m_urls.insert(name, url); }

void Navigator::push(const QString &page, const QVariantMap &properties)
{
    m_pages.append(page);
    emit requested(QStringLiteral("push"), urlOf(page), properties);
    emit pageChanged(page);
}

void Navigator::replace(const QString &page, const QVariantMap &properties)
{
    if (!m_pages.isEmpty())
        m_pages.removeLast();
    m_pages.append(page);
    emit requested(QStringLiteral("replace"), urlOf(page), properties);
    emit pageChanged(page);
}

void Navigator::replaceAll(const QString &page, const QVariantMap &properties)
{
    m_pages = {page};
    emit requested(QStringLiteral("replaceAll"), urlOf(page), properties);
    emit pageChanged(page);
}

void Navigator::pop()
{
    if (m_pages.size() <= 1)
        return;
    m_pages.removeLast();
    emit requested(QStringLiteral("pop"), {}, {});
    emit pageChanged(currentPage());
}
