#pragma once
#include "services/SocketIoClient.h"
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

// Holds at most one live notification channel to the server address.
class ApiService;

class NotificationSocketService {
public:
    struct Handlers {
        std::function<void(const QJsonObject &)> onNotificationUpsert;
        std::function<void(const QJsonObject &)> onNotificationsClear;
        std::function<void()> onConnected;
        std::function<void()> onDisconnected;
    };

    // Channels go to the address `api` is set to when they open (none without one).
    explicit NotificationSocketService(const ApiService *api = nullptr);
    virtual ~NotificationSocketService();
    NotificationSocketService(const NotificationSocketService &) = delete;
    NotificationSocketService &operator=(const NotificationSocketService &) = delete;

    // Closes any current channel, then opens a new one authenticated with `token`.
    virtual void connect(QString token, Handlers handlers);
    // Closes and releases the current channel, if any. No handler is called afterwards.
    virtual void disconnect();

    bool isConnected() const;
    SocketIoClient *client() const { return m_client.get(); }
    void setReconnectTiming(const SocketIoClient::ReconnectTiming &timing) { m_timing = timing; }

private:
    struct LaterDeleter {
        void operator()(SocketIoClient *client) const;
    };
    std::unique_ptr<SocketIoClient, LaterDeleter> m_client;
    SocketIoClient::ReconnectTiming m_timing;
    const ApiService *m_api;
};
