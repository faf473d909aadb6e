/*
 * Builds a notification from server JSON and turns it back into a variant map. fromJson passes the
 * fields to small readers that settle missing values: empty text, an unset date, an unread and
 * active state. Counts that are neither numbers nor null throw, and nothing here catches that, so
 * one bad count fails the whole notification. sortDate and cleared work on the finished value.
 */
#include "models/AppNotification.h"
#include "errors/AppException.h"
#include "models/JsonRead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace notification_readers {

QString textOrEmpty(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return QString();
    return JsonRead::textForm(value);
}

std::optional<QDateTime> dateTime(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    // Index 10 comes right after a ten-character date: "2025-01-05 14:30:00" becomes
    // "2025-01-05T14:30:00".
    QString text = JsonRead::textForm(value).trimmed();
    // The backend may separate date and time with a space.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    // Unreadable text counts as no date, so sortDate can rely on a date that is set being valid.
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

int truncatedInt(const QJsonValue &value, int fallback, const char *key)
{
    if (value.isNull() || value.isUndefined())
        return fallback;
    if (!value.isDouble())
        throw PlainError(QStringLiteral("%1 is not a number: %2").arg(QLatin1String(key), JsonRead::textForm(value)));
    // The limits passed are those of int, so the cast cannot overflow; when no integer comes back,
    // the fallback is used.
    return int(JsonRead::integerWithin(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
                   .value_or(fallback));
}

} // namespace notification_readers

using namespace notification_readers;

namespace {

// Only JSON true counts as read.
bool readFlag(const QJsonValue &value) { return value.isBool() && value.toBool(); }

// Only JSON false counts as inactive; absent means active.
bool activeFlag(const QJsonValue &value) { return !(value.isBool() && !value.toBool()); }

// A summary that is not an object, or a products value that is not a list, gives no products;
// entries that are not objects are skipped.
QList<LowStockProductSummary> readSummaryProducts(const QJsonValue &summary)
{
    QList<LowStockProductSummary> products;
    if (!summary.isObject())
        return products;
    const QJsonValue list = summary.toObject().value(QLatin1String("products"));
    if (!list.isArray())
        return products;
    for (const QJsonValue &element : list.toArray()) {
        if (element.isObject())
            products.append(LowStockProductSummary::fromJson(element.toObject()));
    }
    return products;
}

// A count that was sent wins over the list: 12 with three products listed stays 12, while a
// missing count becomes 3. The products must therefore be read first.
int readProductCount(const QJsonValue &value, const QList<LowStockProductSummary> &products)
{
    return truncatedInt(value, static_cast<int>(products.size()), "productCount");
}

QVariant optionalDate(const std::optional<QDateTime> &date)
{
    return date ? QVariant(*date) : QVariant();
}

QVariantMap productMap(const LowStockProductSummary &p)
{
    return {
        {QStringLiteral("name"), p.name},
        {QStringLiteral("productCode"), p.productCode ? QVariant(*p.productCode) : QVariant()},
        {QStringLiteral("stock"), p.stock},
        {QStringLiteral("lowStockAlert"), p.lowStockAlert},
    };
}

} // namespace

AppNotification AppNotification::fromJson(const QJsonObject &json)
{
    AppNotification n;
    n.id = JsonRead::textForm(json.value(QLatin1String("_id")));
    n.type = textOrEmpty(json.value(QLatin1String("type")));
    n.title = textOrEmpty(json.value(QLatin1String("title")));
    n.message = textOrEmpty(json.value(QLatin1String("message")));
    n.isRead = readFlag(json.value(QLatin1String("isRead")));
    n.isActive = activeFlag(json.value(QLatin1String("isActive")));
    n.products = readSummaryProducts(json.value(QLatin1String("summary")));
    n.productCount = readProductCount(json.value(QLatin1String("productCount")), n.products);
    n.createdAt = dateTime(json.value(QLatin1String("createdAt")));
    n.updatedAt = dateTime(json.value(QLatin1String("updatedAt")));
    n.lastTriggeredAt = dateTime(json.value(QLatin1String("lastTriggeredAt")));
    return n;
}

// The last update is preferred to the creation; lastTriggeredAt plays no part. Without either date
// the result is local midnight on 1 January 1970, so an undated notification ranks as older than
// any dated after that.
QDateTime AppNotification::sortDate() const
{
    if (updatedAt)
        return *updatedAt;
    if (createdAt)
        return *createdAt;
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
}

// Works on a copy, so the original keeps its flags; the dates are untouched and sortDate gives the
// same answer.
AppNotification AppNotification::cleared() const
{
    AppNotification copy = *this;
    copy.isRead = true;
    copy.isActive = false;
    return copy;
}

// Products become nested maps, and unset dates or codes become empty variants, so the set of keys
// is the same for every notification.
QVariantMap AppNotification::toVariantMap() const
{
    QVariantList productList;
    for (const LowStockProductSummary &p : products)
        productList.append(productMap(p));
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), type},
        {QStringLiteral("title"), title},
        {QStringLiteral("message"), message},
        {QStringLiteral("isRead"), isRead},
        {QStringLiteral("isActive"), isActive},
        {QStringLiteral("productCount"), productCount},
        {QStringLiteral("createdAt"), optionalDate(createdAt)},
        {QStringLiteral("updatedAt"), optionalDate(updatedAt)},
        {QStringLiteral("lastTriggeredAt"), optionalDate(lastTriggeredAt)},
        {QStringLiteral("products"), productList},
    };
}
