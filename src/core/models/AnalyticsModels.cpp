/*
 * Reads dashboard figures and low-stock summaries out of the server's JSON. Missing values get
 * defaults: 0 for numbers, a fixed wording or empty text for most texts. The readers differ in
 * strictness: sales and profit amounts become 0 when no number can be read, while the low-stock
 * counts and the daily sales list throw ApiException on a wrong type.
 */
#include "models/AnalyticsModels.h"
#include "models/JsonRead.h"
#include "errors/AppException.h"
#include "format/Formatters.h"
#include "models/CustomerRecord.h"

namespace {
// Covers both a missing key and an explicit null.
bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

qint64 truncatedCount(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (absent(v))
        return 0;
    // JSON has one number type, so whole numbers pass here too, while text such as "5" throws.
    if (!v.isDouble())
        throw ApiException(QStringLiteral("Invalid low-stock summary: \"%1\" is not a number").arg(key));
    return JsonRead::count(v).value_or(0);
}

// Only an absent value takes the fallback, so a 0 or false that was sent is not replaced by it.
QString shownAsGiven(const QJsonValue &v, const QString &fallback)
{
    return absent(v) ? fallback : JsonRead::textForm(v);
}
}

LowStockProductSummary LowStockProductSummary::fromJson(const QJsonObject &json)
{
    LowStockProductSummary s;
    const QJsonValue name = json.value(QLatin1String("name"));
    s.name = absent(name) ? QStringLiteral("Unknown product") : JsonRead::textForm(name);
    const QJsonValue code = json.value(QLatin1String("productCode"));
    if (!absent(code))
        s.productCode = JsonRead::textForm(code);
    s.stock = truncatedCount(json, QStringLiteral("stock"));
    s.lowStockAlert = truncatedCount(json, QStringLiteral("lowStockAlert"));
    return s;
}

namespace AnalyticsRecord {
double totalSales(const QJsonObject &profit)
{
    return JsonRead::number(profit.value(QLatin1String("totalSales"))).value_or(0);
}

double netProfit(const QJsonObject &profit)
{
    return JsonRead::number(profit.value(QLatin1String("netProfit"))).value_or(0);
}

QString marginText(const QJsonObject &profit) { return shownAsGiven(profit.value(QLatin1String("margin")), QStringLiteral("0")); }
QString productName(const QJsonObject &entry) { return shownAsGiven(entry.value(QLatin1String("name")), QStringLiteral("Unknown")); }
QString totalSoldText(const QJsonObject &entry) { return shownAsGiven(entry.value(QLatin1String("totalSold")), {}); }
QString stockText(const QJsonObject &entry) { return shownAsGiven(entry.value(QLatin1String("stock")), {}); }

QJsonArray dailySalesEntries(const QJsonValue &salesAnswer)
{
    QJsonArray out;
    if (!salesAnswer.isObject())
        return out;
    const QJsonValue list = salesAnswer.toObject().value(QLatin1String("dailySales"));
    if (absent(list))
        return out;
    if (!list.isArray())
        throw ApiException(QStringLiteral("Invalid sales data: \"dailySales\" is not a list"));
    // A list of two objects, a number and a null yields the two objects, in their order.
    for (const QJsonValue &entry : list.toArray())
        if (entry.isObject())
            out.append(entry.toObject());
    return out;
}

std::optional<QDateTime> dailySalesDate(const QJsonObject &entry)
{
    const QJsonValue v = entry.value(QLatin1String("date"));
    // A date that is not text gives no value instead of an error.
    return v.isString() ? Formatters::parseIsoDateTime(v.toString()) : std::nullopt;
}

double dailySalesAmount(const QJsonObject &entry)
{
    return JsonRead::number(entry.value(QLatin1String("sales"))).value_or(0);
}
}
