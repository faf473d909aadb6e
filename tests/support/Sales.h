#pragma once
#include "format/Amounts.h"
#include "models/SaleDraft.h"
#include "pos/CartProvider.h"

// The cart as a sale paid `paid` rupees in cash by `customer`, as checkout would make it.
inline SaleDraft cashSale(CartProvider &cart, const SaleOrderRecord::CustomerInfo &customer, double paid)
{
    SaleDraft sale = cart.draft();
    sale.customer = customer;
    sale.payments = {SalePayment{QStringLiteral("Cash"), Amounts::toPaise(paid)}};
    return sale;
}
