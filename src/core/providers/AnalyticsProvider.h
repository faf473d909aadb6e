#pragma once
#include "platform/Platform.h"
#include "services/ApiService.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

// The dashboard's figures: profit summary, top sellers, dead stock and this month's daily sales.
class AnalyticsProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QJsonObject profitData READ profitData NOTIFY changed)
    Q_PROPERTY(QJsonArray topSelling READ topSelling NOTIFY changed)
    Q_PROPERTY(QJsonArray deadStock READ deadStock NOTIFY changed)
    Q_PROPERTY(QJsonArray dailySales READ dailySales NOTIFY changed)
public:
    explicit AnalyticsProvider(ApiService &api, QObject *parent = nullptr);
    // The current month and moment come from the clock.
    void setClock(const Clock *clock) { m_clock = clock ? clock : &m_systemClock; }

    bool isLoading() const { return m_isLoading; }
    const QJsonObject &profitData() const { return m_profitData; }
    const QJsonArray &topSelling() const { return m_topSelling; }
    const QJsonArray &deadStock() const { return m_deadStock; }
    const QJsonArray &dailySales() const { return m_dailySales; }

    // Sends the four requests together and waits for all of them; raises the first failure
    // (in request order) after logging it.
    QCoro::Task<void> fetchDashboardData(QString userId);

    // Forgets the account's figures (at sign-out); a load still on its way is dropped.
    void clear();

    // GET path of the month's daily sales: start of the month to now, local, no zone.
    static QString salesPath(const QDateTime &now);

signals:
    void changed();

private:
    ApiService &m_api;
    SystemClock m_systemClock;
    const Clock *m_clock = &m_systemClock;
    int m_inFlight = 0;
    quint64 m_generation = 0;
    bool m_isLoading = false;
    QJsonObject m_profitData;
    QJsonArray m_topSelling;
    QJsonArray m_deadStock;
    QJsonArray m_dailySales;
};
