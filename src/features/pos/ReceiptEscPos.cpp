#include "pos/ReceiptEscPos.h"
#include "format/Amounts.h"
#include "models/SaleOrderRecord.h"

#include <QJsonArray>

using EscPos::Align;
using EscPos::Cell;
using EscPos::Document;
using EscPos::Style;
using SaleReceipt::Receipt;
using SaleReceipt::Row;
using SaleReceipt::RowStyle;

namespace {
const Style kBold{true, false, Align::Left};

// "1,300.00": the invoice's table is in rupees throughout, so its cells carry no sign.
QString paiseText(qint64 paise)
{
    const qint64 magnitude = paise < 0 ? -paise : paise;
    return (paise < 0 ? QStringLiteral("-") : QString()) + Amounts::groupedAmountText(double(magnitude / 100))
        + QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// Thermal paper has one colour: what the screen tints, the paper prints plain, and what it
// marks as owed, bold.
Style styleOf(const Row &row)
{
    return Style{row.emphasis == RowStyle::Bold || row.emphasis == RowStyle::Error, false, Align::Left};
}

void rows(Document &doc, const QList<Row> &list)
{
    for (const Row &row : list)
        doc.row(row.label, row.amountText, styleOf(row));
}

void info(Document &doc, const QString &label, const QString &value, bool bold = false)
{
    doc.text(label + QStringLiteral(": ") + value, Style{bold, false, Align::Left});
}

void gstTable(Document &doc, const TaxInvoice &invoice)
{
    const auto table = [&doc](const QString &what, const QString &rate, const QString &taxable, Style style) {
        doc.columns({Cell{what}, Cell{rate, 6, Align::Right}, Cell{taxable, 12, Align::Right}}, style);
    };
    table(QStringLiteral("Qty x Rate"), QStringLiteral("GST"), QStringLiteral("Taxable"), kBold);
    for (const TaxInvoice::Line &line : invoice.lines) {
        doc.text(line.hsnCode.isEmpty() ? line.name : line.name + QStringLiteral(" (HSN ") + line.hsnCode + u')');
        table(QString::number(line.qty) + QStringLiteral(" x ") + paiseText(line.ratePaise),
              line.rateKnown ? Amounts::quantityText(line.gstRate) + u'%' : QStringLiteral("n/a"),
              paiseText(line.taxablePaise), Style{});
    }
}
} // namespace

namespace ReceiptEscPos {

QByteArray render(const Receipt &r, const EscPos::Format &format, bool openDrawer)
{
    Document doc(format);
    if (openDrawer)
        doc.openDrawer();
    doc.heading(r.title());
    for (qsizetype i = 0; i < r.sellerLines.size(); ++i)
        doc.text(r.sellerLines[i], Style{i == 0, false, Align::Centre});
    // A sale kept on this computer until the backend is back: the paper says so too.
    if (r.pending())
        doc.text(r.pendingNote, Style{true, false, Align::Centre});
    doc.rule();

    info(doc, QStringLiteral("Order ID"), r.orderId);
    info(doc, QStringLiteral("Date"), r.dateText);
    info(doc, QStringLiteral("Customer"), r.customerName, true);
    if (!r.phone.isEmpty())
        info(doc, QStringLiteral("Phone"), r.phone);
    info(doc, QStringLiteral("Payment"), r.paymentMethod);
    if (!r.invoiceNo.isEmpty())
        info(doc, QStringLiteral("Invoice No"), r.invoiceNo, true);
    if (!r.buyerGstin.isEmpty())
        info(doc, QStringLiteral("Buyer GSTIN"), r.buyerGstin);
    if (!r.buyerAddress.isEmpty())
        info(doc, QStringLiteral("Buyer Address"), r.buyerAddress);
    if (r.isTaxInvoice())
        info(doc, QStringLiteral("Place of Supply"), r.placeOfSupply);
    doc.rule();

    doc.text(SaleReceipt::kItemsTitle, kBold);
    for (const SaleReceipt::Item &item : r.items)
        doc.row(item.text, item.amountText);

    if (r.invoice) {
        doc.rule();
        doc.text(QStringLiteral("GST Details"), kBold);
        gstTable(doc, *r.invoice);
        doc.text(QStringLiteral("Tax Summary"), kBold);
        rows(doc, r.taxRows);
    }
    doc.rule();
    doc.text(SaleReceipt::kBreakdownTitle, kBold);
    rows(doc, r.breakdown);
    doc.text(SaleReceipt::kPaymentTitle, kBold);
    rows(doc, r.payment);
    doc.rule();
    doc.row(r.settledLine.label, r.settledLine.amountText, kBold);
    if (r.isTaxInvoice() && !r.amountInWords.isEmpty())
        doc.text(r.amountInWords);

    if (!r.invoiceNo.isEmpty() && doc.barcodeFits(r.invoiceNo)) {
        doc.text(QString());
        doc.barcode(r.invoiceNo);
    }
    if (!r.upiLink.isEmpty()) {
        doc.text(QString());
        doc.text(QStringLiteral("Scan to pay"), Style{true, false, Align::Centre});
        doc.qr(r.upiLink);
    }
    doc.feed(4).cut();
    return doc.bytes();
}

bool takesCash(const QJsonObject &order)
{
    const auto isCash = [](const QString &method) { return method.trimmed().compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0; };
    const QJsonArray payments = order.value(QLatin1String("payments")).toArray();
    if (!payments.isEmpty()) {
        for (const QJsonValue &entry : payments) {
            const QJsonObject line = entry.toObject();
            if (isCash(line.value(QLatin1String("method")).toString()) && line.value(QLatin1String("amount")).toDouble() > 0)
                return true;
        }
        return false;
    }
    const double total = SaleOrderRecord::totalPrice(order);
    return isCash(SaleOrderRecord::paymentMethod(order)) && SaleOrderRecord::payedAmount(order, total) > 0;
}

} // namespace ReceiptEscPos
