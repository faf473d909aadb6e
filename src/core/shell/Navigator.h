#pragma once
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

// The application's page stack. C++ decides; the QML StackView follows the requests it emits.
class Navigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentPage READ currentPage NOTIFY pageChanged)
    Q_PROPERTY(int depth READ depth NOTIFY pageChanged)
public:
    enum class Operation { Push, Replace, ReplaceAll, Pop };
    Q_ENUM(Operation)

    explicit Navigator(QObject *parent = nullptr);

    // Where the QML file of a page lives, by page name ("LoginScreen").
    void registerPage(const QString &name, const QUrl &url);
    QUrl urlOf(const QString &name) const { return m_urls.value(name); }
    QStringList registeredPages() const { return m_urls.keys(); }

    Q_INVOKABLE void push(const QString &page, const QVariantMap &properties = {});
    // Replaces the top page.
    Q_INVOKABLE void replace(const QString &page, const QVariantMap &properties = {});
    // Pushes the page and removes every page below it.
    Q_INVOKABLE void replaceAll(const QString &page, const QVariantMap &properties = {});
    Q_INVOKABLE void pop();

    QStringList pages() const { return m_pages; }
    // Whether a page of that name exists (screens hide entries for pages not built yet).
    bool hasPage(const QString &name) const;
    QString currentPage() const { return m_pages.isEmpty() ? QString() : m_pages.last(); }
    int depth() const { return int(m_pages.size()); }

signals:
    // For the QML StackView.
    void requested(Navigator::Operation operation, const QUrl &url, const QVariantMap &properties);
    // A page came to the front (screen views for analytics).
    void pageChanged(const QString &page);

private:
    bool go(Operation operation, const QString &page, const QVariantMap &properties);

    QStringList m_pages;
    QHash<QString, QUrl> m_urls;
};
