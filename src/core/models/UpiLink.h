#pragma once
#include "models/ShopDetails.h"
#include <QJsonObject>
#include <QString>

// UPI payment links, as NPCI's linking parameters name them: the payee's address (pa) and
// name (pn), the amount in rupees with two decimals (am), the currency (cu) and a note (tn).
// A payer's app that scans one opens with everything filled in.
namespace UpiLink {

// "upi://pay?pa=…&pn=…&am=…&cu=INR&tn=…", every value percent-encoded as UTF-8 (spaces as
// %20, "&" as %26), so a payee name or note can hold anything. An empty name or note is left
// out; empty when there is no UPI id or nothing to pay.
QString payLink(const QString &upiId, const QString &payeeName, qint64 amountPaise, const QString &note);

// The payee name a shop's links carry: its UPI payee name, else its legal name.
QString payeeName(const ShopDetails &shop);

// For a sale order record with money still due (paid later): the link for the due amount in
// whole rupees, as the bill shows it, with the invoice number as the note (the short order
// number "#…" without one). Empty when the shop has no valid UPI id or nothing is due.
QString forReceipt(const ShopDetails &shop, const QJsonObject &order);

} // namespace UpiLink
