#include "providers/CustomerProvider.h"
#include "services/ApiPaths.h"
#include "services/ReplyShape.h"
#include "errors/AppException.h"
#include "models/CustomerRecord.h"

#include "store/CatalogueCopy.h"
#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QPointer>
#include <QUrl>

namespace {

// isLoading is one flag shared by search, create, update, delete and detail: whichever ends
// first clears it.
// A holder destroyed while its request is out (the application closing) is not touched again.
template<typename Set>
struct Loading {
    QPointer<QObject> holder;
    Set set;
    Loading(QObject *h, Set s) : holder(h), set(s) { set(true); }
    ~Loading() { if (holder) set(false); }
};
}

CustomerProvider::CustomerProvider(ApiService &api, QObject *parent) : QObject(parent), m_api(api) {}

void CustomerProvider::clear()
{
    ++m_searchGeneration;
    ++m_detailGeneration;
    ++m_ordersGeneration;
    ++m_transactionsGeneration;
    m_customers = QJsonArray();
    m_customerDetail.reset();
    m_customerOrders = QJsonArray();
    m_customerTransactions = QJsonArray();
    m_detailId.clear();
    m_ordersId.clear();
    m_transactionsId.clear();
    emit changed();
}

void CustomerProvider::setLoading(bool loading)
{
    m_isLoading = loading;
    emit changed();
}

QString CustomerProvider::searchPath(const QString &keyword, const std::optional<QString> &userId)
{
    QString path = QStringLiteral("/customers?keyword=") + ApiPaths::segment(keyword);
    if (userId)
        path += QStringLiteral("&userId=") + ApiPaths::segment(*userId);
    return path;
}

QCoro::Task<void> CustomerProvider::searchCustomers(QString keyword, std::optional<QString> userId)
{
    const QPointer<CustomerProvider> self(this);
    Loading loading(this, [this](bool on) { setLoading(on); });
    // A search typed later must not be overwritten by an earlier one that answers late.
    const quint64 generation = ++m_searchGeneration;
    bool unreachable = false;
    try {
        const QJsonArray found = ReplyShape::list(co_await m_api.get(searchPath(keyword, userId)));
        if (self && generation == m_searchGeneration)
            m_customers = found;
        if (self && m_disk) {
            QList<QJsonObject> records;
            for (const QJsonValue &v : found)
                if (v.isObject())
                    records.append(v.toObject());
            m_disk->saveCustomers(records);
        }
    } catch (const NetworkException &e) {
        qDebug().noquote() << "Search Customers Error: " + errorText(e);
        unreachable = true;
        if (self && generation == m_searchGeneration)
            m_customers = QJsonArray();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Search Customers Error: " + errorText(e);
        if (self && generation == m_searchGeneration)
            m_customers = QJsonArray();
    }
    // Out of reach: the customers kept on this machine stand in (a pay-later sale needs one).
    if (unreachable && self && m_disk && m_disk->isOpen()) {
        const QPointer<CatalogueCopy> disk = m_disk;
        const CatalogueCopy::Snapshot saved = co_await disk->load(CatalogueCopy::Customers);
        if (self && generation == m_searchGeneration)
            m_customers = matchingSaved(saved.customers, keyword);
    }
}

QJsonArray CustomerProvider::matchingSaved(const QList<QJsonObject> &saved, const QString &keyword)
{
    const QString k = keyword.trimmed();
    QString digits;
    for (const QChar c : k)
        if (c.isDigit())
            digits += c;
    QJsonArray out;
    for (const QJsonObject &c : saved) {
        const QString name = c.value(QLatin1String("name")).toString();
        const QString mobile = c.value(QLatin1String("mobile")).toString();
        if (k.isEmpty() || name.contains(k, Qt::CaseInsensitive) || mobile.contains(k)
            || (!digits.isEmpty() && mobile.contains(digits)))
            out.append(c);
    }
    return out;
}

QCoro::Task<void> CustomerProvider::keepBookOnDisk(std::optional<QString> userId)
{
    if (!m_disk || !m_disk->isOpen())
        co_return;
    const QPointer<CustomerProvider> self(this);
    try {
        const QJsonArray listed = ReplyShape::list(co_await m_api.get(searchPath(QString(), userId)));
        if (!self || !m_disk)
            co_return;
        QList<QJsonObject> records;
        for (const QJsonValue &v : listed)
            if (v.isObject())
                records.append(v.toObject());
        m_disk->saveCustomers(records);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Keep Customers Error: " + errorText(e);
    }
}

QCoro::Task<QJsonValue> CustomerProvider::createCustomer(OrderedJson payload)
{
    const QPointer<CustomerProvider> self(this);
    Loading loading(this, [this](bool on) { setLoading(on); });
    const QJsonValue created = co_await m_api.post(QStringLiteral("/customers"), CustomerRecord::normalizedPayload(payload));
    // A customer added at the till may come back for a pay-later sale while the backend is away.
    if (self && m_disk && created.isObject())
        m_disk->saveCustomers({created.toObject()});
    co_return created;
}

QCoro::Task<void> CustomerProvider::updateCustomer(QString id, OrderedJson payload)
{
    const QPointer<CustomerProvider> self(this);
    Loading loading(this, [this](bool on) { setLoading(on); });
    const OrderedJson normalized = CustomerRecord::normalizedPayload(payload);
    co_await m_api.put(QStringLiteral("/customers/") + ApiPaths::segment(id), normalized);
    if (!self)
        co_return;
    const QJsonObject patch = normalized.toObject();
    for (qsizetype i = 0; i < m_customers.size(); ++i) {
        QJsonObject customer = m_customers.at(i).toObject();
        if (customer.value(QLatin1String("_id")) != QJsonValue(id))
            continue;
        for (auto it = patch.begin(); it != patch.end(); ++it)
            customer.insert(it.key(), it.value());
        m_customers.replace(i, customer);
        break;
    }
}

QCoro::Task<void> CustomerProvider::deleteCustomer(QString id)
{
    const QPointer<CustomerProvider> self(this);
    Loading loading(this, [this](bool on) { setLoading(on); });
    co_await m_api.del(QStringLiteral("/customers/") + ApiPaths::segment(id));
    if (!self)
        co_return;
    QJsonArray kept;
    for (const QJsonValue &c : m_customers)
        if (c.toObject().value(QLatin1String("_id")) != QJsonValue(id))
            kept.append(c);
    m_customers = kept;
}

QCoro::Task<void> CustomerProvider::getCustomerDetail(QString id)
{
    // Another customer's figures must not stand in for this one's while it loads.
    if (m_detailId != id) {
        m_detailId = id;
        m_customerDetail.reset();
    }
    const QPointer<CustomerProvider> self(this);
    Loading loading(this, [this](bool on) { setLoading(on); });
    const quint64 generation = ++m_detailGeneration;
    try {
        const QJsonObject answer = ReplyShape::objectOrNull(
            co_await m_api.get(QStringLiteral("/customers/") + ApiPaths::segment(id) + QStringLiteral("/detail")));
        if (self && generation == m_detailGeneration)
            m_customerDetail = answer;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Get Customer Detail Error: " + errorText(e);
        throw;
    }
}

QCoro::Task<QJsonObject> CustomerProvider::customerRecord(QString id)
{
    const QJsonValue answer = co_await m_api.get(QStringLiteral("/customers/") + ApiPaths::segment(id));
    if (!answer.isObject())
        throw ApiException(QStringLiteral("Unexpected response from server"));
    co_return answer.toObject();
}

QCoro::Task<void> CustomerProvider::getCustomerOrders(QString id)
{
    if (m_ordersId != id) {
        m_ordersId = id;
        m_customerOrders = QJsonArray();
        emit changed();
    }
    const QPointer<CustomerProvider> self(this);
    const quint64 generation = ++m_ordersGeneration;
    try {
        const QJsonArray orders = ReplyShape::list(co_await m_api.get(QStringLiteral("/customers/") + ApiPaths::segment(id) + QStringLiteral("/orders")));
        if (!self || generation != m_ordersGeneration)
            co_return;
        m_customerOrders = orders;
        emit changed();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Get Customer Orders Error: " + errorText(e);
        if (self && generation == m_ordersGeneration) {
            m_customerOrders = QJsonArray();
            emit changed();
        }
    }
}

QCoro::Task<void> CustomerProvider::getCustomerTransactions(QString id)
{
    if (m_transactionsId != id) {
        m_transactionsId = id;
        m_customerTransactions = QJsonArray();
        emit changed();
    }
    const QPointer<CustomerProvider> self(this);
    const quint64 generation = ++m_transactionsGeneration;
    try {
        const QJsonArray transactions =
            ReplyShape::list(co_await m_api.get(QStringLiteral("/customers/") + ApiPaths::segment(id) + QStringLiteral("/transactions")));
        if (!self || generation != m_transactionsGeneration)
            co_return;
        m_customerTransactions = transactions;
        emit changed();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Get Customer Transactions Error: " + errorText(e);
        if (self && generation == m_transactionsGeneration) {
            m_customerTransactions = QJsonArray();
            emit changed();
        }
    }
}

void CustomerProvider::setDiskCopy(CatalogueCopy *copy) { m_disk = copy; }
