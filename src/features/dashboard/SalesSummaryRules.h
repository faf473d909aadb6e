#pragma once
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

// The sales summary tab's rules, free of any window: merging the two answers, the headline
// figures, category figures, payment methods and recent orders as they are shown.
namespace SalesSummaryRules {

// The query of both requests: the last `days` days up to `now`, local time without a zone.
QString rangeQuery(int days, const QDateTime &now);
// The keys of `response` written over `data`; a response that is not an object changes nothing.
QJsonObject merge(const QJsonObject &data, const QJsonValue &response);

struct Headline {
    double totalSales = 0;
    double totalOrders = 0;
    double averageOrderValue = 0;
};
Headline headline(const QJsonObject &data);
// "#,##,###": whole, Indian grouping.
QString grouped(double value);

// One day of the bar chart.
struct Day {
    QString date;
    double sales = 0;
};
QList<Day> dailySales(const QJsonObject &data);
// Bars 16 wide below sixteen days, 8 from sixteen on.
int barWidth(int days);
// The value axis runs to a fifth above the best day (10 when there are no sales at all).
double dailyTop(const QList<Day> &days);
// "₹12k": the axis value in thousands, no decimals.
QString axisLabel(double value);
// The day of the month under a bar: the date from its ninth character on.
QString dayLabel(const QString &date);
// Whether every bar's day fits under it (two digits need 20 pixels); if not, none is written,
// since the chart would elide each one to "…".
bool dayLabelsFit(double plotWidth, int days);
QString dayTooltip(const Day &day);

struct CategorySales {
    QString name;
    double amount = 0;
    bool operator==(const CategorySales &o) const { return name == o.name && amount == o.amount; }
};
// A list of {categoryName|category|name|_id, sales|amount|totalSales|revenue} or an object
// from name to amount; those above 0, largest first.
QList<CategorySales> normalizeCategorySales(const QJsonValue &value);
// The first category key present, else the figures worked out from the recent orders' items.
QList<CategorySales> extractCategorySales(const QJsonObject &data);
// The ring's colours by position, repeating after eight.
QString categoryColor(int index);
// Shares of the sum: whole percent on the ring, one decimal in the legend; 0 without a sum.
QString ringShare(double amount, double sum);
QString legendShare(double amount, double sum);

// Payment method rows: {key, method, countText, amountText, glyph, tone}.
QList<QVariantMap> paymentRows(const QJsonObject &data);
// The first ten recent orders: {key, buyer, when, amount, status, statusTone, payment, paymentTone}.
QList<QVariantMap> recentOrderRows(const QJsonObject &data);

// Headline cards in a width: {wide, cardWidth, firstWidth}: three in a row above 600, else
// "Total Sales" alone and the other two sharing the next row.
QVariantMap cardLayout(double width);

} // namespace SalesSummaryRules
