#pragma once
#include "services/ApiService.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

// The shop owner's cashier accounts. Every operation raises backend failures unchanged.
class CashierProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QJsonArray cashiers READ cashiers NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    Q_PROPERTY(int inactiveCount READ inactiveCount NOTIFY changed)
public:
    explicit CashierProvider(ApiService &api, QObject *parent = nullptr);

    const QJsonArray &cashiers() const { return m_cashiers; }
    bool isLoading() const { return m_isLoading; }
    // Only an "isActive" of exactly true counts as active.
    int activeCount() const;
    int inactiveCount() const { return int(m_cashiers.size()) - activeCount(); }

    QCoro::Task<void> fetchCashiers();
    // Body: "name", "email", "phone", "password". The new cashier goes to the front of the list.
    QCoro::Task<QJsonObject> createCashier(OrderedJson body);
    // Body: the changed members. The answer replaces the cashier with that "_id", if listed.
    QCoro::Task<QJsonObject> updateCashier(QString id, OrderedJson body);
    QCoro::Task<void> updateCashierPassword(QString id, QString password);
    // Forgets the account's cashiers (at sign-out); answers still on their way are dropped.
    void clear();

signals:
    void changed();

private:
    ApiService &m_api;
    QJsonArray m_cashiers;
    bool m_isLoading = false;
    quint64 m_generation = 0;
};
