#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// The three ways money and prices are written as text (the "₹" sign belongs to the
// surrounding literal).
namespace Amounts {

// Rounded to `decimals` places with ties away from zero (2.5 → 3, 0.125 → 0.13), exactly that
// many digits after the point, no point for 0 decimals, no grouping. A value that rounds to
// zero is written without a minus sign.
QString fixedAmountText(double value, int decimals);

// The shortest decimal text that reads back as the same number, always with a point and at
// least one digit after it: 120 → 120.0, 99.5 → 99.5, 0.1 → 0.1.
QString plainNumberText(double value);

// A quantity as the backend sent it: whole ones without a point (2 → 2), parts of a unit as
// plainNumberText writes them (1.25 → 1.25).
QString quantityText(double value);

// "#,##,##0.##": the last three integer digits grouped, the ones before them in twos, at most
// two decimals (ties away from zero) without trailing zeros: 1234567.5 → 12,34,567.5.
QString groupedAmountText(double value);

// Money is compared and split in whole paise. An amount's shortest decimal form is rounded to
// two places, ties away from zero: 9063.999999999998 (9,064 added up in binary) is 906400
// paise, 1.005 is 101. Not finite: 0. Beyond ±1e13 rupees: ±1e15 paise.
qint64 toPaise(double rupees);
inline double fromPaise(qint64 paise) { return double(paise) / 100; }

// Sums and products of paise that outside figures (a backend's answer) could push past 64 bits
// stop at the edge of the range, ±(2^63 − 1), instead of wrapping into a wrong figure.
qint64 cappedSum(qint64 a, qint64 b);
qint64 cappedProduct(qint64 a, qint64 b);

// What checkout shows and sends for a bill, worked out in paise.
struct Checkout {
    double total = 0;       // the bill
    double available = 0;   // the customer's wallet credit (0 for debt or no customer)
    double paid = 0;        // money received by the chosen method, not below 0
    double walletUsed = 0;  // the smaller of total and available while the wallet is used
    double remaining = 0;   // total − paid − wallet used, not below 0
    double balance = 0;     // remaining in whole rupees: the pay-later balance
    double roundOff = 0;    // remaining − balance, 0 to 0.99, written off
    bool customerNeeded = false; // a balance of a rupee or more needs a named customer

    // `credit` is the cart customer's credit balance; none for a walk-in sale. `received` is
    // the amount field's text; one that does not read as a number counts as 0.
    static Checkout of(double total, std::optional<double> credit, const QString &received, bool useWallet);
    // The same with the money received already in paise (the sum of the payment lines).
    static Checkout ofPaid(double total, std::optional<double> credit, qint64 paidPaise, bool useWallet);
    // The part of the bill that the wallet pays: the smaller of total and credit, when used.
    static qint64 walletPaise(double total, std::optional<double> credit, bool useWallet);
    // The amount field's text after the wallet switch: what is left of the total (or all of
    // it with the wallet off), in whole rupees.
    static QString receivedText(double total, std::optional<double> credit, bool useWallet);
};

} // namespace Amounts
