#include "providers/SuperAdminProvider.h"
#include "providers/BusyGuard.h"

#include <QDebug>
#include <QPointer>

SuperAdminProvider::SuperAdminProvider(ApiService &api, QObject *parent) : QObject(parent), m_service(api) {}

QCoro::Task<void> SuperAdminProvider::fetchDashboardStats()
{
    const QPointer<SuperAdminProvider> self(this);
    BusyGuard busy(this, m_isStatsLoading, [this] { emit changed(); });
    const quint64 generation = m_statsGeneration;
    try {
        const QJsonObject stats = co_await m_service.getDashboardStats();
        if (self && generation == m_statsGeneration)
            m_stats = stats;
    } catch (const std::exception &) {
        // The console keeps showing the previous figures.
    }
}

void SuperAdminProvider::clear()
{
    ++m_generation;
    ++m_statsGeneration;
    m_stats = QJsonObject();
    m_users = QJsonArray();
    m_page = 1;
    m_pages = 1;
    emit changed();
}

QCoro::Task<void> SuperAdminProvider::fetchAdminsList(bool refresh)
{
    if (refresh) {
        m_page = 1;
        m_users = QJsonArray();
        // A page still on its way belongs to the list just cleared: its answer is dropped.
        ++m_generation;
    } else if (m_isAdminsLoading || m_page >= m_pages) {
        co_return;
    }
    const QPointer<SuperAdminProvider> self(this);
    const quint64 generation = m_generation;
    ++m_adminsInFlight;
    m_isAdminsLoading = true;
    emit changed();
    try {
        const AdminsPage answer = co_await m_service.getAdminsList(refresh ? 1 : m_page + 1);
        if (!self)
            co_return; // the application closed meanwhile
        if (generation == m_generation) {
            if (refresh) {
                m_users = answer.users;
            } else {
                for (const QJsonValue &user : answer.users)
                    m_users.append(user);
            }
            m_page = answer.page;
            m_pages = answer.pages;
        }
    } catch (const std::exception &) {
        // A failed page changes nothing; the loading row asks again when it is rebuilt.
    }
    if (!self)
        co_return;
    m_isAdminsLoading = --m_adminsInFlight > 0;
    emit changed();
}
