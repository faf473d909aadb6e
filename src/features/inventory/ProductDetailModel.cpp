#include "ProductDetailModel.h"
#include "format/Amounts.h"
#include "shell/Pages.h"
#include "models/ProductRecord.h"
#include "providers/ProductProvider.h"
#include "services/ApiService.h"
#include "shell/Navigator.h"

ProductDetailModel::ProductDetailModel(QObject *parent) : ScreenModel(parent) {}

void ProductDetailModel::setProducts(ProductProvider *products) { m_products = products; }

void ProductDetailModel::setProduct(const QVariantMap &product)
{
    m_opened = QJsonObject::fromVariantMap(product);
    m_current = m_opened;
    emit changed();
}

QString ProductDetailModel::name() const { return ProductRecord::name(m_current, QStringLiteral("Unknown Product")); }
QString ProductDetailModel::category() const { return ProductRecord::category(m_current).value_or(QString()); }

QString ProductDetailModel::priceText() const
{
    return QStringLiteral("₹") + Amounts::fixedAmountText(ProductRecord::price(m_current), 2);
}

QString ProductDetailModel::stockText() const
{
    return QStringLiteral("%1 in stock").arg(ProductRecord::stock(m_current));
}

bool ProductDetailModel::inStock() const { return ProductRecord::stock(m_current) > 0; }

QString ProductDetailModel::description() const
{
    const QString d = ProductRecord::description(m_current);
    return d.isEmpty() ? QStringLiteral("No description available for this product.") : d;
}

QString ProductDetailModel::imageUrl() const
{
    const std::optional<QString> image = ProductRecord::image(m_current);
    if (!image || image->isEmpty())
        return {};
    return ProductRecord::pictureAddress(serverUrl(), *image);
}

QVariantList ProductDetailModel::details() const
{
    const auto card = [](const QString &caption, const QString &value, const QString &icon) {
        return QVariantMap{{QStringLiteral("caption"), caption}, {QStringLiteral("value"), value}, {QStringLiteral("icon"), icon}};
    };
    const QString sku = ProductRecord::sku(m_current);
    const QString unit = ProductRecord::saleUnit(m_current);
    const std::optional<qint64> alert = ProductRecord::lowStockAlert(m_current);
    QVariantList out{
        card(QStringLiteral("SKU"), sku.isEmpty() ? QStringLiteral("N/A") : sku, QStringLiteral("barcode")),
        card(QStringLiteral("Unit Type"), unit.isEmpty() ? QStringLiteral("N/A") : unit, QStringLiteral("package")),
        card(QStringLiteral("Cost Price"),
             QStringLiteral("₹") + Amounts::fixedAmountText(ProductRecord::costPrice(m_current), 2), QStringLiteral("payment")),
        card(QStringLiteral("Low Stock Alert"), alert ? QString::number(*alert) : QStringLiteral("Not set"),
             QStringLiteral("error")),
    };
    if (const QString hsn = ProductRecord::hsnCode(m_current); !hsn.isEmpty())
        out.append(card(QStringLiteral("HSN/SAC Code"), hsn, QStringLiteral("receipt")));
    return out;
}

void ProductDetailModel::refresh()
{
    if (!m_products)
        return;
    const QString id = ProductRecord::id(m_opened);
    if (id.isEmpty())
        return;
    for (const PackedRecord &record : m_products->products()) {
        if (ProductRecord::id(record) == id) {
            if (const QJsonObject p = record.toObject(); p != m_current) {
                m_current = p;
                emit changed();
            }
            return;
        }
    }
}

void ProductDetailModel::edit()
{
    if (m_navigator)
        m_navigator->push(Page::AddProduct, {{QStringLiteral("product"), m_current.toVariantMap()}});
}
