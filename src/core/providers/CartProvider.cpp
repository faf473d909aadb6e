/*
 * Works out the cart's figures on demand from its lines and discount, so no stored total can go
 * stale when a line changes. Tax is added per line, and the discount is then taken from the sum
 * including tax. Methods that change the cart emit changed() afterwards; those limited by stock
 * return a message for the user, or an empty string when there is nothing to report.
 */
#include "providers/CartProvider.h"
#include "errors/AppException.h"

#include <QJsonArray>
#include <cmath>

CartProvider::CartProvider(QObject *parent) : QObject(parent) {}

double CartProvider::subtotal() const
{
    double sum = 0;
    for (const PosCartItem &line : m_items)
        sum += line.price * double(line.qty);
    return sum;
}

// gstRate is a percentage added on top of the price: 3 pieces at 200 with a rate of 18 give 600 *
// 18 / 100 = 108. Nothing is rounded here.
double CartProvider::tax() const
{
    double sum = 0;
    for (const PosCartItem &line : m_items)
        sum += (line.price * double(line.qty)) * line.gstRate / 100;
    return sum;
}

// With a subtotal of 600 and tax of 108 the base is 708: 10 percent gives 70.8, and a flat 1000 is
// cut to 708. The early return for a base of zero or less also keeps the clamp's bounds in order.
double CartProvider::discountAmount() const
{
    if (m_discountValue <= 0)
        return 0;
    const double base = subtotal() + tax();
    if (base <= 0)
        return 0;
    const double amount = m_discountType == DiscountType::percentage ? m_discountValue / 100 * base : m_discountValue;
    return std::clamp(amount, 0.0, base);
}

double CartProvider::total() const
{
    return std::max(0.0, totalBeforeDiscount() - discountAmount());
}

// Adds one piece, merging by product id so that a product already in the cart gets no second line.
// With stock 3 and 2 in the cart the add succeeds; the next one is refused. A product with no
// stock is refused at once, since a missing line counts as 0.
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
    if (index < 0)
        m_items.append(PosCartItem::fromProduct(product));
    else
        m_items[index].qty += 1;
    emit changed();
    return {};
}

// An index outside the list is ignored without a message or signal. The stock test applies to
// increases only, so a line at or above its stock can still be reduced.
QString CartProvider::updateQty(int index, int delta)
{
    if (index < 0 || index >= m_items.size())
        return {};
    PosCartItem &line = m_items[index];
    if (delta > 0 && line.qty >= line.stock)
        return QStringLiteral("Maximum stock reached");
    const qint64 qty = line.qty + delta;
    // Going below one piece removes the line: quantity 2 with delta -2 gives 0. `line` refers into
    // the list and must not be used after the removal.
    if (qty < 1)
        m_items.removeAt(index);
    else
        line.qty = qty;
    emit changed();
    return {};
}

void CartProvider::removeItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    emit changed();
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
    emit changed();
}

void CartProvider::setCustomerRecord(const QVariantMap &record)
{
    // An empty map stands for no customer and clears the current one.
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
    // A percentage is limited at once, so 150 becomes 100. A flat amount is kept as entered,
    // because the cart can still change; discountAmount limits it at each reading.
    if (isPercentage)
        value = std::clamp(value, 0.0, 100.0);
    m_discountValue = value;
    emit changed();
}

void CartProvider::clearCart()
{
    m_items.clear();
    m_customer.reset();
    // Forgotten with the lines, so the next cart is not tied to the earlier held order.
    m_heldOrderId.reset();
    m_discountValue = 0;
    m_discountType = DiscountType::percentage;
    emit changed();
}

// The lines are built in a local list and assigned at the end, so an order without an item array
// throws while the cart is still intact.
void CartProvider::restoreHeldOrder(const QJsonObject &order, const QList<PosProduct> &products)
{
    const QJsonValue entries = order.value(QLatin1String("orderItems"));
    if (!entries.isArray())
        throw PlainError(QStringLiteral("The held order has no items"));

    const auto text = [](const QJsonValue &v) {
        return v.isUndefined() || v.isNull() ? QString() : JsonRead::textForm(v);
    };
    QList<PosCartItem> lines;
    for (const QJsonValue &value : entries.toArray()) {
        const QJsonObject entry = value.toObject();
        const QString productId = text(entry.value(QLatin1String("product")));
        std::optional<PosProduct> product;
        // A product found here supplies the line's details; the entry's own name and price serve
        // only when it is not found.
        for (const PosProduct &p : products) {
            if (p.id() == productId) {
                product = p;
                break;
            }
        }
        if (!product) {
            // The product is not in the list, so one is built from the entry to keep the line in
            // the order. An unreadable price becomes 0.
            product = PosProduct(productId, text(entry.value(QLatin1String("name"))), std::nullopt, std::nullopt,
                                 JsonRead::number(entry.value(QLatin1String("price"))).value_or(0), std::nullopt,
                                 QStringLiteral("Unknown"), 999, 18);
        }
        PosCartItem line = PosCartItem::fromProduct(*product);
        const QJsonValue qty = entry.value(QLatin1String("qty"));
        // Fractions are cut off, so 2.7 becomes 2; a quantity that is missing or not a JSON number
        // becomes 1.
        line.qty = qty.isDouble() ? qint64(std::trunc(qty.toDouble())) : 1;
        lines.append(line);
    }

    m_items = lines;
    m_discountValue = 0;
    m_discountType = DiscountType::percentage;
    const QJsonValue id = order.value(QLatin1String("_id"));
    // Without an "_id" the cart is not linked to a held order, and any earlier link is dropped.
    m_heldOrderId = id.isUndefined() || id.isNull() ? std::nullopt : std::optional<QString>(JsonRead::textForm(id));
    emit changed();
}

QVariantList CartProvider::lineMaps() const
{
    QVariantList out;
    out.reserve(m_items.size());
    for (const PosCartItem &line : m_items)
        out.append(line.toVariantMap());
    return out;
}
