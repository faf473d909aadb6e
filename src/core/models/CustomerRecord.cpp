#include "models/CustomerRecord.h"
#include "format/Formatters.h"
#include "models/JsonRead.h"

#include <QJsonDocument>

namespace CustomerRecord {
namespace {
bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

QString textOrEmpty(const QJsonValue &v) { return absent(v) ? QString() : JsonRead::textForm(v); }

double numberOr0(const QJsonValue &v) { return JsonRead::number(v).value_or(0); }

const QString kMobile = QStringLiteral("mobile");
}

QString id(const QJsonObject &customer) { return textOrEmpty(customer.value(QLatin1String("_id"))); }

QString name(const QJsonObject &customer) { return textOrEmpty(customer.value(QLatin1String("name"))); }

bool hasName(const QJsonObject &customer) { return !absent(customer.value(QLatin1String("name"))); }

QString displayName(const QJsonObject &customer)
{
    const QString name = textOrEmpty(customer.value(QLatin1String("name"))).trimmed();
    return name.isEmpty() ? QStringLiteral("Unknown Customer") : name;
}

QString badgeLetter(const QJsonObject &customer) { return displayName(customer).left(1).toUpper(); }

QString mobile(const QJsonObject &customer) { return textOrEmpty(customer.value(kMobile)); }

QString gstin(const QJsonObject &customer) { return textOrEmpty(customer.value(QLatin1String("gstin"))); }

double creditBalance(const QJsonObject &customer) { return numberOr0(customer.value(QLatin1String("creditBalance"))); }

bool hasDebt(const QJsonObject &customer) { return creditBalance(customer) < 0; }

QString editableText(const QJsonObject &customer, const QString &key)
{
    const QJsonValue v = customer.value(key);
    return v.isString() ? v.toString() : QString();
}

QString addressText(const QJsonObject &customer)
{
    const QJsonValue address = customer.value(QLatin1String("address"));
    if (!address.isObject())
        return {};
    QStringList parts;
    for (const char *key : {"addressLine", "city"}) {
        const QString part = textOrEmpty(address.toObject().value(QLatin1String(key)));
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

OrderedJson normalizedPayload(const OrderedJson &payload)
{
    const QJsonObject values = payload.toObject();
    OrderedJson out;
    for (const QString &key : payload.keys()) {
        const QJsonValue value = values.value(key);
        if (key == kMobile && !value.isNull())
            out.add(key, Formatters::normalizeMobile(JsonRead::textForm(value)));
        else
            out.add(key, value);
    }
    return out;
}

QJsonObject detailCustomer(const QJsonObject &detail) { return detail.value(QLatin1String("customer")).toObject(); }
QJsonObject detailAnalytics(const QJsonObject &detail) { return detail.value(QLatin1String("analytics")).toObject(); }

QString totalOrdersText(const QJsonObject &analytics)
{
    const QJsonValue v = analytics.value(QLatin1String("totalOrders"));
    return absent(v) ? QStringLiteral("0") : JsonRead::textForm(v);
}

double totalSpent(const QJsonObject &analytics) { return numberOr0(analytics.value(QLatin1String("totalSpent"))); }
double averageOrderValue(const QJsonObject &analytics) { return numberOr0(analytics.value(QLatin1String("averageOrderValue"))); }
QJsonArray monthlyPurchases(const QJsonObject &analytics) { return analytics.value(QLatin1String("monthlyPurchases")).toArray(); }
QString monthLabel(const QJsonObject &monthEntry) { return textOrEmpty(monthEntry.value(QLatin1String("month"))).mid(5); }
double monthTotal(const QJsonObject &monthEntry) { return numberOr0(monthEntry.value(QLatin1String("totalSpent"))); }

TransactionTypeInfo transactionTypeInfo(const QJsonObject &transaction)
{
    const QJsonValue v = transaction.value(QLatin1String("type"));
    const QString type = absent(v) ? QStringLiteral("unknown") : JsonRead::textForm(v);
    if (type == QLatin1String("credit_used"))
        return {TransactionKind::CreditUsed, QStringLiteral("Wallet Used"), QStringLiteral("orange"),
                QStringLiteral("Wallet/credit amount was used to settle this order.")};
    if (type == QLatin1String("debt_added"))
        return {TransactionKind::DebtAdded, QStringLiteral("Debt Added"), QStringLiteral("red"),
                QStringLiteral("Unpaid amount was added to customer debt.")};
    if (type == QLatin1String("payment"))
        return {TransactionKind::Payment, QStringLiteral("Payment Received"), QStringLiteral("green"),
                QStringLiteral("Payment/extra payment was credited to customer wallet.")};
    return {TransactionKind::Other, type, QStringLiteral("blue"), QStringLiteral("Transaction activity for this customer.")};
}

double transactionAmount(const QJsonObject &transaction) { return numberOr0(transaction.value(QLatin1String("amount"))); }

std::optional<QDateTime> transactionDate(const QJsonObject &transaction)
{
    return Formatters::parseIsoDateTime(textOrEmpty(transaction.value(QLatin1String("date"))));
}

bool hasLinkedOrder(const QJsonObject &transaction) { return !absent(transaction.value(QLatin1String("orderId"))); }

QString linkedOrderShortId(const QJsonObject &transaction)
{
    const QJsonValue order = transaction.value(QLatin1String("orderId"));
    QJsonValue idValue = order;
    if (order.isObject() && order.toObject().contains(QLatin1String("_id")))
        idValue = order.toObject().value(QLatin1String("_id"));
    return Formatters::shortOrderIdOrNA(textOrEmpty(idValue));
}

std::optional<double> linkedOrderTotal(const QJsonObject &transaction)
{
    const QJsonValue order = transaction.value(QLatin1String("orderId"));
    if (!order.isObject() || !order.toObject().contains(QLatin1String("totalPrice")))
        return std::nullopt;
    return asDouble(order.toObject().value(QLatin1String("totalPrice")));
}

std::optional<QDateTime> linkedOrderDate(const QJsonObject &transaction, const QDateTime &now)
{
    const QJsonValue order = transaction.value(QLatin1String("orderId"));
    if (!order.isObject() || !order.toObject().contains(QLatin1String("createdAt")))
        return std::nullopt;
    return Formatters::parseIsoDateTime(textOrEmpty(order.toObject().value(QLatin1String("createdAt")))).value_or(now);
}

double asDouble(const QJsonValue &value) { return JsonRead::lenientNumber(value, 0); }

} // namespace CustomerRecord
