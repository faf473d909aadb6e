#pragma once
#include "services/SuperAdminService.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

// Platform-wide figures and the paged shop-owner directory. Failures are swallowed: the
// previous data stays.
class SuperAdminProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isStatsLoading READ isStatsLoading NOTIFY changed)
    Q_PROPERTY(bool isAdminsLoading READ isAdminsLoading NOTIFY changed)
    Q_PROPERTY(QJsonObject stats READ stats NOTIFY changed)
    Q_PROPERTY(QJsonArray users READ users NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(int pages READ pages NOTIFY changed)
    Q_PROPERTY(bool hasMorePages READ hasMorePages NOTIFY changed)
public:
    explicit SuperAdminProvider(ApiService &api, QObject *parent = nullptr);

    bool isStatsLoading() const { return m_isStatsLoading; }
    bool isAdminsLoading() const { return m_isAdminsLoading; }
    const QJsonObject &stats() const { return m_stats; }
    const QJsonArray &users() const { return m_users; }
    int page() const { return m_page; }
    int pages() const { return m_pages; }
    // The directory shows a trailing loading row while this holds.
    bool hasMorePages() const { return m_page < m_pages; }

    QCoro::Task<void> fetchDashboardStats();
    // With refresh: page 1 replaces the list (a page still loading is superseded). Otherwise
    // the next page is appended, unless a page is loading or the last page is already there.
    QCoro::Task<void> fetchAdminsList(bool refresh = false);
    // Forgets the platform data (at sign-out); answers still on their way are dropped.
    void clear();

signals:
    void changed();

private:
    SuperAdminService m_service;
    bool m_isStatsLoading = false;
    bool m_isAdminsLoading = false;
    QJsonObject m_stats;
    QJsonArray m_users;
    int m_page = 1;
    int m_pages = 1;
    quint64 m_generation = 0;      // raised by a refresh and by clear
    quint64 m_statsGeneration = 0; // raised by clear
    int m_adminsInFlight = 0;
};
