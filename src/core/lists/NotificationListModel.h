#pragma once
#include "lists/ListModelBase.h"
#include "models/AppNotification.h"

class NotificationProvider;

// The notification feed in feed order, as the notification cards show it. A notification that
// is updated and re-sorted to the other end of the feed moves; marking one read is a dataChanged.
class NotificationListModel : public ListModelBase {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TypeRole,
        TitleRole,
        MessageRole,
        IsReadRole,
        IsActiveRole,
        TimeTextRole,  // "05 Jan, 02:30 PM" in local time; empty without any date
        ProductsRole,  // summary lines: {label: "P-1 • Tea", levelText: "3/10"}
    };
    Q_ENUM(Role)

    explicit NotificationListModel(NotificationProvider *holder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The time a card shows: last triggered, else updated, else created.
    static QString timeText(const AppNotification &notification);

private:
    void refresh();

    QPointer<NotificationProvider> m_holder;
    QList<AppNotification> m_rows;
};
