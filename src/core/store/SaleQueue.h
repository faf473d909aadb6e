#pragma once
// Sales the till made while the backend could not be reached, kept on disk until it books them.
#include "models/ShiftRecord.h"
#include "services/ApiService.h"
#include "store/ShopDatabase.h"
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

// One row of the queue as read back from disk.
struct QueuedSale {
    // What the row sends: a new sale (POST /orders), a parked cart (POST /orders, "hold"),
    // the completion of a cart held on the backend (PUT /orders/<id>), or a shift's cash
    // entry (POST /shifts/<id>/entries) or close (POST /shifts/<id>/close) made meanwhile, or
    // a shift opened meanwhile (POST /shifts, under an id of this till's until it is booked):
    // they go in the order they were made, so a close's figures hold the sales before it.
    enum class Kind { Sale, Hold, Completion, ShiftEntry, ShiftClose, ShiftOpen };
    enum class State {
        Waiting,        // not booked yet; sent when the backend answers
        Sending,        // on its way (a row found so after a crash is sent again, under its reference)
        Sent,           // booked; serverId is the order's id
        NeedsAttention, // refused by the backend: message says why; kept until the owner decides
        Voided,         // the owner gave it up; kept on disk for the record
        Damaged,        // the row could not be read: problem says why; kept, never sent
    };

    qint64 seq = 0;
    Kind kind = Kind::Sale;
    QString reference; // the Idempotency-Key every attempt carries
    QString heldOrderId; // the held order a completion completes; a shift row's shift
    QJsonObject body;
    QString invoiceNo;
    QDateTime soldAt; // when it was made (a shift row's too)
    State state = State::Waiting;
    QString message;
    int attempts = 0;
    QString serverId;
    QString problem;
    qint64 totalPaise = 0; // a sale's total; a cash entry's amount; a close's or opening's count
    QString customerName;
    ShiftEntry::Kind entryKind = ShiftEntry::Kind::CashIn; // of a shift entry row
    QString reason;                                       // of a shift entry row

    bool isShiftRow() const { return kind == Kind::ShiftEntry || kind == Kind::ShiftClose || kind == Kind::ShiftOpen; }
    QString shiftId() const { return isShiftRow() ? heldOrderId : QString(); }
    // Units per product this row takes from stock (holds and shift rows take none).
    QHash<QString, qint64> quantities() const;
    bool unsent() const { return state == State::Waiting || state == State::Sending || state == State::NeedsAttention || state == State::Damaged; }
    static QString kindName(Kind kind);
    static QString stateName(State state);
    // The body's member that says when the row was made: soldAt, at or closedAt.
    static QString momentKey(Kind kind);
};

// The columns of a row as stored; everything in them is outside input.
struct QueueRow {
    qint64 seq = 0;
    QString kind;
    QString reference;
    QString heldOrderId;
    QByteArray body;
    QString invoiceNo;
    QString soldAt;
    QString state;
    QString message;
    qint64 attempts = 0;
    QString serverId;
};

namespace SaleQueueRows {
// Reads a stored row. Never throws: a row that does not make sense comes back Damaged with
// the reason, so it stays on screen and on disk and the others go on.
QueuedSale read(const QueueRow &row);
// 1–200 visible ASCII characters, as the backend takes an Idempotency-Key.
bool isReference(const QString &reference);
}

struct SaleDraft;
// What may be sold while the backend cannot be reached.
namespace OfflineSale {
// Why this sale cannot be kept for later; empty when it can. Wallet credit needs its balance
// checked by the backend; a balance left to pay later needs a customer from the book (the
// debt is booked on them when the sale is sent).
QString refusal(const SaleDraft &sale, bool knownCustomer);
inline const QString kReturnNeedsServer = QStringLiteral(
    "A return needs the server, which cannot be reached now. Try again when the connection is back.");
inline const QString kWalletNeedsServer = QStringLiteral(
    "Using wallet credit needs the server, which cannot be reached now. Turn the wallet off to keep this sale for later.");
}

class SaleQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(int unsentCount READ unsentCount NOTIFY changed)
    Q_PROPERTY(int attentionCount READ attentionCount NOTIFY changed)
    Q_PROPERTY(bool sending READ isSending NOTIFY changed)
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
public:
    static TableSchema schema();

    explicit SaleQueue(ApiService &api, QObject *parent = nullptr);
    ~SaleQueue() override;

    // The shop's database (null: none, e.g. signed out). Reads every row.
    void setDatabase(ShopDatabase *db);
    bool isOpen() const { return m_db != nullptr; }

    // A sale (or shift row) to keep. The body is sent as it is, with its moment added
    // (`soldAt`; a shift entry's `at`, a close's `closedAt`); heldOrderId carries a shift row's shift.
    struct Entry {
        QueuedSale::Kind kind = QueuedSale::Kind::Sale;
        QString reference;
        QString heldOrderId;
        OrderedJson body;
        QString invoiceNo;
        QDateTime soldAt;
    };
    // Writes the sale in one durable transaction; true once it is on disk. A reference already
    // queued is not written twice (true: it is kept already).
    bool enqueue(const Entry &entry, QString *error = nullptr);

    QList<QueuedSale> rows() const { return m_rows; }
    std::optional<QueuedSale> row(qint64 seq) const;
    // Units per product of the sales that left the shop and are not booked yet (waiting,
    // being sent, needing attention): the till takes them off the backend's stock figures.
    QHash<QString, qint64> waitingQuantities() const;
    int unsentCount() const;
    // Of those, the shift rows (cash in and out, no-sale openings, opening and close).
    int unsentShiftCount() const;
    int attentionCount() const;
    // Rows still to go in this round of sending (waiting or being sent).
    int leftToSend() const;
    bool isSending() const { return m_sending; }

    // Sends every waiting row in order, one at a time; stops at the first that cannot reach
    // the backend and tries again after the back-off.
    QCoro::Task<void> sendAll();
    // A refused or damaged row: back to waiting and sent again now.
    bool sendAgain(qint64 seq);
    // Gives a refused or damaged row up (after the owner said so); it stays on disk as voided.
    bool voidSale(qint64 seq);

    // The wait after the first failed round, doubling up to `longest`.
    void setBackoff(std::chrono::milliseconds first, std::chrono::milliseconds longest);
    std::chrono::milliseconds nextBackoff() const;

signals:
    void changed();
    // A row was booked (the till refreshes its stock figures).
    void booked(qint64 seq, QString serverId);

private:
    void reload();
    bool setState(qint64 seq, QueuedSale::State state, const QString &message, const QString &serverId,
                  bool countAttempt, ShopDatabase::Commit commit);
    void scheduleRetry();
    void retarget(const QString &from, const QString &to);

    ApiService &m_api;
    ShopDatabase *m_db = nullptr;
    QList<QueuedSale> m_rows;
    bool m_sending = false;
    int m_failedRounds = 0;
    std::chrono::milliseconds m_firstBackoff{2000};
    std::chrono::milliseconds m_longestBackoff{60000};
    QTimer m_retry;
    // Bumped on every database change: a round started on another shop's file stops.
    quint64 m_generation = 0;
};
