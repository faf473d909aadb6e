#pragma once
#include "models/CashCount.h"
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// Cash moved in or out of the drawer without a sale, or the drawer opened for nothing.
struct ShiftEntry {
    enum class Kind { CashIn, CashOut, NoSale };
    QString id;
    Kind kind = Kind::CashIn;
    qint64 amountPaise = 0; // 0 for a no-sale opening
    QString reason;
    QDateTime at;
    QString by; // user id
    bool pending = false; // made while the backend could not be reached: waiting to be sent

    static QString kindKey(Kind kind); // "cash_in", "cash_out", "no_sale"
    static std::optional<Kind> kindOf(const QString &key);
    static std::optional<ShiftEntry> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct TaxAtRate {
    double rate = 0;          // percent; negative: lines sold without a rate on record
    qint64 taxablePaise = 0;
    qint64 taxPaise = 0;
    bool operator==(const TaxAtRate &) const = default;
};

// What a shift took and what its drawer should hold. All money in paise.
struct ShiftReport {
    QDateTime from;
    QDateTime to;
    int sales = 0;
    qint64 salesTotal = 0;
    int returns = 0;
    qint64 returnsAmount = 0;
    qint64 discounts = 0;
    QMap<QString, qint64> byMethod; // "Cash", "Online", "Card" always present
    qint64 cashTaken = 0;
    qint64 changeGiven = 0;
    qint64 cashIn = 0;
    qint64 cashOut = 0;
    qint64 cashRefunded = 0;
    int noSales = 0;
    qint64 expectedCash = 0;
    std::optional<qint64> countedCash;
    std::optional<qint64> difference; // counted − expected: negative, the drawer is short
    QList<TaxAtRate> taxByRate;       // by rate ascending

    static QStringList methods() { return {QStringLiteral("Cash"), QStringLiteral("Online"), QStringLiteral("Card")}; }
    static ShiftReport fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// One shift of one user on one till: from the backend, or kept on this machine when the
// backend has no shifts.
struct ShiftRecord {
    QString id;
    QString till = QStringLiteral("A");
    QString userId;
    QString userName;
    bool open = true;
    QDateTime openedAt;
    QDateTime closedAt;
    CashCount openingCount;
    qint64 openingFloat = 0;
    QList<ShiftEntry> entries;
    CashCount countedCount;
    QString closedById;
    QString closedByName;
    ShiftReport report;
    bool local = false; // kept on this machine
    // Opened or closed on this till while the backend could not be reached: that waits to be
    // sent, and the figures are the last known ones with this till's entries since.
    bool pending = false;

    // None without an `_id`; other members fall back to empty values.
    static std::optional<ShiftRecord> fromJson(const QJsonObject &json);
    // The backend's form (money in rupees), which the machine's own store keeps too.
    QJsonObject toJson() const;
};

namespace ShiftJson {
// ISO 8601 with milliseconds, in UTC, as the backend writes times.
QString timeText(const QDateTime &t);
QDateTime time(const QJsonValue &value);
qint64 paise(const QJsonValue &rupees);
double rupees(qint64 paise);
}
