#pragma once
#include "models/SaleOrderRecord.h"
#include <QList>
#include <QString>
#include <optional>

// One line of a sale as it was sold. Its rate travels with it, so a later change to the
// product never changes what was billed.
struct SaleLine {
    QString productId;
    QString name;
    qint64 qty = 1;
    qint64 unitPaise = 0; // before tax
    double gstRate = 0;
    QString hsnCode; // empty: none

    bool operator==(const SaleLine &) const = default;
};

// One way the bill was paid: what the shop kept by that method.
struct SalePayment {
    QString method = QStringLiteral("Cash"); // "Cash", "Online" or "Card"
    qint64 amountPaise = 0;
    QString reference;     // UPI transaction id or card slip number; empty: none
    qint64 changePaise = 0; // cash handed back: the customer gave amount + change

    bool isCash() const { return method == QLatin1String("Cash"); }
    qint64 tenderedPaise() const { return amountPaise + changePaise; }

    bool operator==(const SalePayment &) const = default;
};

// A sale as the till hands it over: made from the cart, settled by the checkout, and sent by
// OrderProvider::placeSale, whether it is new or completes a held order.
struct SaleDraft {
    QList<SaleLine> lines;
    SaleOrderRecord::CustomerInfo customer{QStringLiteral("Customer"), QString()};
    QList<SalePayment> payments;
    qint64 itemsPaise = 0;
    qint64 taxPaise = 0;
    qint64 discountPaise = 0;
    qint64 totalPaise = 0;
    qint64 creditUsedPaise = 0;
    // Sent as the Idempotency-Key: every attempt of one sale carries the same one.
    QString saleReference;
    // The tax invoice's number from the till's series; empty: a plain bill (sent without one).
    QString invoiceNo;
    // The held order this sale completes; none for a new sale.
    std::optional<QString> heldOrderId;

    qint64 paidPaise() const;
    // The method that carries the largest amount (the first of equals); "Cash" without payments.
    QString paymentMethod() const;
    // The lines as sent: those that kept money, in order.
    QList<OrderedJson> paymentLines() const;
    // A finished sale, `status` "completed". Its `payments` list is additive: a backend that
    // knows only `paymentMethod` and `payedAmount` books the same sale from those.
    SaleOrderRecord::OrderBody saleBody() const;
    // A parked cart, `status` "hold".
    SaleOrderRecord::OrderBody holdBody() const;

private:
    SaleOrderRecord::OrderBody linesAndFigures() const;
};
