#pragma once
#include <QString>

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

// "#,##,##0.##": the last three integer digits grouped, the ones before them in twos, at most
// two decimals (ties away from zero) without trailing zeros: 1234567.5 → 12,34,567.5.
QString groupedAmountText(double value);

} // namespace Amounts
