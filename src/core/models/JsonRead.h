#pragma once
#include <QJsonValue>
#include <QString>
#include <optional>

// Reading members of backend JSON: one rule for every record.
namespace JsonRead {
// An integer or real JSON number as a real; none for anything else, and for a value that is
// not finite (a value built in code may be; the parser refuses 1e400).
std::optional<double> number(const QJsonValue &value);
// Text, or none when missing or null. A value of another kind is an error (`ok` set to false).
std::optional<QString> optionalText(const QJsonValue &value, bool *ok);
// The value's text form: text unchanged, whole numbers without a point, other numbers as
// plain number text, booleans as true/false, objects and lists as compact JSON, "null" for
// null and missing values.
QString textForm(const QJsonValue &value);
// Decimal number written as text (blanks around it allowed); none when it does not read as
// one, and for "nan", "inf" and anything else that is not finite.
std::optional<double> decimalFromText(const QString &text);
// A number, or text that reads as a decimal number; the fallback otherwise.
double lenientNumber(const QJsonValue &value, double fallback = 0);

// What becomes of a real that is not whole on its way to an integer.
enum class Fraction { Truncate, Refuse };

// The one way a JSON number becomes an integer: integers exactly (the parser keeps those
// beyond 2^53, 9223372036854775807 included), reals truncated toward zero or refused. None
// for anything that is not a number, is not finite or lies outside qint64 (1e19 is not
// -9223372036854775808): each reader then applies its own fallback.
std::optional<qint64> integer(const QJsonValue &value, Fraction fraction = Fraction::Truncate);
std::optional<qint64> integer(double value, Fraction fraction = Fraction::Truncate);
// The largest count a JavaScript backend keeps exactly (2^53). Stock and quantities are read
// within ±this: sums and differences of them cannot overflow.
inline constexpr qint64 kLargestCount = 9007199254740992;
// A count: an integer within ±kLargestCount.
std::optional<qint64> count(const QJsonValue &value, Fraction fraction = Fraction::Truncate);
// The same, none outside [low, high].
std::optional<qint64> integerWithin(const QJsonValue &value, qint64 low, qint64 high,
                                    Fraction fraction = Fraction::Truncate);
// A number, or text that reads as one: digits exactly, other text as a decimal number.
std::optional<qint64> lenientInteger(const QJsonValue &value, Fraction fraction = Fraction::Truncate);
}
