#pragma once
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

// A drawer counted piece by piece. ₹20 and ₹10 come as notes and as coins, so coins are keyed
// "c20", "c10", … and a count says which the cashier saw (as the backend keys them).
struct Denomination {
    QString key;    // "500", …, "c1"
    qint64 paise = 0;
    bool coin = false;
    QString label;  // "₹500", "₹20 coin"
};

class CashCount {
public:
    // Notes from ₹500 down, then coins from ₹20 down: the order a drawer is counted in.
    static const QList<Denomination> &denominations();
    static const Denomination *find(const QString &key);
    // Pieces of one denomination a drawer may hold; more is a typing slip.
    static constexpr int kMaxPieces = 100000;

    int pieces(const QString &key) const { return m_pieces.value(key, 0); }
    // Unknown keys are ignored; pieces are kept within 0 … kMaxPieces.
    void setPieces(const QString &key, int pieces);
    qint64 totalPaise() const;
    bool isEmpty() const { return m_pieces.isEmpty(); }

    // The denominations with pieces only: {"500": 2, "c10": 3}.
    QJsonObject toJson() const;
    // Keys that are no denomination and counts that are not whole numbers ≥ 0 are left out.
    static CashCount fromJson(const QJsonObject &json);

    bool operator==(const CashCount &) const = default;

private:
    QMap<QString, int> m_pieces; // only non-zero counts
};
