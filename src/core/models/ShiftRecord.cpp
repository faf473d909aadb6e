#include "models/ShiftRecord.h"
#include "format/Amounts.h"
#include "models/JsonRead.h"

namespace ShiftJson {
QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime time(const QJsonValue &value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

qint64 paise(const QJsonValue &rupees)
{
    return Amounts::toPaise(JsonRead::number(rupees).value_or(0));
}

double rupees(qint64 paise)
{
    return Amounts::fromPaise(paise);
}
} // namespace ShiftJson

using namespace ShiftJson;

namespace {
std::optional<qint64> optionalPaise(const QJsonValue &v)
{
    if (!JsonRead::number(v))
        return std::nullopt;
    return paise(v);
}

QJsonValue optionalRupees(const std::optional<qint64> &p)
{
    return p ? QJsonValue(rupees(*p)) : QJsonValue(QJsonValue::Null);
}

QString text(const QJsonValue &v) { return v.isString() ? v.toString() : QString(); }
} // namespace

QString ShiftEntry::kindKey(Kind kind)
{
    switch (kind) {
    case Kind::CashIn: return QStringLiteral("cash_in");
    case Kind::CashOut: return QStringLiteral("cash_out");
    case Kind::NoSale: return QStringLiteral("no_sale");
    }
    return {};
}

std::optional<ShiftEntry::Kind> ShiftEntry::kindOf(const QString &key)
{
    for (Kind k : {Kind::CashIn, Kind::CashOut, Kind::NoSale})
        if (kindKey(k) == key)
            return k;
    return std::nullopt;
}

std::optional<ShiftEntry> ShiftEntry::fromJson(const QJsonObject &json)
{
    const auto kind = kindOf(text(json.value(QLatin1String("kind"))));
    if (!kind)
        return std::nullopt;
    ShiftEntry e;
    e.id = text(json.value(QLatin1String("_id")));
    e.kind = *kind;
    e.amountPaise = paise(json.value(QLatin1String("amount")));
    e.reason = text(json.value(QLatin1String("reason")));
    e.at = time(json.value(QLatin1String("at")));
    e.by = text(json.value(QLatin1String("by")));
    e.pending = json.value(QLatin1String("pending")).toBool();
    return e;
}

QJsonObject ShiftEntry::toJson() const
{
    QJsonObject out{{QStringLiteral("_id"), id}, {QStringLiteral("kind"), kindKey(kind)}, {QStringLiteral("amount"), rupees(amountPaise)},
                    {QStringLiteral("reason"), reason}, {QStringLiteral("at"), timeText(at)}, {QStringLiteral("by"), by}};
    if (pending)
        out.insert(QStringLiteral("pending"), true);
    return out;
}

ShiftReport ShiftReport::fromJson(const QJsonObject &json)
{
    ShiftReport r;
    r.from = time(json.value(QLatin1String("from")));
    r.to = time(json.value(QLatin1String("to")));
    r.sales = int(JsonRead::integer(json.value(QLatin1String("sales"))).value_or(0));
    r.salesTotal = paise(json.value(QLatin1String("salesTotal")));
    const QJsonObject returns = json.value(QLatin1String("returns")).toObject();
    r.returns = int(JsonRead::integer(returns.value(QLatin1String("count"))).value_or(0));
    r.returnsAmount = paise(returns.value(QLatin1String("amount")));
    r.discounts = paise(json.value(QLatin1String("discounts")));
    for (const QString &m : methods())
        r.byMethod.insert(m, 0);
    const QJsonObject by = json.value(QLatin1String("byMethod")).toObject();
    for (auto it = by.begin(); it != by.end(); ++it)
        r.byMethod.insert(it.key(), paise(it.value()));
    r.cashTaken = paise(json.value(QLatin1String("cashTaken")));
    r.changeGiven = paise(json.value(QLatin1String("changeGiven")));
    r.cashIn = paise(json.value(QLatin1String("cashIn")));
    r.cashOut = paise(json.value(QLatin1String("cashOut")));
    r.cashRefunded = paise(json.value(QLatin1String("cashRefunded")));
    r.noSales = int(JsonRead::integer(json.value(QLatin1String("noSales"))).value_or(0));
    r.expectedCash = paise(json.value(QLatin1String("expectedCash")));
    r.countedCash = optionalPaise(json.value(QLatin1String("countedCash")));
    r.difference = optionalPaise(json.value(QLatin1String("difference")));
    for (const QJsonValue &v : json.value(QLatin1String("taxByRate")).toArray()) {
        const QJsonObject t = v.toObject();
        r.taxByRate.append({JsonRead::number(t.value(QLatin1String("rate"))).value_or(0), paise(t.value(QLatin1String("taxable"))),
                            paise(t.value(QLatin1String("tax")))});
    }
    return r;
}

QJsonObject ShiftReport::toJson() const
{
    QJsonObject by;
    for (auto it = byMethod.cbegin(); it != byMethod.cend(); ++it)
        by.insert(it.key(), rupees(it.value()));
    QJsonArray taxes;
    for (const TaxAtRate &t : taxByRate)
        taxes.append(QJsonObject{{QStringLiteral("rate"), t.rate}, {QStringLiteral("taxable"), rupees(t.taxablePaise)},
                                 {QStringLiteral("tax"), rupees(t.taxPaise)}});
    return {{QStringLiteral("from"), timeText(from)},
            {QStringLiteral("to"), timeText(to)},
            {QStringLiteral("sales"), sales},
            {QStringLiteral("salesTotal"), rupees(salesTotal)},
            {QStringLiteral("returns"), QJsonObject{{QStringLiteral("count"), returns}, {QStringLiteral("amount"), rupees(returnsAmount)}}},
            {QStringLiteral("discounts"), rupees(discounts)},
            {QStringLiteral("byMethod"), by},
            {QStringLiteral("cashTaken"), rupees(cashTaken)},
            {QStringLiteral("changeGiven"), rupees(changeGiven)},
            {QStringLiteral("cashIn"), rupees(cashIn)},
            {QStringLiteral("cashOut"), rupees(cashOut)},
            {QStringLiteral("cashRefunded"), rupees(cashRefunded)},
            {QStringLiteral("noSales"), noSales},
            {QStringLiteral("expectedCash"), rupees(expectedCash)},
            {QStringLiteral("countedCash"), optionalRupees(countedCash)},
            {QStringLiteral("difference"), optionalRupees(difference)},
            {QStringLiteral("taxByRate"), taxes}};
}

std::optional<ShiftRecord> ShiftRecord::fromJson(const QJsonObject &json)
{
    const QString id = text(json.value(QLatin1String("_id")));
    if (id.isEmpty())
        return std::nullopt;
    ShiftRecord s;
    s.id = id;
    const QString till = text(json.value(QLatin1String("till")));
    if (!till.isEmpty())
        s.till = till;
    const QJsonObject user = json.value(QLatin1String("user")).toObject();
    s.userId = text(user.value(QLatin1String("_id")));
    s.userName = text(user.value(QLatin1String("name")));
    s.open = json.value(QLatin1String("status")).toString() != QLatin1String("closed");
    s.openedAt = time(json.value(QLatin1String("openedAt")));
    s.closedAt = time(json.value(QLatin1String("closedAt")));
    s.openingCount = CashCount::fromJson(json.value(QLatin1String("openingCount")).toObject());
    s.openingFloat = json.contains(QLatin1String("openingFloat")) ? paise(json.value(QLatin1String("openingFloat")))
                                                                   : s.openingCount.totalPaise();
    for (const QJsonValue &v : json.value(QLatin1String("entries")).toArray())
        if (auto e = ShiftEntry::fromJson(v.toObject()))
            s.entries.append(*e);
    s.countedCount = CashCount::fromJson(json.value(QLatin1String("countedCount")).toObject());
    const QJsonObject closer = json.value(QLatin1String("closedBy")).toObject();
    s.closedById = text(closer.value(QLatin1String("_id")));
    s.closedByName = text(closer.value(QLatin1String("name")));
    s.report = ShiftReport::fromJson(json.value(QLatin1String("report")).toObject());
    s.local = json.value(QLatin1String("local")).toBool();
    s.pending = json.value(QLatin1String("pending")).toBool();
    return s;
}

QJsonObject ShiftRecord::toJson() const
{
    QJsonArray list;
    for (const ShiftEntry &e : entries)
        list.append(e.toJson());
    QJsonObject out{{QStringLiteral("_id"), id},
                    {QStringLiteral("till"), till},
                    {QStringLiteral("user"), QJsonObject{{QStringLiteral("_id"), userId}, {QStringLiteral("name"), userName}}},
                    {QStringLiteral("status"), open ? QStringLiteral("open") : QStringLiteral("closed")},
                    {QStringLiteral("openedAt"), timeText(openedAt)},
                    {QStringLiteral("closedAt"), closedAt.isValid() ? QJsonValue(timeText(closedAt)) : QJsonValue(QJsonValue::Null)},
                    {QStringLiteral("openingFloat"), rupees(openingFloat)},
                    {QStringLiteral("openingCount"), openingCount.toJson()},
                    {QStringLiteral("entries"), list},
                    {QStringLiteral("report"), report.toJson()}};
    if (!open) {
        out.insert(QStringLiteral("countedCount"), countedCount.toJson());
        out.insert(QStringLiteral("countedCash"), rupees(countedCount.totalPaise()));
        out.insert(QStringLiteral("closedBy"), QJsonObject{{QStringLiteral("_id"), closedById}, {QStringLiteral("name"), closedByName}});
    }
    if (local)
        out.insert(QStringLiteral("local"), true);
    if (pending)
        out.insert(QStringLiteral("pending"), true);
    return out;
}
