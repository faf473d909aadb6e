#pragma once
#include "models/SupplierModels.h"
#include "services/OrderedJson.h"
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

// One line of a purchase order.
struct OrderItem {
    QString productId;
    QString productName;
    double unitPrice = 0;
    qint64 orderedQty = 0;
    qint64 receivedQty = 0; // cumulative
    double totalPrice = 0;

    qint64 remainingQty() const { return orderedQty - receivedQty; }
    // Throws ApiException when a member has the wrong JSON type, or a quantity is not a whole
    // number within ±2^53.
    static OrderItem fromJson(const QJsonObject &json);
    OrderedJson toJson() const;
    bool operator==(const OrderItem &) const = default;
};

// A purchase order as the backend keeps it. Statuses come from the backend only.
struct PurchaseOrder {
    QString id;
    QString orderNo;
    QString user;
    Supplier supplier;
    QString status = QStringLiteral("pending");
    bool orderReceived = false;
    double totalOrderPrice = 0;
    qint64 totalItems = 0;
    QList<OrderItem> orderItems;
    QDateTime createdAt;
    QDateTime updatedAt;

    // `now` stands in for missing timestamps. Throws ApiException when a member has the wrong
    // JSON type, `total_items` is not a whole number within ±2^53 or a timestamp does not parse.
    static PurchaseOrder fromJson(const QJsonObject &json, const QDateTime &now = QDateTime::currentDateTime());
    OrderedJson toJson() const;
    bool operator==(const PurchaseOrder &) const = default;
};

// A line being composed in the purchase-order editor.
struct POItem {
    QString productId;
    QString name;
    QString sku;
    double unitPrice = 0;
    qint64 orderedQty = 0;

    double lineTotal() const { return unitPrice * double(orderedQty); }
    // What the create request carries: product_id, unit_price, ordered_qty.
    OrderedJson toJson() const;
    bool operator==(const POItem &) const = default;
};

// One delivery entry of a receipt: the quantity delivered now, not the cumulative total.
struct ReceiptEntry {
    QString productId;
    qint64 receivedQty = 0;
    OrderedJson toJson() const;
};
