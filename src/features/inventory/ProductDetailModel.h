#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include <QJsonObject>
#include <QPointer>

class Navigator;
class ProductProvider;

// One product record as the detail page shows it. The record is the one the page was opened
// with until an edit comes back; then it is the catalogue's record with the same id.
class ProductDetailModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap product READ product WRITE setProduct NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString category READ category NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText NOTIFY changed)
    Q_PROPERTY(QString stockText READ stockText NOTIFY changed)
    Q_PROPERTY(bool inStock READ inStock NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(QVariantList details READ details NOTIFY changed)
public:
    explicit ProductDetailModel(QObject *parent = nullptr);

    void setProducts(ProductProvider *products);

    QVariantMap product() const { return m_current.toVariantMap(); }
    void setProduct(const QVariantMap &product);
    QString name() const;
    QString category() const;
    QString priceText() const;
    QString stockText() const;
    bool inStock() const;
    QString description() const;
    QString imageUrl() const;
    // The cards: caption, value and icon name; the HSN/SAC code's only when there is one.
    QVariantList details() const;

    // Back from the editor: the catalogue's record with the opened record's id, if any.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void edit();
    // Two columns of cards above this width.
    Q_INVOKABLE static bool isWide(double width) { return width > 900; }

private:
    QPointer<ProductProvider> m_products;
    QJsonObject m_opened;
    QJsonObject m_current;
};
