#include "services/NetworkService.h"

QCoro::Task<void> NetworkService::init(ConnectivityMonitor *monitor)
{
    if (!monitor)
        throw std::runtime_error("no connectivity monitor registered");
    if (m_monitor)
        disconnect(m_monitor, nullptr, this, nullptr);
    m_monitor = monitor;
    connect(monitor, &ConnectivityMonitor::onlineChanged, this, &NetworkService::publish);
    const bool online = co_await monitor->checkOnline();
    publish(online);
}

void NetworkService::publish(bool online)
{
    m_online = online;
    emit onlineChanges(online);
}
