#include "models/PosModels.h"
#include "format/Amounts.h"
#include "models/CustomerRecord.h"
#include "models/ProductRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace {
const QString kId = QStringLiteral("_id");
const QString kName = QStringLiteral("name");
} // namespace

const QExplicitlySharedDataPointer<const PosProduct::Data> &PosProduct::emptyData()
{
    static const QExplicitlySharedDataPointer<const Data> empty(new Data);
    return empty;
}

PosProduct::PosProduct() : d(emptyData()) {}

PosProduct::PosProduct(QString id, QString name, std::optional<QString> productCode, std::optional<QString> sku,
                       double price, std::optional<QString> image, QString category, qint64 stock, double gstRate,
                       QString hsnCode)
{
    auto *data = new Data;
    data->id = std::move(id);
    data->name = std::move(name);
    data->productCode = std::move(productCode);
    data->sku = std::move(sku);
    data->price = price;
    data->image = std::move(image);
    data->category = std::move(category);
    data->stock = stock;
    data->gstRate = gstRate;
    data->hsnCode = std::move(hsnCode);
    d.reset(data);
}

namespace {
template <class Record> std::optional<PosProduct> productOf(const Record &record)
{
    bool ok = true;
    auto id = JsonRead::optionalText(record.value(kId), &ok);
    auto name = JsonRead::optionalText(record.value(kName), &ok);
    auto code = JsonRead::optionalText(record.value(QLatin1String("productCode")), &ok);
    auto sku = JsonRead::optionalText(record.value(QLatin1String("sku")), &ok);
    auto image = JsonRead::optionalText(record.value(QLatin1String("image")), &ok);
    auto category = JsonRead::optionalText(record.value(QLatin1String("category")), &ok);
    if (!ok)
        return std::nullopt;
    return PosProduct(id.value_or(QString()), name.value_or(QStringLiteral("Unknown")), std::move(code),
                      std::move(sku), JsonRead::number(record.value(QLatin1String("price"))).value_or(0),
                      std::move(image), category.value_or(QStringLiteral("Uncategorized")),
                      JsonRead::count(record.value(QLatin1String("stock"))).value_or(0),
                      JsonRead::number(record.value(QLatin1String("gstRate"))).value_or(18),
                      ProductRecord::hsnCode(record));
}
} // namespace

std::optional<PosProduct> PosProduct::fromMap(const QJsonObject &record) { return productOf(record); }
std::optional<PosProduct> PosProduct::fromMap(const PackedRecord &record) { return productOf(record); }

bool PosProduct::operator==(const PosProduct &o) const
{
    return d == o.d
        || (d->id == o.d->id && d->name == o.d->name && d->productCode == o.d->productCode && d->sku == o.d->sku
            && d->price == o.d->price && d->image == o.d->image && d->category == o.d->category
            && d->stock == o.d->stock && d->gstRate == o.d->gstRate);
}

PosCustomer PosCustomer::fromMap(const QJsonObject &record)
{
    PosCustomer c;
    const auto text = [&](const QString &key, const QString &fallback) {
        const QJsonValue v = record.value(key);
        return v.isUndefined() || v.isNull() ? fallback : JsonRead::textForm(v);
    };
    c.id = text(kId, QString());
    c.name = text(kName, QStringLiteral("Unknown"));
    c.mobile = text(QStringLiteral("mobile"), QString());
    c.creditBalance = JsonRead::lenientNumber(record.value(QLatin1String("creditBalance")), 0);
    c.gstin = CustomerRecord::gstin(record);
    c.address = text(QStringLiteral("address"), QString()).trimmed();
    return c;
}

QJsonObject PosCustomer::toMap() const
{
    QJsonObject out;
    out.insert(kId, id);
    out.insert(kName, name);
    out.insert(QStringLiteral("mobile"), mobile);
    out.insert(QStringLiteral("creditBalance"), creditBalance);
    if (!gstin.isEmpty())
        out.insert(QStringLiteral("gstin"), gstin);
    if (!address.isEmpty())
        out.insert(QStringLiteral("address"), address);
    return out;
}

PosCartItem PosCartItem::fromProduct(const PosProduct &product)
{
    PosCartItem item;
    item.productId = product.id();
    item.name = product.name();
    item.price = product.price();
    item.image = product.image();
    item.gstRate = product.gstRate();
    item.hsnCode = product.hsnCode();
    item.stock = product.stock();
    item.qty = 1;
    return item;
}

QVariantMap PosCartItem::toVariantMap() const
{
    QVariantMap out;
    out.insert(QStringLiteral("productId"), productId);
    out.insert(QStringLiteral("name"), name);
    out.insert(QStringLiteral("price"), price);
    out.insert(QStringLiteral("image"), imageText());
    out.insert(QStringLiteral("hasImage"), hasImage());
    out.insert(QStringLiteral("gstRate"), gstRate);
    out.insert(QStringLiteral("stock"), stock);
    out.insert(QStringLiteral("qty"), qty);
    out.insert(QStringLiteral("total"), total());
    return out;
}
