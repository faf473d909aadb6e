#include "TillSettingsModel.h"
#include "errors/AppException.h"
#include "models/Gst.h"
#include "providers/InvoiceSeries.h"
#include "providers/OrderProvider.h"
#include "shell/MessageBar.h"
#include <QDebug>

TillSettingsModel::TillSettingsModel(KeyValueStore *prefs, OrderProvider *orders, MessageBar *messages, bool editable,
                                     bool registered, QDate today, QObject *parent)
    : QObject(parent), m_prefs(prefs), m_orders(orders), m_messages(messages), m_editable(editable && prefs),
      m_registered(registered), m_today(today), m_code(InvoiceSeries(prefs).tillCode())
{
}

void TillSettingsModel::setTillCode(const QString &code)
{
    if (!m_editable || code == m_code)
        return;
    m_code = code;
    m_error.clear();
    emit changed();
}

QString TillSettingsModel::nextInvoice() const
{
    return InvoiceSeries(m_prefs).nextFor(m_code, m_today);
}

QString TillSettingsModel::nextCreditNote() const
{
    return InvoiceSeries(m_prefs, InvoiceSeries::Document::CreditNote).nextFor(m_code, m_today);
}

QString TillSettingsModel::note() const
{
    return m_editable ? QStringLiteral("One or two letters or digits, different on every counter of the shop.")
                      : QStringLiteral("Only the shop owner can change the till code.");
}

QCoro::Task<bool> TillSettingsModel::saveAsync()
{
    if (!m_editable || m_saving)
        co_return false;
    const QString code = m_code.trimmed().toUpper();
    if (!Gst::isTillCode(code)) {
        m_error = QStringLiteral("Enter one or two letters or digits");
        emit changed();
        co_return false;
    }
    const QPointer<TillSettingsModel> self(this);
    m_saving = true;
    emit changed();
    InvoiceSeries invoices(m_prefs);
    invoices.setTillCode(code);
    // Another counter (or this one before a reinstall) may have used the code: both of its
    // series go on after the shop's last numbers. Without an answer the till's own count stands.
    if (m_registered && m_orders) {
        for (const InvoiceSeries::Document document : {InvoiceSeries::Document::Invoice, InvoiceSeries::Document::CreditNote}) {
            const QString prefix = InvoiceSeries(m_prefs, document).prefix(m_today);
            try {
                const qint64 last = co_await m_orders->lastInSeries(prefix);
                if (!self)
                    co_return false;
                InvoiceSeries(m_prefs, document).continueAfter(prefix, last);
            } catch (const std::exception &e) {
                qDebug().noquote() << QStringLiteral("Series %1 not checked: %2").arg(prefix, errorText(e));
                if (!self)
                    co_return false;
            }
        }
    }
    m_code = code;
    m_saving = false;
    emit changed();
    if (m_messages)
        m_messages->show(QStringLiteral("Till code set to %1: the next invoice is %2").arg(code, nextInvoice()),
                         MessageBar::Kind::Success);
    emit saved();
    co_return true;
}
