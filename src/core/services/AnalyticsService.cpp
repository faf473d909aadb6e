/*
 * Sends app events and user details to an analytics back end once init() has kept one; until then
 * the calls return without doing anything. Background work enters through report(), which queues
 * it and starts runReports() when no run is in progress. That loop awaits one report at a time, so
 * they go out in the order given. logEvent() and logScreenView() turn standard exceptions into log
 * lines, while logLogin(), logSignUp() and the user calls pass them to the awaiter, which for
 * queued work is the loop.
 */
#include "services/AnalyticsService.h"
#include "errors/AppException.h"
#include <QDebug>

QCoro::Task<void> AnalyticsService::init(AnalyticsBackend *backend)
{
    if (m_analytics || !backend)
        co_return;
    // The pointer is stored only after this succeeds, so a failed init() leaves analytics off and
    // can be tried again.
    co_await backend->setCollectionEnabled(true);
    m_analytics = backend;
}

// A suspended run holds its own reference to the queue, so it can still read this flag once the
// service is gone.
AnalyticsService::~AnalyticsService() { m_queue->alive = false; }

void AnalyticsService::report(Report steps)
{
    // Reports made before init() has finished are dropped, not kept for later. An empty function
    // is dropped too, since calling it would throw.
    if (!m_analytics || !steps)
        return;
    m_queue->reports.push_back(std::move(steps));
    if (!m_queue->reporting)
        runReports(this, m_queue); // started, not awaited
}

QCoro::Task<void> AnalyticsService::runReports(AnalyticsService *self, std::shared_ptr<Queue> queue)
{
    // QCoro tasks start at once, so this is set before report() returns and a second report() only
    // adds to the queue.
    queue->reporting = true;
    // alive is tested first after each await, because self may be dangling by then.
    while (queue->alive && !queue->reports.empty()) {
        // The function is moved into a local that outlives the await: a lambda coroutine reads its
        // captures from this object, and pop_front() would otherwise destroy them.
        Report steps = std::move(queue->reports.front());
        queue->reports.pop_front();
        try {
            // Caught per report, so one failure doesn't stop those queued behind it.
            co_await steps(*self);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Analytics report failed: %1").arg(errorText(e));
        } catch (...) {
            qDebug().noquote() << QStringLiteral("Analytics report failed");
        }
    }
    queue->reporting = false;
}

QCoro::Task<void> AnalyticsService::logEvent(QString name, QVariantMap parameters)
{
    if (!m_analytics)
        co_return;
    try {
        co_await m_analytics->logEvent(name, parameters);
    } catch (const std::exception &e) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside the name is left
        // alone.
        qDebug().noquote() << QStringLiteral("Analytics event \"%1\" failed: %2").arg(name, errorText(e));
    }
}

QCoro::Task<void> AnalyticsService::logLogin(QString method)
{
    if (!m_analytics)
        co_return;
    QVariantMap parameters;
    parameters.insert(QString::fromLatin1("method"), method);
    co_await m_analytics->logEvent(QString::fromLatin1("login"), parameters);
}

QCoro::Task<void> AnalyticsService::logSignUp(QString method)
{
    if (!m_analytics)
        co_return;
    QVariantMap parameters;
    parameters.insert(QString::fromLatin1("method"), method);
    co_await m_analytics->logEvent(QString::fromLatin1("sign_up"), parameters);
}

namespace {
// Gives nullopt for no user, a missing member or null. Numbers and booleans become text, for
// example 42 gives "42".
std::optional<QString> memberText(const std::optional<QJsonObject> &user, const char *key)
{
    if (!user)
        return std::nullopt;
    const QJsonValue v = user->value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isString())
        return v.toString();
    return v.toVariant().toString();
}
}

QString AnalyticsService::accountStatus(const std::optional<QJsonObject> &user)
{
    if (user) {
        const QJsonValue active = user->value(QLatin1String("isActive"));
        // Only a boolean false counts as inactive; no user, a missing member or a text "false" all
        // give "active".
        if (active.isBool() && !active.toBool())
            return QString::fromLatin1("inactive");
    }
    return QString::fromLatin1("active");
}

QCoro::Task<void> AnalyticsService::setCurrentUser(std::optional<QJsonObject> user)
{
    if (!m_analytics)
        co_return;
    co_await m_analytics->setUserId(memberText(user, "_id"));
    co_await m_analytics->setUserProperty(QString::fromLatin1("role"), memberText(user, "role"));
    co_await m_analytics->setUserProperty(QString::fromLatin1("shop_type"), memberText(user, "shopType"));
    // Without a user this still sends "active", whereas clearUser() sends no value.
    co_await m_analytics->setUserProperty(QString::fromLatin1("account_status"), accountStatus(user));
}

QCoro::Task<void> AnalyticsService::clearUser()
{
    if (!m_analytics)
        co_return;
    co_await m_analytics->setUserId(std::nullopt);
    co_await m_analytics->setUserProperty(QString::fromLatin1("role"), std::nullopt);
    co_await m_analytics->setUserProperty(QString::fromLatin1("shop_type"), std::nullopt);
    co_await m_analytics->setUserProperty(QString::fromLatin1("account_status"), std::nullopt);
}

QCoro::Task<void> AnalyticsService::logProfileUpdated() { co_await logEvent(QString::fromLatin1("profile_updated")); }
QCoro::Task<void> AnalyticsService::logLogout() { co_await logEvent(QString::fromLatin1("logout")); }

QCoro::Task<void> AnalyticsService::logOrderCreated(int itemCount, QString paymentMethod, double value)
{
    QVariantMap p;
    p.insert(QString::fromLatin1("value"), value);
    p.insert(QString::fromLatin1("item_count"), itemCount);
    p.insert(QString::fromLatin1("payment_method"), paymentMethod);
    p.insert(QString::fromLatin1("status"), QString::fromLatin1("completed"));
    // logEvent() checks for the back end and handles failures, so neither is repeated here.
    co_await logEvent(QString::fromLatin1("order_created"), p);
}

QCoro::Task<void> AnalyticsService::logOrderHeld(int itemCount, double value)
{
    QVariantMap p;
    p.insert(QString::fromLatin1("value"), value);
    p.insert(QString::fromLatin1("item_count"), itemCount);
    co_await logEvent(QString::fromLatin1("order_held"), p);
}

QCoro::Task<void> AnalyticsService::logScreenView(QString pageName)
{
    if (!m_analytics)
        co_return;
    try {
        co_await m_analytics->logScreenView(pageName);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Analytics screen view \"%1\" failed: %2").arg(pageName, errorText(e));
    }
}
