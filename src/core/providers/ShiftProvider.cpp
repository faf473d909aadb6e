#include "providers/ShiftProvider.h"
#include "errors/AppException.h"
#include "format/Amounts.h"
#include "models/ShiftFigures.h"
#include "platform/Platform.h"
#include "providers/AuthProvider.h"
#include "providers/BusyGuard.h"
#include "services/ApiPaths.h"
#include "services/ApiService.h"
#include "store/SaleQueue.h"

#include <QDebug>
#include <QJsonArray>
#include <QUrl>
#include <QUuid>
#include <algorithm>

namespace {
ShiftRecord recordOf(const QJsonValue &answer)
{
    auto s = ShiftRecord::fromJson(answer.toObject());
    if (!s)
        throw ApiException(QStringLiteral("The server answered a shift without an id"));
    return *s;
}

bool sameId(const QJsonValue &a, const QJsonObject &b)
{
    const QString id = b.value(QLatin1String("_id")).toString();
    return !id.isEmpty() && a.toObject().value(QLatin1String("_id")).toString() == id;
}

void addOnce(QJsonArray &list, const QJsonObject &order)
{
    for (const QJsonValue &v : std::as_const(list))
        if (sameId(v, order))
            return;
    list.append(order);
}

// An entry the backend does not have yet, counted into the figures shown.
void addEntryTo(ShiftRecord &shift, const ShiftEntry &e)
{
    shift.entries.append(e);
    switch (e.kind) {
    case ShiftEntry::Kind::CashIn:
        shift.report.cashIn += e.amountPaise;
        shift.report.expectedCash += e.amountPaise;
        break;
    case ShiftEntry::Kind::CashOut:
        shift.report.cashOut += e.amountPaise;
        shift.report.expectedCash -= e.amountPaise;
        break;
    case ShiftEntry::Kind::NoSale:
        ++shift.report.noSales;
        break;
    }
}

// A row not booked yet, nor given up, nor unreadable. Refused rows count: they wait for the
// owner's word, not for the backend.
bool stillWaiting(const QueuedSale &row)
{
    return row.state != QueuedSale::State::Damaged && row.state != QueuedSale::State::Sent
           && row.state != QueuedSale::State::Voided;
}

// A sale this till keeps until the backend books it counts in the shift it was made in, as
// the backend will count it then: the drawer already holds its cash.
bool countsIn(const QueuedSale &row, const ShiftRecord &shift)
{
    return (row.kind == QueuedSale::Kind::Sale || row.kind == QueuedSale::Kind::Completion) && shift.open
           && row.soldAt >= shift.openedAt;
}

// The figures of one queued sale alone: no float, no entries.
ShiftReport saleFigures(const QueuedSale &row)
{
    return ShiftFigures::report(ShiftRecord(), QJsonArray{row.body}, {}, row.soldAt);
}

void addSaleTo(ShiftRecord &shift, const ShiftReport &s)
{
    ShiftReport &r = shift.report;
    r.sales += s.sales;
    r.salesTotal = Amounts::cappedSum(r.salesTotal, s.salesTotal);
    r.discounts = Amounts::cappedSum(r.discounts, s.discounts);
    for (auto it = s.byMethod.cbegin(); it != s.byMethod.cend(); ++it)
        r.byMethod[it.key()] = Amounts::cappedSum(r.byMethod.value(it.key()), it.value());
    r.cashTaken = Amounts::cappedSum(r.cashTaken, s.cashTaken);
    r.changeGiven = Amounts::cappedSum(r.changeGiven, s.changeGiven);
    r.expectedCash = Amounts::cappedSum(r.expectedCash, s.expectedCash);
    QMap<double, TaxAtRate> rates;
    for (const TaxAtRate &t : r.taxByRate + s.taxByRate) {
        TaxAtRate &sum = rates[t.rate];
        sum.rate = t.rate;
        sum.taxablePaise = Amounts::cappedSum(sum.taxablePaise, t.taxablePaise);
        sum.taxPaise = Amounts::cappedSum(sum.taxPaise, t.taxPaise);
    }
    r.taxByRate = rates.values();
}

ShiftEntry entryOf(const QueuedSale &row)
{
    return {QStringLiteral("queued-%1").arg(row.seq), row.entryKind, row.totalPaise, row.reason, row.soldAt, QString(), true};
}

const QString kOpenNeedsServer = QStringLiteral(
    "Opening a shift needs the server, which cannot be reached now. Try again when the connection is back.");
} // namespace

ShiftProvider::ShiftProvider(ApiService &api, QString storePath, Clock *clock, QObject *parent)
    : QObject(parent), m_api(api), m_store(std::move(storePath)), m_clock(clock)
{
}

QCoro::Task<QJsonValue> ShiftProvider::postOnce(QString path, OrderedJson body)
{
    // The same request sent again after a lost answer goes under the same Idempotency-Key, so
    // the backend answers the first booking: a cash-out whose answer never came is not paid twice.
    const QByteArray request = path.toUtf8() + ' ' + body.toJson();
    const QByteArray key = keyFor(path, body);
    const ApiService::Headers headers{{QByteArrayLiteral("Idempotency-Key"), key}};
    const QPointer<ShiftProvider> self(this);
    try {
        QJsonValue answer = co_await m_api.post(path, body, headers);
        if (self)
            m_retryKeys.remove(request);
        co_return answer;
    } catch (const ApiException &e) {
        // Refused (4xx): the backend stored nothing, a corrected request goes under a new key.
        // Anything else (no answer, a cut or empty one, 5xx) may have been booked: the key stays.
        if (self && e.status() >= 400 && e.status() < 500)
            m_retryKeys.remove(request);
        throw;
    }
}

QByteArray ShiftProvider::keyFor(const QString &path, const OrderedJson &body)
{
    const QByteArray request = path.toUtf8() + ' ' + body.toJson();
    QByteArray key = m_retryKeys.value(request);
    if (key.isEmpty()) {
        key = QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
        m_retryKeys.insert(request, key);
    }
    return key;
}

ShiftRecord ShiftProvider::seen(const ShiftRecord &shift)
{
    m_seen.insert(shift.id, shift);
    return shift;
}

void ShiftProvider::setSaleQueue(SaleQueue *queue)
{
    if (m_queue)
        disconnect(m_queue, nullptr, this, nullptr);
    m_queue = queue;
    if (queue) {
        connect(queue, &SaleQueue::booked, this, [this](qint64 seq) { booked(seq); });
        connect(queue, &SaleQueue::changed, this, [this] {
            if (m_known && !m_known->local) {
                m_current = withQueued(m_known);
                emit changed();
            }
        });
    }
    setCurrent(m_known);
    emit changed();
}

void ShiftProvider::setCurrent(std::optional<ShiftRecord> shift)
{
    m_known = std::move(shift);
    m_current = withQueued(m_known);
    rememberKnown();
}

void ShiftProvider::rememberKnown()
{
    if (!m_user || (m_known && m_known->local))
        return;
    if (!m_store.setLastSeen(m_user->shopId, m_user->id, m_known))
        return;
    const QString error = m_store.save();
    if (!error.isEmpty())
        qWarning().noquote() << "Shift store Error: the last known shift not kept:" << error;
}

std::optional<ShiftRecord> ShiftProvider::withQueued(std::optional<ShiftRecord> shift) const
{
    if (!shift || shift->local || !m_queue)
        return shift;
    for (const QueuedSale &row : m_queue->rows()) {
        if (row.shiftId() != shift->id || !stillWaiting(row))
            continue;
        if (row.kind == QueuedSale::Kind::ShiftClose)
            return std::nullopt;
        if (row.kind == QueuedSale::Kind::ShiftEntry)
            addEntryTo(*shift, entryOf(row));
    }
    for (const QueuedSale &row : m_queue->rows())
        if (countsIn(row, *shift) && stillWaiting(row))
            addSaleTo(*shift, figuresOf(row));
    return shift;
}

// A row the backend took: its entry is in the backend's record now, as the next refresh has it.
void ShiftProvider::booked(qint64 seq)
{
    const std::optional<QueuedSale> row = m_queue ? m_queue->row(seq) : std::nullopt;
    if (row && m_known && !m_known->local && countsIn(*row, *m_known)) {
        // The backend counts it now; the record this till last read does not have it yet.
        addSaleTo(*m_known, figuresOf(*row));
        m_saleFigures.remove(row->reference);
        setCurrent(m_known);
        emit changed();
        return;
    }
    if (!row || !row->isShiftRow())
        return;
    if (row->kind == QueuedSale::Kind::ShiftOpen && !row->serverId.isEmpty()) {
        // The backend's id from now on (the queue moved the rows behind it there too).
        const QString id = row->serverId;
        ShiftRecord s = m_seen.take(row->shiftId());
        if (m_known && m_known->id == row->shiftId()) {
            m_known->id = id;
            m_known->pending = false;
        }
        if (!s.id.isEmpty()) {
            s.id = id;
            m_seen.insert(id, s);
        }
    } else if (m_known && m_known->id == row->shiftId() && !m_known->local) {
        if (row->kind == QueuedSale::Kind::ShiftClose) {
            m_known.reset();
        } else {
            ShiftEntry e = entryOf(*row);
            e.pending = false;
            addEntryTo(*m_known, e);
        }
    }
    setCurrent(m_known);
    emit changed();
}

const ShiftReport &ShiftProvider::figuresOf(const QueuedSale &row) const
{
    // A queued row never changes: its figures are worked out once, not on every change of the
    // queue while a round sends (that would be every row again for each row sent).
    auto it = m_saleFigures.find(row.reference);
    if (it == m_saleFigures.end())
        it = m_saleFigures.insert(row.reference, saleFigures(row));
    return *it;
}

bool ShiftProvider::waitingOpening(const QString &shiftId) const
{
    if (!m_queue)
        return false;
    for (const QueuedSale &row : m_queue->rows())
        if (row.kind == QueuedSale::Kind::ShiftOpen && row.shiftId() == shiftId && row.state != QueuedSale::State::Voided)
            return true;
    return false;
}

bool ShiftProvider::canQueue() const
{
    return m_queue && m_queue->isOpen();
}

bool ShiftProvider::queueAhead() const
{
    return canQueue() && m_queue->leftToSend() > 0;
}

void ShiftProvider::keep(int kind, const QString &shiftId, const QString &path, const OrderedJson &body)
{
    const QByteArray key = keyFor(path, body);
    QString error;
    if (!m_queue->enqueue({QueuedSale::Kind(kind), QString::fromUtf8(key), shiftId, body, QString(), now()}, &error))
        throw PlainError(QStringLiteral("Could not keep it on this computer: ") + error);
    // The queue sends it under this key from now on.
    m_retryKeys.remove(path.toUtf8() + ' ' + body.toJson());
    qDebug().noquote() << "[Shifts] the server cannot be reached:" << QueuedSale::kindName(QueuedSale::Kind(kind)) << "kept with the waiting sales";
}

QDateTime ShiftProvider::now() const
{
    return m_clock ? m_clock->now() : QDateTime::currentDateTime();
}

void ShiftProvider::bindAuth(AuthProvider *auth)
{
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    const auto follow = [this] {
        std::optional<User> u;
        if (m_auth && m_auth->isAuthenticated() && m_auth->userId()) {
            const QJsonObject record = m_auth->user().value_or(QJsonObject());
            u = User{*m_auth->userId(), record.value(QLatin1String("name")).toString(),
                     m_auth->accountOwnerId().value_or(*m_auth->userId()), m_auth->isAdmin()};
        }
        setUser(u);
    };
    if (auth)
        connect(auth, &AuthProvider::changed, this, follow);
    follow();
}

void ShiftProvider::setUser(std::optional<User> user)
{
    const bool same = user.has_value() == m_user.has_value() && (!user || (user->id == m_user->id && user->owner == m_user->owner));
    m_user = std::move(user);
    if (same)
        return;
    // Forgotten for this run only: what is remembered on disk is the user's, for their next start.
    m_known.reset();
    m_current.reset();
    m_seen.clear();
    m_support = Support::Unknown;
    emit changed();
}

LocalShiftStore::Kept *ShiftProvider::kept(const QString &id)
{
    for (auto &k : m_store.shifts())
        if (k.shift.id == id)
            return &k;
    return nullptr;
}

LocalShiftStore::Kept *ShiftProvider::keptOpenOfUser()
{
    if (!m_user)
        return nullptr;
    for (auto &k : m_store.shifts())
        if (k.shift.open && k.shift.userId == m_user->id && k.shopId == m_user->shopId)
            return &k;
    return nullptr;
}

ShiftRecord ShiftProvider::withFigures(const LocalShiftStore::Kept &k) const
{
    ShiftRecord s = k.shift;
    s.local = true;
    // A closed shift keeps the report of its close; an open one's runs up to now.
    if (s.open)
        s.report = ShiftFigures::report(s, k.sales, k.returns, now());
    return s;
}

void ShiftProvider::saveStore()
{
    const QString error = m_store.save();
    if (!error.isEmpty())
        throw PlainError(QStringLiteral("Could not keep the shift on this machine: ") + error);
}

QCoro::Task<bool> ShiftProvider::backendKeepsShifts()
{
    if (m_support != Support::Unknown)
        co_return m_support == Support::Present;
    const QString today = now().date().toString(Qt::ISODate);
    try {
        const QJsonValue answer = co_await m_api.get(QStringLiteral("/shifts?from=%1&to=%1").arg(today));
        m_support = answer.isArray() ? Support::Present : Support::Missing;
    } catch (const ApiException &e) {
        if (e.status() != 404 && e.status() != 405)
            throw;
        m_support = Support::Missing;
    }
    if (m_support == Support::Missing)
        qDebug().noquote() << "[Shifts] the backend keeps no shifts: kept on this machine";
    co_return m_support == Support::Present;
}

QCoro::Task<void> ShiftProvider::refresh()
{
    BusyGuard busy(this, m_loading, [this] { emit changed(); });
    if (!m_user) {
        setCurrent(std::nullopt);
        co_return;
    }
    // An open shift kept here stays here until it is closed, whatever the backend learns.
    if (auto *k = keptOpenOfUser()) {
        setCurrent(withFigures(*k));
        co_return;
    }
    if (m_support == Support::Missing) {
        setCurrent(std::nullopt);
        co_return;
    }
    // Opened offline, its opening still waiting: the backend knows nothing of it yet.
    if (m_known && !m_known->local && waitingOpening(m_known->id)) {
        setCurrent(m_known);
        co_return;
    }
    bool unreachable = false;
    try {
        setCurrent(seen(recordOf(co_await m_api.get(QStringLiteral("/shifts/current")))));
        m_support = Support::Present;
    } catch (const std::exception &e) {
        const auto *answer = dynamic_cast<const ApiException *>(&e);
        if (answer && (answer->status() == 404 || answer->status() == 405)) {
            setCurrent(std::nullopt);
            m_support = answer->status() == 405 ? Support::Missing : Support::Unknown;
        } else {
            // Out of reach (no answer, 5xx) with a shift known, this run or when this till last
            // read it: its last figures, and what was queued since, stand.
            if (isUnreachable(e) && !m_known)
                if ((m_known = m_store.lastSeen(m_user->shopId, m_user->id)))
                    m_support = Support::Present;
            if (!isUnreachable(e) || !m_known || m_known->local)
                throw;
            unreachable = true;
            qDebug().noquote() << "[Shifts] the server cannot be reached: the shift's last known figures shown";
        }
    }
    if (unreachable) {
        setCurrent(m_known);
        co_return;
    }
    if (!m_known)
        co_await backendKeepsShifts();
}

ShiftRecord ShiftProvider::openLocally(const QString &till, const CashCount &count)
{
    LocalShiftStore::Kept k;
    k.shopId = m_user->shopId;
    k.shift.id = QStringLiteral("local-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    k.shift.till = till;
    k.shift.userId = m_user->id;
    k.shift.userName = m_user->name;
    k.shift.openedAt = now();
    k.shift.openingCount = count;
    k.shift.openingFloat = count.totalPaise();
    k.shift.local = true;
    m_store.shifts().append(k);
    try {
        saveStore();
    } catch (...) {
        m_store.shifts().removeLast();
        throw;
    }
    return withFigures(m_store.shifts().last());
}

QCoro::Task<ShiftRecord> ShiftProvider::open(QString till, CashCount count)
{
    if (!m_user)
        throw PlainError(QStringLiteral("Sign in to open a shift"));
    till = till.trimmed().isEmpty() ? QStringLiteral("A") : till.trimmed().left(8);
    if (m_current || keptOpenOfUser())
        throw PlainError(QStringLiteral("You already have an open shift"));
    BusyGuard busy(this, m_loading, [this] { emit changed(); });
    bool offline = false;
    try {
        if (co_await backendKeepsShifts()) {
            try {
                OrderedJson body;
                body.add(QStringLiteral("till"), till);
                body.add(QStringLiteral("openingCount"), QJsonValue(count.toJson()));
                setCurrent(seen(recordOf(co_await postOnce(QStringLiteral("/shifts"), body))));
                co_return ShiftRecord(*m_current); // a copy: QCoro 0.8 moves from a co_returned lvalue
            } catch (const ApiException &e) {
                if (e.status() != 404 && e.status() != 405)
                    throw;
                m_support = Support::Missing;
            }
        }
    } catch (const std::exception &e) {
        // Only a backend known to keep shifts gets one opened later from the queue; otherwise
        // it might be one that keeps none, and the shift would belong nowhere.
        if (!isUnreachable(e))
            throw;
        if (m_support != Support::Present || !canQueue())
            throw PlainError(kOpenNeedsServer);
        offline = true;
    }
    if (offline) {
        OrderedJson body;
        body.add(QStringLiteral("till"), till);
        body.add(QStringLiteral("openingCount"), QJsonValue(count.toJson()));
        ShiftRecord s;
        s.id = QStringLiteral("offline-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        s.till = till;
        s.userId = m_user->id;
        s.userName = m_user->name;
        s.openedAt = now();
        s.openingCount = count;
        s.openingFloat = count.totalPaise();
        s.report.from = s.openedAt;
        s.report.to = s.openedAt;
        s.report.expectedCash = s.openingFloat;
        s.pending = true;
        for (const QString &method : ShiftReport::methods())
            s.report.byMethod.insert(method, 0);
        keep(int(QueuedSale::Kind::ShiftOpen), s.id, QStringLiteral("/shifts"), body);
        setCurrent(seen(s));
        co_return ShiftRecord(*m_current); // a copy: QCoro 0.8 moves from a co_returned lvalue
    }
    setCurrent(openLocally(till, count));
    co_return ShiftRecord(*m_current); // a copy: QCoro 0.8 moves from a co_returned lvalue
}

// What an entry must hold; the reason trimmed. Raises what the cashier must change.
static QString checkedReason(ShiftEntry::Kind kind, qint64 amountPaise, const QString &text)
{
    const QString reason = text.trimmed();
    if (kind == ShiftEntry::Kind::NoSale)
        return reason;
    if (amountPaise <= 0)
        throw PlainError(QStringLiteral("Enter an amount above ₹0"));
    if (reason.isEmpty())
        throw PlainError(QStringLiteral("Enter a reason"));
    if (reason.size() > ShiftProvider::kMaxReason)
        throw PlainError(QStringLiteral("A reason has at most %1 characters").arg(ShiftProvider::kMaxReason));
    return reason;
}

QCoro::Task<ShiftRecord> ShiftProvider::addEntry(ShiftEntry::Kind kind, qint64 amountPaise, QString reason)
{
    if (!m_current)
        throw PlainError(QStringLiteral("No open shift"));
    reason = checkedReason(kind, amountPaise, reason);
    if (kind == ShiftEntry::Kind::NoSale)
        amountPaise = 0;
    QString id = m_current->id;
    if (m_current->local) {
        auto *k = kept(id);
        if (!k || !k->shift.open)
            throw PlainError(QStringLiteral("This shift is closed"));
        ShiftEntry e{QStringLiteral("local-") + QUuid::createUuid().toString(QUuid::WithoutBraces), kind, amountPaise, reason, now(),
                     m_user ? m_user->id : QString()};
        k->shift.entries.append(e);
        try {
            saveStore();
        } catch (...) {
            k->shift.entries.removeLast();
            throw;
        }
        setCurrent(withFigures(*k));
        emit changed();
        co_return ShiftRecord(*m_current); // a copy: QCoro 0.8 moves from a co_returned lvalue
    }
    OrderedJson body;
    body.add(QStringLiteral("kind"), ShiftEntry::kindKey(kind));
    if (kind != ShiftEntry::Kind::NoSale) {
        body.add(QStringLiteral("amount"), ShiftJson::rupees(amountPaise));
        body.add(QStringLiteral("reason"), reason);
    }
    const QString path = ApiPaths::shift(id, "/entries");
    if (!queueAhead()) {
        std::optional<ShiftEntry> made;
        bool unreachable = false;
        try {
            made = ShiftEntry::fromJson((co_await postOnce(path, body)).toObject());
            const ShiftRecord fresh = seen(recordOf(co_await m_api.get(ApiPaths::shift(id))));
            if (m_current && m_current->id == id)
                setCurrent(fresh.open ? std::optional(fresh) : std::nullopt);
            emit changed();
            co_return fresh;
        } catch (const std::exception &e) {
            if (!isUnreachable(e) || !canQueue())
                throw;
            unreachable = true;
        }
        if (unreachable && made) {
            // Booked; only the fresh figures did not come: the entry is added to the last known.
            if (m_known && m_known->id == id)
                addEntryTo(*m_known, *made);
            setCurrent(m_known);
            emit changed();
            co_return m_current.value_or(ShiftRecord());
        }
    }
    keep(int(QueuedSale::Kind::ShiftEntry), id, path, body);
    setCurrent(m_known);
    emit changed();
    co_return m_current.value_or(ShiftRecord());
}

void ShiftProvider::recordNoSale()
{
    noSaleAsync();
}

QCoro::Task<void> ShiftProvider::noSaleAsync()
{
    if (!m_current) {
        qDebug().noquote() << "[Shifts] drawer opened without an open shift: nothing recorded";
        co_return;
    }
    try {
        co_await addEntry(ShiftEntry::Kind::NoSale, 0, QString());
    } catch (const std::exception &e) {
        qWarning().noquote() << "Shift no-sale Error:" << errorText(e);
    }
}

QCoro::Task<ShiftRecord> ShiftProvider::fetch(QString shiftId)
{
    if (auto *k = kept(shiftId))
        co_return withFigures(*k);
    co_return asQueued(seen(recordOf(co_await m_api.get(ApiPaths::shift(shiftId)))));
}

ShiftRecord ShiftProvider::asQueued(const ShiftRecord &shift) const
{
    if (auto shown = withQueued(shift))
        return *shown;
    // Its close waits in this till's queue.
    ShiftRecord closed = shift;
    closed.open = false;
    closed.pending = true;
    return closed;
}

QCoro::Task<ShiftRecord> ShiftProvider::close(QString shiftId, CashCount counted)
{
    if (!m_user)
        throw PlainError(QStringLiteral("Sign in to close a shift"));
    BusyGuard busy(this, m_loading, [this] { emit changed(); });
    ShiftRecord closed;
    if (auto *k = kept(shiftId)) {
        if (k->shopId != m_user->shopId || (!m_user->owner && k->shift.userId != m_user->id))
            throw PlainError(QStringLiteral("You can only close your own shift"));
        if (!k->shift.open)
            throw PlainError(QStringLiteral("This shift is already closed"));
        const LocalShiftStore::Kept before = *k;
        const QDateTime at = now();
        k->shift.report = ShiftFigures::report(k->shift, k->sales, k->returns, at, counted.totalPaise());
        k->shift.open = false;
        k->shift.closedAt = at;
        k->shift.countedCount = counted;
        k->shift.closedById = m_user->id;
        k->shift.closedByName = m_user->name;
        // The report is kept as closed: the sales behind it need not be, and the file stays small.
        k->sales = {};
        k->returns = {};
        try {
            saveStore();
        } catch (...) {
            *k = before;
            throw;
        }
        closed = withFigures(*k);
    } else {
        // The backend refuses a cashier another's shift with a 403, which this client takes for
        // a refused session: such a close is refused here and never sent.
        if (!m_user->owner && m_seen.value(shiftId).userId != m_user->id)
            throw PlainError(QStringLiteral("You can only close your own shift"));
        if (canQueue())
            for (const QueuedSale &row : m_queue->rows())
                if (row.kind == QueuedSale::Kind::ShiftClose && row.shiftId() == shiftId && row.state != QueuedSale::State::Damaged)
                    throw PlainError(QStringLiteral("This shift's close is already waiting to be sent"));
        OrderedJson body;
        body.add(QStringLiteral("countedCount"), QJsonValue(counted.toJson()));
        const QString path = ApiPaths::shift(shiftId, "/close");
        // Behind waiting sales the close waits too: the backend's figures must hold them.
        bool queued = queueAhead();
        if (!queued) {
            try {
                closed = seen(recordOf(co_await postOnce(path, body)));
            } catch (const std::exception &e) {
                if (!isUnreachable(e) || !canQueue())
                    throw;
                queued = true;
            }
        }
        if (queued) {
            // What the screens show until it is sent: the last known figures, this till's
            // queued entries, and the count.
            std::optional<ShiftRecord> base = withQueued(m_known && m_known->id == shiftId ? m_known : std::optional(m_seen.value(shiftId)));
            if (!base || base->id.isEmpty())
                throw PlainError(QStringLiteral("This shift is not known on this computer"));
            keep(int(QueuedSale::Kind::ShiftClose), shiftId, path, body);
            closed = *base;
            const QDateTime at = now();
            closed.open = false;
            closed.pending = true;
            closed.closedAt = at;
            closed.countedCount = counted;
            closed.closedById = m_user->id;
            closed.closedByName = m_user->name;
            closed.report.to = at;
            closed.report.countedCash = counted.totalPaise();
            closed.report.difference = counted.totalPaise() - closed.report.expectedCash;
        }
    }
    if (m_current && m_current->id == shiftId)
        setCurrent(std::nullopt);
    else if (m_known && m_known->id == shiftId)
        setCurrent(std::nullopt);
    co_return closed;
}

QCoro::Task<QList<ShiftRecord>> ShiftProvider::list(QDate from, QDate to)
{
    QList<ShiftRecord> out;
    if (!m_user)
        co_return out;
    BusyGuard busy(this, m_loading, [this] { emit changed(); });
    if (co_await backendKeepsShifts()) {
        const QJsonValue answer = co_await m_api.get(
            QStringLiteral("/shifts?from=%1&to=%2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
        for (const QJsonValue &v : answer.toArray())
            if (auto s = ShiftRecord::fromJson(v.toObject()))
                out.append(asQueued(seen(*s)));
    }
    for (const auto &k : m_store.shifts()) {
        const QDate day = k.shift.openedAt.toLocalTime().date();
        if (k.shopId == m_user->shopId && (m_user->owner || k.shift.userId == m_user->id) && day >= from && day <= to)
            out.append(withFigures(k));
    }
    std::stable_sort(out.begin(), out.end(), [](const ShiftRecord &a, const ShiftRecord &b) { return a.openedAt > b.openedAt; });
    co_return out;
}

void ShiftProvider::recordSale(const QJsonObject &order)
{
    auto *k = keptOpenOfUser();
    if (!k || order.value(QLatin1String("status")).toString() != QLatin1String("completed"))
        return;
    addOnce(k->sales, ShiftFigures::essentials(order));
    try {
        saveStore();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Shift sale Error:" << errorText(e);
    }
    setCurrent(withFigures(*k));
    emit changed();
}

void ShiftProvider::recordReturn(const QJsonObject &order)
{
    auto *k = keptOpenOfUser();
    if (!k)
        return;
    addOnce(k->returns, ShiftFigures::essentials(order));
    try {
        saveStore();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Shift return Error:" << errorText(e);
    }
    setCurrent(withFigures(*k));
    emit changed();
}
