#pragma once
#include "models/SaleDraft.h"
#include <QList>
#include <QString>

// A bill paid in parts: the lines the cashier typed, settled against what is due in money
// (the bill less the wallet credit used), in paise.
namespace SplitTender {

// One line as typed: for cash, what the customer handed over.
struct Entry {
    QString method = QStringLiteral("Cash");
    qint64 typedPaise = 0;
    QString reference;
};

// What happens to money given beyond what is due.
enum class Excess {
    Change, // handed back from the cash lines (a walk-in sale, or a customer who asks for it)
    Wallet, // kept as the customer's wallet credit (the backend books it)
};

struct Settled {
    QList<SalePayment> payments; // as sent: kept amounts, cash lines with their change
    qint64 typedPaise = 0;       // the lines as typed
    qint64 paidPaise = 0;        // what the sale records as paid: the payments' sum
    qint64 excessPaise = 0;      // typed beyond what is due
    qint64 changePaise = 0;      // handed back
    qint64 walletPaise = 0;      // to the customer's wallet
    QString error;               // why the sale cannot be completed so; empty when it can
};

// The most lines one sale takes (the backend refuses more).
inline constexpr int kMaxLines = 10;

// Change comes only out of cash, from the last cash line back: a line that keeps nothing is
// left out. UPI or card lines beyond what is due cannot be handed back: with Excess::Change
// that is an error, with Excess::Wallet it is credit like any other excess.
Settled settle(const QList<Entry> &entries, qint64 duePaise, Excess excess);

} // namespace SplitTender
