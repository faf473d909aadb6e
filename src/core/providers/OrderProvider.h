#pragma once
#include "models/SaleOrderRecord.h"
#include "services/ApiService.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <optional>

// Every sale order reaches the backend through here: completed sales, held carts, returns and
// the orders register. Keeps no order data; each operation returns what the server sent.
class OrderProvider : public QObject {
    Q_OBJECT
public:
    explicit OrderProvider(QObject *parent = nullptr);

    // POST "/orders" with a completed sale; each item rebuilt (qty 1 when missing, `product`
    // from `id` when missing). Returns the stored order. `clientReference` (the cart's sale
    // reference) goes as the Idempotency-Key header: a retry with the same one is answered with
    // the first booking instead of a second. Refused (no request) while another sale is sent.
    QCoro::Task<QJsonObject> createOrder(QList<QJsonObject> orderItems, SaleOrderRecord::CustomerInfo customerInfo,
                                         QString paymentMethod, double creditUsed, double discount,
                                         double itemsPrice, double amountPaid, double tax, double total,
                                         QString clientReference = {});
    // POST "/orders" with the body's `status` forced to "hold"; the answer is not read.
    QCoro::Task<void> holdOrder(SaleOrderRecord::OrderBody body);
    QCoro::Task<QJsonArray> getHeldOrders();
    // Completes a held order (with the cart's sale reference, as for createOrder) or attaches
    // a customer; refused like createOrder while another sale is sent.
    QCoro::Task<QJsonObject> updateOrder(QString orderId, OrderedJson body, QString clientReference = {});
    // A sale is being sent (createOrder or updateOrder).
    bool isSaving() const { return m_saving; }
    QCoro::Task<void> deleteOrder(QString orderId);
    QCoro::Task<QJsonObject> returnOrder(QString orderId);
    // The orders register; an empty list on any failure.
    QCoro::Task<QJsonArray> getAllOrders(std::optional<QString> customerPhone, std::optional<QString> endDate,
                                         QString paymentMethod, std::optional<QString> startDate, QString status);

    // One page of the register with the server's `limit`: raises on failure and on an answer
    // that is not a list, so that a caller going through many pages can tell a failed page
    // from the last one.
    QCoro::Task<QJsonArray> listOrders(std::optional<QString> customerPhone, std::optional<QString> endDate,
                                       QString paymentMethod, std::optional<QString> startDate, QString status,
                                       int limit);

    // "/orders?" followed by each filter as "key=value&" (values percent-encoded).
    static QString ordersQueryPath(const std::optional<QString> &customerPhone, const std::optional<QString> &endDate,
                                   const QString &paymentMethod, const std::optional<QString> &startDate,
                                   const QString &status);

signals:
    void changed();

private:
    class SavingGuard;
    ApiService m_api;
    bool m_saving = false;
};
