#include "providers/CashierProvider.h"
#include "services/ApiPaths.h"
#include "services/ReplyShape.h"
#include "providers/BusyGuard.h"
#include "errors/AppException.h"

#include <QPointer>
#include <QUrl>

CashierProvider::CashierProvider(ApiService &api, QObject *parent) : QObject(parent), m_api(api) {}

int CashierProvider::activeCount() const
{
    int n = 0;
    for (const QJsonValue &c : m_cashiers)
        if (c.toObject().value(QLatin1String("isActive")) == QJsonValue(true))
            ++n;
    return n;
}

QCoro::Task<void> CashierProvider::fetchCashiers()
{
    const QPointer<CashierProvider> self(this);
    BusyGuard busy(this, m_isLoading, [this] { emit changed(); });
    const quint64 generation = m_generation;
    const QJsonArray cashiers = ReplyShape::list(co_await m_api.get(QStringLiteral("/auth/cashiers")));
    if (self && generation == m_generation)
        m_cashiers = cashiers;
}

void CashierProvider::clear()
{
    ++m_generation;
    m_cashiers = QJsonArray();
    emit changed();
}

QCoro::Task<QJsonObject> CashierProvider::createCashier(OrderedJson body)
{
    BusyGuard busy(this, m_isLoading, [this] { emit changed(); });
    const quint64 generation = m_generation;
    const QJsonObject created = ReplyShape::object(co_await m_api.post(QStringLiteral("/auth/cashiers"), body));
    if (generation == m_generation)
        m_cashiers.prepend(created);
    co_return created;
}

QCoro::Task<QJsonObject> CashierProvider::updateCashier(QString id, OrderedJson body)
{
    BusyGuard busy(this, m_isLoading, [this] { emit changed(); });
    const QJsonObject updated = ReplyShape::object(co_await m_api.put(QStringLiteral("/auth/cashiers/") + ApiPaths::segment(id), body));
    for (qsizetype i = 0; i < m_cashiers.size(); ++i) {
        if (m_cashiers.at(i).toObject().value(QLatin1String("_id")) == QJsonValue(id)) {
            m_cashiers.replace(i, updated);
            break;
        }
    }
    co_return updated;
}

QCoro::Task<void> CashierProvider::updateCashierPassword(QString id, QString password)
{
    BusyGuard busy(this, m_isLoading, [this] { emit changed(); });
    OrderedJson body;
    body.add(QStringLiteral("password"), password);
    co_await m_api.put(QStringLiteral("/auth/cashiers/") + ApiPaths::segment(id) + QStringLiteral("/password"), body);
}
