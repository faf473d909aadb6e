#pragma once
#include "models/ShiftRecord.h"
#include <QList>
#include <QString>
#include <QStringList>

// A shift's close as printed: a title, a few header lines and sections of label–value rows.
// Neutral of the paper: the PDF lays it out in a table, a character printer in columns.
struct ZReport {
    struct Row {
        QString label;
        QString value;
        bool strong = false;
    };
    struct Section {
        QString title;
        QList<Row> rows;
    };

    QString title;       // "Z Report" for a closed shift, "X Report" (running figures) for an open one
    QStringList header;  // shop, till, cashier, opened, closed
    QList<Section> sections;

    // `shopName` heads the report when given. Times are shown in local time.
    static ZReport of(const ShiftRecord &shift, const QString &shopName = QString());
    // Fixed-width lines: values right-aligned; labels too long for the width wrap above them.
    QStringList textLines(int columns) const;
};

namespace ShiftText {
// "₹1,23,456.50"; "-₹1.70" below zero.
QString money(qint64 paise);
// The difference as the counter reads it: "₹0.00", "Short ₹1.70", "Over ₹5.00".
QString difference(qint64 paise);
QString time(const QDateTime &t); // "02 Mar 2026, 09:00 AM", local time
QString entryKind(ShiftEntry::Kind kind); // "Cash in", "Cash out", "No sale"
}
