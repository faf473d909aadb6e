#pragma once
#include "models/AppNotification.h"
#include "services/ApiService.h"
#include "services/NotificationSocketService.h"
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <memory>
#include <optional>

class AuthProvider;

// The session the feed follows, as read from AuthProvider.
struct NotificationSession {
    bool isAuthenticated = false;
    std::optional<QString> token;
    std::optional<QString> ownerId;
};

// The live notification feed of the signed-in shop: loaded over REST, kept current by the
// socket channel, marked read on the backend.
class NotificationProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList notifications READ notificationList NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
public:
    explicit NotificationProvider(QObject *parent = nullptr);
    explicit NotificationProvider(std::unique_ptr<NotificationSocketService> socket, QObject *parent = nullptr);
    ~NotificationProvider() override;

    const QList<AppNotification> &notifications() const { return m_notifications; }
    QVariantList notificationList() const;
    bool isLoading() const { return m_isLoading; }
    int unreadCount() const;
    bool isConnected() const { return m_socket->isConnected(); }

    // Follows the session: opens the channel and loads the feed on sign-in or a new session,
    // empties the feed and closes the channel on sign-out.
    void bindAuth(const AuthProvider *auth);
    void bindAuth(const NotificationSession &session);

    // Never fails: errors are logged and the list stays as it was.
    QCoro::Task<void> fetchNotifications();
    // Errors of the request propagate; the list is unchanged then.
    QCoro::Task<void> markAsRead(QString id);
    QCoro::Task<void> markAllAsRead();

    void _upsertNotification(const AppNotification &notification);
    void _connectSocket(QString token);
    // Closes the channel; the holder ignores sessions afterwards.
    void dispose();

    NotificationSocketService *socketService() const { return m_socket.get(); }

signals:
    void changed();

private:
    void notify() { emit changed(); }
    void applyClear(const QJsonObject &payload);
    void onPushedNotification(const QJsonObject &payload);
    void onSocketConnected();
    void scheduleFetch();

    ApiService m_api;
    std::unique_ptr<NotificationSocketService> m_socket;
    QList<AppNotification> m_notifications;
    bool m_isLoading = false;
    std::optional<QString> m_boundToken;
    std::optional<QString> m_boundOwnerId;
    // Changes with every binding; answers that belong to an older session are dropped.
    quint64 m_binding = 0;
    bool m_channelWasConnected = false;
    bool m_disposed = false;
};
