#include "NotificationScreenModel.h"
#include "errors/AppException.h"
#include "lists/NotificationListModel.h"
#include "providers/NotificationProvider.h"

#include <QDebug>

NotificationScreenModel::NotificationScreenModel(QObject *parent) : ScreenModel(parent) {}
NotificationScreenModel::~NotificationScreenModel() = default;

void NotificationScreenModel::setNotifications(NotificationProvider *feed)
{
    if (m_feed)
        disconnect(m_feed, nullptr, this, nullptr);
    m_feed = feed;
    delete m_cards;
    m_cards = feed ? new NotificationListModel(feed, this) : nullptr;
    if (feed)
        connect(feed, &NotificationProvider::changed, this, &ScreenModel::changed);
    emit changed();
}

bool NotificationScreenModel::loading() const { return m_feed && m_feed->isLoading(); }
bool NotificationScreenModel::empty() const { return !loading() && (!m_feed || m_feed->notifications().isEmpty()); }
bool NotificationScreenModel::showMarkAll() const { return m_feed && m_feed->unreadCount() > 0; }

// Failures of marking and reloading are not shown here: the feed keeps what it had and the
// card stays unread, which is what the user sees.
QCoro::Task<void> NotificationScreenModel::markReadAsync(QString id)
{
    if (!m_feed)
        co_return;
    const auto &list = m_feed->notifications();
    const auto it = std::find_if(list.begin(), list.end(), [&](const AppNotification &n) { return n.id == id; });
    if (it == list.end() || it->isRead)
        co_return;
    QPointer<NotificationScreenModel> self(this);
    QPointer<NotificationProvider> feed(m_feed);
    ++m_marking;
    emit changed();
    try {
        co_await feed->markAsRead(id);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Mark notification read error: ") + errorText(e);
    }
    if (!self)
        co_return;
    --m_marking;
    emit changed();
}

QCoro::Task<void> NotificationScreenModel::markAllReadAsync()
{
    if (!m_feed || !showMarkAll())
        co_return;
    QPointer<NotificationScreenModel> self(this);
    QPointer<NotificationProvider> feed(m_feed);
    ++m_marking;
    emit changed();
    try {
        co_await feed->markAllAsRead();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Mark all notifications read error: ") + errorText(e);
    }
    if (!self)
        co_return;
    --m_marking;
    emit changed();
}

QCoro::Task<void> NotificationScreenModel::reloadAsync()
{
    if (!m_feed || m_feed->isLoading())
        co_return;
    QPointer<NotificationProvider> feed(m_feed);
    co_await feed->fetchNotifications();
}
