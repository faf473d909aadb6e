#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// A backend record kept compactly: its values end to end in one block of bytes, its keys shared
// with every record of the same keys. A parsed QJsonObject costs about four times as much, and a
// large catalogue keeps tens of thousands of them. Every value reads back as the QJsonValue it
// was (an integer stays an integer); fields the client does not know stay too.
class PackedRecord {
public:
    PackedRecord() = default;
    explicit PackedRecord(const QJsonObject &object);

    QJsonObject toObject() const;
    QJsonValue value(QLatin1StringView key) const;
    QJsonValue value(const QString &key) const;
    bool contains(QLatin1StringView key) const { return indexOf(key) >= 0; }
    bool isEmpty() const { return !m_keys || m_keys->isEmpty(); }
    qsizetype size() const { return m_keys ? m_keys->size() : 0; }
    // One value set (added or replaced); the record is packed again.
    void insert(const QString &key, const QJsonValue &value);

    // As QJsonObject compares: 1 and 1.0 are equal.
    bool operator==(const PackedRecord &other) const;

    static QList<PackedRecord> packAll(const QList<QJsonObject> &objects);
    static QList<QJsonObject> unpackAll(const QList<PackedRecord> &records);

private:
    qsizetype indexOf(QLatin1StringView key) const;
    qsizetype indexOf(QStringView key) const;
    QJsonValue valueAt(qsizetype index) const;

    std::shared_ptr<const QStringList> m_keys; // sorted; shared between records
    QByteArray m_values;                       // in the keys' order
};
