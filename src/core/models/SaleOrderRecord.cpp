#include "models/SaleOrderRecord.h"
#include "format/Amounts.h"
#include "format/Formatters.h"

#include <QVariant>
#include <cmath>

namespace {
const QString kCustomerInfo = QStringLiteral("customerInfo");
const QString kOrderItems = QStringLiteral("orderItems");

QJsonObject customerInfoOf(const QJsonObject &order)
{
    return order.value(kCustomerInfo).toObject();
}

bool isMissing(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}
} // namespace

namespace SaleOrderRecord {

QString id(const QJsonObject &order)
{
    const QJsonValue v = order.value(QLatin1String("_id"));
    return isMissing(v) ? QString() : JsonRead::textForm(v);
}

QDateTime createdAt(const QJsonObject &order, const QDateTime &now)
{
    const QJsonValue v = order.value(QLatin1String("createdAt"));
    if (!v.isString())
        return now;
    return Formatters::parseIsoDateTime(v.toString()).value_or(now);
}

QString status(const QJsonObject &order)
{
    const QJsonValue v = order.value(QLatin1String("status"));
    return isMissing(v) ? QStringLiteral("pending") : JsonRead::textForm(v);
}

QString statusTone(const QString &status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("completed"))
        return QStringLiteral("green");
    if (s == QLatin1String("pending"))
        return QStringLiteral("orange");
    if (s == QLatin1String("hold"))
        return QStringLiteral("blue");
    if (s == QLatin1String("returned"))
        return QStringLiteral("red");
    return QStringLiteral("grey");
}

QString paymentStatus(const QJsonObject &order)
{
    const QJsonValue v = order.value(QLatin1String("paymentStatus"));
    if (!isMissing(v))
        return JsonRead::textForm(v);
    const QJsonValue paid = order.value(QLatin1String("isPaid"));
    return paid.isBool() && paid.toBool() ? QStringLiteral("paid") : QStringLiteral("unpaid");
}

QString paymentMethod(const QJsonObject &order)
{
    const QJsonValue v = order.value(QLatin1String("paymentMethod"));
    return isMissing(v) ? QStringLiteral("Cash") : JsonRead::textForm(v);
}

QString customerName(const QJsonObject &order, const QString &fallback)
{
    const QJsonValue v = customerInfoOf(order).value(QLatin1String("name"));
    return isMissing(v) ? fallback : JsonRead::textForm(v);
}

QString customerPhone(const QJsonObject &order)
{
    const QJsonValue v = customerInfoOf(order).value(QLatin1String("phone"));
    return isMissing(v) ? QString() : JsonRead::textForm(v);
}

QJsonArray items(const QJsonObject &order)
{
    const QJsonValue v = order.value(kOrderItems);
    if (!v.isArray())
        return {};
    QJsonArray out;
    for (const QJsonValue &entry : v.toArray())
        if (entry.isObject())
            out.append(entry);
    return out;
}

int itemCount(const QJsonObject &order)
{
    return int(order.value(kOrderItems).toArray().size());
}

QJsonObject customerInfo(const QJsonObject &order) { return customerInfoOf(order); }

QStringList itemProductIds(const QJsonObject &order)
{
    QStringList ids;
    for (const QJsonValue &entry : order.value(kOrderItems).toArray()) {
        const QJsonValue product = entry.toObject().value(QLatin1String("product"));
        ids.append(isMissing(product) ? QString() : JsonRead::textForm(product));
    }
    return ids;
}

double amount(const QJsonObject &order, const QString &key, double fallback)
{
    return JsonRead::lenientNumber(order.value(key), fallback);
}

double itemsPrice(const QJsonObject &order) { return amount(order, QStringLiteral("itemsPrice")); }
double taxPrice(const QJsonObject &order) { return amount(order, QStringLiteral("taxPrice")); }
double discountPrice(const QJsonObject &order) { return amount(order, QStringLiteral("discountPrice")); }
double totalPrice(const QJsonObject &order) { return amount(order, QStringLiteral("totalPrice")); }
double creditUsed(const QJsonObject &order) { return amount(order, QStringLiteral("creditUsed")); }
double payLaterAmount(const QJsonObject &order) { return amount(order, QStringLiteral("payLaterAmount")); }

double payedAmount(const QJsonObject &order, double fallback)
{
    return amount(order, QStringLiteral("payedAmount"), fallback);
}

QList<PaymentLine> payments(const QJsonObject &order)
{
    QList<PaymentLine> out;
    for (const QJsonValue &v : order.value(QLatin1String("payments")).toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        const QJsonValue method = o.value(QLatin1String("method"));
        const QJsonValue reference = o.value(QLatin1String("reference"));
        out.append({method.isString() && !method.toString().isEmpty() ? method.toString() : QStringLiteral("Cash"),
                    amount(o, QStringLiteral("amount")), reference.isString() ? reference.toString().trimmed() : QString(),
                    amount(o, QStringLiteral("tendered")), amount(o, QStringLiteral("change"))});
    }
    return out;
}

QList<PaymentLine> paymentsShown(const QJsonObject &order)
{
    const QList<PaymentLine> lines = payments(order);
    const bool plain = lines.size() == 1 && lines.first().change <= 0 && lines.first().reference.isEmpty();
    return plain ? QList<PaymentLine>() : lines;
}

QString paymentMethodLabel(const QString &method)
{
    return method == QLatin1String("Online") ? QStringLiteral("Online (UPI)") : method;
}

QString paymentLineLabel(const PaymentLine &line)
{
    const auto rupees = [](double v) { return QStringLiteral("₹") + Amounts::groupedAmountText(v); };
    QString text = paymentMethodLabel(line.method);
    if (line.change > 0)
        text += QStringLiteral(" · tendered ") + rupees(line.tendered) + QStringLiteral(", change ") + rupees(line.change);
    if (!line.reference.isEmpty())
        text += QStringLiteral(" · ref ") + line.reference;
    return text;
}

QString paymentLinesText(const QJsonObject &order)
{
    const auto figure = [](double v) { return Amounts::fixedAmountText(v, 2); };
    QStringList parts;
    for (const PaymentLine &line : payments(order)) {
        QString part = line.method + QLatin1Char(' ') + figure(line.amount);
        QStringList details;
        if (line.change > 0)
            details << QStringLiteral("tendered ") + figure(line.tendered) << QStringLiteral("change ") + figure(line.change);
        if (!line.reference.isEmpty())
            details << QStringLiteral("ref ") + line.reference;
        if (!details.isEmpty())
            part += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
        parts << part;
    }
    return parts.join(QStringLiteral("; "));
}

QString totalPriceAsSent(const QJsonObject &order)
{
    const QJsonValue v = order.value(QLatin1String("totalPrice"));
    if (isMissing(v))
        return QStringLiteral("0.0");
    return JsonRead::textForm(v);
}

QString itemName(const QJsonObject &item, const QString &fallback)
{
    const QJsonValue v = item.value(QLatin1String("name"));
    return isMissing(v) ? fallback : JsonRead::textForm(v);
}

qint64 itemQty(const QJsonObject &item)
{
    const auto qty = JsonRead::lenientInteger(item.value(QLatin1String("qty")));
    return qty && std::abs(*qty) <= JsonRead::kLargestCount ? *qty : 0;
}

double itemPrice(const QJsonObject &item)
{
    return JsonRead::lenientNumber(item.value(QLatin1String("price")), 0);
}

double itemAmount(const QJsonObject &item)
{
    const double amount = double(itemQty(item)) * itemPrice(item);
    return std::isfinite(amount) ? amount : 0;
}

Settlement settlement(double total, double paid, double creditUsed)
{
    // In paise: a total that adds up to 9063.999999999998 is a due of 5,064 after 4,000 paid.
    const qint64 t = Amounts::toPaise(total);
    const qint64 p = Amounts::toPaise(paid);
    const qint64 c = Amounts::toPaise(creditUsed);
    const qint64 due = std::max<qint64>(0, t - p - c);
    const qint64 dueWhole = due / 100 * 100;
    Settlement s;
    s.extra = Amounts::fromPaise(std::max<qint64>(0, p - t));
    s.due = Amounts::fromPaise(due);
    s.dueWhole = Amounts::fromPaise(dueWhole);
    s.roundOff = Amounts::fromPaise(due - dueWhole);
    s.settled = Amounts::fromPaise(std::clamp<qint64>(p + c, 0, std::max<qint64>(0, t)));
    return s;
}

OrderedJson CustomerInfo::toJson() const
{
    OrderedJson out;
    out.add(QStringLiteral("name"), name).add(QStringLiteral("phone"), phone);
    return out;
}

OrderBody &OrderBody::set(const QString &key, const QJsonValue &value) { return setMember(key, value); }

OrderBody &OrderBody::set(const QString &key, const OrderedJson &object) { return setMember(key, object); }

OrderBody &OrderBody::set(const QString &key, const QList<OrderedJson> &array) { return setMember(key, array); }

// A key set again keeps its first place.
OrderBody &OrderBody::setMember(const QString &key, Value value)
{
    for (auto &member : m_members) {
        if (member.first == key) {
            member.second = std::move(value);
            return *this;
        }
    }
    m_members.append({key, std::move(value)});
    return *this;
}

bool OrderBody::contains(const QString &key) const
{
    return keys().contains(key);
}

QJsonValue OrderBody::value(const QString &key) const
{
    for (const auto &member : m_members) {
        if (member.first != key)
            continue;
        if (auto v = std::get_if<QJsonValue>(&member.second))
            return *v;
        if (auto o = std::get_if<OrderedJson>(&member.second))
            return o->toObject();
        QJsonArray out;
        for (const OrderedJson &entry : std::get<QList<OrderedJson>>(member.second))
            out.append(entry.toObject());
        return out;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QStringList OrderBody::keys() const
{
    QStringList out;
    for (const auto &member : m_members)
        out << member.first;
    return out;
}

OrderedJson OrderBody::toOrderedJson() const
{
    OrderedJson out;
    for (const auto &member : m_members)
        std::visit([&](const auto &v) { out.add(member.first, v); }, member.second);
    return out;
}

OrderedJson orderItem(const QJsonObject &entry)
{
    const auto copied = [&](const QString &key) {
        const QJsonValue v = entry.value(key);
        return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
    };
    QJsonValue qty = entry.value(QLatin1String("qty"));
    if (isMissing(qty))
        qty = 1;
    QJsonValue product = entry.value(QLatin1String("product"));
    if (isMissing(product))
        product = copied(QStringLiteral("id"));
    OrderedJson out;
    out.add(QStringLiteral("name"), copied(QStringLiteral("name")))
        .add(QStringLiteral("qty"), qty)
        .add(QStringLiteral("price"), copied(QStringLiteral("price")))
        .add(QStringLiteral("product"), product);
    return out;
}

QList<OrderedJson> orderItems(const QList<QJsonObject> &entries)
{
    QList<OrderedJson> out;
    out.reserve(entries.size());
    for (const QJsonObject &entry : entries)
        out.append(orderItem(entry));
    return out;
}

OrderBody attachCustomerBody(const QJsonObject &order, const QJsonObject &customerInfo)
{
    QJsonArray itemCopies;
    const QJsonValue items = order.value(kOrderItems);
    if (items.isArray())
        itemCopies = items.toArray();
    OrderBody body;
    body.set(QStringLiteral("customerInfo"), QJsonValue(customerInfo))
        .set(QStringLiteral("paymentMethod"), paymentMethod(order))
        .set(QStringLiteral("creditUsed"), creditUsed(order))
        .set(QStringLiteral("payedAmount"), payedAmount(order, 0))
        .set(QStringLiteral("discountPrice"), discountPrice(order))
        .set(QStringLiteral("orderItems"), QJsonValue(itemCopies));
    return body;
}

} // namespace SaleOrderRecord
