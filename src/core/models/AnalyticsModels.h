#pragma once
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// One low-stock product inside a notification's summary.
struct LowStockProductSummary {
    QString name;
    std::optional<QString> productCode;
    qint64 stock = 0;
    qint64 lowStockAlert = 0;

    // `stock` and `lowStockAlert` truncated toward zero; 0 when missing or beyond ±2^53.
    // Throws ApiException when one is neither a number nor null.
    static LowStockProductSummary fromJson(const QJsonObject &json);
    bool operator==(const LowStockProductSummary &) const = default;
};

// Readers of the dashboard figures.
namespace AnalyticsRecord {
double totalSales(const QJsonObject &profit);
double netProfit(const QJsonObject &profit);
// `margin` as the server sent it (number or text); "0" when missing.
QString marginText(const QJsonObject &profit);
// Top-seller and dead-stock rows.
QString productName(const QJsonObject &entry);
QString totalSoldText(const QJsonObject &entry);
QString stockText(const QJsonObject &entry);
// Daily sales: the entries that are objects, copied; an empty list when the answer is not an
// object or has no `dailySales`. Throws ApiException when `dailySales` is there but not a list.
QJsonArray dailySalesEntries(const QJsonValue &salesAnswer);
std::optional<QDateTime> dailySalesDate(const QJsonObject &entry);
double dailySalesAmount(const QJsonObject &entry);
}
