#pragma once
#include "services/ApiService.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <optional>
#include "store/CatalogueCopy.h"

// The shop's customer book: the last search, one customer's detail, orders and transactions.
// Mobile numbers are normalised before they are sent. Search, orders and transactions swallow
// failures (their list becomes empty); create, update, delete and detail raise them.
// When the same kind of load overlaps, only the one started last may store its result; a load
// for another customer first drops what is held for the previous one.
class CustomerProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QJsonArray customers READ customers NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QJsonObject customerDetail READ customerDetailObject NOTIFY changed)
    Q_PROPERTY(bool hasCustomerDetail READ hasCustomerDetail NOTIFY changed)
    Q_PROPERTY(QJsonArray customerTransactions READ customerTransactions NOTIFY changed)
    Q_PROPERTY(QJsonArray customerOrders READ customerOrders NOTIFY changed)
public:
    explicit CustomerProvider(ApiService &api, QObject *parent = nullptr);

    const QJsonArray &customers() const { return m_customers; }
    bool isLoading() const { return m_isLoading; }
    // None until a detail load succeeded; a null answer is stored as an empty object.
    const std::optional<QJsonObject> &customerDetail() const { return m_customerDetail; }
    bool hasCustomerDetail() const { return m_customerDetail.has_value(); }
    const QJsonArray &customerTransactions() const { return m_customerTransactions; }
    const QJsonArray &customerOrders() const { return m_customerOrders; }

    // GET /customers?keyword={keyword}[&userId={userId}], both percent-encoded. Never raises.
    QCoro::Task<void> searchCustomers(QString keyword, std::optional<QString> userId = std::nullopt);
    // Returns the created customer record; the list is not changed.
    QCoro::Task<QJsonValue> createCustomer(OrderedJson payload);
    // Patches the listed customer with the sent members.
    QCoro::Task<void> updateCustomer(QString id, OrderedJson payload);
    QCoro::Task<void> deleteCustomer(QString id);
    QCoro::Task<void> getCustomerDetail(QString id);
    // GET /customers/{id}: one customer record, held nowhere here (a credit note's buyer).
    // Raises on failure and on an answer that is not an object.
    QCoro::Task<QJsonObject> customerRecord(QString id);
    QCoro::Task<void> getCustomerOrders(QString id);
    QCoro::Task<void> getCustomerTransactions(QString id);

    // Forgets the account's customers (at sign-out); answers still on their way are dropped.
    void clear();

    // The customers kept on this machine (null: none). Every customer a search finds or this
    // machine creates is kept there, and a search that cannot reach the backend answers from it.
    void setDiskCopy(CatalogueCopy *copy);
    // Keeps the backend's customer listing on this machine (the till calls it after a complete
    // load of its catalogue). Never raises; changes nothing on screen.
    QCoro::Task<void> keepBookOnDisk(std::optional<QString> userId);
    // The saved customers whose name or mobile number holds the keyword (all for an empty one).
    static QJsonArray matchingSaved(const QList<QJsonObject> &saved, const QString &keyword);

    static QString searchPath(const QString &keyword, const std::optional<QString> &userId);

signals:
    void changed();

private:
    QJsonObject customerDetailObject() const { return m_customerDetail.value_or(QJsonObject()); }
    void setLoading(bool loading);

    ApiService &m_api;
    QPointer<CatalogueCopy> m_disk;
    QJsonArray m_customers;
    bool m_isLoading = false;
    std::optional<QJsonObject> m_customerDetail;
    QJsonArray m_customerTransactions;
    QJsonArray m_customerOrders;
    QString m_detailId;
    QString m_ordersId;
    QString m_transactionsId;
    quint64 m_searchGeneration = 0;
    quint64 m_detailGeneration = 0;
    quint64 m_ordersGeneration = 0;
    quint64 m_transactionsGeneration = 0;
};
