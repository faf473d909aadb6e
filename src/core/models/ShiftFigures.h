#pragma once
#include "models/ShiftRecord.h"
#include <QJsonArray>
#include <QJsonObject>

// A shift's report worked out on this machine, for a backend that keeps no shifts: the same
// rules the backend applies to the sales it booked in a shift. Money in paise.
namespace ShiftFigures {

// One way a sale was paid, after change.
struct Payment {
    QString method;
    qint64 amount = 0;   // what the sale kept
    qint64 tendered = 0; // cash handed over (the amount for other methods)
    qint64 change = 0;   // cash handed back
    bool operator==(const Payment &) const = default;
};

// What a sale kept by method: its `payments` lines when it has them, else one line of its
// `paymentMethod` for `payedAmount`. What was paid beyond the bill and went to no wallet was a
// walk-in's change: it comes off the cash first.
QList<Payment> keptPayments(const QJsonObject &order);

// The tax of one bill by rate: each rate's lines (price × qty) taxed and rounded once, half
// up. Lines without a rate go under rate −1 with what the bill's tax leaves for them.
QList<TaxAtRate> taxOf(const QJsonObject &order);

// What of an order the figures read (its id, status, amounts, payment lines, the buyer's phone,
// the lines' quantity, price and rate): what a shift kept on this machine stores of each sale.
QJsonObject essentials(const QJsonObject &order);

// The report of a shift whose sales and returns this machine recorded. `counted`: the close.
ShiftReport report(const ShiftRecord &shift, const QJsonArray &sales, const QJsonArray &returns, const QDateTime &to,
                   std::optional<qint64> counted = std::nullopt);

} // namespace ShiftFigures
