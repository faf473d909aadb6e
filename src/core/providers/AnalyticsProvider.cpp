#include "providers/AnalyticsProvider.h"
#include "services/ReplyShape.h"
#include "errors/AppException.h"
#include "format/Formatters.h"
#include "models/AnalyticsModels.h"

#include <QDebug>
#include <QPointer>
#include <exception>

namespace {
struct Outcome {
    QJsonValue value;
    std::exception_ptr error;
};

// Runs a request to its end and keeps its failure for later, so every request is awaited.
QCoro::Task<Outcome> settle(QCoro::Task<QJsonValue> request)
{
    Outcome outcome;
    try {
        outcome.value = co_await std::move(request);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}
}

AnalyticsProvider::AnalyticsProvider(ApiService &api, QObject *parent) : QObject(parent), m_api(api) {}

QString AnalyticsProvider::salesPath(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    const QDateTime start(QDate(local.date().year(), local.date().month(), 1), QTime(0, 0));
    return QStringLiteral("/analytics/sales?startDate=%1&endDate=%2")
        .arg(Formatters::isoLocalNoZone(start), Formatters::isoLocalNoZone(local));
}

void AnalyticsProvider::clear()
{
    ++m_generation;
    m_profitData = QJsonObject();
    m_topSelling = QJsonArray();
    m_deadStock = QJsonArray();
    m_dailySales = QJsonArray();
    emit changed();
}

QCoro::Task<void> AnalyticsProvider::fetchDashboardData(QString userId)
{
    ++m_inFlight;
    m_isLoading = true;
    emit changed();
    // The holder may be gone when the answers come (the application closed meanwhile).
    const QPointer<AnalyticsProvider> self(this);
    const quint64 generation = m_generation;
    try {
        OrderedJson body;
        body.add(QStringLiteral("userId"), userId);
        // All four start before the first is awaited.
        auto profit = settle(m_api.post(QStringLiteral("/analytics/profit"), body));
        auto top = settle(m_api.post(QStringLiteral("/analytics/top-selling"), body));
        auto dead = settle(m_api.post(QStringLiteral("/analytics/dead-stock"), body));
        auto sales = settle(m_api.get(salesPath(m_clock->now())));
        Outcome outcomes[4];
        outcomes[0] = co_await std::move(profit);
        outcomes[1] = co_await std::move(top);
        outcomes[2] = co_await std::move(dead);
        outcomes[3] = co_await std::move(sales);
        if (!self)
            co_return;
        for (const Outcome &o : outcomes)
            if (o.error)
                std::rethrow_exception(o.error);
        // Figures of an account that has signed out since are not kept.
        if (generation != m_generation) {
            m_isLoading = --m_inFlight > 0;
            emit changed();
            co_return;
        }

        m_profitData = ReplyShape::object(outcomes[0].value);
        m_topSelling = ReplyShape::list(outcomes[1].value);
        m_deadStock = ReplyShape::list(outcomes[2].value);
        m_dailySales = AnalyticsRecord::dailySalesEntries(outcomes[3].value);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Analytics Error: " + errorText(e);
        m_isLoading = --m_inFlight > 0;
        emit changed();
        throw;
    }
    m_isLoading = --m_inFlight > 0;
    emit changed();
}
