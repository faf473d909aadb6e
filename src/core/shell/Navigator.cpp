#include "shell/Navigator.h"
#include <QDebug>

Navigator::Navigator(QObject *parent) : QObject(parent) {}

void Navigator::registerPage(const QString &name, const QUrl &url) { m_urls.insert(name, url); }

bool Navigator::hasPage(const QString &name) const { return m_urls.contains(name); }

bool Navigator::go(Operation operation, const QString &page, const QVariantMap &properties)
{
    const QUrl url = urlOf(page);
    if (url.isEmpty() && !m_urls.isEmpty())
        qWarning().noquote() << "Navigator: no page named" << page;
    switch (operation) {
    case Operation::Push:
        break;
    case Operation::Replace:
        if (!m_pages.isEmpty())
            m_pages.removeLast();
        break;
    case Operation::ReplaceAll:
        m_pages.clear();
        break;
    case Operation::Pop:
        return false;
    }
    m_pages.append(page);
    emit requested(operation, url, properties);
    emit pageChanged(page);
    return true;
}

void Navigator::push(const QString &page, const QVariantMap &properties) { go(Operation::Push, page, properties); }
void Navigator::replace(const QString &page, const QVariantMap &properties) { go(Operation::Replace, page, properties); }
void Navigator::replaceAll(const QString &page, const QVariantMap &properties)
{
    go(Operation::ReplaceAll, page, properties);
}

void Navigator::pop()
{
    if (m_pages.size() <= 1)
        return;
    m_pages.removeLast();
    emit requested(Operation::Pop, {}, {});
    emit pageChanged(currentPage());
}
