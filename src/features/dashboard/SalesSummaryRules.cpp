/*
 * Turns the JSON of the sales summary into figures, table rows and short texts. The functions keep
 * no state between calls: the merged object goes in, and the headline, daily sales, category
 * figures, payment rows and order rows are each read from it on their own, in no required order.
 * Reading is lenient throughout, so a missing or odd value becomes 0, a default text or a skipped
 * entry instead of an error. Category figures from either source end in the same filter and sort,
 * which fixes the order that colours by position depend on.
 */
#include "SalesSummaryRules.h"
#include "format/Amounts.h"
#include "format/Formatters.h"
#include "lists/OrderListModel.h"
#include "models/JsonRead.h"
#include "models/SaleOrderRecord.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace SalesSummaryRules {

namespace {
double numberOr(const QJsonValue &v, double fallback = 0) { return JsonRead::number(v).value_or(fallback); }

// The first of `keys` present in `o` (null counts as present, as the key is there).
QJsonValue firstPresent(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    // The order of the keys is their precedence. With "category" before "name", {"category": null,
    // "name": "Tea"} gives null and not "Tea".
    for (const char *k : keys)
        if (o.contains(QLatin1String(k)))
            return o.value(QLatin1String(k));
    // Undefined can only mean that no key was there, which is why the callers test for it and not
    // for null.
    return QJsonValue::Undefined;
}

// Both ways of getting category figures end here, so the ring only has to deal with amounts above
// 0.
QList<CategorySales> positiveLargestFirst(QList<CategorySales> items)
{
    // Written as a negated comparison so that NaN is dropped too; it fails every comparison and
    // would upset the sort below.
    items.removeIf([](const CategorySales &c) { return !(c.amount > 0); });
    // Stable, so categories with equal amounts keep their incoming order and do not swap colours
    // between two loads of the same data.
    std::stable_sort(items.begin(), items.end(),
                     [](const CategorySales &a, const CategorySales &b) { return a.amount > b.amount; });
    return items;
}

// In percent: 50 of 200 gives 25. A sum of 0 or less gives 0 and avoids the division.
double share(double amount, double sum) { return sum > 0 ? amount / sum * 100 : 0; }
} // namespace

QString rangeQuery(int days, const QDateTime &now)
{
    const QDateTime end = now.toLocalTime();
    // Counts back whole spans of 24 hours from the present moment, not from midnight: 7 days are
    // 604800 seconds, so the first day of the range is usually a partial one.
    const QDateTime start = end.addSecs(-qint64(days) * 24 * 3600);
    return QStringLiteral("?startDate=%1&endDate=%2")
        .arg(Formatters::isoLocalNoZone(start), Formatters::isoLocalNoZone(end));
}

// Works on top-level keys only. If both sides have "summary", the one in the response replaces the
// other whole; keys that only `data` has stay, so two answers can be merged one after the other.
QJsonObject merge(const QJsonObject &data, const QJsonValue &response)
{
    if (!response.isObject())
        return data;
    QJsonObject out = data;
    const QJsonObject r = response.toObject();
    for (auto it = r.begin(); it != r.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

Headline headline(const QJsonObject &data)
{
    // A missing summary reads as an empty object, so all three figures become 0. The average is
    // taken as it was sent, not worked out from the other two.
    const QJsonObject s = data.value(QLatin1String("summary")).toObject();
    return {numberOr(s.value(QLatin1String("totalSales"))), numberOr(s.value(QLatin1String("totalOrders"))),
            numberOr(s.value(QLatin1String("averageOrderValue")))};
}

QString grouped(double value) { return Formatters::indianGrouped(value); }

QList<Day> dailySales(const QJsonObject &data)
{
    QList<Day> out;
    for (const QJsonValue &v : data.value(QLatin1String("dailySales")).toArray()) {
        // An entry that is not an object becomes an empty one here, so looking up its keys is
        // harmless before the check below.
        const QJsonObject o = v.toObject();
        // An entry without a sales figure has nothing to draw.
        const std::optional<double> sales = JsonRead::number(o.value(QLatin1String("sales")));
        if (!v.isObject() || !sales)
            continue;
        // A day with sales but no text date keeps its bar and gets an empty date. A day with sales
        // of 0 is kept as well.
        const QJsonValue date = o.value(QLatin1String("date"));
        out << Day{date.isString() ? date.toString() : QString(), *sales};
    }
    return out;
}

int barWidth(int days) { return days < 16 ? 16 : 8; }

double dailyTop(const QList<Day> &days)
{
    // Starting from 0 means that negative days cannot set the top. A best day of 5000 gives 6000;
    // days of 0 or less give 10.
    double best = 0;
    for (const Day &d : days)
        best = std::max(best, d.sales);
    // Without a positive day the axis would have no height.
    return best > 0 ? best * 1.2 : 10;
}

QString axisLabel(double value) { return QStringLiteral("₹") + Amounts::fixedAmountText(value / 1000, 0) + QStringLiteral("k"); }

// For a date written YYYY-MM-DD this leaves DD; a shorter text gives an empty label.
QString dayLabel(const QString &date) { return date.mid(8); }

// 30 days fit from a width of 600 on. The test for days comes first, since dividing by 0 would
// give infinity and report that an empty chart has room.
bool dayLabelsFit(double plotWidth, int days) { return days > 0 && plotWidth / days >= 20; }

QString dayTooltip(const Day &day)
{
    return day.date + QStringLiteral("\n₹") + Amounts::fixedAmountText(day.sales, 0);
}

// Takes the two shapes category figures may come in. A value of another type gives an empty list,
// which `extractCategorySales` treats like a missing key.
QList<CategorySales> normalizeCategorySales(const QJsonValue &value)
{
    QList<CategorySales> items;
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject o = v.toObject();
            // Readable names come before "_id", which serves only when none of them is there.
            const QJsonValue name = firstPresent(o, {"categoryName", "category", "name", "_id"});
            double amount = 0;
            // Unlike the name, a key that is present but does not read as a number is passed over
            // and the next one tried. If none gives a number, the amount stays 0 and the entry is
            // filtered out at the end.
            for (const char *k : {"sales", "amount", "totalSales", "revenue"}) {
                if (const auto n = JsonRead::number(o.value(QLatin1String(k)))) {
                    amount = *n;
                    break;
                }
            }
            items << CategorySales{name.isUndefined() ? QStringLiteral("Uncategorized") : JsonRead::textForm(name), amount};
        }
    } else if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QJsonValue v = it.value();
            double amount = 0;
            // In the object form the amount may also be a text holding a decimal. What cannot be
            // read either way becomes 0 and is dropped by the filter.
            if (const auto n = JsonRead::number(v))
                amount = *n;
            else
                amount = JsonRead::decimalFromText(JsonRead::textForm(v)).value_or(0);
            items << CategorySales{it.key(), amount};
        }
    }
    return positiveLargestFirst(items);
}

QList<CategorySales> extractCategorySales(const QJsonObject &data)
{
    const QJsonValue given = firstPresent(data, {"categorySales", "salesByCategory", "categoryWiseSales", "categorySummary"});
    if (!given.isUndefined()) {
        // Figures that are present but leave nothing above 0 do not end the search; the sums from
        // the orders are tried next.
        const QList<CategorySales> items = normalizeCategorySales(given);
        if (!items.isEmpty())
            return items;
    }
    QList<CategorySales> sums; // in order of first appearance
    // Maps a name to its position in `sums`. The positions stay right because the list only grows
    // at its end until the loops are done.
    QHash<QString, qsizetype> at;
    // Goes through all the orders given, while `recentOrderRows` stops at ten.
    for (const QJsonValue &order : data.value(QLatin1String("recentOrders")).toArray()) {
        if (!order.isObject())
            continue;
        const QJsonObject o = order.toObject();
        // "orderItems" wins by being present, even when it is null or not a list; in that case the
        // order adds nothing.
        const QJsonValue list = o.contains(QLatin1String("orderItems")) ? o.value(QLatin1String("orderItems"))
                                                                        : o.value(QLatin1String("items"));
        for (const QJsonValue &item : list.toArray()) {
            if (!item.isObject())
                continue;
            const QJsonObject i = item.toObject();
            const QJsonValue category = firstPresent(i, {"categoryName", "category", "categoryId"});
            const QString name = category.isUndefined() ? QStringLiteral("Uncategorized") : JsonRead::textForm(category);
            // Without a readable quantity the item counts once, so its price alone still adds to
            // the category.
            double qty = 1;
            if (const auto q = JsonRead::number(i.value(QLatin1String("qty"))))
                qty = *q;
            else if (const auto q2 = JsonRead::number(i.value(QLatin1String("quantity"))))
                qty = *q2;
            double price = 0;
            if (const auto p = JsonRead::number(i.value(QLatin1String("price"))))
                price = *p;
            else if (const auto p2 = JsonRead::number(i.value(QLatin1String("mrp"))))
                price = *p2;
            // A stated total goes before the product. Without one, a price of 40 and a quantity of
            // 3 add 120.
            const double amount = JsonRead::number(i.value(QLatin1String("totalPrice"))).value_or(price * qty);
            if (!at.contains(name)) {
                // The size is taken before the append, so it is the index the new entry is about
                // to get.
                at.insert(name, sums.size());
                sums << CategorySales{name, 0};
            }
            sums[at.value(name)].amount += amount;
        }
    }
    return positiveLargestFirst(sums);
}

QString categoryColor(int index)
{
    static const char *colours[] = {"#2E7D32", "#1565C0", "#EF6C00", "#6A1B9A", "#00838F", "#C62828", "#455A64", "#AD1457"};
    // The second remainder keeps the index in range for negative positions too: 8 gives 0, and -1
    // gives -1, then 7.
    return QString::fromLatin1(colours[((index % 8) + 8) % 8]);
}

// Each share is rounded on its own, so the ring need not add up to 100: three equal parts show 33%
// each.
QString ringShare(double amount, double sum) { return QString::number(qRound(share(amount, sum))) + QStringLiteral("%"); }

QString legendShare(double amount, double sum) { return Amounts::fixedAmountText(share(amount, sum), 1) + QStringLiteral("%"); }

QList<QVariantMap> paymentRows(const QJsonObject &data)
{
    QList<QVariantMap> rows;
    const QJsonArray list = data.value(QLatin1String("paymentMethods")).toArray();
    // The position serves as the row's key. An entry that is not an object still gets a row, with
    // "Unknown", no orders and an amount of 0.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject o = list.at(i).toObject();
        const QJsonValue m = o.value(QLatin1String("method"));
        const QString method = m.isUndefined() || m.isNull() ? QStringLiteral("Unknown") : JsonRead::textForm(m);
        const QJsonValue c = o.value(QLatin1String("count"));
        const QString count = c.isUndefined() || c.isNull() ? QStringLiteral("0") : JsonRead::textForm(c);
        // Only the comparison uses lower case; the row shows the method in the spelling it came
        // in.
        const QString lower = method.toLower();
        const QString tone = lower == QLatin1String("cash") ? QStringLiteral("green")
                             : lower == QLatin1String("online") ? QStringLiteral("blue")
                                                                : QStringLiteral("purple");
        const QString glyph = lower == QLatin1String("cash") ? QStringLiteral("cash")
                              : lower == QLatin1String("online") ? QStringLiteral("online")
                                                                 : QStringLiteral("payment");
        rows << QVariantMap{{QStringLiteral("key"), QString::number(i)},
                            {QStringLiteral("method"), method},
                            {QStringLiteral("countText"), count + QStringLiteral(" orders")},
                            {QStringLiteral("amountText"), QStringLiteral("₹") + grouped(numberOr(o.value(QLatin1String("amount"))))},
                            {QStringLiteral("glyph"), glyph},
                            {QStringLiteral("tone"), tone}};
    }
    return rows;
}

QList<QVariantMap> recentOrderRows(const QJsonObject &data)
{
    QList<QVariantMap> rows;
    const QJsonArray list = data.value(QLatin1String("recentOrders")).toArray();
    for (qsizetype i = 0; i < list.size() && i < 10; ++i) {
        const QJsonObject o = list.at(i).toObject();
        const QJsonObject customer = o.value(QLatin1String("customerInfo")).toObject();
        // "Walk-in" stands in for a name that is missing or not a text; an empty text is shown as
        // it is.
        const QJsonValue buyer = customer.value(QLatin1String("name"));
        const QJsonValue st = o.value(QLatin1String("status"));
        const QString status = st.isString() ? st.toString() : QStringLiteral("pending");
        const QJsonValue ps = o.value(QLatin1String("paymentStatus"));
        // A text status decides. Failing that, only a true boolean counts as paid, so a 1 or the
        // text "true" gives "unpaid".
        const QString payment = ps.isString() ? ps.toString()
                                : o.value(QLatin1String("isPaid")) == QJsonValue(true) ? QStringLiteral("paid")
                                                                                        : QStringLiteral("unpaid");
        // The tones are looked up with the status as it was read; upper case is applied to the
        // shown text alone.
        rows << QVariantMap{
            {QStringLiteral("key"), QString::number(i)},
            {QStringLiteral("buyer"), buyer.isString() ? buyer.toString() : QStringLiteral("Walk-in")},
            {QStringLiteral("when"), Formatters::formatIsoLocal(o.value(QLatin1String("createdAt")).toString(),
                                                                Formatters::kMonthDayTime)},
            {QStringLiteral("amount"),
             QStringLiteral("₹") + Amounts::fixedAmountText(numberOr(o.value(QLatin1String("totalPrice"))), 0)},
            {QStringLiteral("status"), status.toUpper()},
            {QStringLiteral("statusTone"), SaleOrderRecord::statusTone(status)},
            {QStringLiteral("payment"), OrderListModel::paymentStatusText(payment)},
            {QStringLiteral("paymentTone"), OrderListModel::paymentStatusTone(payment)}};
    }
    return rows;
}

QVariantMap cardLayout(double width)
{
    // Exactly 600 is still narrow. At 624 each of the three cards is 200 wide; at 400 the first
    // takes 400 and the other two 194 each.
    const bool wide = width > 600;
    return {{QStringLiteral("wide"), wide},
            {QStringLiteral("firstWidth"), wide ? (width - 24) / 3 : width},
            {QStringLiteral("cardWidth"), wide ? (width - 24) / 3 : (width - 12) / 2}};
}

} // namespace SalesSummaryRules
