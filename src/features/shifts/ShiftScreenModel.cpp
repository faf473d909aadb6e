#include "ShiftScreenModel.h"
#include "DenominationCounter.h"
#include "errors/AppException.h"
#include "format/Amounts.h"
#include "format/NumberText.h"
#include "lists/DisplayRowsModel.h"
#include "models/ZReport.h"
#include "providers/InvoiceSeries.h"
#include "providers/ShiftProvider.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include "shell/Pages.h"
#include "store/SaleQueue.h"

namespace {
QVariantMap figureRow(const QString &key, const QString &label, const QString &value, bool strong = false)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("strong"), strong}};
}
} // namespace

ShiftScreenModel::ShiftScreenModel(QObject *parent)
    : ScreenModel(parent),
      m_counter(new DenominationCounter(this)),
      m_figures(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("label"), QStringLiteral("value"), QStringLiteral("strong")},
                                     QStringLiteral("key"), this)),
      m_entries(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("kind"), QStringLiteral("reason"), QStringLiteral("time"),
                                      QStringLiteral("amountText"), QStringLiteral("tone")},
                                     QStringLiteral("key"), this))
{
    connect(m_counter, &DenominationCounter::changed, this, &ScreenModel::changed);
}

void ShiftScreenModel::setShifts(ShiftProvider *shifts)
{
    m_shifts = shifts;
    if (shifts)
        connect(shifts, &ShiftProvider::changed, this, &ShiftScreenModel::follow);
    follow();
}

void ShiftScreenModel::setSaleQueue(SaleQueue *queue)
{
    m_queue = queue;
}

bool ShiftScreenModel::keptOnThisMachine() const
{
    return m_other ? m_other->local : m_shifts && m_shifts->keptOnThisMachine();
}

void ShiftScreenModel::setClosing(const QVariantMap &shift)
{
    const auto record = ShiftRecord::fromJson(QJsonObject::fromVariantMap(shift));
    m_other = record && record->open ? record : std::nullopt;
    if (m_other) {
        m_counter->clear();
        m_mode = Mode::Closing;
    }
    follow();
}

std::optional<ShiftRecord> ShiftScreenModel::shown() const
{
    if (m_other)
        return m_other;
    return m_shifts ? m_shifts->current() : std::nullopt;
}

void ShiftScreenModel::setTill(const QString &till)
{
    if (till == m_till)
        return;
    m_till = till;
    emit changed();
}

QString ShiftScreenModel::title() const
{
    switch (m_mode) {
    case Mode::Opening: return QStringLiteral("Open Shift");
    case Mode::Closing: return QStringLiteral("Close Shift");
    case Mode::Running: return QStringLiteral("Shift");
    case Mode::Loading: break;
    }
    return QStringLiteral("Shift");
}

QString ShiftScreenModel::subtitle() const
{
    const auto s = shown();
    if (!s)
        return m_mode == Mode::Opening ? QStringLiteral("Count the float in the drawer") : QString();
    return QStringLiteral("Till %1 · %2 · opened %3").arg(s->till, s->userName, ShiftText::time(s->openedAt));
}

void ShiftScreenModel::setCashOut(bool out)
{
    if (out == m_cashOut)
        return;
    m_cashOut = out;
    emit changed();
}

void ShiftScreenModel::setEntryAmount(const QString &text)
{
    if (text == m_entryAmount)
        return;
    m_entryAmount = text;
    m_entryError.clear();
    emit changed();
}

void ShiftScreenModel::setEntryReason(const QString &text)
{
    if (text == m_entryReason)
        return;
    m_entryReason = text;
    m_entryError.clear();
    emit changed();
}

QString ShiftScreenModel::expectedText() const
{
    const auto s = shown();
    return s ? ShiftText::money(s->report.expectedCash) : QString();
}

qint64 ShiftScreenModel::differencePaise() const
{
    const auto s = shown();
    return s ? m_counter->totalPaise() - s->report.expectedCash : 0;
}

QString ShiftScreenModel::differenceText() const { return ShiftText::difference(differencePaise()); }

QString ShiftScreenModel::differenceTone() const
{
    const qint64 d = differencePaise();
    return d == 0 ? QStringLiteral("green") : d < 0 ? QStringLiteral("red") : QStringLiteral("orange");
}

void ShiftScreenModel::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit changed();
}

void ShiftScreenModel::follow()
{
    const auto s = shown();
    // Closing another's shift, the mode stays Closing until it is closed and the screen goes.
    if (!m_other && (m_mode != Mode::Loading || (m_shifts && !m_shifts->loading())))
        setMode(!s ? Mode::Opening : m_mode == Mode::Closing ? Mode::Closing : Mode::Running);
    QList<QVariantMap> figures;
    QList<QVariantMap> entries;
    if (s) {
        const ShiftReport &r = s->report;
        figures << figureRow("float", QStringLiteral("Opening float"), ShiftText::money(s->openingFloat))
                << figureRow("sales", QStringLiteral("Sales (%1)").arg(r.sales), ShiftText::money(r.salesTotal))
                << figureRow("cash", QStringLiteral("Cash taken, less change"), ShiftText::money(r.cashTaken - r.changeGiven))
                << figureRow("in", QStringLiteral("Cash in"), ShiftText::money(r.cashIn))
                << figureRow("out", QStringLiteral("Cash out"), ShiftText::money(r.cashOut))
                << figureRow("refunded", QStringLiteral("Cash refunded"), ShiftText::money(r.cashRefunded))
                << figureRow("expected", QStringLiteral("Expected in drawer"), ShiftText::money(r.expectedCash), true);
        for (int i = int(s->entries.size()) - 1; i >= 0; --i) {
            const ShiftEntry &e = s->entries[i];
            const bool out = e.kind == ShiftEntry::Kind::CashOut;
            entries << QVariantMap{{QStringLiteral("key"), e.id.isEmpty() ? QString::number(i) : e.id},
                                   {QStringLiteral("kind"), ShiftText::entryKind(e.kind)},
                                   {QStringLiteral("reason"), e.reason},
                                   {QStringLiteral("time"), e.pending ? ShiftText::time(e.at) + QStringLiteral(" · not sent yet") : ShiftText::time(e.at)},
                                   {QStringLiteral("amountText"), e.kind == ShiftEntry::Kind::NoSale ? QString()
                                                                  : (out ? QStringLiteral("− ") : QStringLiteral("+ ")) + ShiftText::money(e.amountPaise)},
                                   {QStringLiteral("tone"), out ? QStringLiteral("red") : e.kind == ShiftEntry::Kind::CashIn ? QStringLiteral("green") : QStringLiteral("grey")}};
        }
    }
    m_figures->setRows(figures);
    m_entries->setRows(entries);
    emit changed();
}

void ShiftScreenModel::fail(const std::exception &e)
{
    if (m_messages && !isSessionRejection(e))
        m_messages->show(QStringLiteral("Error: ") + errorText(e), MessageBar::Kind::Error);
}

QCoro::Task<void> ShiftScreenModel::refreshAsync()
{
    if (m_till.isEmpty())
        setTill(InvoiceSeries(m_prefs).tillCode());
    if (!m_shifts)
        co_return;
    const QPointer<ShiftScreenModel> self(this);
    if (m_other) {
        // Another's shift: its figures as they stand now (the list's may be older).
        const QString id = m_other->id;
        try {
            const ShiftRecord fresh = co_await m_shifts->fetch(id);
            if (self && m_other && m_other->id == id && fresh.open)
                m_other = fresh;
        } catch (const std::exception &e) {
            if (self && !isUnreachable(e))
                fail(e);
        }
        if (self)
            follow();
        co_return;
    }
    try {
        co_await m_shifts->refresh();
    } catch (const std::exception &e) {
        if (self)
            fail(e);
    }
    if (!self)
        co_return;
    if (m_mode == Mode::Loading)
        setMode(m_shifts->hasOpenShift() ? Mode::Running : Mode::Opening);
    follow();
}

QCoro::Task<void> ShiftScreenModel::openAsync()
{
    if (!m_shifts || m_busy || m_mode != Mode::Opening)
        co_return;
    const QPointer<ShiftScreenModel> self(this);
    m_busy = true;
    emit changed();
    try {
        const ShiftRecord opened = co_await m_shifts->open(m_till, m_counter->count());
        if (self) {
            m_counter->clear();
            if (m_messages)
                m_messages->show(opened.pending ? QStringLiteral("Shift opened on this computer: it is sent when the server answers")
                                                : QStringLiteral("Shift opened"),
                                 MessageBar::Kind::Success);
        }
    } catch (const std::exception &e) {
        if (self)
            fail(e);
    }
    if (!self)
        co_return;
    m_busy = false;
    follow();
}

QCoro::Task<void> ShiftScreenModel::entryAsync()
{
    if (!m_shifts || m_busy || m_mode != Mode::Running)
        co_return;
    const auto rupees = NumberText::decimal(m_entryAmount);
    if (!rupees || *rupees <= 0) {
        m_entryError = QStringLiteral("Enter an amount above ₹0");
        emit changed();
        co_return;
    }
    if (m_entryReason.trimmed().isEmpty()) {
        m_entryError = QStringLiteral("Enter a reason");
        emit changed();
        co_return;
    }
    const QPointer<ShiftScreenModel> self(this);
    m_busy = true;
    emit changed();
    const bool out = m_cashOut;
    try {
        const ShiftRecord shift = co_await m_shifts->addEntry(out ? ShiftEntry::Kind::CashOut : ShiftEntry::Kind::CashIn,
                                                             Amounts::toPaise(*rupees), m_entryReason);
        const bool pending = !shift.entries.isEmpty() && shift.entries.last().pending;
        if (self) {
            m_entryAmount.clear();
            m_entryReason.clear();
            if (m_messages)
                m_messages->show((out ? QStringLiteral("Cash out recorded") : QStringLiteral("Cash in recorded"))
                                     + (pending ? QStringLiteral(" on this computer: it is sent when the server answers") : QString()),
                                 MessageBar::Kind::Success);
        }
    } catch (const std::exception &e) {
        if (self) {
            m_entryError = errorTextWithoutPrefix(std::current_exception());
            fail(e);
        }
    }
    if (!self)
        co_return;
    m_busy = false;
    emit changed();
}

void ShiftScreenModel::startClose()
{
    if (m_mode != Mode::Running)
        return;
    m_counter->clear();
    setMode(Mode::Closing);
    // The expected figure is the backend's as of now: sales since the screen opened count.
    refreshAsync();
}

void ShiftScreenModel::cancelClose()
{
    if (m_mode != Mode::Closing || m_busy)
        return;
    // Another's shift: back to where the owner came from.
    if (m_other) {
        if (m_navigator)
            m_navigator->pop();
        return;
    }
    setMode(Mode::Running);
}

QCoro::Task<bool> ShiftScreenModel::closeAsync()
{
    const auto s = shown();
    if (!s || m_busy || m_mode != Mode::Closing)
        co_return false;
    const QPointer<ShiftScreenModel> self(this);
    if (m_queue && m_queue->unsentCount() > 0) {
        co_await m_queue->sendAll();
        if (!self)
            co_return false;
        // A close the backend keeps waits behind the sales that could not go and goes after
        // them; only those refused or unreadable stay out of its figures. A shift kept here
        // counts only the sales already booked.
        const int waiting = !m_queue ? 0 : keptOnThisMachine() ? m_queue->unsentCount() : m_queue->attentionCount();
        if (waiting > 0 && m_dialogs) {
            DialogHost::Question question{QStringLiteral("Sales Still Waiting"),
                                          QStringLiteral("%1 sale(s) made here have not reached the server yet, and the report "
                                                         "will not count them. Close the shift anyway?").arg(waiting),
                                          QStringLiteral("Close Anyway"), QStringLiteral("Wait"), true};
            const bool anyway = co_await m_dialogs->ask(question);
            if (!self || !anyway)
                co_return false;
        }
        // The expected cash now holds the sales just booked.
        try {
            if (m_other)
                co_await refreshAsync();
            else
                co_await m_shifts->refresh();
        } catch (const std::exception &e) {
            if (self)
                fail(e);
            co_return false;
        }
        if (!self)
            co_return false;
    }
    const qint64 difference = differencePaise();
    if (difference != 0 && m_dialogs) {
        const QString what = difference < 0 ? QStringLiteral("short by %1").arg(ShiftText::money(-difference))
                                            : QStringLiteral("over by %1").arg(ShiftText::money(difference));
        // A named question: GCC 12 frees a braced temporary in a co_await twice.
        DialogHost::Question question{QStringLiteral("Close Shift?"),
                                      QStringLiteral("The drawer is %1. Close the shift with this count?").arg(what),
                                      QStringLiteral("Close Shift"), QStringLiteral("Count Again"), difference < 0};
        const bool close = co_await m_dialogs->ask(question);
        if (!self || !close)
            co_return false;
    }
    m_busy = true;
    emit changed();
    bool closed = false;
    try {
        const ShiftRecord record = co_await m_shifts->close(s->id, m_counter->count());
        closed = true;
        if (self && record.pending && m_messages)
            m_messages->show(QStringLiteral("Shift closed on this computer: the close is sent after the waiting sales"),
                             MessageBar::Kind::Info);
        if (self && m_navigator)
            m_navigator->replace(Page::ShiftReport, {{QStringLiteral("shift"), record.toJson().toVariantMap()}});
    } catch (const std::exception &e) {
        if (self)
            fail(e);
    }
    if (!self)
        co_return closed;
    m_busy = false;
    if (closed) {
        m_counter->clear();
        m_other.reset();
    }
    follow();
    co_return closed;
}

void ShiftScreenModel::showReport()
{
    const auto s = m_shifts ? m_shifts->current() : std::nullopt;
    if (s && m_navigator)
        m_navigator->push(Page::ShiftReport, {{QStringLiteral("shift"), s->toJson().toVariantMap()}});
}

void ShiftScreenModel::showPastShifts()
{
    if (m_navigator)
        m_navigator->push(Page::ShiftList);
}

void ShiftScreenModel::onScanned(const QString &)
{
    if (m_messages)
        m_messages->show(kScanIgnored, MessageBar::Kind::Info);
}
