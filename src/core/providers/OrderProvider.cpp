#include "providers/OrderProvider.h"
#include "services/ApiPaths.h"
#include "errors/AppException.h"
#include "format/Amounts.h"
#include "services/AnalyticsService.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>
#include <optional>

namespace {
QJsonObject requireObject(const QJsonValue &answer)
{
    if (!answer.isObject())
        throw ApiException(QStringLiteral("Unexpected response from server"));
    return answer.toObject();
}

QJsonArray requireList(const QJsonValue &answer)
{
    if (!answer.isArray())
        throw ApiException(QStringLiteral("Unexpected response from server"));
    return answer.toArray();
}

ApiService::Headers referenceHeader(const QString &clientReference)
{
    if (clientReference.isEmpty())
        return {};
    return {{QByteArrayLiteral("Idempotency-Key"), clientReference.toUtf8()}};
}

// A sale sent again under its reference with other entries (another payment, a customer chosen
// on the retry) was booked the first time, its answer lost: the backend refuses the new body
// and hands back the order it booked then, which is this sale's result.
std::optional<QJsonObject> bookedBefore(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        const QJsonValue order = e.body().toObject().value(QLatin1String("order"));
        if (e.status() == 422 && order.isObject() && order.toObject().value(QLatin1String("_id")).isString())
            return order.toObject();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

// One sale on its way at a time: a second press while the first is unanswered would book the
// cart twice.
class OrderProvider::SavingGuard {
public:
    explicit SavingGuard(OrderProvider *orders) : m_orders(orders)
    {
        if (orders->m_saving)
            throw ApiException(QStringLiteral("A sale is already being recorded. Please wait for it to finish."));
        orders->m_saving = true;
    }
    ~SavingGuard()
    {
        if (m_orders)
            m_orders->m_saving = false;
    }
    SavingGuard(const SavingGuard &) = delete;
    SavingGuard &operator=(const SavingGuard &) = delete;

private:
    // The holder may be gone when the answer comes (the window closed meanwhile).
    QPointer<OrderProvider> m_orders;
};

OrderProvider::OrderProvider(ApiService &api, AnalyticsService *analytics, QObject *parent)
    : QObject(parent), m_api(api), m_analytics(analytics)
{
}

QCoro::Task<QJsonObject> OrderProvider::placeSale(SaleDraft sale)
{
    const QString path = sale.heldOrderId ? ApiPaths::order(*sale.heldOrderId) : QStringLiteral("/orders");
    // Read now: the sale is reported even when this holder is gone by the time the answer comes.
    AnalyticsService *analytics = m_analytics;
    const QPointer<OrderProvider> self(this);
    const QJsonObject order = co_await send(sale.heldOrderId ? Method::Put : Method::Post, path,
                                            sale.saleBody(), sale.saleReference);
    if (!sale.heldOrderId && analytics)
        analytics->report(
            [count = int(sale.lines.size()), method = sale.paymentMethod(),
             total = Amounts::fromPaise(sale.totalPaise)](AnalyticsService &a) -> QCoro::Task<void> {
                co_await a.logOrderCreated(count, method, total);
            });
    if (self)
        emit self->saleBooked(order);
    co_return order;
}

QCoro::Task<QJsonObject> OrderProvider::send(Method method, QString path, OrderedJson body, QString clientReference)
{
    SavingGuard saving(this);
    const QPointer<OrderProvider> self(this);
    emit changed();
    QJsonObject order;
    std::exception_ptr failure;
    try {
        const ApiService::Headers headers = referenceHeader(clientReference);
        QCoro::Task<QJsonValue> request = method == Method::Put ? m_api.put(path, body, headers)
                                                                : m_api.post(path, body, headers);
        order = requireObject(co_await std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        if (failure)
            std::rethrow_exception(failure);
        co_return order;
    }
    if (failure && !clientReference.isEmpty()) {
        if (const auto booked = bookedBefore(failure)) {
            order = *booked;
            failure = nullptr;
        }
    }
    if (failure) {
        emit changed();
        std::rethrow_exception(failure);
    }
    emit changed();
    co_return order;
}

QCoro::Task<void> OrderProvider::holdSale(SaleDraft sale)
{
    const SaleOrderRecord::OrderBody body = sale.holdBody();
    const QPointer<OrderProvider> self(this);
    emit changed();
    std::exception_ptr failure;
    try {
        co_await m_api.post(QString::fromLatin1("/orders"), body.toOrderedJson());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    if (failure) {
        emit changed();
        std::rethrow_exception(failure);
    }
    const int count = int(sale.lines.size());
    const double total = Amounts::fromPaise(sale.totalPaise);
    reportUsage([count, total](AnalyticsService &a) -> QCoro::Task<void> {
        co_await a.logOrderHeld(count, total);
    });
    emit changed();
}

QCoro::Task<QJsonArray> OrderProvider::getHeldOrders()
{
    co_return requireList(co_await m_api.get(QString::fromLatin1("/orders/held")));
}

QCoro::Task<qint64> OrderProvider::lastInSeries(QString prefix)
{
    QJsonValue answer;
    try {
        answer = co_await m_api.get(QStringLiteral("/orders/document-series/last?prefix=")
                                    + QString::fromLatin1(QUrl::toPercentEncoding(prefix)));
    } catch (const ApiException &e) {
        // A backend without numbered series: the till's own count is all there is.
        if (e.status() == 404 || e.status() == 400)
            co_return 0;
        throw;
    }
    const qint64 number = answer.toObject().value(QLatin1String("number")).toInteger();
    co_return number > 0 ? number : 0;
}

QCoro::Task<QJsonObject> OrderProvider::updateOrder(QString orderId, OrderedJson body)
{
    co_return co_await send(Method::Put, ApiPaths::order(orderId), std::move(body), QString());
}

QCoro::Task<void> OrderProvider::deleteOrder(QString orderId)
{
    co_await m_api.del(ApiPaths::order(orderId));
}

QCoro::Task<QJsonObject> OrderProvider::returnOrder(QString orderId, QString creditNoteNo)
{
    OrderedJson body;
    if (!creditNoteNo.isEmpty())
        body.add(QStringLiteral("creditNoteNo"), creditNoteNo);
    const QPointer<OrderProvider> self(this);
    const QJsonObject order = requireObject(co_await m_api.put(ApiPaths::order(orderId) + QString::fromLatin1("/return"), body));
    if (self)
        emit self->orderReturned(order);
    co_return order;
}

QString OrderProvider::ordersQueryPath(const std::optional<QString> &customerPhone,
                                       const std::optional<QString> &endDate, const QString &paymentMethod,
                                       const std::optional<QString> &startDate, const QString &status)
{
    QString path = QStringLiteral("/orders?");
    const auto append = [&path](const QString &key, const QString &value) {
        path += key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)) + QLatin1Char('&');
    };
    if (startDate)
        append(QStringLiteral("startDate"), *startDate);
    if (endDate)
        append(QStringLiteral("endDate"), *endDate);
    if (!paymentMethod.isEmpty())
        append(QStringLiteral("paymentMethod"), paymentMethod);
    if (customerPhone && !customerPhone->isEmpty())
        append(QStringLiteral("customerPhone"), *customerPhone);
    if (!status.isEmpty())
        append(QStringLiteral("status"), status);
    return path;
}

QCoro::Task<QJsonArray> OrderProvider::getAllOrders(std::optional<QString> customerPhone,
                                                    std::optional<QString> endDate, QString paymentMethod,
                                                    std::optional<QString> startDate, QString status)
{
    const QString path = ordersQueryPath(customerPhone, endDate, paymentMethod, startDate, status);
    std::exception_ptr failure;
    QJsonValue answer;
    try {
        answer = co_await m_api.get(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("Fetch Orders Error: ") + errorText(failure);
    co_return answer.isArray() ? answer.toArray() : QJsonArray();
}

QCoro::Task<QJsonArray> OrderProvider::listOrders(std::optional<QString> customerPhone, std::optional<QString> endDate,
                                                  QString paymentMethod, std::optional<QString> startDate,
                                                  QString status, int limit)
{
    const QString path = ordersQueryPath(customerPhone, endDate, paymentMethod, startDate, status)
        + QStringLiteral("limit=%1&").arg(limit);
    const QJsonValue answer = co_await m_api.get(path);
    if (!answer.isArray())
        throw AppException(QStringLiteral("The server answered the orders list with something else"));
    co_return answer.toArray();
}

void OrderProvider::reportUsage(std::function<QCoro::Task<void>(AnalyticsService &)> steps)
{
    if (m_analytics)
        m_analytics->report(std::move(steps));
}
