#pragma once
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include "models/TaxInvoice.h"
#include <optional>

// What the receipt of a sale shows, and the summary shared over WhatsApp, read from a sale
// order record with the fallbacks of SaleOrderRecord. Display and printing take the texts as
// they are: no money arithmetic or formatting outside.
namespace SaleReceipt {

struct Item {
    QString text;   // "{name} x{qty}"
    double amount = 0;
    QString amountText; // "₹…"
};

// How a row is drawn.
struct RowStyle {
    Q_GADGET
public:
    enum Emphasis { Normal, Bold, Hint, Primary, Positive, Error };
    Q_ENUM(Emphasis)
};
using Emphasis = RowStyle::Emphasis;

struct Row {
    QString label;
    QString amountText; // with "₹", "+ ₹" or "- ₹"
    Emphasis emphasis = RowStyle::Normal;
    QVariantMap toMap() const; // label, amountText, emphasis (int)
};

inline const QString kItemsTitle = QStringLiteral("Items");
inline const QString kBreakdownTitle = QStringLiteral("Order Breakdown");
inline const QString kPaymentTitle = QStringLiteral("Payment Summary");
inline const QString kPendingNote = QStringLiteral("Not yet sent — kept on this computer until the server answers");

struct Receipt {
    Q_GADGET
    Q_PROPERTY(QString orderId MEMBER orderId CONSTANT)
    Q_PROPERTY(QString dateText MEMBER dateText CONSTANT)
    Q_PROPERTY(QString customerName MEMBER customerName CONSTANT)
    Q_PROPERTY(QString phone MEMBER phone CONSTANT)
    Q_PROPERTY(QString paymentMethod MEMBER paymentMethod CONSTANT)
    Q_PROPERTY(QVariantList items READ itemMaps CONSTANT)
    Q_PROPERTY(QVariantList breakdownRows READ breakdownMaps CONSTANT)
    Q_PROPERTY(QVariantList paymentRows READ paymentMaps CONSTANT)
    Q_PROPERTY(QVariantMap settledRow READ settledMap CONSTANT)
    Q_PROPERTY(bool taxInvoice READ isTaxInvoice CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QStringList sellerLines MEMBER sellerLines CONSTANT)
    Q_PROPERTY(QString invoiceNo MEMBER invoiceNo CONSTANT)
    Q_PROPERTY(QString numberLabel MEMBER numberLabel CONSTANT)
    Q_PROPERTY(QString originalInvoice MEMBER originalInvoice CONSTANT)
    Q_PROPERTY(QString breakdownTitle MEMBER breakdownTitle CONSTANT)
    Q_PROPERTY(QString placeOfSupply MEMBER placeOfSupply CONSTANT)
    Q_PROPERTY(QString buyerGstin MEMBER buyerGstin CONSTANT)
    Q_PROPERTY(QString buyerAddress MEMBER buyerAddress CONSTANT)
    Q_PROPERTY(QVariantList gstLines READ gstLineMaps CONSTANT)
    Q_PROPERTY(QVariantList taxRows READ taxRowMaps CONSTANT)
    Q_PROPERTY(QString amountInWords MEMBER amountInWords CONSTANT)
    Q_PROPERTY(QString upiLink MEMBER upiLink CONSTANT)
    Q_PROPERTY(QString upiCaption MEMBER upiCaption CONSTANT)
    Q_PROPERTY(QString pendingNote MEMBER pendingNote CONSTANT)
    Q_PROPERTY(bool pending READ pending CONSTANT)
    Q_PROPERTY(QString statusLine READ statusLine CONSTANT)
public:
    QString orderId;
    // A sale kept on this machine that the backend has not booked yet; empty otherwise.
    QString pendingNote;
    bool pending() const { return !pendingNote.isEmpty(); }
    // Under the title: booked, or kept for later.
    QString statusLine() const { return pending() ? pendingNote : QStringLiteral("Order placed successfully"); }
    QDateTime date;      // local time
    QString dateText;    // "dd MMM yyyy, hh:mm a"
    QString customerName;
    QString phone;       // empty: no "Phone" row
    QString paymentMethod; // "Cash + Online (UPI)" for a bill paid several ways
    QList<Item> items;

    double itemsPrice = 0;
    double tax = 0;
    double amountWithTax = 0;
    double discount = 0;
    double total = 0;
    double paid = 0;      // the total when the record has none
    double extra = 0;
    double creditUsed = 0;
    double dueWhole = 0;
    double roundOff = 0;
    double settled = 0;

    // Only the rows shown for this sale, in order.
    QList<Row> breakdown;  // "Order Breakdown"
    QList<Row> payment;    // "Payment Summary", with each payment line of a bill paid in parts
    Row settledLine;       // "Final Amount Settled For This Bill"

    // A registered shop's bill is a tax invoice: these are filled by withTaxInvoice.
    std::optional<TaxInvoice> invoice;
    QStringList sellerLines;   // legal name, address lines, "GSTIN …"
    QString invoiceNo;
    QString numberLabel = QStringLiteral("Invoice No");
    QString originalInvoice;   // a credit note's: "A/2026-27/00042 of 04 Jan 2027"
    QString breakdownTitle = kBreakdownTitle;
    QString placeOfSupply;
    QString buyerGstin;        // a business buyer's; empty otherwise
    QString buyerAddress;
    QList<Row> gstLines;       // per line: name, HSN, quantity × rate, GST rate; taxable value
    QList<Row> taxRows;        // per rate: taxable value, its tax parts; then the total tax
    QString amountInWords;

    // A bill with money due carries a UPI link for it (UpiLink::forReceipt); empty otherwise.
    QString upiLink;
    QString upiCaption; // "Scan to pay ₹300 by UPI"

    // `now` stands in for a missing or unreadable `createdAt`.
    static Receipt of(const QJsonObject &order, const QDateTime &now);
    // A return's credit note: the returned lines, what they come to, no payment rows; dated
    // when the order was returned (`returnedAt`, else `now`).
    static Receipt creditNote(const QJsonObject &order, const TaxInvoice &note, const QDateTime &now);
    // The same receipt as a tax invoice (unchanged without one: an unregistered shop).
    Receipt withTaxInvoice(const std::optional<TaxInvoice> &invoice) const;
    bool isTaxInvoice() const { return invoice.has_value(); }
    // The same receipt with a QR code to pay what is due (unchanged for an empty link).
    Receipt withUpiLink(const QString &link) const;
    // "Tax Invoice" for a registered shop, "Order Receipt" otherwise.
    QString title() const;
    QVariantList gstLineMaps() const;
    QVariantList taxRowMaps() const;

    QVariantList itemMaps() const;      // {text, amountText}
    QVariantList breakdownMaps() const; // Row::toMap
    QVariantList paymentMaps() const;
    QVariantMap settledMap() const;
};

// The payment lines a receipt lists (SaleOrderRecord::paymentsShown) as rows.
QList<Row> paymentLineRows(const QJsonObject &order);

// The message shared over WhatsApp, trimmed at both ends. A bill paid in parts lists its lines
// after the summary's own. A registered shop's adds the invoice
// number, its GSTIN and the tax summary after the summary's own lines.
QString whatsAppSummary(const QJsonObject &order, const QDateTime &now, const std::optional<TaxInvoice> &invoice = {});
// Click-to-chat address: the phone's digits, the message percent-encoded as a URI component.
QUrl whatsAppUrl(const QString &message, const QString &phone);
// "Just now", "{m} min ago", "{h}h ago", "{d}d ago"; a time after `now` is "Just now".
QString timeAgo(const QDateTime &then, const QDateTime &now);

} // namespace SaleReceipt
