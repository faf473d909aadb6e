#include "models/ProductFields.h"
#include "format/NumberText.h"
#include "models/Gst.h"

namespace ProductFields {
namespace {
// A money figure or rate: a plain number, not negative.
QString amountProblem(const QString &t, bool required, const char *missing, const char *invalid, const char *negative)
{
    if (t.isEmpty())
        return required ? QString::fromUtf8(missing) : QString();
    const auto v = NumberText::decimal(t);
    if (!v)
        return QString::fromUtf8(invalid);
    return *v < 0 ? QString::fromUtf8(negative) : QString();
}

QString countProblem(const QString &t, bool required, const char *missing, const char *invalid, const char *negative)
{
    if (t.isEmpty())
        return required ? QString::fromUtf8(missing) : QString();
    const auto v = NumberText::integer(t);
    if (!v)
        return QString::fromUtf8(invalid);
    return *v < 0 ? QString::fromUtf8(negative) : QString();
}
} // namespace

QString problem(Field field, const QString &text, bool trackStock)
{
    const QString t = text.trimmed();
    switch (field) {
    case Field::Name:
        return t.isEmpty() ? QStringLiteral("Product name is required") : QString();
    case Field::Price:
        return amountProblem(t, true, "Selling price is required", "Enter a valid selling price",
                             "Selling price cannot be negative");
    case Field::CostPrice:
        return amountProblem(t, false, "", "Enter a valid cost price", "Cost price cannot be negative");
    case Field::TaxRate:
        return amountProblem(t, false, "", "Enter a valid tax rate", "Tax rate cannot be negative");
    case Field::HsnCode:
        return Gst::isHsnCode(t) ? QString() : QStringLiteral("HSN/SAC code must have 4, 6 or 8 digits");
    case Field::Sku:
        return t.isEmpty() ? QStringLiteral("SKU / Barcode is required") : QString();
    case Field::Stock:
        return trackStock ? countProblem(t, true, "Stock quantity is required", "Enter a valid stock quantity",
                                         "Stock quantity cannot be negative")
                          : QString();
    case Field::LowStockAlert:
        return trackStock ? countProblem(t, false, "", "Enter a valid alert level", "Alert level cannot be negative")
                          : QString();
    }
    return {};
}

} // namespace ProductFields
