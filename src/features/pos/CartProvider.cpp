#include "pos/CartProvider.h"
#include "errors/AppException.h"
#include "format/Amounts.h"

#include <QHash>
#include <QJsonArray>
#include <QUuid>
#include <cmath>

CartProvider::CartProvider(QObject *parent) : QObject(parent) {}

bool CartProvider::sellable(double price, double gstRate)
{
    // Written so that NaN fails too.
    return price >= 0 && price <= kMaxPrice && gstRate >= 0 && gstRate <= kMaxGstRate;
}

// Figures are exact paise: what the receipt adds up and what the server books must agree
// (5 × 123.46 + 5 × 1,689.34 is 9,064.00, not 9,063.999999999998).
qint64 CartProvider::subtotalPaise() const
{
    double sum = 0;
    for (const PosCartItem &line : m_items)
        sum += line.price * double(line.qty);
    return Amounts::toPaise(sum);
}

qint64 CartProvider::taxPaise() const
{
    double sum = 0;
    for (const PosCartItem &line : m_items)
        sum += (line.price * double(line.qty)) * line.gstRate / 100;
    return Amounts::toPaise(sum);
}

qint64 CartProvider::discountPaise() const
{
    if (m_discountValue <= 0)
        return 0;
    const qint64 base = subtotalPaise() + taxPaise();
    if (base <= 0)
        return 0;
    const double amount = m_discountType == DiscountType::percentage
        ? m_discountValue / 100 * Amounts::fromPaise(base)
        : m_discountValue;
    return std::clamp<qint64>(Amounts::toPaise(amount), 0, base);
}

double CartProvider::subtotal() const { return Amounts::fromPaise(subtotalPaise()); }
double CartProvider::tax() const { return Amounts::fromPaise(taxPaise()); }

QString CartProvider::taxLabel() const
{
    if (m_items.isEmpty())
        return QStringLiteral("Tax");
    const double rate = m_items.first().gstRate;
    for (const PosCartItem &line : m_items)
        if (line.gstRate != rate)
            return QStringLiteral("Tax");
    return QStringLiteral("Tax (%1%)").arg(Amounts::quantityText(rate));
}
double CartProvider::totalBeforeDiscount() const { return Amounts::fromPaise(subtotalPaise() + taxPaise()); }
double CartProvider::discountAmount() const { return Amounts::fromPaise(discountPaise()); }

double CartProvider::total() const
{
    return Amounts::fromPaise(std::max<qint64>(0, subtotalPaise() + taxPaise() - discountPaise()));
}

void CartProvider::cartChanged()
{
    m_saleReference.clear(); // another cart, another sale
    emit changed();
}

QString CartProvider::saleReference()
{
    if (m_saleReference.isEmpty())
        m_saleReference = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return m_saleReference;
}

QString CartProvider::addItem(const PosProduct &product)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].productId == product.id()) {
            index = i;
            break;
        }
    }
    const qint64 inCart = index >= 0 ? m_items[index].qty : 0;
    if (inCart >= product.stock())
        return QStringLiteral("Out of Stock");
    if (inCart >= kMaxQty)
        return QStringLiteral("Maximum quantity reached");
    if (index < 0 && !sellable(product.price(), product.gstRate()))
        return QStringLiteral("Invalid price");
    if (index < 0)
        m_items.append(PosCartItem::fromProduct(product));
    else
        m_items[index].qty += 1;
    cartChanged();
    return {};
}

QString CartProvider::updateQty(int index, int delta)
{
    if (index < 0 || index >= m_items.size())
        return {};
    PosCartItem &line = m_items[index];
    if (delta > 0 && line.qty >= line.stock)
        return QStringLiteral("Maximum stock reached");
    const qint64 qty = std::min(line.qty + delta, kMaxQty);
    if (qty < 1)
        m_items.removeAt(index);
    else
        line.qty = qty;
    cartChanged();
    return {};
}

void CartProvider::removeItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    cartChanged();
}

qint64 CartProvider::getItemQty(const QString &productId) const
{
    for (const PosCartItem &line : m_items)
        if (line.productId == productId)
            return line.qty;
    return 0;
}

void CartProvider::setCustomer(std::optional<PosCustomer> customer)
{
    m_customer = std::move(customer);
    cartChanged();
}

void CartProvider::setCustomerRecord(const QVariantMap &record)
{
    if (record.isEmpty())
        setCustomer(std::nullopt);
    else
        setCustomer(PosCustomer::fromMap(QJsonObject::fromVariantMap(record)));
}

void CartProvider::applyDiscount(bool isPercentage, double value)
{
    // NaN would poison every figure; treat it like any other unreadable entry.
    if (std::isnan(value) || value < 0)
        value = 0;
    m_discountType = isPercentage ? DiscountType::percentage : DiscountType::flat;
    if (isPercentage)
        value = std::clamp(value, 0.0, 100.0);
    m_discountValue = value;
    cartChanged();
}

void CartProvider::clearCart()
{
    m_items.clear();
    m_customer.reset();
    m_heldOrderId.reset();
    m_discountValue = 0;
    m_discountType = DiscountType::percentage;
    cartChanged();
}

void CartProvider::restoreHeldOrder(const QJsonObject &order, const QList<PosProduct> &products)
{
    const QJsonValue entries = order.value(QLatin1String("orderItems"));
    if (!entries.isArray())
        throw PlainError(QStringLiteral("The held order has no items"));

    const auto text = [](const QJsonValue &v) {
        return v.isUndefined() || v.isNull() ? QString() : JsonRead::textForm(v);
    };
    const QJsonArray list = entries.toArray();
    // Each item's product is found through an index of the ids asked for, made in one pass
    // over the catalogue: not a search of the catalogue per item.
    QHash<QString, qsizetype> found;
    found.reserve(list.size());
    for (const QJsonValue &entry : list)
        found.insert(text(entry.toObject().value(QLatin1String("product"))), -1);
    qsizetype missing = found.size();
    for (qsizetype i = 0; i < products.size() && missing > 0; ++i) {
        const auto at = found.find(products[i].id());
        if (at != found.end() && *at < 0) {
            *at = i;
            --missing;
        }
    }

    QList<PosCartItem> lines;
    lines.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Checked before anything changes: a bad entry leaves the cart as it was.
        if (!list[i].isObject())
            throw PlainError(QStringLiteral("The held order's item %1 is not an item record").arg(i + 1));
        const QJsonObject entry = list[i].toObject();
        const QJsonValue qty = entry.value(QLatin1String("qty"));
        qint64 quantity = 1;
        if (!qty.isUndefined() && !qty.isNull()) {
            const auto q = JsonRead::integerWithin(qty, 1, kMaxQty, JsonRead::Fraction::Refuse);
            if (!q)
                throw PlainError(QStringLiteral("The held order's item %1 has an invalid quantity: %2")
                                     .arg(i + 1)
                                     .arg(JsonRead::textForm(qty)));
            quantity = *q;
        }
        const QString productId = text(entry.value(QLatin1String("product")));
        const qsizetype at = found.value(productId, -1);
        const PosProduct product = at >= 0
            ? products[at]
            : PosProduct(productId, text(entry.value(QLatin1String("name"))), std::nullopt, std::nullopt,
                         JsonRead::number(entry.value(QLatin1String("price"))).value_or(0), std::nullopt,
                         QStringLiteral("Unknown"), 999, 18);
        if (!sellable(product.price(), product.gstRate())) {
            const bool price = !sellable(product.price(), 0);
            throw PlainError(QStringLiteral("The held order's item %1 has an invalid %2: %3")
                                 .arg(i + 1)
                                 .arg(price ? QStringLiteral("price") : QStringLiteral("GST rate"),
                                      JsonRead::textForm(price ? product.price() : product.gstRate())));
        }
        PosCartItem line = PosCartItem::fromProduct(product);
        line.qty = quantity;
        lines.append(line);
    }

    m_items = lines;
    m_discountValue = 0;
    m_discountType = DiscountType::percentage;
    const QJsonValue id = order.value(QLatin1String("_id"));
    m_heldOrderId = id.isUndefined() || id.isNull() ? std::nullopt : std::optional<QString>(JsonRead::textForm(id));
    cartChanged();
}

SaleDraft CartProvider::draft(const QString &walkInName)
{
    SaleDraft sale;
    sale.lines.reserve(m_items.size());
    for (const PosCartItem &item : m_items)
        sale.lines << SaleLine{item.productId, item.name, item.qty, Amounts::toPaise(item.price), item.gstRate, item.hsnCode};
    sale.customer = m_customer ? SaleOrderRecord::CustomerInfo{m_customer->name, m_customer->mobile}
                               : SaleOrderRecord::CustomerInfo{walkInName, QString()};
    sale.itemsPaise = subtotalPaise();
    sale.taxPaise = taxPaise();
    sale.discountPaise = discountPaise();
    sale.totalPaise = std::max<qint64>(0, sale.itemsPaise + sale.taxPaise - sale.discountPaise);
    sale.heldOrderId = m_heldOrderId;
    sale.saleReference = saleReference();
    return sale;
}
