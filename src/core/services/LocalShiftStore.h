#pragma once
#include "models/ShiftRecord.h"
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Shifts kept on this machine for a backend that keeps none: one JSON file, replaced whole on
// every change (written beside it and renamed), so a crash leaves the last good state.
class LocalShiftStore {
public:
    struct Kept {
        ShiftRecord shift;
        QString shopId;      // the account the shift belongs to: one machine may serve another shop later
        QJsonArray sales;    // the orders booked during the shift, as the backend answered them
        QJsonArray returns;  // the orders returned during it
    };

    explicit LocalShiftStore(QString path);
    QString path() const { return m_path; }

    // Read on first use; an unreadable file starts empty (and is kept aside, not overwritten).
    QList<Kept> &shifts();
    // The backend's open shift of a user as this machine last read it (with what this till
    // booked into it since), so a till started while the backend is away still knows it.
    std::optional<ShiftRecord> lastSeen(const QString &shopId, const QString &userId);
    // Remembers it (none: forgets it); true when that changed what the file holds.
    bool setLastSeen(const QString &shopId, const QString &userId, const std::optional<ShiftRecord> &shift);
    // Empty on success, otherwise what went wrong.
    QString save();

private:
    void load();
    QString m_path;
    bool m_loaded = false;
    QList<Kept> m_shifts;
    QHash<QPair<QString, QString>, QJsonObject> m_lastSeen; // (shop, user) → the shift as the backend wrote it
};
