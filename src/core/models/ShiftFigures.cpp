#include "models/ShiftFigures.h"
#include "format/Amounts.h"
#include "models/JsonRead.h"

#include <QMap>
#include <cmath>
#include <limits>

using ShiftJson::paise;

namespace ShiftFigures {
namespace {
bool isCash(const Payment &p) { return p.method == QLatin1String("Cash"); }

// The listed lines, or none when there are none or one of them cannot be read (the sale's
// own figures stand then).
std::optional<QList<Payment>> listed(const QJsonValue &value)
{
    const QJsonArray list = value.toArray();
    if (list.isEmpty())
        return std::nullopt;
    QList<Payment> out;
    for (const QJsonValue &v : list) {
        const QJsonObject l = v.toObject();
        if (!l.value(QLatin1String("method")).isString() || !JsonRead::number(l.value(QLatin1String("amount"))))
            return std::nullopt;
        Payment p;
        p.method = l.value(QLatin1String("method")).toString();
        p.amount = paise(l.value(QLatin1String("amount")));
        p.tendered = JsonRead::number(l.value(QLatin1String("tendered"))) ? paise(l.value(QLatin1String("tendered"))) : p.amount;
        // Change is what went back to the customer: never less than none.
        p.change = std::max<qint64>(0, JsonRead::number(l.value(QLatin1String("change"))) ? paise(l.value(QLatin1String("change")))
                                                                                          : p.tendered - p.amount);
        out.append(p);
    }
    return out;
}

qint64 roundedTax(qint64 taxable, double rate)
{
    // Through 15 significant digits first: 0.5 paisa must not read as 0.49999….
    const double exact = std::floor(QString::number(double(taxable) * rate / 100, 'g', 15).toDouble() + 0.5);
    if (!std::isfinite(exact) || std::abs(exact) >= 9.2e18)
        return exact < 0 ? std::numeric_limits<qint64>::min() + 1 : std::numeric_limits<qint64>::max();
    return qint64(exact);
}
} // namespace

QList<Payment> keptPayments(const QJsonObject &order)
{
    const qint64 total = paise(order.value(QLatin1String("totalPrice")));
    const bool hasPaid = JsonRead::number(order.value(QLatin1String("payedAmount"))).has_value();
    QList<Payment> lines;
    if (auto l = listed(order.value(QLatin1String("payments")))) {
        lines = *l;
    } else {
        const QString method = order.value(QLatin1String("paymentMethod")).toString();
        const qint64 paid = hasPaid ? paise(order.value(QLatin1String("payedAmount"))) : total;
        lines.append({method.isEmpty() ? QStringLiteral("Cash") : method, paid, paid, 0});
    }
    qint64 paid = 0;
    for (const Payment &p : lines)
        paid += p.amount;
    // Beyond the bill: into the customer's wallet where the backend says so (or, when it does
    // not say, for a sale to a customer); otherwise change handed back.
    qint64 wallet = 0;
    if (JsonRead::number(order.value(QLatin1String("walletCredit"))))
        wallet = paise(order.value(QLatin1String("walletCredit")));
    else if (!order.value(QLatin1String("customerInfo")).toObject().value(QLatin1String("phone")).toString().trimmed().isEmpty())
        wallet = paid;
    qint64 over = std::max<qint64>(0, paid + paise(order.value(QLatin1String("creditUsed"))) - total - wallet);
    for (bool cash : {true, false}) {
        for (Payment &p : lines) {
            if (isCash(p) != cash || over == 0)
                continue;
            const qint64 off = std::min(over, p.amount);
            p.amount -= off;
            if (cash)
                p.change += off;
            over -= off;
        }
    }
    return lines;
}

QList<TaxAtRate> taxOf(const QJsonObject &order)
{
    QMap<double, qint64> taxable;
    bool unrated = false;
    qint64 unratedTaxable = 0;
    for (const QJsonValue &v : order.value(QLatin1String("orderItems")).toArray()) {
        const QJsonObject line = v.toObject();
        const qint64 amount = Amounts::cappedProduct(JsonRead::count(line.value(QLatin1String("qty"))).value_or(1), paise(line.value(QLatin1String("price"))));
        if (const auto rate = JsonRead::number(line.value(QLatin1String("gstRate")))) {
            taxable[*rate] = Amounts::cappedSum(taxable.value(*rate), amount);
        } else {
            unrated = true;
            unratedTaxable = Amounts::cappedSum(unratedTaxable, amount);
        }
    }
    QList<TaxAtRate> out;
    qint64 taxed = 0;
    for (auto it = taxable.cbegin(); it != taxable.cend(); ++it) {
        out.append({it.key(), it.value(), roundedTax(it.value(), it.key())});
        taxed = Amounts::cappedSum(taxed, out.last().taxPaise);
    }
    if (unrated)
        out.prepend({-1, unratedTaxable, std::max<qint64>(0, Amounts::cappedSum(paise(order.value(QLatin1String("taxPrice"))), -taxed))});
    return out;
}

QJsonObject essentials(const QJsonObject &order)
{
    QJsonObject out;
    for (const char *key : {"_id", "status", "totalPrice", "taxPrice", "discountPrice", "payedAmount", "creditUsed", "walletCredit",
                            "paymentMethod", "payments"}) {
        const QJsonValue v = order.value(QLatin1String(key));
        if (!v.isUndefined())
            out.insert(QLatin1String(key), v);
    }
    const QString phone = order.value(QLatin1String("customerInfo")).toObject().value(QLatin1String("phone")).toString();
    out.insert(QStringLiteral("customerInfo"), QJsonObject{{QStringLiteral("phone"), phone}});
    QJsonArray lines;
    for (const QJsonValue &v : order.value(QLatin1String("orderItems")).toArray()) {
        const QJsonObject line = v.toObject();
        QJsonObject kept;
        for (const char *key : {"qty", "price", "gstRate"}) {
            const QJsonValue value = line.value(QLatin1String(key));
            if (!value.isUndefined())
                kept.insert(QLatin1String(key), value);
        }
        lines.append(kept);
    }
    out.insert(QStringLiteral("orderItems"), lines);
    return out;
}

ShiftReport report(const ShiftRecord &shift, const QJsonArray &sales, const QJsonArray &returns, const QDateTime &to,
                   std::optional<qint64> counted)
{
    ShiftReport r;
    r.from = shift.openedAt;
    r.to = to;
    for (const QString &m : ShiftReport::methods())
        r.byMethod.insert(m, 0);
    QMap<double, TaxAtRate> rates;
    for (const QJsonValue &v : sales) {
        const QJsonObject o = v.toObject();
        ++r.sales;
        r.salesTotal += paise(o.value(QLatin1String("totalPrice")));
        r.discounts += paise(o.value(QLatin1String("discountPrice")));
        for (const Payment &p : keptPayments(o)) {
            r.byMethod[p.method] += p.amount;
            if (isCash(p)) {
                r.cashTaken += p.tendered;
                r.changeGiven += p.change;
            }
        }
        for (const TaxAtRate &t : taxOf(o)) {
            TaxAtRate &sum = rates[t.rate];
            sum.rate = t.rate;
            sum.taxablePaise = Amounts::cappedSum(sum.taxablePaise, t.taxablePaise);
            sum.taxPaise = Amounts::cappedSum(sum.taxPaise, t.taxPaise);
        }
    }
    r.taxByRate = rates.values();
    // A return gives back in cash what the sale kept in cash; wallet credit and debt go back
    // on the customer's ledger instead.
    for (const QJsonValue &v : returns) {
        const QJsonObject o = v.toObject();
        ++r.returns;
        r.returnsAmount += paise(o.value(QLatin1String("totalPrice")));
        for (const Payment &p : keptPayments(o))
            if (isCash(p))
                r.cashRefunded += p.amount;
    }
    for (const ShiftEntry &e : shift.entries) {
        switch (e.kind) {
        case ShiftEntry::Kind::CashIn: r.cashIn += e.amountPaise; break;
        case ShiftEntry::Kind::CashOut: r.cashOut += e.amountPaise; break;
        case ShiftEntry::Kind::NoSale: ++r.noSales; break;
        }
    }
    r.expectedCash = shift.openingFloat + r.cashTaken - r.changeGiven + r.cashIn - r.cashOut - r.cashRefunded;
    if (counted) {
        r.countedCash = counted;
        r.difference = *counted - r.expectedCash;
    }
    return r;
}

} // namespace ShiftFigures
