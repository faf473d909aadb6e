#pragma once
#include "services/OrderedJson.h"
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Readers of the customer book's records (customer, customer detail, transaction).
namespace CustomerRecord {

// --- customer record ---
QString id(const QJsonObject &customer);
// `name` as text; empty when missing or null.
QString name(const QJsonObject &customer);
// Whether the record gives a name at all (an empty one counts).
bool hasName(const QJsonObject &customer);
// `name` trimmed; "Unknown Customer" when empty or missing.
QString displayName(const QJsonObject &customer);
// First character of the display name, upper-cased.
QString badgeLetter(const QJsonObject &customer);
QString mobile(const QJsonObject &customer);
// A registered (B2B) buyer's GSTIN as text; empty when missing or null.
QString gstin(const QJsonObject &customer);
// Wallet credit (zero or above) or debt (below zero); 0 when missing, null or not a number.
double creditBalance(const QJsonObject &customer);
bool hasDebt(const QJsonObject &customer);
// Editor pre-fill: the member as text, empty when missing or not text (an address object has
// no text form).
QString editableText(const QJsonObject &customer, const QString &key);
// The object form of `address`: `addressLine` and `city`, those present and non-empty, joined
// by ", "; empty for a text address.
QString addressText(const QJsonObject &customer);

// --- payloads ---
// A copy of the payload with `mobile` in the normalised form; members keep their order.
OrderedJson normalizedPayload(const OrderedJson &payload);

// --- customer detail record ---
QJsonObject detailCustomer(const QJsonObject &detail);
QJsonObject detailAnalytics(const QJsonObject &detail);
// `totalOrders` as the server sent it; "0" when missing.
QString totalOrdersText(const QJsonObject &analytics);
double totalSpent(const QJsonObject &analytics);
double averageOrderValue(const QJsonObject &analytics);
QJsonArray monthlyPurchases(const QJsonObject &analytics);
// Chart label of a month key "2025-03": the text from the sixth character on ("03").
QString monthLabel(const QJsonObject &monthEntry);
double monthTotal(const QJsonObject &monthEntry);

// --- transactions ---
enum class TransactionKind { CreditUsed, DebtAdded, Payment, Other };
struct TransactionTypeInfo {
    TransactionKind kind;
    QString label;
    QString colorName; // "orange", "red", "green", "blue"
    QString description;
};
TransactionTypeInfo transactionTypeInfo(const QJsonObject &transaction);
double transactionAmount(const QJsonObject &transaction);
std::optional<QDateTime> transactionDate(const QJsonObject &transaction);
// Whether the transaction names a linked order (`orderId` present and not null).
bool hasLinkedOrder(const QJsonObject &transaction);
// The linked order's short id: `_id` of an order object, else `orderId` itself; "N/A" when empty.
QString linkedOrderShortId(const QJsonObject &transaction);
// From an expanded order object only.
std::optional<double> linkedOrderTotal(const QJsonObject &transaction);
// From an expanded order with `createdAt`; `now` when that does not parse.
std::optional<QDateTime> linkedOrderDate(const QJsonObject &transaction, const QDateTime &now);

// A number, or a text read as a number; 0 otherwise.
double asDouble(const QJsonValue &value);

} // namespace CustomerRecord
