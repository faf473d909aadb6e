#pragma once
#include "models/AppNotification.h"
#include "services/ApiService.h"
#include "services/NotificationSocketService.h"
#include <QCoro/QCoroTask>
#include <QHash>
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
    explicit NotificationProvider(ApiService &api, QObject *parent = nullptr);
    NotificationProvider(ApiService &api, std::unique_ptr<NotificationSocketService> socket, QObject *parent = nullptr);
    ~NotificationProvider() override;

    const QList<AppNotification> &notifications() const { return m_notifications; }
    QVariantList notificationList() const;
    bool isLoading() const { return m_isLoading; }
    int unreadCount() const { return m_unread; }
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

    // Replaces the notification with the same id or adds it, in feed order: active before
    // inactive, newest first. O(log n) comparisons once the feed is in order (the first push
    // after a load or a clear puts it in order).
    void _upsertNotification(const AppNotification &notification);
    void _connectSocket(QString token);
    // Closes the channel; the holder ignores sessions afterwards.
    void dispose();

    NotificationSocketService *socketService() const { return m_socket.get(); }

signals:
    void changed();

private:
    // Where a notification stands in the feed: active first, then newest first; among equals,
    // lower `rank` first. Ranks stand for the order equals had when the feed was last sorted.
    struct FeedKey {
        bool active = true;
        qint64 date = 0; // sortDate() in ms since the epoch: parsed once per notification
        qint64 rank = 0;
        bool operator<(const FeedKey &o) const
        {
            if (active != o.active)
                return active;
            if (date != o.date)
                return date > o.date;
            return rank < o.rank;
        }
    };
    static FeedKey keyOf(const AppNotification &n, qint64 rank);

    void notify() { emit changed(); }
    // A new feed as loaded: server order, a notification listed twice kept once (the first).
    void setFeed(QList<AppNotification> list);
    void sortFeed();
    void applyClear(const QJsonObject &payload);
    void onPushedNotification(const QJsonObject &payload);
    void onSocketConnected();
    void scheduleFetch();

    ApiService &m_api;
    std::unique_ptr<NotificationSocketService> m_socket;
    QList<AppNotification> m_notifications;
    // While m_inOrder: each notification's key (parallel to m_notifications, ascending) and
    // each id's key, so that an id is found by a binary search.
    bool m_inOrder = false;
    QList<FeedKey> m_keys;
    QHash<QString, FeedKey> m_keyOfId;
    qint64 m_firstRank = 0; // ranks handed out before and after all others
    qint64 m_lastRank = 0;
    int m_unread = 0;
    bool m_isLoading = false;
    std::optional<QString> m_boundToken;
    std::optional<QString> m_boundOwnerId;
    // Changes with every binding; answers that belong to an older session are dropped.
    quint64 m_binding = 0;
    bool m_channelWasConnected = false;
    bool m_disposed = false;
};
