#include "providers/InvoiceSeries.h"
#include "models/Gst.h"
#include "services/KeyValueStore.h"

QString InvoiceSeries::tillCode() const
{
    const QString code = m_prefs ? m_prefs->string(QString::fromLatin1(tillCodeKey)).trimmed() : QString();
    return Gst::isTillCode(code) ? code.toUpper() : QString::fromLatin1(defaultTillCode);
}

bool InvoiceSeries::setTillCode(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    if (!m_prefs || !Gst::isTillCode(c))
        return false;
    m_prefs->setValue(QString::fromLatin1(tillCodeKey), c);
    return true;
}

QString InvoiceSeries::numberOf(QDate day, qint64 sequence) const
{
    return m_document == Document::CreditNote ? Gst::creditNoteNumber(tillCode(), day, sequence)
                                              : Gst::invoiceNumber(tillCode(), day, sequence);
}

QString InvoiceSeries::prefix(QDate day) const
{
    // The number of the first document, up to its last "/".
    const QString first = numberOf(day, 1);
    return first.left(first.lastIndexOf(QLatin1Char('/')) + 1);
}

QString InvoiceSeries::counterKey(const QString &prefix) const
{
    // Settings keys treat "/" as a group separator: the series' own name is kept flat.
    QString flat = prefix;
    flat.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("pos/invoiceSeries/") + flat;
}

qint64 InvoiceSeries::last(QDate day) const
{
    return m_prefs ? m_prefs->value(counterKey(prefix(day))).toLongLong() : 0;
}

qint64 InvoiceSeries::lastIn(const QString &prefix) const
{
    return m_prefs ? m_prefs->value(counterKey(prefix)).toLongLong() : 0;
}

QString InvoiceSeries::nextFor(const QString &tillCode, QDate day) const
{
    const QString code = tillCode.trimmed().toUpper();
    const auto number = [&](qint64 n) {
        return m_document == Document::CreditNote ? Gst::creditNoteNumber(code, day, n) : Gst::invoiceNumber(code, day, n);
    };
    const QString first = number(1);
    if (first.isEmpty())
        return {};
    return number(lastIn(first.left(first.lastIndexOf(QLatin1Char('/')) + 1)) + 1);
}

QString InvoiceSeries::take(QDate day)
{
    if (!m_prefs)
        return {};
    const qint64 next = last(day) + 1;
    const QString number = numberOf(day, next);
    if (number.isEmpty())
        return {}; // the series is full: the sale goes without a number rather than not at all
    m_prefs->setValue(counterKey(prefix(day)), next);
    return number;
}

void InvoiceSeries::continueAfter(const QString &prefix, qint64 number)
{
    if (!m_prefs || number <= 0)
        return;
    const QString key = counterKey(prefix);
    if (number > m_prefs->value(key).toLongLong())
        m_prefs->setValue(key, number);
}

void InvoiceSeries::giveBack(const QString &number)
{
    const qsizetype cut = number.lastIndexOf(QLatin1Char('/'));
    if (!m_prefs || cut < 0)
        return;
    bool ok = false;
    const qint64 n = number.mid(cut + 1).toLongLong(&ok);
    const QString key = counterKey(number.left(cut + 1));
    if (ok && n > 0 && m_prefs->value(key).toLongLong() == n)
        m_prefs->setValue(key, n - 1);
}
