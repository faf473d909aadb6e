#include "providers/NotificationProvider.h"
#include "errors/AppException.h"
#include "providers/AuthProvider.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

QList<AppNotification> notificationsFrom(const QJsonValue &answer)
{
    if (!answer.isArray())
        throw PlainError(QStringLiteral("Expected a list of notifications"));
    QList<AppNotification> list;
    for (const QJsonValue &element : answer.toArray()) {
        if (element.isObject())
            list.append(AppNotification::fromJson(element.toObject()));
    }
    return list;
}

// Active before inactive; within each, newest first.
void sortFeed(QList<AppNotification> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const AppNotification &a, const AppNotification &b) {
        if (a.isActive != b.isActive)
            return a.isActive;
        return a.sortDate() > b.sortDate();
    });
}

} // namespace

NotificationProvider::NotificationProvider(QObject *parent)
    : NotificationProvider(std::make_unique<NotificationSocketService>(), parent)
{
}

NotificationProvider::NotificationProvider(std::unique_ptr<NotificationSocketService> socket, QObject *parent)
    : QObject(parent)
    , m_socket(socket ? std::move(socket) : std::make_unique<NotificationSocketService>())
{
}

NotificationProvider::~NotificationProvider() { m_socket->disconnect(); }

QVariantList NotificationProvider::notificationList() const
{
    QVariantList list;
    for (const AppNotification &n : m_notifications)
        list.append(n.toVariantMap());
    return list;
}

int NotificationProvider::unreadCount() const
{
    return int(std::count_if(m_notifications.cbegin(), m_notifications.cend(),
                             [](const AppNotification &n) { return !n.isRead; }));
}

void NotificationProvider::bindAuth(const AuthProvider *auth)
{
    NotificationSession session;
    if (auth) {
        session.isAuthenticated = auth->isAuthenticated();
        session.token = auth->token();
        session.ownerId = auth->accountOwnerId();
    }
    bindAuth(session);
}

void NotificationProvider::bindAuth(const NotificationSession &session)
{
    if (m_disposed)
        return;
    if (!session.isAuthenticated || !session.token || !session.ownerId) {
        if (!m_boundToken && !m_boundOwnerId && m_notifications.isEmpty())
            return;
        m_boundToken.reset();
        m_boundOwnerId.reset();
        ++m_binding;
        m_notifications.clear();
        m_socket->disconnect();
        QTimer::singleShot(0, this, [this] { notify(); });
        return;
    }
    if (session.token == m_boundToken && session.ownerId == m_boundOwnerId)
        return;
    m_boundToken = session.token;
    m_boundOwnerId = session.ownerId;
    ++m_binding;
    _connectSocket(*session.token);
    scheduleFetch();
}

void NotificationProvider::scheduleFetch()
{
    QTimer::singleShot(0, this, [this] {
        auto task = fetchNotifications(); // runs on by itself; it never fails
        Q_UNUSED(task);
    });
}

void NotificationProvider::_connectSocket(QString token)
{
    m_channelWasConnected = false;
    NotificationSocketService::Handlers handlers;
    handlers.onNotificationUpsert = [this](const QJsonObject &payload) { onPushedNotification(payload); };
    handlers.onNotificationsClear = [this](const QJsonObject &payload) { applyClear(payload); };
    handlers.onConnected = [this] { onSocketConnected(); };
    handlers.onDisconnected = [this] { notify(); };
    m_socket->connect(std::move(token), std::move(handlers));
}

void NotificationProvider::onSocketConnected()
{
    // Pushes sent while the link was down are gone: after a reconnection, catch up from the list.
    if (m_channelWasConnected)
        scheduleFetch();
    m_channelWasConnected = true;
    notify();
}

void NotificationProvider::onPushedNotification(const QJsonObject &payload)
{
    const QJsonValue member = payload.value(QLatin1String("notification"));
    if (!member.isObject())
        return;
    try {
        _upsertNotification(AppNotification::fromJson(member.toObject()));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Notification socket error: %1").arg(errorText(e));
    }
}

void NotificationProvider::applyClear(const QJsonObject &payload)
{
    const QString type = notification_readers::textOrEmpty(payload.value(QLatin1String("type")));
    if (type.isEmpty())
        return;
    QList<AppNotification> list = m_notifications;
    for (AppNotification &n : list) {
        if (n.type == type)
            n = n.cleared();
    }
    m_notifications = list;
    notify();
}

void NotificationProvider::_upsertNotification(const AppNotification &notification)
{
    QList<AppNotification> list = m_notifications;
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const AppNotification &n) { return n.id == notification.id; });
    if (same != list.end())
        *same = notification;
    else
        list.prepend(notification);
    sortFeed(list);
    m_notifications = list;
    notify();
}

QCoro::Task<void> NotificationProvider::fetchNotifications()
{
    if (!m_boundOwnerId)
        co_return;
    QPointer<NotificationProvider> self(this);
    const quint64 binding = m_binding;
    m_isLoading = true;
    notify();
    try {
        const QJsonValue answer = co_await m_api.get(QStringLiteral("/notifications"));
        if (!self)
            co_return;
        QList<AppNotification> list = notificationsFrom(answer);
        if (binding == m_binding)
            m_notifications = list;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qDebug().noquote() << QStringLiteral("Fetch notifications error: %1").arg(errorText(e));
    }
    m_isLoading = false;
    notify();
}

QCoro::Task<void> NotificationProvider::markAsRead(QString id)
{
    QPointer<NotificationProvider> self(this);
    const quint64 binding = m_binding;
    // The id is one path segment, whatever characters it holds.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(id));
    const QJsonValue answer = co_await m_api.put(QStringLiteral("/notifications/%1/read").arg(segment), OrderedJson());
    if (!answer.isObject())
        throw PlainError(QStringLiteral("Expected a notification"));
    const AppNotification updated = AppNotification::fromJson(answer.toObject());
    if (self && binding == m_binding)
        _upsertNotification(updated);
}

QCoro::Task<void> NotificationProvider::markAllAsRead()
{
    QPointer<NotificationProvider> self(this);
    const quint64 binding = m_binding;
    const QJsonValue answer = co_await m_api.put(QStringLiteral("/notifications/read-all"), OrderedJson());
    QList<AppNotification> list = notificationsFrom(answer);
    if (self && binding == m_binding) {
        m_notifications = list;
        notify();
    }
}

void NotificationProvider::dispose()
{
    m_disposed = true;
    m_socket->disconnect();
}
