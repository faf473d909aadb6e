#include "WaitingSalesModel.h"
#include "format/Amounts.h"
#include "format/Formatters.h"
#include "lists/DisplayRowsModel.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "store/SaleQueue.h"

WaitingSalesModel::WaitingSalesModel(QObject *parent)
    : ScreenModel(parent),
      m_rows(new DisplayRowsModel({QStringLiteral("seq"), QStringLiteral("time"), QStringLiteral("total"),
                                   QStringLiteral("customer"), QStringLiteral("invoice"), QStringLiteral("state"),
                                   QStringLiteral("message"), QStringLiteral("canSendAgain"), QStringLiteral("canVoid"),
                                   QStringLiteral("attention")},
                                  QStringLiteral("seq"), this))
{
}

void WaitingSalesModel::setQueue(SaleQueue *queue)
{
    if (m_queue)
        disconnect(m_queue, nullptr, this, nullptr);
    m_queue = queue;
    if (queue)
        connect(queue, &SaleQueue::changed, this, &WaitingSalesModel::refresh);
    refresh();
}

QString WaitingSalesModel::shiftRowText(const QueuedSale &row)
{
    if (row.state == QueuedSale::State::Damaged)
        return row.kind == QueuedSale::Kind::ShiftClose  ? QStringLiteral("Shift close")
               : row.kind == QueuedSale::Kind::ShiftOpen ? QStringLiteral("Shift opening")
                                                         : QStringLiteral("Shift entry");
    if (row.kind == QueuedSale::Kind::ShiftOpen)
        return QStringLiteral("Shift opened — float ₹") + Amounts::fixedAmountText(Amounts::fromPaise(row.totalPaise), 2);
    if (row.kind == QueuedSale::Kind::ShiftClose)
        return QStringLiteral("Shift close — counted ₹") + Amounts::fixedAmountText(Amounts::fromPaise(row.totalPaise), 2);
    if (row.entryKind == ShiftEntry::Kind::NoSale)
        return QStringLiteral("No sale — drawer opened");
    return (row.entryKind == ShiftEntry::Kind::CashOut ? QStringLiteral("Cash out ₹") : QStringLiteral("Cash in ₹"))
        + Amounts::fixedAmountText(Amounts::fromPaise(row.totalPaise), 2) + QStringLiteral(" — ") + row.reason;
}

QVariantMap WaitingSalesModel::rowOf(const QueuedSale &sale)
{
    using State = QueuedSale::State;
    QString state;
    switch (sale.state) {
    case State::Waiting: state = QStringLiteral("Waiting"); break;
    case State::Sending: state = QStringLiteral("Sending…"); break;
    case State::Sent: state = QStringLiteral("Sent"); break;
    case State::NeedsAttention: state = QStringLiteral("Needs attention"); break;
    case State::Voided: state = QStringLiteral("Voided"); break;
    case State::Damaged: state = QStringLiteral("Cannot be read"); break;
    }
    const bool damaged = sale.state == State::Damaged;
    QString customer = sale.customerName.trimmed();
    if (sale.kind == QueuedSale::Kind::Hold)
        customer = QStringLiteral("Held: ") + (customer.isEmpty() ? QStringLiteral("Walk-in") : customer);
    if (sale.isShiftRow())
        customer = shiftRowText(sale);
    return {
        {QStringLiteral("seq"), sale.seq},
        {QStringLiteral("time"), sale.soldAt.isValid() ? Formatters::formatDateTime(sale.soldAt.toLocalTime(), Formatters::kReceiptDateTime)
                                                       : QStringLiteral("—")},
        {QStringLiteral("total"), damaged || (sale.kind == QueuedSale::Kind::ShiftEntry && sale.entryKind == ShiftEntry::Kind::NoSale) ? QStringLiteral("—") : QStringLiteral("₹") + Amounts::fixedAmountText(Amounts::fromPaise(sale.totalPaise), 2)},
        {QStringLiteral("customer"), customer.isEmpty() ? QStringLiteral("Customer") : customer},
        {QStringLiteral("invoice"), sale.invoiceNo},
        {QStringLiteral("state"), state},
        {QStringLiteral("message"), damaged ? sale.problem : sale.message},
        {QStringLiteral("canSendAgain"), sale.state == State::NeedsAttention},
        {QStringLiteral("canVoid"), sale.state == State::NeedsAttention || damaged},
        {QStringLiteral("attention"), sale.state == State::NeedsAttention || damaged},
    };
}

void WaitingSalesModel::refresh()
{
    QList<QVariantMap> rows;
    if (m_queue)
        for (const QueuedSale &sale : m_queue->rows())
            if (sale.unsent())
                rows << rowOf(sale);
    m_rows->setRows(rows);
    emit changed();
}

bool WaitingSalesModel::empty() const
{
    return m_rows->rowCount() == 0;
}

QString WaitingSalesModel::summary() const
{
    if (!m_queue || m_queue->unsentCount() == 0)
        return QStringLiteral("Every sale has reached the server.");
    if (m_queue->isSending())
        return QStringLiteral("Sending — %1 left").arg(m_queue->leftToSend());
    const int attention = m_queue->attentionCount();
    const int waiting = m_queue->unsentCount() - attention;
    QStringList parts;
    if (waiting > 0)
        parts << QStringLiteral("%1 waiting for the server").arg(waiting);
    if (attention > 0)
        parts << QStringLiteral("%1 need%2 your attention").arg(attention).arg(attention == 1 ? QStringLiteral("s") : QString());
    return parts.join(QStringLiteral(" · "));
}

bool WaitingSalesModel::canSendNow() const
{
    return m_queue && !m_queue->isSending() && m_queue->leftToSend() > 0;
}

qint64 WaitingSalesModel::seqAt(int row) const
{
    return row >= 0 && row < m_rows->rowCount() ? m_rows->rowAt(row).value(QStringLiteral("seq")).toLongLong() : -1;
}

void WaitingSalesModel::sendNow()
{
    if (canSendNow())
        m_queue->sendAll();
}

void WaitingSalesModel::sendAgain(int row)
{
    if (m_queue && !m_queue->sendAgain(seqAt(row)) && m_messages)
        m_messages->show(QStringLiteral("Only a refused sale can be sent again"), MessageBar::Kind::Info, 3000);
}

QCoro::Task<void> WaitingSalesModel::voidFlow(int row)
{
    const qint64 seq = seqAt(row);
    if (m_asking || !m_queue || !m_dialogs || seq < 0 || !m_rows->rowAt(row).value(QStringLiteral("canVoid")).toBool())
        co_return;
    m_asking = true;
    const QPointer<WaitingSalesModel> self(this);
    const QVariantMap shown = m_rows->rowAt(row);
    // Named first: GCC 12 destroys a braced temporary inside a co_await twice.
    const std::optional<QueuedSale> queued = m_queue->row(seq);
    const bool shiftRow = queued && queued->isShiftRow();
    const DialogHost::Question question{
        shiftRow ? QStringLiteral("Void this shift entry?") : QStringLiteral("Void this sale?"),
        shiftRow ? QStringLiteral("“%1” made at %2 will never reach the server: the shift on the server goes on without it. "
                                  "It stays on this computer as voided.")
                       .arg(shown.value(QStringLiteral("customer")).toString(), shown.value(QStringLiteral("time")).toString())
                 : QStringLiteral("The sale of %1 at %2 will never reach the server: it is left out of the books, the stock and the "
                                  "customer's balance. It stays on this computer as voided.")
                       .arg(shown.value(QStringLiteral("total")).toString(), shown.value(QStringLiteral("time")).toString()),
        QStringLiteral("Void"), QStringLiteral("Keep"), true};
    const bool confirmed = co_await m_dialogs->ask(question);
    if (!self)
        co_return;
    m_asking = false;
    if (confirmed && m_queue && m_queue->voidSale(seq) && m_messages)
        m_messages->show(QStringLiteral("Sale voided"), MessageBar::Kind::Info, 3000);
}
