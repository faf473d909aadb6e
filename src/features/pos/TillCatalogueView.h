#pragma once
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

// The till's search text and highlighted category: what the grid and the category strip lay
// out the shared catalogue index by.
class TillCatalogueView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through a screen model")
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
    // Sections were laid out: the first is highlighted when nothing is, without notifying.
    void highlightFirst(const QStringList &sections);

signals:
    void changed();

private:
    QString m_searchQuery;
    QString m_selectedCategory;
};
