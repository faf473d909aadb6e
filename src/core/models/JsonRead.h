#pragma once
#include <QJsonValue>
#include <QString>
#include <optional>

// Reading members of backend JSON: one rule for every record.
namespace JsonRead {
// An integer or real JSON number as a real; none for anything else.
std::optional<double> number(const QJsonValue &value);
// Text, or none when missing or null. A value of another kind is an error (`ok` set to false).
std::optional<QString> optionalText(const QJsonValue &value, bool *ok);
// The value's text form: text unchanged, whole numbers without a point, other numbers as
// plain number text, booleans as true/false, objects and lists as compact JSON, "null" for
// null and missing values.
QString textForm(const QJsonValue &value);
// Decimal number written as text (blanks around it allowed); none when it does not read as one.
std::optional<double> decimalFromText(const QString &text);
// A number, or text that reads as a decimal number; the fallback otherwise.
double lenientNumber(const QJsonValue &value, double fallback = 0);
}
