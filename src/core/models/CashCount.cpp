#include "models/CashCount.h"
#include "models/JsonRead.h"

const QList<Denomination> &CashCount::denominations()
{
    static const QList<Denomination> all = [] {
        QList<Denomination> list;
        for (int rupees : {500, 200, 100, 50, 20, 10})
            list.append({QString::number(rupees), rupees * 100LL, false, QStringLiteral("₹%1").arg(rupees)});
        for (int rupees : {20, 10, 5, 2, 1})
            list.append({QStringLiteral("c%1").arg(rupees), rupees * 100LL, true, QStringLiteral("₹%1 coin").arg(rupees)});
        return list;
    }();
    return all;
}

const Denomination *CashCount::find(const QString &key)
{
    for (const Denomination &d : denominations())
        if (d.key == key)
            return &d;
    return nullptr;
}

void CashCount::setPieces(const QString &key, int pieces)
{
    if (!find(key))
        return;
    pieces = std::clamp(pieces, 0, kMaxPieces);
    if (pieces == 0)
        m_pieces.remove(key);
    else
        m_pieces.insert(key, pieces);
}

qint64 CashCount::totalPaise() const
{
    qint64 total = 0;
    for (auto it = m_pieces.cbegin(); it != m_pieces.cend(); ++it)
        total += find(it.key())->paise * it.value();
    return total;
}

QJsonObject CashCount::toJson() const
{
    QJsonObject out;
    for (auto it = m_pieces.cbegin(); it != m_pieces.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

CashCount CashCount::fromJson(const QJsonObject &json)
{
    CashCount count;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const auto n = JsonRead::integerWithin(it.value(), 0, kMaxPieces, JsonRead::Fraction::Refuse);
        if (n)
            count.setPieces(it.key(), int(*n));
    }
    return count;
}
