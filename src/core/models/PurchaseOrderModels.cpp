/*
 * Turns the backend's purchase-order JSON into typed records and writes those records, editor
 * lines and receipt entries out as ordered JSON. The small readers at the top each handle one key:
 * a missing or null value gives a default, and a value of the wrong type ends in wrongType, which
 * throws. PurchaseOrder::fromJson calls them member by member, passing the supplier to
 * Supplier::fromJson and each line to OrderItem::fromJson. One bad line therefore rejects the
 * whole order, and a caller never gets a half-filled one.
 */
#include "models/PurchaseOrderModels.h"
#include "errors/AppException.h"
#include "format/Formatters.h"
#include "models/JsonRead.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {
bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

// Must keep throwing: callers dereference an empty optional or run off their end without a return
// value if it ever comes back.
[[noreturn]] void wrongType(const QString &key)
{
    throw ApiException(QStringLiteral("Invalid purchase order data: \"%1\" has the wrong type").arg(key));
}

QString text(const QJsonObject &json, const QString &key, const QString &fallback = {})
{
    const QJsonValue v = json.value(key);
    if (absent(v))
        return fallback;
    if (!v.isString())
        wrongType(key);
    return v.toString();
}

// Text, or the `_id` of an expanded reference.
QString reference(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (absent(v))
        return {};
    if (v.isString())
        return v.toString();
    if (v.isObject()) {
        // {"_id": "a1"} reads as "a1" and an object without `_id` as empty text, but {"_id": 7}
        // throws, naming the inner key.
        const QJsonValue inner = v.toObject().value(QLatin1String("_id"));
        if (absent(inner))
            return {};
        if (!inner.isString())
            wrongType(key + QStringLiteral("._id"));
        return inner.toString();
    }
    wrongType(key);
}

double real(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (absent(v))
        return 0;
    const auto n = JsonRead::number(v);
    if (!n)
        wrongType(key);
    return *n;
}

qint64 integer(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (absent(v))
        return 0;
    // Refuse makes a quantity of 2.5 an error instead of cutting it to 2.
    const auto n = JsonRead::count(v, JsonRead::Fraction::Refuse);
    if (!n)
        wrongType(key);
    return *n;
}

bool flag(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (absent(v))
        return false;
    if (!v.isBool())
        wrongType(key);
    return v.toBool();
}

QDateTime timestamp(const QJsonObject &json, const QString &key, const QDateTime &now)
{
    const QJsonValue v = json.value(key);
    if (absent(v))
        return now;
    if (!v.isString())
        wrongType(key);
    // Only a missing timestamp takes `now`. Text that does not parse throws, so a damaged date is
    // not replaced by the current time.
    const auto parsed = Formatters::parseIsoDateTime(v.toString());
    if (!parsed)
        wrongType(key);
    return *parsed;
}
}

// Members are taken as sent, with no check against each other: `total_price` is not recomputed
// from price and quantity, and remainingQty() goes negative when more was received than ordered.
OrderItem OrderItem::fromJson(const QJsonObject &json)
{
    OrderItem item;
    item.productId = reference(json, QStringLiteral("product_id"));
    item.productName = text(json, QStringLiteral("product_name"));
    item.unitPrice = real(json, QStringLiteral("unit_price"));
    item.orderedQty = integer(json, QStringLiteral("ordered_qty"));
    item.receivedQty = integer(json, QStringLiteral("received_qty"));
    item.totalPrice = real(json, QStringLiteral("total_price"));
    return item;
}

OrderedJson OrderItem::toJson() const
{
    return OrderedJson()
        .add(QStringLiteral("product_id"), productId)
        .add(QStringLiteral("product_name"), productName)
        .add(QStringLiteral("unit_price"), unitPrice)
        .add(QStringLiteral("ordered_qty"), orderedQty)
        .add(QStringLiteral("received_qty"), receivedQty)
        .add(QStringLiteral("total_price"), totalPrice);
}

PurchaseOrder PurchaseOrder::fromJson(const QJsonObject &json, const QDateTime &now)
{
    PurchaseOrder po;
    po.id = text(json, QStringLiteral("_id"));
    po.orderNo = text(json, QStringLiteral("order_no"));
    // The owner is text or an expanded record; anything else reads as no owner.
    const QJsonValue user = json.value(QLatin1String("user"));
    if (user.isString()) {
        po.user = user.toString();
    } else if (user.isObject()) {
        const QJsonValue inner = user.toObject().value(QLatin1String("_id"));
        // Stricter than the outer value: a `user` of 7 reads as no owner, but a `user` of {"_id":
        // 7} throws. A missing or null `_id` passes and becomes empty text below.
        if (!absent(inner) && !inner.isString())
            wrongType(QStringLiteral("user._id"));
        po.user = inner.toString();
    }
    const QJsonValue supplier = json.value(QLatin1String("supplier"));
    // toObject() turns any non-object into an empty object, so without this check a supplier sent
    // as text would be lost silently. A missing supplier does go on as an empty object.
    if (!absent(supplier) && !supplier.isObject())
        wrongType(QStringLiteral("supplier"));
    po.supplier = Supplier::fromJson(supplier.toObject());
    po.status = text(json, QStringLiteral("status"), QStringLiteral("pending"));
    po.orderReceived = flag(json, QStringLiteral("order_received"));
    po.totalOrderPrice = real(json, QStringLiteral("total_order_price"));
    po.totalItems = integer(json, QStringLiteral("total_items"));
    const QJsonValue items = json.value(QLatin1String("orderItems"));
    if (!absent(items)) {
        if (!items.isArray())
            wrongType(QStringLiteral("orderItems"));
        for (const QJsonValue &entry : items.toArray()) {
            // Null gets no default here: a null entry in the array throws like any other
            // non-object.
            if (!entry.isObject())
                wrongType(QStringLiteral("orderItems"));
            po.orderItems << OrderItem::fromJson(entry.toObject());
        }
    }
    // Both timestamps share one `now`, so an order that has neither gets two equal times.
    po.createdAt = timestamp(json, QStringLiteral("createdAt"), now);
    po.updatedAt = timestamp(json, QStringLiteral("updatedAt"), now);
    return po;
}

// Not an exact copy of what was read: an expanded owner is written as its plain id, and defaults
// filled in by fromJson, `now` included, are written like received values.
OrderedJson PurchaseOrder::toJson() const
{
    QList<OrderedJson> items;
    for (const OrderItem &item : orderItems)
        items << item.toJson();
    return OrderedJson()
        .add(QStringLiteral("_id"), id)
        .add(QStringLiteral("order_no"), orderNo)
        .add(QStringLiteral("user"), user)
        .add(QStringLiteral("supplier"), supplier.toJson())
        .add(QStringLiteral("status"), status)
        .add(QStringLiteral("order_received"), orderReceived)
        .add(QStringLiteral("total_order_price"), totalOrderPrice)
        .add(QStringLiteral("total_items"), totalItems)
        .add(QStringLiteral("orderItems"), items)
        .add(QStringLiteral("createdAt"), Formatters::isoText(createdAt))
        .add(QStringLiteral("updatedAt"), Formatters::isoText(updatedAt));
}

OrderedJson POItem::toJson() const
{
    return OrderedJson()
        .add(QStringLiteral("product_id"), productId)
        .add(QStringLiteral("unit_price"), unitPrice)
        .add(QStringLiteral("ordered_qty"), orderedQty);
}

// The key is the one OrderItem::toJson uses for the running total, but the meaning differs: with 4
// units received earlier and 3 arriving now, this carries 3, not 7.
OrderedJson ReceiptEntry::toJson() const
{
    return OrderedJson().add(QStringLiteral("product_id"), productId).add(QStringLiteral("received_qty"), receivedQty);
}
