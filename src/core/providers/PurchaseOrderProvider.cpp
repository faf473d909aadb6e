/*
 * Loads, creates and receives purchase orders through ApiService and keeps two separate copies of
 * the results: a short list and one selected order. Requests that change this state call
 * beginRequest and then hold a Frame, whose destructor calls endRequest, so the busy count falls
 * and changed() goes out after the result or error has been stored. Each fetch takes a number from
 * a counter before it waits and stores its outcome only if that number is still the latest;
 * clear() raises the counters to turn late answers away.
 */
#include "providers/PurchaseOrderProvider.h"
#include "services/ApiPaths.h"
#include "services/ReplyShape.h"
#include "errors/AppException.h"
#include "models/JsonRead.h"

#include <QDebug>
#include <QUrl>

namespace {

// Optional paging members of the list answer must be integers when present.
void checkPagingMember(const QJsonObject &answer, const char *key)
{
    // A missing key reads as Undefined, so an absent member and an explicit null both pass.
    const QJsonValue v = answer.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return;
    if (!JsonRead::integer(v, JsonRead::Fraction::Refuse))
        ReplyShape::unexpected();
}

// Ends a request frame on every way out.
struct Frame {
    // Must hold a callable: calling an empty std::function throws, and a throw out of the
    // destructor ends the program.
    std::function<void()> end;
    ~Frame() { end(); }
};
}

PurchaseOrderProvider::PurchaseOrderProvider(ApiService &api, QObject *parent) : QObject(parent), m_api(api) {}

void PurchaseOrderProvider::beginRequest()
{
    // Every increment needs exactly one endRequest. With two requests running the count goes 2, 1,
    // 0, and only the last step lowers the flag.
    ++m_inFlight;
    m_isLoading = true;
    // A new request of any kind wipes the message an earlier one left.
    m_errorMessage.reset();
    emit changed();
}

void PurchaseOrderProvider::endRequest()
{
    // Requests may overlap; the flag stays up until the last one is done.
    m_isLoading = --m_inFlight > 0;
    // The fetches emit nothing themselves: this signal, sent as their Frame is destroyed, is what
    // announces the new list, selected order or error.
    emit changed();
}

std::optional<PurchaseOrder> PurchaseOrderProvider::listedOrder(const QString &id) const
{
    for (const PurchaseOrder &po : m_purchaseOrders)
        if (po.id == id)
            return po;
    return std::nullopt;
}

QJsonArray PurchaseOrderProvider::purchaseOrdersJson() const
{
    QJsonArray out;
    for (const PurchaseOrder &po : m_purchaseOrders)
        out.append(po.toJson().toObject());
    return out;
}

QString PurchaseOrderProvider::listPath(const std::optional<QString> &status)
{
    QString path = QStringLiteral("/purchaseOrders?page=1&limit=10&sortBy=createdAt&sortOrder=desc");
    // A status that is set but empty still adds the parameter; only nullopt leaves it out.
    if (status)
        path += QStringLiteral("&status=") + ApiPaths::segment(*status);
    return path;
}

QList<PurchaseOrder> PurchaseOrderProvider::ordersOfListing(const QJsonValue &value, const QDateTime &now)
{
    const QJsonObject answer = ReplyShape::object(value);
    const QJsonArray records = ReplyShape::list(answer.value(QLatin1String("purchaseOrders")));
    // The paging values are checked but not kept.
    checkPagingMember(answer, "page");
    checkPagingMember(answer, "totalPages");
    checkPagingMember(answer, "totalCount");
    QList<PurchaseOrder> orders;
    orders.reserve(records.size());
    // One malformed record fails the whole listing, so a partial list is never returned.
    for (const QJsonValue &record : records)
        orders << PurchaseOrder::fromJson(ReplyShape::object(record), now);
    return orders;
}

void PurchaseOrderProvider::clear()
{
    // m_inFlight is left alone, because requests still running will each lower it when they end.
    ++m_accountGeneration;
    ++m_listGeneration;
    ++m_loadGeneration;
    m_purchaseOrders.clear();
    m_selectedOrder.reset();
    m_errorMessage.reset();
    emit changed();
}

QCoro::Task<void> PurchaseOrderProvider::fetchPurchaseOrders(std::optional<QString> status)
{
    beginRequest();
    Frame frame{[this] { endRequest(); }};
    // A listing started later (another filter) wins over this one.
    const quint64 generation = ++m_listGeneration;
    try {
        const QJsonValue answer = co_await m_api.get(listPath(status));
        const QList<PurchaseOrder> orders = ordersOfListing(answer, m_clock->now());
        // If two listings take numbers 1 and 2 and the first answers last, 1 no longer equals 2
        // and its orders are dropped.
        if (generation == m_listGeneration)
            m_purchaseOrders = orders;
    } catch (const std::exception &e) {
        const QString error = errorText(e);
        qDebug().noquote() << "Fetch Purchase Orders Error: " + error;
        // A superseded failure is only logged. The current one also empties the list, so orders
        // from an earlier filter do not stay under the new one.
        if (generation == m_listGeneration) {
            m_errorMessage = QStringLiteral("Failed to fetch purchase orders: ") + error;
            m_purchaseOrders.clear();
        }
    }
}

QCoro::Task<void> PurchaseOrderProvider::fetchPurchaseOrderById(QString id)
{
    beginRequest();
    Frame frame{[this] { endRequest(); }};
    // Counted apart from listings, so opening an order does not discard a listing under way.
    const quint64 generation = ++m_loadGeneration;
    try {
        const QJsonObject record = ReplyShape::object(co_await m_api.get(QStringLiteral("/purchaseOrders/") + ApiPaths::segment(id)));
        const PurchaseOrder order = PurchaseOrder::fromJson(record, m_clock->now());
        if (generation == m_loadGeneration)
            m_selectedOrder = order;
    } catch (const std::exception &e) {
        const QString error = errorText(e);
        qDebug().noquote() << "Fetch Purchase Order by ID Error: " + error;
        if (generation == m_loadGeneration) {
            m_errorMessage = QStringLiteral("Failed to fetch purchase order: ") + error;
            // Otherwise the order opened before would remain selected in place of the one asked
            // for.
            m_selectedOrder.reset();
        }
    }
}

QCoro::Task<PurchaseOrder> PurchaseOrderProvider::createPurchaseOrder(QString supplierId, QList<POItem> items)
{
    beginRequest();
    Frame frame{[this] { endRequest(); }};
    QList<OrderedJson> lines;
    for (const POItem &item : items)
        lines << item.toJson();
    OrderedJson body;
    body.add(QStringLiteral("supplierId"), supplierId).add(QStringLiteral("orderItems"), lines);
    // Read, not raised: creations running side by side do not cancel each other.
    const quint64 account = m_accountGeneration;
    try {
        const QJsonObject record = ReplyShape::object(co_await m_api.post(QStringLiteral("/purchaseOrders"), body));
        const PurchaseOrder created = PurchaseOrder::fromJson(record, m_clock->now());
        // After a clear() the order stays out of the list, yet the caller still receives it.
        if (account == m_accountGeneration)
            m_purchaseOrders.prepend(created);
        co_return created;
    } catch (const std::exception &e) {
        const QString error = errorText(e);
        m_errorMessage = QStringLiteral("Failed to create purchase order: ") + error;
        qDebug().noquote() << "Create Purchase Order Error: " + error;
        throw;
    }
}

QCoro::Task<PurchaseOrder> PurchaseOrderProvider::receivePurchaseOrder(QString id, QList<ReceiptEntry> entries)
{
    beginRequest();
    Frame frame{[this] { endRequest(); }};
    QList<OrderedJson> items;
    for (const ReceiptEntry &entry : entries)
        items << entry.toJson();
    OrderedJson body;
    body.add(QStringLiteral("items"), items);
    try {
        const QJsonObject record = ReplyShape::object(
            co_await m_api.put(QStringLiteral("/purchaseOrders/") + ApiPaths::segment(id) + QStringLiteral("/receive"), body));
        const PurchaseOrder updated = PurchaseOrder::fromJson(record, m_clock->now());
        // An order that is not listed is not added. Matching uses the id in the answer and stops
        // at the first hit, the same row listedOrder returns.
        for (PurchaseOrder &po : m_purchaseOrders) {
            if (po.id == updated.id) {
                po = updated;
                break;
            }
        }
        // The selected order is its own copy, so it has to be updated separately.
        if (m_selectedOrder && m_selectedOrder->id == updated.id)
            m_selectedOrder = updated;
        co_return updated;
    } catch (const std::exception &e) {
        const QString error = errorText(e);
        m_errorMessage = QStringLiteral("Failed to receive items: ") + error;
        qDebug().noquote() << "Receive Purchase Order Error: " + error;
        throw;
    }
}

QCoro::Task<QString> PurchaseOrderProvider::downloadPurchaseOrderPDF(QString id)
{
    // No beginRequest here: a download leaves isLoading and errorMessage untouched and emits no
    // changed().
    try {
        co_return co_await m_api.downloadFile(QStringLiteral("/purchaseOrders/") + ApiPaths::segment(id) + QStringLiteral("/pdf"));
    } catch (const std::exception &e) {
        qDebug().noquote() << "Download PDF Error: " + errorText(e);
        throw;
    }
}
