#include "models/TaxInvoice.h"
#include <limits>
#include "format/Amounts.h"
#include "models/SaleOrderRecord.h"
#include "models/ShopDetails.h"

#include <QDateTime>
#include <QJsonArray>
#include <algorithm>

namespace {
QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().trimmed() : QString();
}

QString percent(double rate)
{
    return Amounts::quantityText(rate) + QLatin1Char('%');
}
} // namespace

TaxInvoice::Seller TaxInvoice::Seller::fromUser(const QJsonObject &user)
{
    const ShopDetails shop = ShopDetails::of(user);
    Seller s;
    s.legalName = shop.legalName.trimmed();
    s.address = shop.address.trimmed();
    s.state = shop.state.trimmed();
    const QString gstin = Gst::normalGstin(shop.gstin);
    s.gstin = Gst::checkGstin(gstin) == Gst::GstinCheck::Valid ? gstin : QString();
    if (s.state.isEmpty() && !s.gstin.isEmpty())
        s.state = s.gstin.left(2);
    return s;
}

std::optional<TaxInvoice> TaxInvoice::of(const QJsonObject &order, const Seller &seller, const Buyer &buyer,
                                         const QHash<QString, SoldAs> &soldAs)
{
    if (!seller.registered())
        return std::nullopt;
    TaxInvoice inv;
    inv.seller = seller;
    inv.invoiceNo = text(order, "invoiceNo");
    const QString buyerGstin = Gst::normalGstin(buyer.gstin);
    if (Gst::checkGstin(buyerGstin) == Gst::GstinCheck::Valid)
        inv.buyer = {buyerGstin, buyer.address.trimmed()};
    const QString place = Gst::placeOfSupply(seller.state, inv.buyer.gstin);
    inv.supply = Gst::supplyBetween(seller.state, place);
    const std::optional<Gst::State> state = Gst::stateOf(place);
    inv.placeOfSupply = state ? place + QLatin1Char(' ') + state->name : place;
    inv.unionTerritory = state && state->unionTerritoryTax;

    QList<Gst::TaxableLine> taxable;
    for (const QJsonValue &v : order.value(QLatin1String("orderItems")).toArray()) {
        const QJsonObject item = v.toObject();
        Line line;
        line.name = SaleOrderRecord::itemName(item);
        line.qty = SaleOrderRecord::itemQty(item);
        line.ratePaise = Amounts::toPaise(SaleOrderRecord::itemPrice(item));
        line.taxablePaise = Amounts::cappedProduct(line.ratePaise, line.qty);
        const QJsonValue rate = item.value(QLatin1String("gstRate"));
        const QJsonValue product = item.value(QLatin1String("product"));
        const auto sold = soldAs.constFind(product.isString() ? product.toString() : QString());
        line.rateKnown = rate.isDouble() || sold != soldAs.cend();
        line.gstRate = rate.isDouble() ? rate.toDouble() : sold != soldAs.cend() ? sold->gstRate : 0;
        line.hsnCode = text(item, "hsnCode");
        if (line.hsnCode.isEmpty() && sold != soldAs.cend())
            line.hsnCode = sold->hsnCode;
        if (!Gst::isHsnCode(line.hsnCode))
            line.hsnCode.clear();
        taxable.append({line.taxablePaise, line.gstRate});
        inv.lines.append(line);
    }
    inv.taxPaise = Amounts::toPaise(SaleOrderRecord::taxPrice(order));
    inv.discountPaise = Amounts::toPaise(SaleOrderRecord::discountPrice(order));
    inv.totalPaise = Amounts::toPaise(SaleOrderRecord::totalPrice(order));
    inv.rates = Gst::rateTotals(taxable, inv.supply, inv.taxPaise);
    inv.totalInWords = Gst::amountInWords(inv.totalPaise);
    return inv;
}

bool TaxInvoice::creditsInvoice(const QJsonObject &order, const Seller &seller)
{
    return seller.registered() && !text(order, "invoiceNo").isEmpty();
}

std::optional<TaxInvoice> TaxInvoice::creditNote(const QJsonObject &order, const Seller &seller, const Buyer &buyer,
                                                 const QList<qint64> &returnedQty, const QHash<QString, SoldAs> &soldAs)
{
    if (!creditsInvoice(order, seller))
        return std::nullopt;
    std::optional<TaxInvoice> note = of(order, seller, buyer, soldAs);
    if (!note)
        return std::nullopt;
    note->kind = Kind::CreditNote;
    note->originalInvoiceNo = note->invoiceNo;
    note->invoiceNo = text(order, "creditNoteNo");
    const QDateTime sold = QDateTime::fromString(text(order, "createdAt"), Qt::ISODateWithMs);
    note->originalInvoiceDate = sold.isValid() ? sold.toLocalTime().date() : QDate();
    if (returnedQty.isEmpty())
        return note;

    bool whole = true;
    QList<Line> lines;
    QList<Gst::TaxableLine> taxable;
    qint64 soldTaxable = 0;
    for (qsizetype i = 0; i < note->lines.size(); ++i) {
        Line line = note->lines[i];
        soldTaxable += line.taxablePaise;
        const qint64 back = std::clamp<qint64>(i < returnedQty.size() ? returnedQty[i] : 0, 0, line.qty);
        whole = whole && back == line.qty;
        if (back == 0)
            continue;
        line.qty = back;
        line.taxablePaise = Amounts::cappedProduct(line.ratePaise, back);
        taxable.append({line.taxablePaise, line.gstRate});
        lines.append(line);
    }
    if (whole)
        return note;
    note->lines = lines;
    note->rates = Gst::rateTotals(taxable, note->supply);
    qint64 returnedTaxable = 0;
    qint64 returnedTax = 0;
    for (const Gst::RateTotal &t : std::as_const(note->rates)) {
        returnedTaxable += t.taxable;
        returnedTax += t.tax;
    }
    // The bill's discount came off its total after tax: a part takes its share of it.
    const qint64 billGross = soldTaxable + note->taxPaise;
    const qint64 partGross = returnedTaxable + returnedTax;
    qint64 discount = 0;
    if (billGross > 0 && note->discountPaise > 0) {
        const __int128 scaled = __int128(note->discountPaise) * partGross * 2 + billGross;
        discount = qint64(scaled / (__int128(billGross) * 2));
    }
    note->taxPaise = returnedTax;
    note->discountPaise = discount;
    note->totalPaise = std::max<qint64>(0, partGross - discount);
    note->totalInWords = Gst::amountInWords(note->totalPaise);
    return note;
}

QString TaxInvoice::title() const
{
    return kind == Kind::CreditNote ? QStringLiteral("Credit Note") : QStringLiteral("Tax Invoice");
}

QString TaxInvoice::numberLabel() const
{
    return kind == Kind::CreditNote ? QStringLiteral("Credit Note No") : QStringLiteral("Invoice No");
}

QString TaxInvoice::centralLabel(double rate) const
{
    return QStringLiteral("CGST ") + percent(rate / 2);
}

QString TaxInvoice::stateLabel(double rate) const
{
    return (unionTerritory ? QStringLiteral("UTGST ") : QStringLiteral("SGST ")) + percent(rate / 2);
}

QString TaxInvoice::integratedLabel(double rate) const
{
    return QStringLiteral("IGST ") + percent(rate);
}
