#include "services/NotificationSocketService.h"
#include "services/ApiService.h"

#include <QDebug>

void NotificationSocketService::LaterDeleter::operator()(SocketIoClient *client) const
{
    // The channel may be released from inside one of its own signals.
    client->disconnect();
    client->close();
    client->deleteLater();
}

NotificationSocketService::NotificationSocketService(const ApiService *api) : m_api(api) {}

NotificationSocketService::~NotificationSocketService() { disconnect(); }

bool NotificationSocketService::isConnected() const { return m_client && m_client->isConnected(); }

void NotificationSocketService::connect(QString token, Handlers handlers)
{
    disconnect();
    m_client.reset(new SocketIoClient);
    SocketIoClient *client = m_client.get();
    client->setServerUrl(m_api ? m_api->serverUrl() : QString());
    client->setReconnectTiming(m_timing);
    QJsonObject auth;
    auth.insert(QStringLiteral("token"), token);
    client->setAuth(auth);

    QObject::connect(client, &SocketIoClient::eventReceived, client,
                     [h = handlers](const QString &name, const QJsonArray &args) {
                         const QJsonValue payload = args.isEmpty() ? QJsonValue() : args.first();
                         if (!payload.isObject())
                             return;
                         if (name == QLatin1String("notifications:upsert") && h.onNotificationUpsert)
                             h.onNotificationUpsert(payload.toObject());
                         else if (name == QLatin1String("notifications:clear") && h.onNotificationsClear)
                             h.onNotificationsClear(payload.toObject());
                     });
    QObject::connect(client, &SocketIoClient::connected, client, [h = handlers] {
        if (h.onConnected)
            h.onConnected();
    });
    QObject::connect(client, &SocketIoClient::disconnected, client, [h = handlers] {
        if (h.onDisconnected)
            h.onDisconnected();
    });
    QObject::connect(client, &SocketIoClient::connectError, client, [h = handlers](const QString &message) {
        qDebug().noquote() << QStringLiteral("Notification socket connect error: %1").arg(message);
        if (h.onDisconnected)
            h.onDisconnected();
    });
    QObject::connect(client, &SocketIoClient::error, client, [](const QString &message) {
        qDebug().noquote() << QStringLiteral("Notification socket error: %1").arg(message);
    });
    client->open();
}

void NotificationSocketService::disconnect() { m_client.reset(); }
