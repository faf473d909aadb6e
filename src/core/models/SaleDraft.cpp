/*
 * Builds the request bodies for a finished sale and for a parked cart from one draft. Both start
 * with linesAndFigures and then add their own members, so the shared keys come first and in the
 * same order. Sums stay in whole paise and go through Amounts::fromPaise only when written.
 */
#include "models/SaleDraft.h"
#include "format/Amounts.h"

namespace {
// `price` is the unit price before tax. The line's gstRate is not written, so tax shows only in
// the order's `taxPrice`.
QList<OrderedJson> itemsOf(const QList<SaleLine> &lines)
{
    QList<OrderedJson> out;
    out.reserve(lines.size());
    for (const SaleLine &line : lines)
        out << OrderedJson()
                   .add(QStringLiteral("name"), line.name)
                   .add(QStringLiteral("qty"), line.qty)
                   .add(QStringLiteral("price"), Amounts::fromPaise(line.unitPaise))
                   .add(QStringLiteral("product"), line.productId);
    return out;
}
} // namespace

qint64 SaleDraft::paidPaise() const
{
    qint64 sum = 0;
    for (const SalePayment &p : payments)
        sum += p.amountPaise;
    return sum;
}

QString SaleDraft::paymentMethod() const
{
    const SalePayment *largest = nullptr;
    // The strict comparison keeps the earlier of equals: Cash 500 then Online 500 gives Cash.
    for (const SalePayment &p : payments)
        if (!largest || p.amountPaise > largest->amountPaise)
            largest = &p;
    return largest ? largest->method : QStringLiteral("Cash");
}

// The lines and figures, as a sale and a parked cart both start.
SaleOrderRecord::OrderBody SaleDraft::linesAndFigures() const
{
    SaleOrderRecord::OrderBody body;
    body.set(QStringLiteral("orderItems"), itemsOf(lines))
        .set(QStringLiteral("itemsPrice"), Amounts::fromPaise(itemsPaise))
        .set(QStringLiteral("taxPrice"), Amounts::fromPaise(taxPaise))
        .set(QStringLiteral("discountPrice"), Amounts::fromPaise(discountPaise))
        .set(QStringLiteral("totalPrice"), Amounts::fromPaise(totalPaise));
    return body;
}

SaleOrderRecord::OrderBody SaleDraft::saleBody() const
{
    SaleOrderRecord::OrderBody body = linesAndFigures();
    // A split payment is reduced to one method name, while `payedAmount` is the sum of all
    // payments. Wallet credit is not in that sum and goes separately.
    body.set(QStringLiteral("paymentMethod"), paymentMethod())
        .set(QStringLiteral("payedAmount"), Amounts::fromPaise(paidPaise()))
        .set(QStringLiteral("creditUsed"), Amounts::fromPaise(creditUsedPaise))
        .set(QStringLiteral("status"), QStringLiteral("completed"))
        .set(QStringLiteral("customerInfo"), customer.toJson());
    return body;
}

// Payments and credit in the draft are not written for a parked cart.
SaleOrderRecord::OrderBody SaleDraft::holdBody() const
{
    SaleOrderRecord::OrderBody body = linesAndFigures();
    body.set(QStringLiteral("customerInfo"), customer.toJson()).set(QStringLiteral("status"), QStringLiteral("hold"));
    return body;
}
