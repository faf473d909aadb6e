#pragma once
#include "models/PurchaseOrderModels.h"
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The purchase-order screens' rules: filters, status colours, entry parsing, totals, receive
// limits and the PDF's file name. Pure functions, so the screens only bind to them.
namespace PurchaseOrderRules {

// The list's filter chips ("all", "pending", "partial", "completed") and the status each asks for.
QStringList filterKeys();
QString filterLabel(const QString &key);
std::optional<QString> statusForFilter(const QString &key);

// Pill colour by status, compared in lower case: orange, blue, green, red, else grey.
QString statusTone(const QString &status);
bool canReceive(const QString &status);

// A unit price typed in the editor: a finite number above 0.
std::optional<double> parsePrice(const QString &text);
// An ordered quantity: a whole number of at least 1.
std::optional<qint64> parseQuantity(const QString &text);
// What an edited line keeps: the number typed, 0 when it does not read.
double editedPrice(const QString &text);
qint64 editedQuantity(const QString &text);
// A line can be ordered: price above 0 and at least one unit.
bool lineIsValid(const POItem &line);
// Sum of price × quantity over the lines, to the paisa.
double linesTotal(const QList<POItem> &lines);

// The message adding a line gives, or none when the line is added.
std::optional<QString> addLineProblem(bool productChosen, const QString &priceText, const QString &qtyText);
// The message submitting gives, or none when the order may be sent.
std::optional<QString> submitProblem(bool supplierChosen, const QList<POItem> &lines);

// A quantity typed in the receive dialog: the whole number typed (0 when it does not read), or
// none when it is above what remains (the last accepted value stays).
std::optional<qint64> acceptedReceiveQty(const QString &text, qint64 remaining);
// The delivery to send: one entry per product with the quantities of its lines added up,
// products in line order, lines with nothing (or less) left out. `perLine` holds the quantity
// entered for each line of `order`, by line index.
QList<ReceiptEntry> receiptEntries(const PurchaseOrder &order, const QHash<int, qint64> &perLine);

// "PO-{order_no}" (without a second "PO-" when the number carries one), the id without a number.
QString pdfBaseName(const PurchaseOrder &order);

} // namespace PurchaseOrderRules
