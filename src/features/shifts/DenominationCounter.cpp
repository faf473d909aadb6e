#include "DenominationCounter.h"
#include "lists/DisplayRowsModel.h"
#include "models/ZReport.h"

DenominationCounter::DenominationCounter(QObject *parent)
    : QObject(parent),
      m_rows(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("label"), QStringLiteral("coin"), QStringLiteral("pieces"),
                                   QStringLiteral("amountText")},
                                  QStringLiteral("key"), this))
{
    refresh();
}

void DenominationCounter::setCount(const CashCount &count)
{
    m_count = count;
    refresh();
}

QString DenominationCounter::totalText() const { return ShiftText::money(m_count.totalPaise()); }

bool DenominationCounter::setPieces(const QString &key, const QString &text)
{
    const QString t = text.trimmed();
    bool ok = true;
    const int n = t.isEmpty() ? 0 : t.toInt(&ok);
    if (!ok || n < 0 || n > CashCount::kMaxPieces || !CashCount::find(key))
        return false;
    if (m_count.pieces(key) == n)
        return true;
    m_count.setPieces(key, n);
    refresh();
    return true;
}

void DenominationCounter::refresh()
{
    QList<QVariantMap> rows;
    for (const Denomination &d : CashCount::denominations()) {
        const int n = m_count.pieces(d.key);
        rows << QVariantMap{{QStringLiteral("key"), d.key},
                            {QStringLiteral("label"), d.label},
                            {QStringLiteral("coin"), d.coin},
                            {QStringLiteral("pieces"), n > 0 ? QString::number(n) : QString()},
                            {QStringLiteral("amountText"), ShiftText::money(d.paise * n)}};
    }
    m_rows->setRows(rows);
    emit changed();
}
