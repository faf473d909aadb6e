#include "models/SplitTender.h"
#include "format/Amounts.h"

namespace SplitTender {

Settled settle(const QList<Entry> &entries, qint64 duePaise, Excess excess)
{
    Settled s;
    qint64 cashTyped = 0;
    for (const Entry &e : entries) {
        const qint64 typed = std::max<qint64>(0, e.typedPaise);
        s.typedPaise += typed;
        if (e.method == QLatin1String("Cash"))
            cashTyped += typed;
        s.payments.append(SalePayment{e.method, typed, e.reference.trimmed(), 0});
    }
    s.excessPaise = std::max<qint64>(0, s.typedPaise - std::max<qint64>(0, duePaise));
    if (excess == Excess::Wallet || s.excessPaise == 0) {
        s.walletPaise = s.excessPaise;
    } else if (s.excessPaise > cashTyped) {
        s.error = QStringLiteral("Only cash can be handed back: UPI and card come to ₹%1 more than is due")
                      .arg(Amounts::fixedAmountText(Amounts::fromPaise(s.excessPaise - cashTyped), 2));
    } else {
        qint64 left = s.excessPaise;
        for (qsizetype i = s.payments.size() - 1; i >= 0 && left > 0; --i) {
            SalePayment &p = s.payments[i];
            if (!p.isCash())
                continue;
            const qint64 back = std::min(left, p.amountPaise);
            p.amountPaise -= back;
            p.changePaise = back;
            left -= back;
        }
        s.changePaise = s.excessPaise;
    }
    // A line that keeps nothing is no payment (cash all handed back is still change given).
    s.payments.removeIf([](const SalePayment &p) { return p.amountPaise <= 0; });
    for (const SalePayment &p : s.payments)
        s.paidPaise += p.amountPaise;
    return s;
}

} // namespace SplitTender
