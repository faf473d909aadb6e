#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include <QCoro/QCoroTask>
#include <QPointer>

class NotificationListModel;
class NotificationProvider;
Q_MOC_INCLUDE("lists/NotificationListModel.h")

// The notification screen: the feed as cards, marking one or all read, reloading. It never
// loads the feed on opening: the session binding does.
class NotificationScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotificationListModel *cards READ cards NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool showMarkAll READ showMarkAll NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit NotificationScreenModel(QObject *parent = nullptr);
    ~NotificationScreenModel() override;

    void setNotifications(NotificationProvider *feed);

    NotificationListModel *cards() const { return m_cards; }
    bool loading() const;
    // The empty text shows only once nothing is loading.
    bool empty() const;
    bool showMarkAll() const;
    bool busy() const { return m_marking > 0; }

    // Marks an unread card read; read cards do nothing.
    Q_INVOKABLE void markRead(const QString &id) { markReadAsync(id); }
    QCoro::Task<void> markReadAsync(QString id);
    Q_INVOKABLE void markAllRead() { markAllReadAsync(); }
    QCoro::Task<void> markAllReadAsync();
    Q_INVOKABLE void reload() { reloadAsync(); }
    QCoro::Task<void> reloadAsync();

private:
    QPointer<NotificationProvider> m_feed;
    NotificationListModel *m_cards = nullptr;
    int m_marking = 0;
};
