#pragma once
#include "lists/ListModelBase.h"
#include "lists/RecordRows.h"
#include "platform/Platform.h"

#include <QJsonArray>
#include <functional>
#include <optional>

class OrderProvider;

// The filters of one orders listing, as OrderProvider::getAllOrders takes them.
struct OrderQuery {
    std::optional<QString> customerPhone;
    std::optional<QString> endDate;
    QString paymentMethod;
    std::optional<QString> startDate;
    QString status;
};

// The sales register's orders. OrderProvider keeps no orders of its own, so this model holds the
// list the orders screen loads through it; a reload that answers with the same orders changes
// only what changed.
class OrderListModel : public ListModelBase {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        ShortNumberRole,       // "#1a2b3c4d"
        StatusKeyRole,         // lower-cased, for the badge's colour
        StatusTextRole,        // upper-cased
        PaymentStatusKeyRole,  // lower-cased
        PaymentStatusTextRole, // "PARTIAL PAID", "UNPAID", ...
        PaymentMethodRole,
        IsCashRole,
        CustomerNameRole,      // "Walk-in" without one
        CustomerPhoneRole,
        TimeTextRole,          // "Jan 05, 2025 • 02:30 PM" in the zone the timestamp carries
        TotalTextRole,         // "₹1250", whole rupees
        ItemsTextRole,         // "3 items"
        CanReturnRole,         // completed, in any letter case
        StatusToneRole,        // the badge's colour name: green, orange, blue, red, grey
        PaymentToneRole,       // green, orange, bluegrey, red
        RecordRole,
    };
    Q_ENUM(Role)

    explicit OrderListModel(OrderProvider *holder, QObject *parent = nullptr);

    // Stands in for missing creation times; the system clock unless set.
    void setClock(const Clock *clock) { m_clock = clock ? clock : &m_systemClock; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Lists the orders through the holder and shows those `keep` accepts (all without it). Only
    // the reload started last is shown.
    QCoro::Task<void> reload(OrderQuery query, std::function<bool(const QJsonObject &)> keep = {});
    void setOrders(const QJsonArray &orders);
    QJsonObject recordAt(int row) const;

    static QString paymentStatusText(const QString &paymentStatus);
    static QString paymentStatusTone(const QString &paymentStatus);

private:
    void clear();

    QPointer<OrderProvider> m_holder;
    QList<RecordRow> m_rows;
    SystemClock m_systemClock;
    const Clock *m_clock = &m_systemClock;
    quint64 m_generation = 0;
};
