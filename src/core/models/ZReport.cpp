#include "models/ZReport.h"
#include "format/Amounts.h"

#include <QLocale>
#include <limits>

namespace ShiftText {
QString money(qint64 paise)
{
    const quint64 abs = paise < 0 ? 0 - quint64(paise) : quint64(paise);
    const QString whole = Amounts::groupedAmountText(double(abs / 100));
    const QString text = QStringLiteral("₹%1.%2").arg(whole).arg(abs % 100, 2, 10, QLatin1Char('0'));
    return paise < 0 ? QStringLiteral("-") + text : text;
}

QString difference(qint64 paise)
{
    if (paise == 0)
        return money(0);
    const QString amount = money(paise).remove(QLatin1Char('-'));
    return (paise < 0 ? QStringLiteral("Short ") : QStringLiteral("Over ")) + amount;
}

QString time(const QDateTime &t)
{
    return t.isValid() ? QLocale(QLocale::English, QLocale::UnitedStates).toString(t.toLocalTime(), QStringLiteral("dd MMM yyyy, hh:mm AP"))
                       : QString();
}

QString entryKind(ShiftEntry::Kind kind)
{
    switch (kind) {
    case ShiftEntry::Kind::CashIn: return QStringLiteral("Cash in");
    case ShiftEntry::Kind::CashOut: return QStringLiteral("Cash out");
    case ShiftEntry::Kind::NoSale: return QStringLiteral("No sale");
    }
    return {};
}
} // namespace ShiftText

using namespace ShiftText;

namespace {
QString rateText(double rate)
{
    return rate < 0 ? QStringLiteral("Tax, rate not recorded") : QStringLiteral("GST %1%").arg(QLocale::c().toString(rate, 'g', 6));
}

ZReport::Section countSection(const QString &title, const CashCount &count)
{
    ZReport::Section s{title, {}};
    for (const Denomination &d : CashCount::denominations()) {
        const int n = count.pieces(d.key);
        if (n > 0)
            s.rows.append({QStringLiteral("%1 × %2").arg(d.label).arg(n), money(d.paise * n)});
    }
    s.rows.append({QStringLiteral("Total"), money(count.totalPaise()), true});
    return s;
}
} // namespace

ZReport ZReport::of(const ShiftRecord &shift, const QString &shopName)
{
    const ShiftReport &r = shift.report;
    ZReport z;
    z.title = shift.open ? QStringLiteral("X Report (shift open)") : QStringLiteral("Z Report");
    if (!shopName.trimmed().isEmpty())
        z.header << shopName.trimmed();
    z.header << QStringLiteral("Till %1 · %2").arg(shift.till, shift.userName.isEmpty() ? QStringLiteral("User") : shift.userName);
    z.header << QStringLiteral("Opened %1").arg(time(shift.openedAt));
    z.header << (shift.open ? QStringLiteral("Figures up to %1").arg(time(r.to)) : QStringLiteral("Closed %1").arg(time(shift.closedAt)));
    if (!shift.open && !shift.closedByName.isEmpty() && shift.closedById != shift.userId)
        z.header << QStringLiteral("Closed by %1").arg(shift.closedByName);
    if (shift.local)
        z.header << QStringLiteral("Kept on this machine");
    if (shift.pending)
        z.header << QStringLiteral("Not sent yet: figures as this till last knew them");

    z.sections.append({QStringLiteral("Sales"),
                       {{QStringLiteral("Sales"), QString::number(r.sales)},
                        {QStringLiteral("Sales total"), money(r.salesTotal), true},
                        {QStringLiteral("Discounts"), money(r.discounts)},
                        {QStringLiteral("Returns (%1)").arg(r.returns), money(r.returnsAmount)}}});

    Section methods{QStringLiteral("By payment method"), {}};
    // Cash, Online and Card first, as the till offers them; any other method after.
    QStringList order = ShiftReport::methods();
    for (auto it = r.byMethod.cbegin(); it != r.byMethod.cend(); ++it)
        if (!order.contains(it.key()))
            order << it.key();
    for (const QString &m : order)
        methods.rows.append({m, money(r.byMethod.value(m))});
    z.sections.append(methods);

    Section drawer{QStringLiteral("Cash drawer"),
                   {{QStringLiteral("Opening float"), money(shift.openingFloat)},
                    {QStringLiteral("+ Cash taken"), money(r.cashTaken)},
                    {QStringLiteral("- Change given"), money(r.changeGiven)},
                    {QStringLiteral("+ Cash in"), money(r.cashIn)},
                    {QStringLiteral("- Cash out"), money(r.cashOut)},
                    {QStringLiteral("- Cash refunded"), money(r.cashRefunded)},
                    {QStringLiteral("Expected cash"), money(r.expectedCash), true}}};
    if (r.countedCash)
        drawer.rows.append({QStringLiteral("Counted cash"), money(*r.countedCash), true});
    if (r.difference)
        drawer.rows.append({QStringLiteral("Difference"), difference(*r.difference), true});
    drawer.rows.append({QStringLiteral("Drawer opened without a sale"), QString::number(r.noSales)});
    z.sections.append(drawer);

    if (!r.taxByRate.isEmpty()) {
        Section tax{QStringLiteral("Tax by rate"), {}};
        qint64 total = 0;
        for (const TaxAtRate &t : r.taxByRate) {
            tax.rows.append({QStringLiteral("%1 on %2").arg(rateText(t.rate), money(t.taxablePaise)), money(t.taxPaise)});
            // Figures read from a backend can be anything: the sum stops at the 64-bit edge.
            total = Amounts::cappedSum(total, t.taxPaise);
        }
        tax.rows.append({QStringLiteral("Total tax"), money(total), true});
        z.sections.append(tax);
    }

    QList<Row> moves;
    for (const ShiftEntry &e : shift.entries) {
        if (e.kind == ShiftEntry::Kind::NoSale)
            continue;
        const QString sign = e.kind == ShiftEntry::Kind::CashIn ? QStringLiteral("+ ") : QStringLiteral("- ");
        moves.append({QStringLiteral("%1 · %2").arg(entryKind(e.kind), e.reason), sign + money(e.amountPaise)});
    }
    if (!moves.isEmpty())
        z.sections.append({QStringLiteral("Cash in and out"), moves});

    z.sections.append(countSection(QStringLiteral("Opening count"), shift.openingCount));
    if (!shift.open)
        z.sections.append(countSection(QStringLiteral("Closing count"), shift.countedCount));
    return z;
}

QStringList ZReport::textLines(int columns) const
{
    columns = std::max(columns, 16);
    QStringList out;
    const auto centred = [columns](const QString &t) {
        const int pad = std::max<int>(0, (columns - int(t.size())) / 2);
        return QString(pad, QLatin1Char(' ')) + t;
    };
    out << centred(title.left(columns));
    for (const QString &h : header)
        out << centred(h.left(columns));
    for (const Section &s : sections) {
        out << QString(columns, QLatin1Char('-')) << s.title;
        for (const Row &row : s.rows) {
            const int room = columns - int(row.value.size()) - 1;
            if (int(row.label.size()) <= room) {
                out << row.label + QString(columns - row.label.size() - row.value.size(), QLatin1Char(' ')) + row.value;
            } else {
                out << row.label.left(columns);
                out << (QString(std::max<int>(0, columns - int(row.value.size())), QLatin1Char(' ')) + row.value).left(columns);
            }
        }
    }
    return out;
}
