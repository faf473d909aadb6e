#pragma once
#include "services/OrderedJson.h"
#include <QJsonObject>
#include <QString>
#include <optional>

// Readers of a supplier record (the key-value map of the supplier endpoints).
namespace SupplierRecord {
QString id(const QJsonObject &record);
// Card title: `company`, "Unknown" when absent (an empty company stays empty).
QString title(const QJsonObject &record);
// Avatar: the first character of `company`, "S" when it is absent or empty.
QString avatarLetter(const QJsonObject &record);
// Contact person and phone on the card: "N/A" when absent.
QString contactName(const QJsonObject &record);
QString phone(const QJsonObject &record);
// Drop-down label in the purchase-order editor: `name`, "Unknown" when absent.
QString optionLabel(const QJsonObject &record);
// Editor pre-fill: the member's text, empty when absent.
QString field(const QJsonObject &record, const QString &key);
}

// The supplier embedded in a purchase order.
struct Supplier {
    QString id;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> address;

    // Throws ApiException when a member has the wrong JSON type.
    static Supplier fromJson(const QJsonObject &json);
    OrderedJson toJson() const;
    bool operator==(const Supplier &) const = default;
};
