/*
 * Packs a JSON object into a sorted key list and a block of bytes, and reads it back whole, by
 * key, or in place through fields. appendValue writes the layout that skipValue and readValue
 * depend on, so a change to a kind must reach all three. No offsets are stored: the nth value is
 * found by skipping those before it, so a lookup is indexOf, then valueAt, and Reader gathers
 * several keys in one pass. The key lists come from sharedKeys, whose table serves all threads
 * under a mutex.
 */
#include "models/PackedRecord.h"
#include <QCborValue>
#include <QHash>
#include <QMutex>
#include <QVarLengthArray>
#include <cstring>

namespace {
// One byte of kind, then what that kind needs. Text that fits Latin-1 takes one byte a letter.
enum Kind : char { Null, False, True, Integer, Double, Latin1, Utf16, Nested };

// Seven bits a byte, lowest first, the top bit set while more follow: sizes under 128 take one
// byte, and 300 becomes AC 02.
void appendSize(QByteArray &out, quint64 n)
{
    while (n >= 0x80) {
        out.append(char(n & 0x7f | 0x80));
        n >>= 7;
    }
    out.append(char(n));
}

// Moves `at` past the size, so callers find the content right there. AC 02 reads as 44 + (2 << 7)
// = 300.
quint64 readSize(const char *&at)
{
    quint64 n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(*at++);
        n |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return n;
    }
}

// Bytes in the machine's own order: fit for memory, not for a file shared between machines.
template <class T> void appendRaw(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template <class T> T readRaw(const char *at)
{
    T value;
    // The number follows a one-byte kind, so it may lie at an unaligned address: it is copied out,
    // not read through a cast pointer.
    std::memcpy(&value, at, sizeof value);
    return value;
}

void appendValue(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        out.append(value.toBool() ? True : False);
        return;
    case QJsonValue::Double: {
        // QJsonValue calls integers Double too; the CBOR form tells the two apart, so a large
        // integer is not rounded through a real.
        const QCborValue number = QCborValue::fromJsonValue(value);
        if (number.isInteger()) {
            out.append(Integer);
            appendRaw(out, number.toInteger());
        } else {
            out.append(Double);
            appendRaw(out, number.toDouble());
        }
        return;
    }
    case QJsonValue::String: {
        const QString text = value.toString();
        const bool narrow = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
        out.append(narrow ? Latin1 : Utf16);
        // The size counts UTF-16 units, not bytes: skipValue doubles it for Utf16, while for
        // Latin1 the two are the same.
        appendSize(out, quint64(text.size()));
        if (narrow)
            out.append(text.toLatin1());
        else
            out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
        return;
    }
    case QJsonValue::Array:
    case QJsonValue::Object: {
        // Rare in records: kept in CBOR, which keeps integers and reals apart as JSON text does not.
        const QByteArray cbor = QCborValue::fromJsonValue(value).toCbor();
        out.append(Nested);
        appendSize(out, quint64(cbor.size()));
        out.append(cbor);
        return;
    }
    // Null, and Undefined as well, which therefore reads back as Null.
    default:
        out.append(Null);
    }
}

// Returns the start of the next value without decoding this one. `at` must be on a kind byte:
// Latin-1 "ab" is kind, size 2, two letters, so the result is at + 4.
const char *skipValue(const char *at)
{
    switch (*at++) {
    case Integer:
    case Double:
        return at + 8;
    case Latin1:
    case Nested: {
        const quint64 n = readSize(at);
        return at + n;
    }
    case Utf16: {
        const quint64 n = readSize(at);
        return at + 2 * n;
    }
    default:
        return at;
    }
}

// Decodes the value at `at` but does not tell where it ends; callers that go on to the next one
// use skipValue.
QJsonValue readValue(const char *at)
{
    switch (*at++) {
    case False:
        return false;
    case True:
        return true;
    case Integer:
        return readRaw<qint64>(at);
    case Double:
        return readRaw<double>(at);
    case Latin1: {
        const auto n = qsizetype(readSize(at));
        return QString::fromLatin1(at, n);
    }
    case Utf16: {
        const auto n = qsizetype(readSize(at));
        QString text(n, Qt::Uninitialized);
        std::memcpy(text.data(), at, size_t(n) * sizeof(char16_t));
        return text;
    }
    case Nested: {
        const auto n = qsizetype(readSize(at));
        // fromRawData wraps the record's bytes without copying them; they only need to last until
        // the conversion on this line is done.
        return QCborValue::fromCbor(QByteArray::fromRawData(at, n)).toJsonValue();
    }
    default:
        return QJsonValue::Null;
    }
}

// Records from one backend share a handful of key lists: each is kept once while in use.
std::shared_ptr<const QStringList> sharedKeys(QStringList keys)
{
    // A run of records with the same keys is answered here without taking the lock. It also keeps
    // the thread's latest list alive when no record holds it.
    thread_local std::shared_ptr<const QStringList> last;
    if (last && *last == keys)
        return last;
    static QMutex mutex;
    // Weak pointers, so the table itself keeps no list in use; an expired entry is replaced by the
    // insert below.
    static QHash<QStringList, std::weak_ptr<const QStringList>> known;
    static qsizetype pruneAt = 64;
    QMutexLocker lock(&mutex);
    if (const auto found = known.constFind(keys); found != known.cend()) {
        if (auto shared = found->lock()) {
            last = shared;
            return shared;
        }
    }
    // Lists no record uses any more are let go, so that odd records cannot grow the table.
    if (known.size() >= pruneAt) {
        known.removeIf([](const auto &entry) { return entry.value().expired(); });
        // The next sweep waits until the table has doubled, which keeps sweeps rare: 50 lists left
        // put it at 100, 10 left at the minimum of 64.
        pruneAt = std::max<qsizetype>(64, known.size() * 2);
    }
    auto shared = std::make_shared<const QStringList>(std::move(keys));
    // `keys` has been moved from by now, so the table's key is taken from the shared list.
    known.insert(*shared, shared);
    last = shared;
    return shared;
}
} // namespace

PackedRecord::PackedRecord(const QJsonObject &object)
{
    QStringList keys;
    keys.reserve(object.size());
    // Sized to fit exactly once packed: a catalogue holds many of these.
    thread_local QByteArray scratch;
    scratch.clear();
    // QJsonObject iterates in key order, so objects with the same keys give the same list however
    // they were filled. Keys and values are appended in step: a key's index is its value's place.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        keys.append(it.key());
        appendValue(scratch, it.value());
    }
    m_keys = sharedKeys(std::move(keys));
    m_values = QByteArray(scratch.constData(), scratch.size());
}

qsizetype PackedRecord::indexOf(QLatin1StringView key) const
{
    return m_keys ? m_keys->indexOf(key) : -1;
}

qsizetype PackedRecord::indexOf(QStringView key) const
{
    return m_keys ? m_keys->indexOf(key) : -1;
}

// `index` must be within the record: nothing here checks it, and the walk would run past the
// bytes. The cost grows with the index, so use Reader for several keys of many records.
QJsonValue PackedRecord::valueAt(qsizetype index) const
{
    const char *at = m_values.constData();
    for (qsizetype i = 0; i < index; ++i)
        at = skipValue(at);
    return readValue(at);
}

QJsonValue PackedRecord::value(QLatin1StringView key) const
{
    const qsizetype i = indexOf(key);
    return i < 0 ? QJsonValue(QJsonValue::Undefined) : valueAt(i);
}

QJsonValue PackedRecord::value(const QString &key) const
{
    const qsizetype i = indexOf(QStringView(key));
    return i < 0 ? QJsonValue(QJsonValue::Undefined) : valueAt(i);
}

QJsonObject PackedRecord::toObject() const
{
    QJsonObject out;
    if (!m_keys)
        return out;
    const char *at = m_values.constData();
    for (const QString &key : *m_keys) {
        out.insert(key, readValue(at));
        at = skipValue(at);
    }
    return out;
}

// Unpacks and repacks the whole record, so several changes are cheaper made on one QJsonObject.
// Records that shared the old key list keep it untouched.
void PackedRecord::insert(const QString &key, const QJsonValue &value)
{
    QJsonObject object = toObject();
    object.insert(key, value);
    *this = PackedRecord(object);
}

bool PackedRecord::operator==(const PackedRecord &other) const
{
    // The same record shared (the holder's list against an earlier copy of it).
    if (m_keys == other.m_keys && m_values.constData() == other.m_values.constData())
        return true;
    if (size() != other.size())
        return false;
    // Covers a default record against one packed from an empty object, and ensures that both key
    // lists exist before they are dereferenced below.
    if (size() == 0)
        return true;
    if (m_keys != other.m_keys && *m_keys != *other.m_keys)
        return toObject() == other.toObject();
    if (m_values == other.m_values)
        return true;
    // A reload changes a value or two: only those are read to be compared.
    const char *a = m_values.constData();
    const char *b = other.m_values.constData();
    for (qsizetype i = 0; i < size(); ++i) {
        const char *aEnd = skipValue(a);
        const char *bEnd = skipValue(b);
        const bool sameBytes = aEnd - a == bEnd - b && std::memcmp(a, b, size_t(aEnd - a)) == 0;
        // Different bytes can still be equal values: an Integer 1 and a Double 1.0 differ in kind,
        // so the decoded values decide.
        if (!sameBytes && readValue(a) != readValue(b))
            return false;
        a = aEnd;
        b = bEnd;
    }
    return true;
}

bool PackedRecord::Field::isNull() const
{
    return m_at && *m_at == Null;
}

bool PackedRecord::Field::isString() const
{
    return m_at && (*m_at == Latin1 || *m_at == Utf16);
}

bool PackedRecord::Field::isLatin1() const
{
    return m_at && *m_at == Latin1;
}

// The view points into the record's bytes and is not null-terminated. Utf16 text gives an empty
// view too, so ask isLatin1 first to tell it from empty text.
QLatin1StringView PackedRecord::Field::latin1() const
{
    if (!isLatin1())
        return {};
    const char *at = m_at + 1;
    const auto n = qsizetype(readSize(at));
    return QLatin1StringView(at, n);
}

QJsonValue PackedRecord::Field::toValue() const
{
    return m_at ? readValue(m_at) : QJsonValue(QJsonValue::Undefined);
}

// Two absent fields are the same; an absent one and a Null are not. Stricter than the record's ==,
// since equal numbers of different kinds count as different here.
bool PackedRecord::Field::sameAs(const Field &other) const
{
    if (!m_at || !other.m_at)
        return m_at == other.m_at;
    const char *end = skipValue(m_at);
    return end - m_at == skipValue(other.m_at) - other.m_at && std::memcmp(m_at, other.m_at, size_t(end - m_at)) == 0;
}

// `out` must have room for one field per key. The fields point into `record` and must not outlive
// its bytes.
void PackedRecord::Reader::read(const PackedRecord &record, Field *out)
{
    if (!record.m_keys) {
        std::fill(out, out + m_keys.size(), Field());
        return;
    }
    // Comparing pointers is enough because m_list holds the list: its address cannot be reused for
    // another one meanwhile.
    if (record.m_keys != m_list) {
        m_list = record.m_keys;
        m_places.resize(m_keys.size());
        m_walk = 0;
        for (qsizetype k = 0; k < m_keys.size(); ++k) {
            m_places[k] = m_list->indexOf(m_keys[k]);
            // Places 4, -1 and 1 give a walk of 5; if no key is present it stays 0 and no value is
            // visited.
            m_walk = std::max(m_walk, m_places[k] + 1);
        }
    }
    QVarLengthArray<const char *, 32> at(m_walk);
    const char *p = record.m_values.constData();
    for (qsizetype i = 0; i < m_walk; ++i) {
        at[i] = p;
        // The last value wanted is not skipped, as nothing after it is needed.
        if (i + 1 < m_walk)
            p = skipValue(p);
    }
    for (qsizetype k = 0; k < m_keys.size(); ++k)
        out[k].m_at = m_places[k] < 0 ? nullptr : at[m_places[k]];
}

QList<PackedRecord> PackedRecord::packAll(const QList<QJsonObject> &objects)
{
    QList<PackedRecord> out;
    out.reserve(objects.size());
    for (const QJsonObject &o : objects)
        out.append(PackedRecord(o));
    return out;
}

QList<QJsonObject> PackedRecord::unpackAll(const QList<PackedRecord> &records)
{
    QList<QJsonObject> out;
    out.reserve(records.size());
    for (const PackedRecord &r : records)
        out.append(r.toObject());
    return out;
}
