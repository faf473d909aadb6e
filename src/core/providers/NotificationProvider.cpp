#include "providers/NotificationProvider.h"
#include "errors/AppException.h"
#include "providers/AuthProvider.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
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

} // namespace

NotificationProvider::NotificationProvider(ApiService &api, QObject *parent)
    : NotificationProvider(api, std::make_unique<NotificationSocketService>(&api), parent)
{
}

NotificationProvider::NotificationProvider(ApiService &api, std::unique_ptr<NotificationSocketService> socket,
                                           QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_socket(socket ? std::move(socket) : std::make_unique<NotificationSocketService>(&api))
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

NotificationProvider::FeedKey NotificationProvider::keyOf(const AppNotification &n, qint64 rank)
{
    return FeedKey{n.isActive, n.sortDate().toMSecsSinceEpoch(), rank};
}

void NotificationProvider::setFeed(QList<AppNotification> list)
{
    QSet<QString> seen;
    seen.reserve(list.size());
    list.removeIf([&](const AppNotification &n) {
        if (seen.contains(n.id))
            return true;
        seen.insert(n.id);
        return false;
    });
    m_notifications = std::move(list);
    m_inOrder = false;
    m_keys.clear();
    m_keyOfId.clear();
    m_unread = int(std::count_if(m_notifications.cbegin(), m_notifications.cend(),
                                 [](const AppNotification &n) { return !n.isRead; }));
}

void NotificationProvider::sortFeed()
{
    // Once per load or clear; each date is turned into a number once, not per comparison.
    QList<QPair<FeedKey, qsizetype>> order;
    order.reserve(m_notifications.size());
    for (qsizetype i = 0; i < m_notifications.size(); ++i)
        order.append({keyOf(m_notifications[i], i), i});
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<AppNotification> sorted;
    sorted.reserve(order.size());
    m_keys.clear();
    m_keys.reserve(order.size());
    m_keyOfId.clear();
    m_keyOfId.reserve(order.size());
    for (qsizetype i = 0; i < order.size(); ++i) {
        FeedKey key = order[i].first;
        key.rank = i;
        sorted.append(m_notifications[order[i].second]);
        m_keys.append(key);
        m_keyOfId.insert(sorted.last().id, key);
    }
    m_notifications = std::move(sorted);
    m_firstRank = 0;
    m_lastRank = order.size();
    m_inOrder = true;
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
        setFeed({});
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
    for (AppNotification &n : m_notifications) {
        if (n.type == type)
            n = n.cleared();
    }
    // Cleared ones keep their places until the next push sorts the feed again.
    m_inOrder = false;
    m_unread = int(std::count_if(m_notifications.cbegin(), m_notifications.cend(),
                                 [](const AppNotification &n) { return !n.isRead; }));
    notify();
}

void NotificationProvider::_upsertNotification(const AppNotification &notification)
{
    if (!m_inOrder) {
        // Replaced where it stands or put in front, then the whole feed sorted (stable: equals
        // keep their order).
        const auto same = std::find_if(m_notifications.begin(), m_notifications.end(),
                                       [&](const AppNotification &n) { return n.id == notification.id; });
        if (same != m_notifications.end()) {
            m_unread += int(same->isRead) - int(notification.isRead);
            *same = notification;
        } else {
            m_unread += int(!notification.isRead);
            m_notifications.prepend(notification);
        }
        sortFeed();
        notify();
        return;
    }
    // The same outcome without the sort: the new key's rank places it among its equals where
    // the stable sort would have.
    const auto known = m_keyOfId.constFind(notification.id);
    FeedKey key = keyOf(notification, 0);
    if (known == m_keyOfId.cend()) {
        key.rank = --m_firstRank; // put in front, before its equals
        m_unread += int(!notification.isRead);
    } else {
        const FeedKey old = *known;
        const qsizetype at = std::lower_bound(m_keys.cbegin(), m_keys.cend(), old) - m_keys.cbegin();
        m_unread += int(m_notifications[at].isRead) - int(notification.isRead);
        key.rank = old.active == key.active && old.date == key.date ? old.rank // stays where it is
            : old < key ? --m_firstRank                                      // was before its new equals
                        : ++m_lastRank;                                      // was after them
        if (key.rank == old.rank) {
            m_notifications[at] = notification;
            notify();
            return;
        }
        m_notifications.removeAt(at);
        m_keys.removeAt(at);
    }
    const qsizetype to = std::lower_bound(m_keys.cbegin(), m_keys.cend(), key) - m_keys.cbegin();
    m_notifications.insert(to, notification);
    m_keys.insert(to, key);
    m_keyOfId.insert(notification.id, key);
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
            setFeed(std::move(list));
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
        setFeed(std::move(list));
        notify();
    }
}

void NotificationProvider::dispose()
{
    m_disposed = true;
    m_socket->disconnect();
}
