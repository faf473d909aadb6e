#pragma once
#include "models/PackedRecord.h"
#include "services/OrderedJson.h"
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// Readers of the catalogue's product records: the JSON objects the server sent, or the same
// packed (PackedRecord) as the catalogue keeps them.
namespace ProductRecord {

template <class Record> QString id(const Record &product);
// `name`, or the fallback when missing or not text.
template <class Record> QString name(const Record &product, const QString &fallback = QStringLiteral("Unknown"));
// `category`; none when missing or not text.
template <class Record> std::optional<QString> category(const Record &product);
// The section a product is listed under: its category, "Uncategorized" without one.
template <class Record> QString categoryOrUncategorized(const Record &product);
template <class Record> std::optional<QString> image(const Record &product);
// `productCode` / `sku` / `description` / `sale_unit` as text; empty when missing.
template <class Record> QString productCode(const Record &product);
template <class Record> QString sku(const Record &product);
template <class Record> QString description(const Record &product);
template <class Record> QString saleUnit(const Record &product);
// Numbers; 0 when missing or not a number.
template <class Record> double price(const Record &product);
template <class Record> double costPrice(const Record &product);
// Whole units on hand; reals truncated toward zero; 0 when missing or beyond ±2^53.
template <class Record> qint64 stock(const Record &product);
// `gstRate`, older records' `taxRate`; none when neither is a number.
template <class Record> std::optional<double> taxRate(const Record &product);
// `lowStockAlert`, truncated like stock; none when missing or beyond ±2^53.
template <class Record> std::optional<qint64> lowStockAlert(const Record &product);
// `trackStock`; true when missing.
template <class Record> bool trackStock(const Record &product);
// `hsnCode` as text; a whole number as its digits (a leading zero is then lost); empty when
// missing or of another kind.
template <class Record> QString hsnCode(const Record &product);

// The number of a product code: "P-12", "p-12" and 12 give 12; "ABC", "P-" and none give 0.
qint64 productCodeNumber(const QJsonValue &code);
// The editor's form of a code: "P-"/"p-" dropped, nothing parsed ("p-0042" → "0042").
QString productCodeDigits(const QJsonValue &code);
// One more than the largest code number among the records; "1" without records.
template <class Record> QString nextProductCode(const QList<Record> &products);

// Where a product picture is fetched from: the server address with the path appended as is.
QString pictureAddress(const QString &serverUrl, const QString &path);

} // namespace ProductRecord

// Strict typed view of a product record (purchase-order product search). fromJson throws
// PlainError when the record does not have the required shape.
struct Product {
    QString id;
    QString user;
    QString name;
    std::optional<QString> description;
    double price = 0;
    double costPrice = 0;
    double gstRate = 0;
    QString sku;
    std::optional<QString> productCode;
    qint64 stock = 0;
    std::optional<QString> image;
    std::optional<QString> category;
    std::optional<QString> saleUnit;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static Product fromJson(const QJsonObject &record);
    // All fifteen keys in field order; missing optional values as null.
    OrderedJson toJson() const;
    bool operator==(const Product &) const = default;
};

// A category as products refer to it: by name. fromJson throws PlainError unless `_id`, `slug`
// and `name` are all text.
struct Category {
    QString name;
    static Category fromJson(const QJsonObject &record);
    bool operator==(const Category &) const = default;
};
