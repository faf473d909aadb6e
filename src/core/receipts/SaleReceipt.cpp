#include "receipts/SaleReceipt.h"
#include "format/Amounts.h"
#include "format/Formatters.h"
#include "models/SaleOrderRecord.h"

#include <QJsonArray>
#include <QLocale>
#include <QStringList>

namespace {
QString rupees(double value)
{
    return QStringLiteral("₹") + Amounts::groupedAmountText(value);
}

// Sums of amounts stay exact to the paisa.
double add(double a, double b)
{
    return Amounts::fromPaise(Amounts::toPaise(a) + Amounts::toPaise(b));
}

QString localDateText(const QJsonObject &order, const QDateTime &now)
{
    return Formatters::formatDateTime(SaleOrderRecord::createdAt(order, now).toLocalTime(),
                                      Formatters::kReceiptDateTime);
}

QString itemText(const QJsonObject &item)
{
    // Concatenated, not arg(): a name may hold "%1".
    return SaleOrderRecord::itemName(item) + QStringLiteral(" x") + QString::number(SaleOrderRecord::itemQty(item));
}

QVariantList maps(const QList<SaleReceipt::Row> &rows)
{
    QVariantList out;
    out.reserve(rows.size());
    for (const auto &row : rows)
        out.append(row.toMap());
    return out;
}
} // namespace

namespace SaleReceipt {

QVariantMap Row::toMap() const
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("amountText"), amountText},
            {QStringLiteral("emphasis"), int(emphasis)}};
}

Receipt Receipt::of(const QJsonObject &order, const QDateTime &now)
{
    namespace R = SaleOrderRecord;
    Receipt r;
    r.orderId = R::id(order);
    r.date = R::createdAt(order, now).toLocalTime();
    r.dateText = Formatters::formatDateTime(r.date, Formatters::kReceiptDateTime);
    r.customerName = R::customerName(order);
    r.phone = R::customerPhone(order);
    r.paymentMethod = R::paymentMethod(order);
    const QList<Row> lineRows = paymentLineRows(order);
    if (lineRows.size() > 1) {
        QStringList methods;
        for (const R::PaymentLine &line : R::payments(order))
            if (!methods.contains(R::paymentMethodLabel(line.method)))
                methods << R::paymentMethodLabel(line.method);
        r.paymentMethod = methods.join(QStringLiteral(" + "));
    }
    for (const QJsonValue &entry : R::items(order)) {
        const QJsonObject item = entry.toObject();
        const double amount = R::itemAmount(item);
        r.items.append({itemText(item), amount, rupees(amount)});
    }

    r.itemsPrice = R::itemsPrice(order);
    r.tax = R::taxPrice(order);
    r.amountWithTax = add(r.itemsPrice, r.tax);
    r.discount = R::discountPrice(order);
    r.total = R::totalPrice(order);
    r.paid = R::payedAmount(order, r.total);
    r.creditUsed = R::creditUsed(order);
    const R::Settlement s = R::settlement(r.total, r.paid, r.creditUsed);
    r.extra = s.extra;
    r.dueWhole = s.dueWhole;
    r.roundOff = s.roundOff;
    r.settled = s.settled;

    const QString minus = QStringLiteral("- ");
    r.breakdown << Row{QStringLiteral("1) Initial Amount (Before Tax)"), rupees(r.itemsPrice)}
                << Row{QStringLiteral("2) Tax"), QStringLiteral("+ ") + rupees(r.tax)}
                << Row{QStringLiteral("3) Amount With Tax"), rupees(r.amountWithTax), RowStyle::Bold};
    if (r.roundOff > 0)
        r.breakdown << Row{QStringLiteral("4) Point Removed (Round Off)"), minus + rupees(r.roundOff), RowStyle::Hint};
    if (r.discount > 0)
        r.breakdown << Row{QStringLiteral("5) Discount"), minus + rupees(r.discount), RowStyle::Primary};
    r.breakdown << Row{QStringLiteral("6) Order Amount"), rupees(r.total), RowStyle::Bold};

    r.payment << Row{QStringLiteral("7) Paid Amount"), rupees(r.paid)};
    r.payment << lineRows;
    if (r.extra > 0)
        r.payment << Row{QStringLiteral("8) Extra Paid (Wallet Credit Added)"), rupees(r.extra), RowStyle::Positive};
    if (r.creditUsed > 0)
        r.payment << Row{QStringLiteral("9) Credit Used"), rupees(r.creditUsed), RowStyle::Positive};
    if (r.dueWhole > 0)
        r.payment << Row{QStringLiteral("10) Debt Added / Due"), rupees(r.dueWhole), RowStyle::Error};

    r.settledLine = Row{QStringLiteral("Final Amount Settled For This Bill"), rupees(r.settled), RowStyle::Bold};
    return r;
}

Receipt Receipt::withUpiLink(const QString &link) const
{
    Receipt r = *this;
    if (link.isEmpty())
        return r;
    r.upiLink = link;
    r.upiCaption = QStringLiteral("Scan to pay ") + rupees(dueWhole) + QStringLiteral(" by UPI");
    return r;
}

QList<Row> paymentLineRows(const QJsonObject &order)
{
    namespace R = SaleOrderRecord;
    QList<Row> rows;
    for (const R::PaymentLine &line : R::paymentsShown(order))
        rows << Row{QStringLiteral("   ") + R::paymentLineLabel(line), rupees(line.amount), RowStyle::Hint};
    return rows;
}

QVariantList Receipt::itemMaps() const
{
    QVariantList out;
    out.reserve(items.size());
    for (const Item &item : items)
        out.append(QVariantMap{{QStringLiteral("text"), item.text}, {QStringLiteral("amountText"), item.amountText}});
    return out;
}

QVariantList Receipt::breakdownMaps() const { return maps(breakdown); }
QVariantList Receipt::paymentMaps() const { return maps(payment); }
QVariantMap Receipt::settledMap() const { return settledLine.toMap(); }

QString whatsAppSummary(const QJsonObject &order, const QDateTime &now, const std::optional<TaxInvoice> &invoice)
{
    namespace R = SaleOrderRecord;
    const double total = R::totalPrice(order);
    const double paid = R::payedAmount(order, 0);
    const R::Settlement s = R::settlement(total, paid, R::creditUsed(order));

    QStringList lines;
    for (const QJsonValue &entry : R::items(order)) {
        const QJsonObject item = entry.toObject();
        lines << QStringLiteral("- ") + itemText(item) + QStringLiteral(" = ") + rupees(R::itemAmount(item));
    }

    QString text = QStringLiteral("Hello ") + R::customerName(order, QStringLiteral("Customer"))
        + QStringLiteral(",\n\nThank you for shopping with us. Here is your order summary:\n\nOrder ID: ") + R::id(order)
        + QStringLiteral("\nDate: ") + localDateText(order, now)
        + QStringLiteral("\n\n") + lines.join(u'\n')
        + QStringLiteral("\n\nSubtotal: ") + rupees(R::itemsPrice(order))
        + QStringLiteral("\nTax: ") + rupees(R::taxPrice(order))
        + QStringLiteral("\nDiscount: ") + rupees(R::discountPrice(order))
        + QStringLiteral("\nTotal: ") + rupees(total)
        + QStringLiteral("\nPaid: ") + rupees(paid)
        + QStringLiteral("\n");
    if (s.extra > 0)
        text += QStringLiteral("Extra Paid (Wallet Credit): ") + rupees(s.extra) + QStringLiteral("\n");
    text += QStringLiteral("\nRound Off Deduction: ") + rupees(s.roundOff)
        + QStringLiteral("\nDue: ") + rupees(s.dueWhole)
        + QStringLiteral("\nPayment Method: ") + R::paymentMethod(order)
        + QStringLiteral("\n\nThank you 🙌\n");
    if (const QList<Row> paidBy = paymentLineRows(order); !paidBy.isEmpty()) {
        text += QStringLiteral("\nPaid by:\n");
        for (const Row &row : paidBy)
            text += QStringLiteral("- ") + row.label.trimmed() + QStringLiteral(": ") + row.amountText + QStringLiteral("\n");
    }
    if (invoice) {
        const Receipt tax = Receipt().withTaxInvoice(invoice);
        QStringList extra;
        if (!tax.invoiceNo.isEmpty())
            extra << QStringLiteral("Tax Invoice: ") + tax.invoiceNo;
        extra << QStringLiteral("GSTIN: ") + invoice->seller.gstin;
        for (const Row &row : tax.taxRows)
            extra << row.label + QStringLiteral(": ") + row.amountText;
        text += QStringLiteral("\n") + extra.join(u'\n') + QStringLiteral("\n");
    }
    return text.trimmed();
}

QUrl whatsAppUrl(const QString &message, const QString &phone)
{
    // As a URI component: everything but letters, digits and - _ . ! ~ * ' ( ) is encoded.
    const QByteArray text = QUrl::toPercentEncoding(message, QByteArrayLiteral("!*'()"));
    const QByteArray address = QByteArrayLiteral("https://wa.me/") + Formatters::normalizeWhatsAppPhone(phone).toLatin1()
        + QByteArrayLiteral("?text=") + text;
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

QString timeAgo(const QDateTime &then, const QDateTime &now)
{
    const qint64 minutes = then.secsTo(now) / 60;
    if (minutes < 1)
        return QStringLiteral("Just now");
    if (minutes < 60)
        return QStringLiteral("%1 min ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours > 23)
        return QStringLiteral("%1d ago").arg(hours / 24);
    return QStringLiteral("%1h ago").arg(hours);
}

} // namespace SaleReceipt

namespace SaleReceipt {

namespace {
// "₹1,23,456.50": an invoice writes every amount in whole paise, grouped the Indian way.
QString rupees(qint64 paise)
{
    const qint64 magnitude = paise < 0 ? -paise : paise;
    return (paise < 0 ? QStringLiteral("-₹") : QStringLiteral("₹")) + Amounts::groupedAmountText(double(magnitude / 100))
        + QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QVariantList mapsOf(const QList<Row> &rows)
{
    QVariantList out;
    for (const Row &r : rows)
        out.append(r.toMap());
    return out;
}
} // namespace

QString Receipt::title() const
{
    return invoice ? invoice->title() : QStringLiteral("Order Receipt");
}

Receipt Receipt::creditNote(const QJsonObject &order, const TaxInvoice &note, const QDateTime &now)
{
    namespace R = SaleOrderRecord;
    Receipt r;
    r.orderId = R::id(order);
    const QDateTime returned = QDateTime::fromString(order.value(QLatin1String("returnedAt")).toString(), Qt::ISODateWithMs);
    r.date = (returned.isValid() ? returned : now).toLocalTime();
    r.dateText = Formatters::formatDateTime(r.date, Formatters::kReceiptDateTime);
    r.customerName = R::customerName(order);
    r.phone = R::customerPhone(order);
    qint64 taxable = 0;
    for (const TaxInvoice::Line &line : note.lines) {
        taxable += line.taxablePaise;
        r.items.append({line.name + QStringLiteral(" x") + QString::number(line.qty), Amounts::fromPaise(line.taxablePaise),
                        rupees(line.taxablePaise)});
    }
    r.itemsPrice = Amounts::fromPaise(taxable);
    r.tax = Amounts::fromPaise(note.taxPaise);
    r.amountWithTax = Amounts::fromPaise(taxable + note.taxPaise);
    r.discount = Amounts::fromPaise(note.discountPaise);
    r.total = Amounts::fromPaise(note.totalPaise);
    r.settled = r.total;
    r.breakdownTitle = QStringLiteral("Credit Breakdown");
    r.breakdown << Row{QStringLiteral("Taxable Value Returned"), rupees(taxable)}
                << Row{QStringLiteral("Tax Reversed"), QStringLiteral("+ ") + rupees(note.taxPaise)};
    if (note.discountPaise > 0)
        r.breakdown << Row{QStringLiteral("Discount Reversed"), QStringLiteral("- ") + rupees(note.discountPaise), RowStyle::Primary};
    r.settledLine = Row{QStringLiteral("Credit Note Value"), rupees(note.totalPaise), RowStyle::Bold};
    return r.withTaxInvoice(note);
}

Receipt Receipt::withTaxInvoice(const std::optional<TaxInvoice> &inv) const
{
    Receipt r = *this;
    if (!inv)
        return r;
    r.invoice = inv;
    if (!inv->seller.legalName.isEmpty())
        r.sellerLines << inv->seller.legalName;
    for (const QString &line : inv->seller.address.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        r.sellerLines << line.trimmed();
    r.sellerLines << QStringLiteral("GSTIN ") + inv->seller.gstin;
    r.invoiceNo = inv->invoiceNo;
    r.numberLabel = inv->numberLabel();
    if (inv->isCreditNote() && !inv->originalInvoiceNo.isEmpty())
        r.originalInvoice = inv->originalInvoiceNo
            + (inv->originalInvoiceDate.isValid()
                   ? QStringLiteral(" of ") + QLocale(QLocale::English).toString(inv->originalInvoiceDate, QStringLiteral("dd MMM yyyy"))
                   : QString());
    r.placeOfSupply = inv->placeOfSupply;
    r.buyerGstin = inv->buyer.gstin;
    r.buyerAddress = inv->buyer.address;
    for (const TaxInvoice::Line &line : inv->lines) {
        QString label = line.name;
        if (!line.hsnCode.isEmpty())
            label += QStringLiteral(" · HSN ") + line.hsnCode;
        label += QStringLiteral(" · %1 × %2").arg(line.qty).arg(rupees(line.ratePaise));
        label += line.rateKnown ? QStringLiteral(" · GST ") + Amounts::quantityText(line.gstRate) + QLatin1Char('%')
                                : QStringLiteral(" · GST rate not on record");
        r.gstLines.append(Row{label, rupees(line.taxablePaise), RowStyle::Normal});
    }
    for (const Gst::RateTotal &t : inv->rates) {
        r.taxRows.append(Row{QStringLiteral("Taxable at %1%").arg(Amounts::quantityText(t.rate)), rupees(t.taxable), RowStyle::Normal});
        if (inv->supply == Gst::Supply::IntraState) {
            r.taxRows.append(Row{inv->centralLabel(t.rate), rupees(t.central), RowStyle::Hint});
            r.taxRows.append(Row{inv->stateLabel(t.rate), rupees(t.state), RowStyle::Hint});
        } else {
            r.taxRows.append(Row{inv->integratedLabel(t.rate), rupees(t.integrated), RowStyle::Hint});
        }
    }
    r.taxRows.append(Row{QStringLiteral("Total Tax"), rupees(inv->taxPaise), RowStyle::Bold});
    r.amountInWords = inv->totalInWords;
    return r;
}

QVariantList Receipt::gstLineMaps() const
{
    return mapsOf(gstLines);
}

QVariantList Receipt::taxRowMaps() const
{
    return mapsOf(taxRows);
}

} // namespace SaleReceipt
