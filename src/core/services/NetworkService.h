#pragma once
#include "platform/Platform.h"
#include <QObject>
#include <QPointer>

// Connectivity watcher: publishes true when some network connection is available.
class NetworkService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool online READ isOnline NOTIFY onlineChanges)
public:
    explicit NetworkService(QObject *parent = nullptr) : QObject(parent) {}
    // Subscribes to the monitor, then publishes its current state once. Failures propagate.
    QCoro::Task<void> init(ConnectivityMonitor *monitor);
    bool isOnline() const { return m_online; }
signals:
    void onlineChanges(bool online);
private:
    void publish(bool online);
    QPointer<ConnectivityMonitor> m_monitor;
    bool m_online = true;
};
