#pragma once
#include "models/PackedRecord.h"
#include "models/TaxInvoice.h"
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

// A month's sales as the files the GST portal's offline utility imports for GSTR-1: B2B and
// B2C(Large) invoices, B2C(Small) totals, credit notes to registered and unregistered buyers,
// nil-rated supplies, the HSN summary (its B2B and B2C halves) and the documents issued.
// Pure: the orders, the shop and the catalogue in, the files out.
namespace Gstr1 {

// India keeps one offset all year (no daylight saving since 1945): a fixed zone needs no time
// zone database on the till.
QTimeZone india();
// The month that `day` falls in, from its first midnight to the next month's, in India time.
QDateTime monthStart(QDate day);
QDateTime monthEnd(QDate day); // exclusive

// When a sale happened: `soldAt` (a sale sent later by a till that was offline), else
// `createdAt`. None when neither reads as a moment.
std::optional<QDateTime> saleMoment(const QJsonObject &order);
// When a returned sale came back: `returnedAt`, else the last change of the order.
std::optional<QDateTime> returnMoment(const QJsonObject &order);

// Paise as rupees with two decimals, exact: 12345 → "123.45", -5 → "-0.05".
QString rupees(qint64 paise);
// A B2C invoice goes to its own row (B2C Large) when it is inter-state and worth more than
// this: ₹1,00,000 from August 2024, ₹2,50,000 before.
qint64 largeInvoicePaise(QDate invoiceDay);

// What the catalogue says of a product now: for lines whose order kept no rate or HSN code,
// and the unit of every line (the portal's unit quantity code).
struct Product {
    QString name;
    std::optional<double> gstRate;
    QString hsnCode;
    QString saleUnit;
};
QHash<QString, Product> productsById(const QList<QJsonObject> &records);
QHash<QString, Product> productsById(const QList<PackedRecord> &records);
// The portal's unit quantity code for a sale unit: "PCS-PIECES", "KGS-KILOGRAMS"; "NA" for a
// service (an SAC code starts with 99); "NOS-NUMBERS" otherwise.
QString unitCode(const QString &saleUnit, const QString &hsnCode);

// A registered buyer from the customer book.
struct Buyer {
    QString name;
    QString gstin;
};

struct Input {
    TaxInvoice::Seller seller;
    QDate month; // any day of it
    // The month's sales and returns; others among them (fetched around the month) are left out.
    QJsonArray orders;
    QHash<QString, Buyer> customers; // by customer id
    QHash<QString, Product> products; // by product id
};

struct File {
    QString name; // the utility's name for the section's file: "b2cs.csv"
    QByteArray bytes;
    int rows = 0;
};

struct Result {
    QList<File> files;      // sections with rows only, in the utility's order
    QStringList warnings;   // one line per order (or line) that needs a look
    int invoices = 0;
    int creditNotes = 0;
    // The notes file: month, shop, files and their rows, warnings.
    QByteArray notes;
};

Result build(const Input &input);

// The utility's column headers, one list per file.
namespace Header {
QStringList b2b();
QStringList b2cl();
QStringList b2cs();
QStringList cdnr();
QStringList cdnur();
QStringList exemp();
QStringList hsn();
QStringList docs();
} // namespace Header

} // namespace Gstr1
