#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// A backend record kept as the server sent it, with the id it is matched by.
struct RecordRow {
    QString id;
    QJsonObject record;

    static const QString &keyOf(const RecordRow &row) { return row.id; }
    // Records copied from the same list share their data, so this is quick for unchanged rows.
    static bool sameAs(const RecordRow &a, const RecordRow &b) { return a.record == b.record; }
};

// The array's objects (other entries are left out), each with its id read by `idOf`.
template<typename IdOf>
QList<RecordRow> recordRows(const QJsonArray &array, IdOf idOf)
{
    QList<RecordRow> rows;
    rows.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            continue;
        QJsonObject record = value.toObject();
        QString id = idOf(record);
        rows.append(RecordRow{std::move(id), std::move(record)});
    }
    return rows;
}
