#pragma once
#include "models/PurchaseOrderModels.h"
#include "platform/Platform.h"
#include "services/ApiService.h"
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <optional>

// Purchase orders: the ten newest (optionally of one status), the order last opened, creating
// and receiving. Listing and loading one order keep their failure in errorMessage; create,
// receive and the PDF download raise it.
class PurchaseOrderProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QJsonArray purchaseOrdersJson READ purchaseOrdersJson NOTIFY changed)
public:
    explicit PurchaseOrderProvider(ApiService &api, QObject *parent = nullptr);

    const QList<PurchaseOrder> &purchaseOrders() const { return m_purchaseOrders; }
    const std::optional<PurchaseOrder> &selectedOrder() const { return m_selectedOrder; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool hasError() const { return m_errorMessage.has_value(); }
    // The first listed order with that id (the detail screen shows this one).
    std::optional<PurchaseOrder> listedOrder(const QString &id) const;

    // GET /purchaseOrders?page=1&limit=10&sortBy=createdAt&sortOrder=desc[&status=...]
    QCoro::Task<void> fetchPurchaseOrders(std::optional<QString> status = std::nullopt);
    QCoro::Task<void> fetchPurchaseOrderById(QString id);
    // Body: supplierId, orderItems. The created order goes to the front of the list.
    QCoro::Task<PurchaseOrder> createPurchaseOrder(QString supplierId, QList<POItem> items);
    // Body: {"items": entries}. The answer replaces the listed and the selected order.
    QCoro::Task<PurchaseOrder> receivePurchaseOrder(QString id, QList<ReceiptEntry> entries);
    // The PDF's bytes as Base64 text.
    QCoro::Task<QString> downloadPurchaseOrderPDF(QString id);

    // Forgets the account's orders (at sign-out); answers still on their way are dropped.
    void clear();

    // The request path of a listing.
    static QString listPath(const std::optional<QString> &status);
    // The orders of a listing's answer: an object whose `purchaseOrders` lists order records,
    // with whole numbers (or null) for `page`, `totalPages` and `totalCount` when present.
    // Throws ApiException otherwise. `now` stands in for missing timestamps.
    static QList<PurchaseOrder> ordersOfListing(const QJsonValue &answer, const QDateTime &now);

    // Stands in for missing timestamps in answers.
    void setClock(const Clock *clock) { m_clock = clock ? clock : &m_systemClock; }

signals:
    void changed();

private:
    void beginRequest();
    void endRequest();
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    QJsonArray purchaseOrdersJson() const;

    ApiService &m_api;
    QList<PurchaseOrder> m_purchaseOrders;
    std::optional<PurchaseOrder> m_selectedOrder;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    SystemClock m_systemClock;
    const Clock *m_clock = &m_systemClock;
    int m_inFlight = 0;
    quint64 m_listGeneration = 0;
    quint64 m_loadGeneration = 0;
    quint64 m_accountGeneration = 0; // raised by clear
};
