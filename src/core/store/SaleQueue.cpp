#include "store/SaleQueue.h"
#include "errors/AppException.h"
#include "format/Amounts.h"
#include "models/SaleDraft.h"
#include "services/ApiPaths.h"
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

const QString kOwner = QStringLiteral("sale_queue");

struct Name {
    QueuedSale::State state;
    const char *text;
};
constexpr Name kStates[] = {
    {QueuedSale::State::Waiting, "waiting"},   {QueuedSale::State::Sending, "sending"},
    {QueuedSale::State::Sent, "sent"},         {QueuedSale::State::NeedsAttention, "attention"},
    {QueuedSale::State::Voided, "voided"},
};

std::optional<QueuedSale::State> stateOf(const QString &text)
{
    for (const Name &n : kStates)
        if (text == QLatin1String(n.text))
            return n.state;
    return std::nullopt;
}

// Rupees as the backend takes them: above 0 and within what a drawer can move.
std::optional<qint64> cashAmount(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d <= 0 || d > 1e10)
        return std::nullopt;
    return Amounts::toPaise(d);
}

// Whole units only: anything else in a stored line is damage, not a sale.
std::optional<qint64> wholeCount(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < 1 || d > 1e9)
        return std::nullopt;
    return qint64(d);
}

} // namespace

QString OfflineSale::refusal(const SaleDraft &sale, bool knownCustomer)
{
    if (sale.creditUsedPaise > 0)
        return kWalletNeedsServer;
    // The backend writes a fraction of a rupee off: only whole rupees are a debt.
    if (sale.totalPaise - sale.paidPaise() >= 100 && !knownCustomer)
        return QStringLiteral("Paying later offline needs a customer from your customer book.");
    return {};
}

QString QueuedSale::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Hold:
        return QStringLiteral("hold");
    case Kind::Completion:
        return QStringLiteral("completion");
    case Kind::ShiftEntry:
        return QStringLiteral("shift_entry");
    case Kind::ShiftClose:
        return QStringLiteral("shift_close");
    case Kind::ShiftOpen:
        return QStringLiteral("shift_open");
    case Kind::Sale:
        break;
    }
    return QStringLiteral("sale");
}

QString QueuedSale::momentKey(Kind kind)
{
    switch (kind) {
    case Kind::ShiftEntry:
        return QStringLiteral("at");
    case Kind::ShiftClose:
        return QStringLiteral("closedAt");
    case Kind::ShiftOpen:
        return QStringLiteral("openedAt");
    default:
        return QStringLiteral("soldAt");
    }
}

QString QueuedSale::stateName(State state)
{
    for (const Name &n : kStates)
        if (n.state == state)
            return QString::fromLatin1(n.text);
    return QStringLiteral("damaged");
}

QHash<QString, qint64> QueuedSale::quantities() const
{
    QHash<QString, qint64> out;
    if (kind == Kind::Hold || isShiftRow() || state == State::Damaged)
        return out;
    for (const QJsonValue &v : body.value(QLatin1String("orderItems")).toArray()) {
        const QJsonObject item = v.toObject();
        out[item.value(QLatin1String("product")).toString()] += wholeCount(item.value(QLatin1String("qty"))).value_or(0);
    }
    return out;
}

bool SaleQueueRows::isReference(const QString &reference)
{
    if (reference.isEmpty() || reference.size() > 200)
        return false;
    for (const QChar c : reference)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    return true;
}

namespace {
// A shift row's body: what the backend takes, and the moment it was made as the stored one.
template<typename Damaged>
QueuedSale readShiftRow(QueuedSale &row, Damaged damaged)
{
    const QJsonValue moment = row.body.value(QueuedSale::momentKey(row.kind));
    if (!moment.isString() || QDateTime::fromString(moment.toString(), Qt::ISODateWithMs) != row.soldAt)
        return damaged(QStringLiteral("the moment it was made does not match"));
    if (row.kind == QueuedSale::Kind::ShiftClose || row.kind == QueuedSale::Kind::ShiftOpen) {
        const QJsonValue counted = row.body.value(row.kind == QueuedSale::Kind::ShiftOpen ? QLatin1String("openingCount")
                                                                                          : QLatin1String("countedCount"));
        if (!counted.isObject())
            return damaged(QStringLiteral("the drawer's count cannot be read"));
        const QJsonObject pieces = counted.toObject();
        // Every member read, or none: a count read with some left out would close the drawer short.
        for (auto it = pieces.begin(); it != pieces.end(); ++it) {
            const double n = it.value().toDouble(-1);
            if (!CashCount::find(it.key()) || !it.value().isDouble() || n < 0 || n > CashCount::kMaxPieces || n != std::floor(n))
                return damaged(QStringLiteral("the drawer's count cannot be read"));
        }
        row.totalPaise = CashCount::fromJson(pieces).totalPaise();
        return row;
    }
    const auto kind = ShiftEntry::kindOf(row.body.value(QLatin1String("kind")).toString());
    if (!kind)
        return damaged(QStringLiteral("unknown kind of shift entry"));
    row.entryKind = *kind;
    if (*kind == ShiftEntry::Kind::NoSale)
        return row;
    const auto amount = cashAmount(row.body.value(QLatin1String("amount")));
    const QJsonValue reason = row.body.value(QLatin1String("reason"));
    if (!amount)
        return damaged(QStringLiteral("the amount cannot be read"));
    if (!reason.isString() || reason.toString().trimmed().isEmpty() || reason.toString().size() > 120)
        return damaged(QStringLiteral("the reason is missing or too long"));
    row.totalPaise = *amount;
    row.reason = reason.toString();
    return row;
}
} // namespace

QueuedSale SaleQueueRows::read(const QueueRow &row)
{
    QueuedSale sale;
    sale.seq = row.seq;
    sale.reference = row.reference;
    sale.heldOrderId = row.heldOrderId;
    sale.invoiceNo = row.invoiceNo;
    sale.message = row.message;
    sale.serverId = row.serverId;
    sale.attempts = int(std::clamp<qint64>(row.attempts, 0, 1000000));
    auto damaged = [&sale](const QString &why) {
        sale.state = QueuedSale::State::Damaged;
        sale.problem = why;
        return sale;
    };
    if (row.kind == QLatin1String("sale"))
        sale.kind = QueuedSale::Kind::Sale;
    else if (row.kind == QLatin1String("hold"))
        sale.kind = QueuedSale::Kind::Hold;
    else if (row.kind == QLatin1String("completion"))
        sale.kind = QueuedSale::Kind::Completion;
    else if (row.kind == QLatin1String("shift_entry"))
        sale.kind = QueuedSale::Kind::ShiftEntry;
    else if (row.kind == QLatin1String("shift_close"))
        sale.kind = QueuedSale::Kind::ShiftClose;
    else if (row.kind == QLatin1String("shift_open"))
        sale.kind = QueuedSale::Kind::ShiftOpen;
    else
        return damaged(QStringLiteral("unknown kind of sale"));
    const std::optional<QueuedSale::State> state = stateOf(row.state);
    if (!state)
        return damaged(QStringLiteral("unknown state"));
    sale.state = *state;
    if (!isReference(row.reference))
        return damaged(QStringLiteral("the sale reference is missing or malformed"));
    if (sale.kind == QueuedSale::Kind::Completion && sale.heldOrderId.trimmed().isEmpty())
        return damaged(QStringLiteral("the held order it completes is missing"));
    if (sale.isShiftRow() && sale.heldOrderId.trimmed().isEmpty())
        return damaged(QStringLiteral("the shift it belongs to is missing"));
    sale.soldAt = QDateTime::fromString(row.soldAt, Qt::ISODateWithMs);
    if (!sale.soldAt.isValid())
        return damaged(sale.isShiftRow() ? QStringLiteral("the moment it was made is missing or malformed")
                                         : QStringLiteral("the moment of sale is missing or malformed"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(row.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return damaged(QStringLiteral("the sale's content cannot be read"));
    sale.body = doc.object();
    if (sale.isShiftRow())
        return readShiftRow(sale, damaged);
    const QJsonValue items = sale.body.value(QLatin1String("orderItems"));
    if (!items.isArray() || items.toArray().isEmpty())
        return damaged(QStringLiteral("the sale has no lines"));
    for (const QJsonValue &v : items.toArray()) {
        const QJsonObject item = v.toObject();
        if (!v.isObject() || !item.value(QLatin1String("product")).isString() || !wholeCount(item.value(QLatin1String("qty"))))
            return damaged(QStringLiteral("a line of the sale cannot be read"));
    }
    const QJsonValue total = sale.body.value(QLatin1String("totalPrice"));
    if (!total.isDouble() || !std::isfinite(total.toDouble()) || std::fabs(total.toDouble()) > 1e12)
        return damaged(QStringLiteral("the sale's total cannot be read"));
    sale.totalPaise = Amounts::toPaise(total.toDouble());
    sale.customerName = sale.body.value(QLatin1String("customerInfo")).toObject().value(QLatin1String("name")).toString();
    return sale;
}

TableSchema SaleQueue::schema()
{
    return {kOwner, 1, [](QSqlDatabase &db, int from) {
        if (from >= 1)
            return true;
        // Columns are plain text and numbers so a damaged row can still be shown and kept.
        return QSqlQuery(db).exec(QStringLiteral(
            "CREATE TABLE sale_queue ("
            " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
            " kind TEXT NOT NULL,"
            " reference TEXT NOT NULL UNIQUE,"
            " held_order_id TEXT,"
            " body BLOB NOT NULL,"
            " invoice_no TEXT,"
            " sold_at TEXT NOT NULL,"
            " state TEXT NOT NULL,"
            " message TEXT,"
            " attempts INTEGER NOT NULL DEFAULT 0,"
            " server_id TEXT,"
            " updated_at TEXT)"));
    }};
}

SaleQueue::SaleQueue(ApiService &api, QObject *parent) : QObject(parent), m_api(api)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { sendAll(); });
}

SaleQueue::~SaleQueue() = default;

void SaleQueue::setDatabase(ShopDatabase *db)
{
    m_db = db;
    ++m_generation;
    m_failedRounds = 0;
    m_retry.stop();
    reload();
    emit changed();
}

void SaleQueue::reload()
{
    m_rows.clear();
    if (!m_db)
        return;
    QSqlQuery q(m_db->db());
    q.setForwardOnly(true);
    // Booked and voided rows stay on disk but need no memory once this run started.
    if (!q.exec(QStringLiteral("SELECT seq, kind, reference, held_order_id, body, invoice_no, sold_at, state, message,"
                               " attempts, server_id FROM sale_queue WHERE state NOT IN ('sent', 'voided') ORDER BY seq"))) {
        qWarning().noquote() << QStringLiteral("Waiting sales not read: ") + q.lastError().text();
        return;
    }
    while (q.next()) {
        QueueRow raw;
        raw.seq = q.value(0).toLongLong();
        raw.kind = q.value(1).toString();
        raw.reference = q.value(2).toString();
        raw.heldOrderId = q.value(3).toString();
        raw.body = q.value(4).toByteArray();
        raw.invoiceNo = q.value(5).toString();
        raw.soldAt = q.value(6).toString();
        raw.state = q.value(7).toString();
        raw.message = q.value(8).toString();
        raw.attempts = q.value(9).toLongLong();
        raw.serverId = q.value(10).toString();
        QueuedSale sale = SaleQueueRows::read(raw);
        if (sale.state == QueuedSale::State::Damaged)
            qWarning().noquote() << QStringLiteral("Waiting sale %1 cannot be read: %2").arg(raw.seq).arg(sale.problem);
        m_rows << sale;
    }
}

bool SaleQueue::enqueue(const Entry &entry, QString *error)
{
    if (!m_db) {
        if (error)
            *error = QStringLiteral("The sale could not be kept on this computer");
        return false;
    }
    if (!SaleQueueRows::isReference(entry.reference)) {
        if (error)
            *error = QStringLiteral("The sale has no reference");
        return false;
    }
    for (const QueuedSale &row : std::as_const(m_rows))
        if (row.reference == entry.reference)
            return true;
    OrderedJson body = entry.body;
    const QString soldAt = entry.soldAt.toString(Qt::ISODateWithMs);
    body.add(QueuedSale::momentKey(entry.kind), soldAt);
    const QByteArray text = body.toJson();
    qint64 seq = 0;
    const bool kept = m_db->transaction(ShopDatabase::Commit::Durable, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        // A reference already on disk (booked or voided, so no longer in memory) is that sale.
        q.prepare(QStringLiteral("INSERT INTO sale_queue (kind, reference, held_order_id, body, invoice_no, sold_at, state, updated_at)"
                                 " VALUES (?, ?, ?, ?, ?, ?, 'waiting', ?) ON CONFLICT(reference) DO NOTHING"));
        q.addBindValue(QueuedSale::kindName(entry.kind));
        q.addBindValue(entry.reference);
        q.addBindValue(entry.heldOrderId);
        q.addBindValue(text);
        q.addBindValue(entry.invoiceNo);
        q.addBindValue(soldAt);
        q.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        seq = q.numRowsAffected() == 1 ? q.lastInsertId().toLongLong() : 0;
        return true;
    }, error);
    if (!kept)
        return false;
    if (seq == 0)
        return true;
    QueueRow raw{seq, QueuedSale::kindName(entry.kind), entry.reference, entry.heldOrderId, text, entry.invoiceNo,
                 soldAt, QStringLiteral("waiting"), QString(), 0, QString()};
    m_rows << SaleQueueRows::read(raw);
    emit changed();
    return true;
}

std::optional<QueuedSale> SaleQueue::row(qint64 seq) const
{
    for (const QueuedSale &r : m_rows)
        if (r.seq == seq)
            return r;
    return std::nullopt;
}

QHash<QString, qint64> SaleQueue::waitingQuantities() const
{
    QHash<QString, qint64> out;
    for (const QueuedSale &r : m_rows) {
        if (r.state == QueuedSale::State::Voided || r.state == QueuedSale::State::Sent)
            continue;
        const QHash<QString, qint64> q = r.quantities();
        for (auto it = q.cbegin(); it != q.cend(); ++it)
            out[it.key()] += it.value();
    }
    return out;
}

int SaleQueue::unsentCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const QueuedSale &r) { return r.unsent(); }));
}

int SaleQueue::unsentShiftCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const QueuedSale &r) { return r.unsent() && r.isShiftRow(); }));
}

int SaleQueue::attentionCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const QueuedSale &r) {
        return r.state == QueuedSale::State::NeedsAttention || r.state == QueuedSale::State::Damaged;
    }));
}

int SaleQueue::leftToSend() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const QueuedSale &r) {
        return r.state == QueuedSale::State::Waiting || r.state == QueuedSale::State::Sending;
    }));
}

bool SaleQueue::setState(qint64 seq, QueuedSale::State state, const QString &message, const QString &serverId,
                         bool countAttempt, ShopDatabase::Commit commit)
{
    if (!m_db)
        return false;
    const bool saved = m_db->transaction(commit, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE sale_queue SET state = ?, message = ?, server_id = ?, attempts = attempts + ?,"
                                 " updated_at = ? WHERE seq = ?"));
        q.addBindValue(QueuedSale::stateName(state));
        q.addBindValue(message);
        q.addBindValue(serverId);
        q.addBindValue(countAttempt ? 1 : 0);
        q.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        q.addBindValue(seq);
        return q.exec() && q.numRowsAffected() == 1;
    });
    if (!saved) {
        qWarning().noquote() << QStringLiteral("Waiting sale %1 not updated").arg(seq);
        return false;
    }
    for (QueuedSale &r : m_rows) {
        if (r.seq == seq) {
            r.state = state;
            r.message = message;
            r.serverId = serverId;
            r.attempts += countAttempt ? 1 : 0;
        }
    }
    return true;
}

void SaleQueue::retarget(const QString &from, const QString &to)
{
    const bool saved = m_db->transaction(ShopDatabase::Commit::Durable, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE sale_queue SET held_order_id = ? WHERE held_order_id = ? AND kind IN ('shift_entry', 'shift_close')"
                                 " AND state NOT IN ('sent', 'voided')"));
        q.addBindValue(to);
        q.addBindValue(from);
        return q.exec();
    });
    if (!saved) {
        qWarning().noquote() << QStringLiteral("Waiting shift rows of %1 not moved to %2").arg(from, to);
        return;
    }
    for (QueuedSale &r : m_rows)
        if ((r.kind == QueuedSale::Kind::ShiftEntry || r.kind == QueuedSale::Kind::ShiftClose) && r.heldOrderId == from)
            r.heldOrderId = to;
}

void SaleQueue::setBackoff(std::chrono::milliseconds first, std::chrono::milliseconds longest)
{
    m_firstBackoff = first;
    m_longestBackoff = longest;
}

std::chrono::milliseconds SaleQueue::nextBackoff() const
{
    auto wait = m_firstBackoff;
    for (int i = 1; i < m_failedRounds && wait < m_longestBackoff; ++i)
        wait *= 2;
    return std::min(wait, m_longestBackoff);
}

void SaleQueue::scheduleRetry()
{
    ++m_failedRounds;
    m_retry.start(nextBackoff());
}

QCoro::Task<void> SaleQueue::sendAll()
{
    if (m_sending || !m_db)
        co_return;
    const QPointer<SaleQueue> self(this);
    const quint64 generation = m_generation;
    m_sending = true;
    m_retry.stop();
    emit changed();
    bool unreachable = false;
    for (;;) {
        auto next = std::find_if(m_rows.cbegin(), m_rows.cend(), [](const QueuedSale &r) {
            return r.state == QueuedSale::State::Waiting || r.state == QueuedSale::State::Sending;
        });
        if (next == m_rows.cend())
            break;
        const QueuedSale sale = *next;
        setState(sale.seq, QueuedSale::State::Sending, sale.message, QString(), true, ShopDatabase::Commit::Normal);
        emit changed();
        const ApiService::Headers headers{{QByteArrayLiteral("Idempotency-Key"), sale.reference.toUtf8()}};
        const OrderedJson body(sale.body);
        QString serverId;
        QString refusal;
        bool retryLater = false;
        try {
            QCoro::Task<QJsonValue> request = sale.kind == QueuedSale::Kind::Completion ? m_api.put(ApiPaths::order(sale.heldOrderId), body, headers)
                : sale.kind == QueuedSale::Kind::ShiftOpen ? m_api.post(QStringLiteral("/shifts"), body, headers)
                : sale.kind == QueuedSale::Kind::ShiftEntry ? m_api.post(ApiPaths::shift(sale.heldOrderId, "/entries"), body, headers)
                : sale.kind == QueuedSale::Kind::ShiftClose ? m_api.post(ApiPaths::shift(sale.heldOrderId, "/close"), body, headers)
                                                            : m_api.post(QStringLiteral("/orders"), body, headers);
            const QJsonValue answer = co_await std::move(request);
            serverId = answer.toObject().value(QLatin1String("_id")).toString();
        } catch (const ApiException &e) {
            // The reference was booked under another body (the first attempt's answer was lost
            // before this row was written): the order it booked is this sale.
            const QJsonObject booked = e.body().toObject().value(QLatin1String("order")).toObject();
            if (e.status() == 422 && booked.value(QLatin1String("_id")).isString())
                serverId = booked.value(QLatin1String("_id")).toString();
            else if (e.status() >= 400 && e.status() < 500)
                refusal = e.message().isEmpty() ? QStringLiteral("Refused by the server (%1)").arg(e.status()) : e.message();
            else
                retryLater = true; // no status: an answer that could not be read; the reference makes a resend safe
        } catch (const UnauthorizedException &) {
            retryLater = true; // the session ends; the row waits for the next sign-in of this shop
        } catch (const std::exception &) {
            retryLater = true; // network failure, time-out, 5xx
        }
        if (!self)
            co_return;
        if (generation != m_generation) {
            m_sending = false;
            emit changed();
            co_return;
        }
        if (retryLater) {
            setState(sale.seq, QueuedSale::State::Waiting, sale.message, QString(), false, ShopDatabase::Commit::Normal);
            unreachable = true;
            break;
        }
        if (!refusal.isEmpty()) {
            setState(sale.seq, QueuedSale::State::NeedsAttention, refusal, QString(), false, ShopDatabase::Commit::Durable);
        } else {
            setState(sale.seq, QueuedSale::State::Sent, QString(), serverId, false, ShopDatabase::Commit::Durable);
            // The rows made on a shift opened offline go to the id the backend gave it.
            if (sale.kind == QueuedSale::Kind::ShiftOpen && !serverId.isEmpty())
                retarget(sale.heldOrderId, serverId);
            emit booked(sale.seq, serverId);
        }
        m_failedRounds = 0;
        emit changed();
    }
    m_sending = false;
    if (unreachable)
        scheduleRetry();
    // Booked rows leave memory; they stay on disk.
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [](const QueuedSale &r) { return r.state == QueuedSale::State::Sent; }),
                 m_rows.end());
    emit changed();
}

bool SaleQueue::sendAgain(qint64 seq)
{
    const std::optional<QueuedSale> r = row(seq);
    if (!r || (r->state != QueuedSale::State::NeedsAttention))
        return false;
    if (!setState(seq, QueuedSale::State::Waiting, QString(), QString(), false, ShopDatabase::Commit::Durable))
        return false;
    emit changed();
    sendAll();
    return true;
}

bool SaleQueue::voidSale(qint64 seq)
{
    const std::optional<QueuedSale> r = row(seq);
    if (!r || (r->state != QueuedSale::State::NeedsAttention && r->state != QueuedSale::State::Damaged))
        return false;
    const QString note = r->state == QueuedSale::State::Damaged ? r->problem : r->message;
    // A damaged row keeps its stored content; only its state changes.
    if (!setState(seq, QueuedSale::State::Voided, note, QString(), false, ShopDatabase::Commit::Durable))
        return false;
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [seq](const QueuedSale &x) { return x.seq == seq; }), m_rows.end());
    emit changed();
    return true;
}
