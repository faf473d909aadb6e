#pragma once
#include "models/SaleDraft.h"
#include "models/SaleOrderRecord.h"
#include "services/ApiService.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <functional>
#include <optional>

// Every sale order reaches the backend through here: completed sales, held carts, returns and
// the orders register. Keeps no order data; each operation returns what the server sent.
class AnalyticsService;

class OrderProvider : public QObject {
    Q_OBJECT
public:
    // Sales and held orders are reported to `analytics` when one is given.
    explicit OrderProvider(ApiService &api, AnalyticsService *analytics = nullptr, QObject *parent = nullptr);

    // Sends a sale: POST "/orders", or PUT "/orders/<id>" when it completes a held order.
    // Returns the stored order. The draft's sale reference goes as the Idempotency-Key header:
    // a retry with the same one is answered with the first booking instead of a second.
    // Refused (no request) while another sale is sent.
    QCoro::Task<QJsonObject> placeSale(SaleDraft sale);
    // POST "/orders" with the cart parked (`status` "hold"); the answer is not read.
    QCoro::Task<void> holdSale(SaleDraft sale);
    QCoro::Task<QJsonArray> getHeldOrders();
    // The highest number the shop has issued in a document series ("A/2026-27/" → 42); 0 when
    // it has none, or when the backend keeps no series (it does not know the question).
    QCoro::Task<qint64> lastInSeries(QString prefix);
    // Changes a stored order (a finished sale's customer); refused like placeSale while
    // another sale is sent.
    QCoro::Task<QJsonObject> updateOrder(QString orderId, OrderedJson body);
    // A sale is being sent (placeSale or updateOrder).
    bool isSaving() const { return m_saving; }
    QCoro::Task<void> deleteOrder(QString orderId);
    // PUT "/orders/<id>/return"; a registered shop's return names the credit note it issues
    // (`creditNoteNo`), any other sends an empty object as before.
    QCoro::Task<QJsonObject> returnOrder(QString orderId, QString creditNoteNo = {});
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
    // How an order goes to the server: a new one, or over one already stored (a held order).
    enum class Method { Post, Put };
    QCoro::Task<QJsonObject> send(Method method, QString path, OrderedJson body, QString clientReference);
    void reportUsage(std::function<QCoro::Task<void>(AnalyticsService &)> steps);
    ApiService &m_api;
    AnalyticsService *m_analytics;
    bool m_saving = false;
};
