#include "ShiftListScreenModel.h"
#include "errors/AppException.h"
#include "lists/DisplayRowsModel.h"
#include "models/ZReport.h"
#include "providers/ShiftProvider.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include "shell/Pages.h"

#include <QLocale>

ShiftListScreenModel::ShiftListScreenModel(QObject *parent)
    : ScreenModel(parent),
      m_rows(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("title"), QStringLiteral("subtitle"), QStringLiteral("status"),
                                   QStringLiteral("open"), QStringLiteral("expectedText"), QStringLiteral("countedText"),
                                   QStringLiteral("differenceText"), QStringLiteral("differenceTone"), QStringLiteral("local"),
                                   QStringLiteral("day"), QStringLiteral("amountsText"), QStringLiteral("canClose")},
                                  QStringLiteral("key"), this))
{
}

void ShiftListScreenModel::setShifts(ShiftProvider *shifts)
{
    m_holder = shifts;
}

QString ShiftListScreenModel::rangeText() const
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    if (m_start == m_end)
        return en.toString(m_start, QStringLiteral("dd MMM yyyy"));
    return en.toString(m_start, QStringLiteral("dd MMM")) + QStringLiteral(" – ") + en.toString(m_end, QStringLiteral("dd MMM yyyy"));
}

QString ShiftListScreenModel::totalDifferenceText() const
{
    qint64 total = 0;
    for (const ShiftRecord &s : m_records)
        if (!s.open && s.report.difference)
            total += *s.report.difference;
    return QStringLiteral("Drawers over these days: ") + ShiftText::difference(total);
}

void ShiftListScreenModel::start()
{
    setLastDays(7);
}

void ShiftListScreenModel::setLastDays(int days)
{
    const QDate today = now().date();
    setRange(today.addDays(1 - std::clamp(days, 1, 366)), today);
}

void ShiftListScreenModel::setRangeIso(const QString &startDay, const QString &endDay)
{
    setRange(QDate::fromString(startDay, Qt::ISODate), QDate::fromString(endDay, Qt::ISODate));
}

void ShiftListScreenModel::setRange(QDate start, QDate end)
{
    if (!start.isValid() || !end.isValid())
        return;
    if (end < start)
        std::swap(start, end);
    // The backend answers at most 366 days at once.
    if (start.daysTo(end) > 365)
        start = end.addDays(-365);
    m_start = start;
    m_end = end;
    emit changed();
    reloadAsync();
}

QCoro::Task<void> ShiftListScreenModel::reloadAsync()
{
    if (!m_holder)
        co_return;
    const QPointer<ShiftListScreenModel> self(this);
    const quint64 generation = ++m_generation;
    m_loading = true;
    emit changed();
    QList<ShiftRecord> records;
    try {
        records = co_await m_holder->list(m_start, m_end);
    } catch (const std::exception &e) {
        if (self && m_messages && !isSessionRejection(e))
            m_messages->show(QStringLiteral("Error: ") + errorText(e), MessageBar::Kind::Error);
    }
    // A newer range asked meanwhile wins.
    if (!self || generation != m_generation)
        co_return;
    m_records = records;
    QList<QVariantMap> rows;
    for (int i = 0; i < m_records.size(); ++i) {
        const ShiftRecord &s = m_records[i];
        const auto diff = s.report.difference;
        rows << QVariantMap{
            {QStringLiteral("key"), s.id},
            {QStringLiteral("title"), QStringLiteral("Till %1 · %2").arg(s.till, s.userName)},
            {QStringLiteral("subtitle"), (s.open || s.pending ? QStringLiteral("Opened %1").arg(ShiftText::time(s.openedAt))
                                                 : QStringLiteral("%1 – %2").arg(ShiftText::time(s.openedAt), ShiftText::time(s.closedAt)))
                                            + (s.local ? QStringLiteral(" · kept on this machine") : QString())
                                            + (s.pending ? QStringLiteral(" · closed on this till, not sent yet") : QString())},
            {QStringLiteral("status"), s.open ? QStringLiteral("Open") : QStringLiteral("Closed")},
            {QStringLiteral("open"), s.open},
            {QStringLiteral("expectedText"), ShiftText::money(s.report.expectedCash)},
            {QStringLiteral("countedText"), s.open ? QString() : ShiftText::money(s.countedCount.totalPaise())},
            {QStringLiteral("differenceText"), diff ? ShiftText::difference(*diff)
                                               : s.pending ? QStringLiteral("Not sent yet") : QStringLiteral("Still open")},
            {QStringLiteral("differenceTone"), !diff ? QStringLiteral("blue") : *diff == 0 ? QStringLiteral("green")
                                               : *diff < 0 ? QStringLiteral("red") : QStringLiteral("orange")},
            {QStringLiteral("local"), s.local},
            {QStringLiteral("day"), QLocale(QLocale::English, QLocale::UnitedStates).toString(s.openedAt.toLocalTime().date(), QStringLiteral("dddd, dd MMM yyyy"))},
            {QStringLiteral("amountsText"), s.open ? QStringLiteral("Expected %1 so far").arg(ShiftText::money(s.report.expectedCash))
                                                   : QStringLiteral("Counted %1 · expected %2").arg(ShiftText::money(s.countedCount.totalPaise()),
                                                                                                   ShiftText::money(s.report.expectedCash))},
            {QStringLiteral("canClose"), canClose(i)}};
    }
    m_rows->setRows(rows);
    m_loading = false;
    emit changed();
}

bool ShiftListScreenModel::canClose(int row) const
{
    if (row < 0 || row >= m_records.size() || !m_holder || !m_holder->user())
        return false;
    const ShiftRecord &s = m_records[row];
    const ShiftProvider::User user = *m_holder->user();
    return s.open && !s.pending && (user.owner || s.userId == user.id);
}

void ShiftListScreenModel::closeShift(int row)
{
    if (!canClose(row) || !m_navigator)
        return;
    m_navigator->push(Page::Shift, {{QStringLiteral("closing"), m_records[row].toJson().toVariantMap()}});
}

void ShiftListScreenModel::openShift(int row)
{
    if (row < 0 || row >= m_records.size() || !m_navigator)
        return;
    m_navigator->push(Page::ShiftReport, {{QStringLiteral("shift"), m_records[row].toJson().toVariantMap()}});
}
