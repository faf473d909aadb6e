#pragma once
#include "models/PosModels.h"
#include "services/OrderedJson.h"
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

// Readers of sale order records (the JSON objects the server stores for each sale), with
// their fallbacks, and the request bodies the till sends.
namespace SaleOrderRecord {

// --- reading a stored order ---
QString id(const QJsonObject &order);
// `createdAt`; `now` when missing or unreadable.
QDateTime createdAt(const QJsonObject &order, const QDateTime &now);
// `status`; "pending" when missing.
QString status(const QJsonObject &order);
// The badge tone of a status, compared lower-cased: "completed" green, "pending" orange,
// "hold" blue, "returned" red, anything else grey. Every screen that shows an order uses it.
QString statusTone(const QString &status);
// `paymentStatus`; when missing, "paid" for `isPaid` true and "unpaid" otherwise.
QString paymentStatus(const QJsonObject &order);
// `paymentMethod`; "Cash" when missing.
QString paymentMethod(const QJsonObject &order);
// `customerInfo.name`; the fallback when it or `customerInfo` is missing.
QString customerName(const QJsonObject &order, const QString &fallback = QStringLiteral("Walk-in"));
// `customerInfo.phone`; empty when missing.
QString customerPhone(const QJsonObject &order);
// `customerInfo` as stored; empty when missing or not an object.
QJsonObject customerInfo(const QJsonObject &order);
// `orderItems` (entries that are objects); empty when missing.
QJsonArray items(const QJsonObject &order);
int itemCount(const QJsonObject &order);
// The product id of every `orderItems` entry, in order; empty for an entry that is no object
// or names no product.
QStringList itemProductIds(const QJsonObject &order);

// Amounts: numbers, or text that reads as a number; the fallback otherwise ("nan" and "inf"
// included).
double amount(const QJsonObject &order, const QString &key, double fallback = 0);
double itemsPrice(const QJsonObject &order);
double taxPrice(const QJsonObject &order);
double discountPrice(const QJsonObject &order);
double totalPrice(const QJsonObject &order);
double creditUsed(const QJsonObject &order);
double payLaterAmount(const QJsonObject &order);
// `payedAmount`; the receipt takes the total when it is missing, the shared summary 0.
double payedAmount(const QJsonObject &order, double fallback);
// One entry of `payments`: how part of a bill was paid. A sale without the list (one paid
// a single way, or from a backend that keeps no lines) has none.
struct PaymentLine {
    QString method;
    double amount = 0;     // kept by the shop
    QString reference;     // empty: none
    double tendered = 0;   // cash given; 0 when not recorded
    double change = 0;     // cash handed back
    bool operator==(const PaymentLine &) const = default;
};
// The entries that are objects; a missing method reads "Cash", amounts as `amount` reads them.
QList<PaymentLine> payments(const QJsonObject &order);
// The lines a bill shows: those of one paid in parts, or the one line when it has change or a
// reference; none for a bill paid one plain way (its method says it all).
QList<PaymentLine> paymentsShown(const QJsonObject &order);
// How a method is written for people: "Online (UPI)" for Online, the others as they are.
QString paymentMethodLabel(const QString &method);
// "Cash · tendered ₹500, change ₹264", "Online (UPI) · ref 4123", "Card": what a receipt,
// the register and an export say of a line beside its amount.
QString paymentLineLabel(const PaymentLine &line);
// "Cash 236.00 (tendered 500.00, change 264.00); Online 200.00 (ref 4123)": every line in one
// text with plain figures (an export's cell); empty without lines.
QString paymentLinesText(const QJsonObject &order);

// `totalPrice` written as the server sent it: whole numbers without a point, other numbers as
// plain number text, "0.0" when missing.
QString totalPriceAsSent(const QJsonObject &order);

// --- one entry of `orderItems` ---
QString itemName(const QJsonObject &item, const QString &fallback = QStringLiteral("Item"));
// `qty` (a number or number text) truncated to a whole number; 0 when missing, unreadable or
// beyond ±2^53.
qint64 itemQty(const QJsonObject &item);
double itemPrice(const QJsonObject &item);
// qty × price; 0 when that is not finite.
double itemAmount(const QJsonObject &item);

// How a bill was settled, worked out in paise.
struct Settlement {
    double extra = 0;     // paid beyond the total (becomes wallet credit)
    double due = 0;       // left to pay, not below 0
    double dueWhole = 0;  // due rounded down: the pay-later balance
    double roundOff = 0;  // due − dueWhole, within 0 to 0.99
    double settled = 0;   // paid + credit used, within 0 to total
};
Settlement settlement(double total, double paid, double creditUsed);

// --- request bodies ---
struct CustomerInfo {
    QString name;
    QString phone;
    OrderedJson toJson() const;
};

// A body whose members keep their order and can be replaced in place.
class OrderBody {
public:
    OrderBody &set(const QString &key, const QJsonValue &value);
    OrderBody &set(const QString &key, const OrderedJson &object);
    OrderBody &set(const QString &key, const QList<OrderedJson> &array);
    bool contains(const QString &key) const;
    QJsonValue value(const QString &key) const;
    QStringList keys() const;
    OrderedJson toOrderedJson() const;
    operator OrderedJson() const { return toOrderedJson(); }

private:
    using Value = std::variant<QJsonValue, OrderedJson, QList<OrderedJson>>;
    OrderBody &setMember(const QString &key, Value value);
    QList<QPair<QString, Value>> m_members;
};

// One order item rebuilt from an entry: `name`, `qty` (1 when missing), `price`, `product`
// (the entry's `id` when it has no `product`).
OrderedJson orderItem(const QJsonObject &entry);
QList<OrderedJson> orderItems(const QList<QJsonObject> &entries);
// Gives a finished sale its buyer: `customerInfo` (the given one), and the order's payment
// method, credit used, amount paid, discount and items, with their fallbacks.
OrderBody attachCustomerBody(const QJsonObject &order, const QJsonObject &customerInfo);

} // namespace SaleOrderRecord
