#include "models/SaleDraft.h"
#include "format/Amounts.h"
#include "models/Gst.h"

namespace {
QList<OrderedJson> itemsOf(const QList<SaleLine> &lines)
{
    QList<OrderedJson> out;
    out.reserve(lines.size());
    for (const SaleLine &line : lines) {
        // The rate and code as sold travel with the line, so a later change to the product
        // never changes this bill; a backend that does not keep them ignores them.
        OrderedJson item = OrderedJson()
                               .add(QStringLiteral("name"), line.name)
                               .add(QStringLiteral("qty"), line.qty)
                               .add(QStringLiteral("price"), Amounts::fromPaise(line.unitPaise))
                               .add(QStringLiteral("product"), line.productId)
                               .add(QStringLiteral("gstRate"), line.gstRate);
        // A malformed code stays off the bill rather than have the sale refused for it.
        if (!line.hsnCode.isEmpty() && Gst::isHsnCode(line.hsnCode))
            item.add(QStringLiteral("hsnCode"), line.hsnCode);
        out << item;
    }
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

QList<OrderedJson> SaleDraft::paymentLines() const
{
    QList<OrderedJson> out;
    for (const SalePayment &p : payments) {
        // A line that kept nothing is no payment (the backend refuses a zero line).
        if (p.amountPaise <= 0)
            continue;
        OrderedJson line = OrderedJson()
                               .add(QStringLiteral("method"), p.method)
                               .add(QStringLiteral("amount"), Amounts::fromPaise(p.amountPaise));
        const QString reference = p.reference.trimmed();
        if (!reference.isEmpty())
            line.add(QStringLiteral("reference"), reference);
        // What the drawer took and gave back, for the day-end count.
        if (p.isCash())
            line.add(QStringLiteral("tendered"), Amounts::fromPaise(p.tenderedPaise()))
                .add(QStringLiteral("change"), Amounts::fromPaise(p.changePaise));
        out << line;
    }
    return out;
}

SaleOrderRecord::OrderBody SaleDraft::saleBody() const
{
    SaleOrderRecord::OrderBody body = linesAndFigures();
    body.set(QStringLiteral("paymentMethod"), paymentMethod())
        .set(QStringLiteral("payedAmount"), Amounts::fromPaise(paidPaise()))
        .set(QStringLiteral("creditUsed"), Amounts::fromPaise(creditUsedPaise))
        .set(QStringLiteral("status"), QStringLiteral("completed"))
        .set(QStringLiteral("customerInfo"), customer.toJson());
    if (!invoiceNo.isEmpty())
        body.set(QStringLiteral("invoiceNo"), invoiceNo);
    if (const QList<OrderedJson> lines = paymentLines(); !lines.isEmpty())
        body.set(QStringLiteral("payments"), lines);
    return body;
}

// Payments and credit in the draft are not written for a parked cart.
SaleOrderRecord::OrderBody SaleDraft::holdBody() const
{
    SaleOrderRecord::OrderBody body = linesAndFigures();
    body.set(QStringLiteral("customerInfo"), customer.toJson()).set(QStringLiteral("status"), QStringLiteral("hold"));
    return body;
}
