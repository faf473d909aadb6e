#pragma once
#include <QString>
#include <optional>

// Numbers typed by a person or written in a file: an optional sign, digits with at most one
// point, no grouping, nothing after the number; spaces around are ignored. The one reader of
// the product editor, the catalogue import and the purchase-order lines.
namespace NumberText {

enum class Form {
    Plain,      // "12", "-3.5", ".5", "12."
    Scientific, // also with an exponent: "1e3", "2.5E-2"
};

// None for anything else, and for a value beyond a double.
std::optional<double> decimal(const QString &text, Form form = Form::Plain);
// A whole number: sign and digits only; none beyond 64 bits.
std::optional<qint64> integer(const QString &text);

} // namespace NumberText
