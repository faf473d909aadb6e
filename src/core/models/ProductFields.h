#pragma once
#include <QString>

// What a product's fields must hold, in the same words wherever a product is made: the product
// editor and the catalogue import.
namespace ProductFields {

enum class Field { Name, Price, CostPrice, TaxRate, HsnCode, Sku, Stock, LowStockAlert };

// The problem with a field's text (spaces around ignored), or an empty text. Stock and its
// alert level are only checked for a product that tracks stock; the HSN/SAC code may be blank.
QString problem(Field field, const QString &text, bool trackStock = true);

} // namespace ProductFields
