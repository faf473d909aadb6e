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

    // A value where it lies in its record, read without building a QJsonValue: what an index
    // of many records needs from each. Valid while the record is.
    class Field {
    public:
        bool isUndefined() const { return !m_at; }
        bool isNull() const;
        bool isString() const;
        // Text whose letters all fit Latin-1 is kept as Latin-1: then its letters, in place.
        bool isLatin1() const;
        QLatin1StringView latin1() const;
        QJsonValue toValue() const;
        // The same kind and bytes: the same value.
        bool sameAs(const Field &other) const;

    private:
        friend class PackedRecord;
        const char *m_at = nullptr;
    };
    // Reads a few keys of many records, each record in one walk. Records from one backend share
    // their key lists, so the keys are looked for once per list, not per record.
    class Reader {
    public:
        explicit Reader(QList<QLatin1StringView> keys) : m_keys(std::move(keys)) {}
        // One field per key, in the keys' order.
        void read(const PackedRecord &record, Field *out);

    private:
        QList<QLatin1StringView> m_keys;
        std::shared_ptr<const QStringList> m_list; // held: the places below are for it
        QList<qsizetype> m_places;                 // of each key in m_list; -1 when absent
        qsizetype m_walk = 0;                      // values to walk: past the furthest place
    };

private:
    qsizetype indexOf(QLatin1StringView key) const;
    qsizetype indexOf(QStringView key) const;
    QJsonValue valueAt(qsizetype index) const;

    std::shared_ptr<const QStringList> m_keys; // sorted; shared between records
    QByteArray m_values;                       // in the keys' order
};
