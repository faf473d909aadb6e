#pragma once
#include "receipts/SaleReceipt.h"
#include "print/EscPos.h"
#include <QByteArray>
#include <QJsonObject>

// The receipt, or a registered shop's tax invoice, as a thermal printer prints it: the same
// rows as the dialog and the PDF, laid out in the paper's columns, the invoice number as a
// barcode and the payment link as a QR code, then fed and cut.
namespace ReceiptEscPos {

// `openDrawer`: the drawer's pulse goes first, so it opens while the receipt prints.
QByteArray render(const SaleReceipt::Receipt &receipt, const EscPos::Format &format, bool openDrawer = false);

// Whether the sale took money in cash: its method is cash with something paid, or one of its
// payment lines ("payments": [{method, amount}]) is cash with an amount above 0.
bool takesCash(const QJsonObject &order);

} // namespace ReceiptEscPos
