#pragma once
#include <QtQml/qqmlregistration.h>
#include "lists/ListModelBase.h"

#include "models/PackedRecord.h"
#include <QJsonObject>

class TillCatalogueView;
class ProductProvider;

// The till's category strip: one entry per section of the grid, in the same order, with the
// section's picture and size. Highlighting follows TillCatalogueView.selectedCategory through
// dataChanged of the two entries concerned; the list itself changes only with the sections.
class CategoryStripModel : public ListModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through a screen model")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        ImageUrlRole,     // the picture of the section's first product that has one; may be empty
        ProductCountRole,
        HighlightedRole,
    };
    Q_ENUM(Role)

    CategoryStripModel(TillCatalogueView *controller, ProductProvider *products, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A section picture's address: a full address as it is, a server path after the server's.
    QString pictureUrl(const QString &image) const;

private:
    struct Entry {
        QString name;
        QString imageUrl;
        int productCount = 0;
        bool highlighted = false;
        bool operator==(const Entry &) const = default;
    };
    void refresh();

    QPointer<TillCatalogueView> m_controller;
    QPointer<ProductProvider> m_products;
    bool m_built = false;
    QList<PackedRecord> m_records;
    QList<QJsonObject> m_categoryRecords;
    QString m_query;
    QList<Entry> m_rows;
};
