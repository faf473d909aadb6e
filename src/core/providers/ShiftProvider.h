#pragma once
#include "models/ShiftRecord.h"
#include "services/LocalShiftStore.h"
#include "services/OrderedJson.h"
#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <optional>

class ApiService;
class AuthProvider;
class Clock;
class SaleQueue;
struct QueuedSale;

// The signed-in user's cash shift on this till: opened with a counted float, cash in and out
// and no-sale openings while it runs, closed with the drawer counted again. Kept on the backend;
// a backend without shifts (404/405, or an answer of another shape) gets them kept on this
// machine instead, with the figures worked out here from the sales this till booked.
// When the backend keeps the shift but cannot be reached, cash in and out, no-sale openings
// and the close go into the sale queue and are sent with the sales, in the order made.
class ShiftProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasOpenShift READ hasOpenShift NOTIFY changed)
    Q_PROPERTY(bool keptOnThisMachine READ keptOnThisMachine NOTIFY changed)
public:
    struct User {
        QString id;
        QString name;
        QString shopId;
        bool owner = false;
    };

    ShiftProvider(ApiService &api, QString storePath, Clock *clock = nullptr, QObject *parent = nullptr);

    // Follows the signed-in user; a change of user forgets the current shift.
    void bindAuth(AuthProvider *auth);
    // Where entries and closes wait while the backend cannot be reached (null: they fail).
    void setSaleQueue(SaleQueue *queue);
    void setUser(std::optional<User> user);
    std::optional<User> user() const { return m_user; }

    bool loading() const { return m_loading; }
    bool hasOpenShift() const { return m_current.has_value(); }
    std::optional<ShiftRecord> current() const { return m_current; }
    // The backend keeps no shifts: they live on this machine.
    bool keptOnThisMachine() const { return m_support == Support::Missing || (m_current && m_current->local); }

    // The user's open shift, from the backend (or this machine).
    QCoro::Task<void> refresh();
    QCoro::Task<ShiftRecord> open(QString till, CashCount count);
    // Cash in or out (amount above 0, a reason of at most 120 characters) or a no-sale opening,
    // on the open shift. Returns the shift with its figures as they stand now.
    QCoro::Task<ShiftRecord> addEntry(ShiftEntry::Kind kind, qint64 amountPaise, QString reason);
    // One shift as it stands now (kept here, or the backend's with what this till queued for it).
    QCoro::Task<ShiftRecord> fetch(QString shiftId);
    // Closes a shift with the drawer's count: the user's own, or any of the shop's for the owner.
    QCoro::Task<ShiftRecord> close(QString shiftId, CashCount counted);
    // Shifts opened on those days (local days), newest first: every one of the shop's for the
    // owner, a cashier's own otherwise. Shifts kept on this machine are listed with them.
    QCoro::Task<QList<ShiftRecord>> list(QDate from, QDate to);

    static constexpr int kMaxReason = 120;

public slots:
    // The drawer was opened without a sale: an entry on the open shift (none open: nothing).
    void recordNoSale();
    // A sale or return this till booked: counted in a shift kept on this machine (a backend
    // that keeps shifts counts its own).
    void recordSale(const QJsonObject &order);
    void recordReturn(const QJsonObject &order);

signals:
    void changed();

private:
    enum class Support { Unknown, Present, Missing };
    QCoro::Task<bool> backendKeepsShifts();
    LocalShiftStore::Kept *kept(const QString &id);
    LocalShiftStore::Kept *keptOpenOfUser();
    ShiftRecord withFigures(const LocalShiftStore::Kept &k) const;
    void saveStore();
    QDateTime now() const;
    QCoro::Task<void> noSaleAsync();
    ShiftRecord openLocally(const QString &till, const CashCount &count);
    QCoro::Task<QJsonValue> postOnce(QString path, OrderedJson body);
    QByteArray keyFor(const QString &path, const OrderedJson &body);
    // Notes whose shift a backend record is: a cashier's close goes out for their own only.
    ShiftRecord seen(const ShiftRecord &shift);
    void setCurrent(std::optional<ShiftRecord> shift);
    // The backend's record with what this till queued for it since: the entries as made
    // (pending) and their cash; none when its close waits in the queue.
    std::optional<ShiftRecord> withQueued(std::optional<ShiftRecord> shift) const;
    const ShiftReport &figuresOf(const QueuedSale &row) const;
    // Keeps the backend's shift as last known on disk (or forgets it when none is open).
    void rememberKnown();
    // The same for a shift shown in a list: one whose close waits is shown closed, not sent yet.
    ShiftRecord asQueued(const ShiftRecord &shift) const;
    bool canQueue() const;
    bool waitingOpening(const QString &shiftId) const;
    // Rows wait in the queue: what this till does to a shift now goes behind them.
    bool queueAhead() const;
    // Writes the request into the queue under the key it went (or would have gone) under.
    void keep(int kind, const QString &shiftId, const QString &path, const OrderedJson &body);
    void booked(qint64 seq);

    ApiService &m_api;
    LocalShiftStore m_store;
    Clock *m_clock;
    QPointer<AuthProvider> m_auth;
    std::optional<User> m_user;
    QPointer<SaleQueue> m_queue;
    std::optional<ShiftRecord> m_known;   // as the backend (or this machine) last had it
    std::optional<ShiftRecord> m_current; // m_known with the queued entries
    QHash<QString, ShiftRecord> m_seen;   // backend shifts by id, as last answered
    QHash<QByteArray, QByteArray> m_retryKeys; // request → the key it went under, until answered
    mutable QHash<QString, ShiftReport> m_saleFigures; // a queued sale's reference → its own figures
    Support m_support = Support::Unknown;
    bool m_loading = false;
};
