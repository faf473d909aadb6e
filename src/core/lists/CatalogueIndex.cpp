#include "lists/CatalogueIndex.h"
#include "models/JsonRead.h"
#include "models/ProductRecord.h"

#include <QDebug>
#include <QSet>
#include <algorithm>
#include <array>
#include <numeric>

namespace {
using Field = PackedRecord::Field;

// What the till's reader of a text key accepts: text, or nothing at all.
bool textOrAbsent(const Field &f)
{
    return f.isUndefined() || f.isNull() || f.isString();
}

// The product readers' text form of a key (numbers written out); empty when absent.
QString textOf(const Field &f)
{
    return f.isString() ? f.toValue().toString() : f.isUndefined() || f.isNull() ? QString() : JsonRead::textForm(f.toValue());
}

// Each Latin-1 letter in lower case, as QString::toLower writes it (always one letter).
const std::array<char16_t, 256> &latin1Lower()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> out{};
        for (int c = 0; c < 256; ++c)
            out[c] = QChar(char16_t(c)).toLower().unicode();
        return out;
    }();
    return table;
}

// Appends the key lower-cased; its length there. Most keys are Latin-1 and go letter by
// letter, without a string of their own.
int appendLowered(QString &text, const Field &field, const QString &otherwise)
{
    if (field.isLatin1()) {
        const QLatin1StringView letters = field.latin1();
        const qsizetype at = text.size();
        text.resize(at + letters.size());
        char16_t *out = reinterpret_cast<char16_t *>(text.data()) + at;
        const std::array<char16_t, 256> &lower = latin1Lower();
        for (char c : letters)
            *out++ = lower[uchar(c)];
        return int(letters.size());
    }
    // Other text may lower-case longer (İ).
    const QString lowered = (field.isString() ? field.toValue().toString() : otherwise).toLower();
    text += lowered;
    return int(lowered.size());
}
} // namespace

// A reload reads every record of a large catalogue again: its six keys are found in one walk,
// and text is read where it lies.
CatalogueIndex::Entry CatalogueIndex::entryOf(const PackedRecord &record)
{
    enum { Id, Name, Code, Sku, Category, Image, Keys };
    Field f[Keys];
    m_reader.read(record, f);
    Entry e;
    e.id = f[Id].isLatin1() ? QString(f[Id].latin1()) : textOf(f[Id]);
    e.sellable = std::all_of(f, f + Keys, textOrAbsent);
    e.stamp = m_nextStamp++;
    e.keys = m_text.size();
    e.nameLength = appendLowered(m_text, f[Name], f[Name].isString() ? QString() : QStringLiteral("Unknown"));
    m_text += QChar(0);
    e.codeLength = appendLowered(m_text, f[Code], f[Code].isString() ? QString() : textOf(f[Code]));
    m_text += QChar(0);
    appendLowered(m_text, f[Sku], f[Sku].isString() ? QString() : textOf(f[Sku]));
    m_text += QChar(0);
    e.category = categoryOf(f[Category]);
    return e;
}

int CatalogueIndex::categoryOf(const PackedRecord::Field &field)
{
    // Looked up by its Latin-1 letters in place: most records' categories are.
    const QLatin1StringView letters = field.latin1();
    if (field.isLatin1()) {
        if (const auto at = m_latin1Categories.constFind(QByteArray::fromRawData(letters.data(), letters.size()));
            at != m_latin1Categories.cend())
            return *at;
    }
    const QString section = field.isString() ? field.toValue().toString() : QStringLiteral("Uncategorized");
    auto at = m_categoryIds.constFind(section);
    if (at == m_categoryIds.cend()) {
        at = m_categoryIds.insert(section, int(m_categoryNames.size()));
        m_categoryNames.append(section);
    }
    if (field.isLatin1())
        m_latin1Categories.insert(QByteArray(letters.data(), letters.size()), *at);
    return *at;
}

void CatalogueIndex::appendKeys(Entry &entry, QStringView keys)
{
    entry.keys = m_text.size();
    m_text += keys;
}

QStringView CatalogueIndex::nameKey(int entry) const
{
    const Entry &e = m_entries[entry];
    return QStringView(m_text).mid(e.keys, e.nameLength);
}

QStringView CatalogueIndex::codeKey(int entry) const
{
    const Entry &e = m_entries[entry];
    return QStringView(m_text).mid(e.keys + e.nameLength + 1, e.codeLength);
}

QStringView CatalogueIndex::skuKey(int entry) const
{
    const Entry &e = m_entries[entry];
    const qsizetype from = e.keys + e.nameLength + e.codeLength + 2;
    const qsizetype end = entry + 1 < m_entries.size() ? m_entries[entry + 1].keys : m_text.size();
    return QStringView(m_text).mid(from, end - from - 1);
}

void CatalogueIndex::indexCodes(int entry)
{
    const auto add = [entry](QHash<size_t, int> &index, QStringView key) {
        if (key.isEmpty())
            return;
        const size_t h = qHash(key);
        if (!index.contains(h))
            index.insert(h, entry);
    };
    add(m_bySku, skuKey(entry));
    add(m_byCode, codeKey(entry));
}

void CatalogueIndex::update(const QList<PackedRecord> &records)
{
    if (records.size() == m_records.size() && (records.isEmpty() || records.constData() == m_records.constData()))
        return;
    // Read through a const view: the list is shared with the holder's earlier one, and a
    // non-const read would copy it whole.
    const QList<PackedRecord> &before = std::as_const(m_records);
    const qsizetype shorter = std::min(records.size(), before.size());
    qsizetype kept = 0;
    while (kept < shorter && records[kept] == before[kept])
        ++kept;

    int skipped = 0;
    if (kept == m_records.size()) {
        // A page appended (or the first one): only the new records are read. Sized for the
        // first; later pages grow the lists as appends do, not to the exact size every time.
        if (m_entries.isEmpty()) {
            m_entries.reserve(records.size());
            m_bySku.reserve(records.size());
            m_byCode.reserve(records.size());
        }
        for (qsizetype i = kept; i < records.size(); ++i) {
            Entry e = entryOf(records[i]);
            skipped += e.sellable ? 0 : 1;
            m_entries.append(std::move(e));
            indexCodes(int(i));
        }
    } else {
        // Records equal to the ones at their place keep their entry (a reload of the same
        // catalogue, one product changed); the text and the code index are laid out again.
        QList<Entry> old = std::move(m_entries);
        const QString oldText = std::move(m_text);
        m_entries = {};
        m_text = {};
        m_entries.reserve(records.size());
        m_text.reserve(std::max<qsizetype>(0, oldText.size() + (records.size() - m_records.size()) * 40));
        m_bySku.clear();
        m_byCode.clear();
        m_bySku.reserve(records.size());
        m_byCode.reserve(records.size());
        m_converted.clear();
        for (qsizetype i = 0; i < records.size(); ++i) {
            Entry e;
            if (i < before.size() && (i < kept || records[i] == before[i])) {
                e = std::move(old[i]);
                const qsizetype end = i + 1 < old.size() ? old[i + 1].keys : oldText.size();
                appendKeys(e, QStringView(oldText).mid(e.keys, end - e.keys));
            } else {
                e = entryOf(records[i]);
            }
            skipped += e.sellable ? 0 : 1;
            m_entries.append(std::move(e));
            indexCodes(int(i));
        }
    }
    if (skipped > 0)
        qDebug().noquote() << QStringLiteral("Skipped %1 product record(s) that cannot be sold at the till").arg(skipped);
    m_records = records;
    m_recent.clear();
    m_lastSections.reset();
}

QList<int> CatalogueIndex::matching(const QString &query) const
{
    QList<int> out;
    if (query.isEmpty()) {
        out.resize(m_entries.size());
        std::iota(out.begin(), out.end(), 0);
        return out;
    }
    const QString q = query.toLower();
    // Typing on narrows a search that was just made: only its matches are looked at again.
    // Deleting comes back to one of the recent searches.
    const QList<int> *within = nullptr;
    for (const Search &recent : std::as_const(m_recent)) {
        if (recent.query == q)
            return recent.found;
        if (!q.contains(QChar(0)) && q.contains(recent.query) && (!within || recent.found.size() < within->size()))
            within = &recent.found;
    }
    if (q.contains(QChar(0))) {
        for (int i = 0; i < m_entries.size(); ++i)
            if (nameKey(i).contains(q) || codeKey(i).contains(q) || skuKey(i).contains(q))
                out.append(i);
    } else if (within) {
        for (int i : *within)
            if (keysOf(i).contains(q))
                out.append(i);
    } else {
        // One pass over all keys; a match cannot run across the NUL that ends a product's.
        const QStringView text(m_text);
        qsizetype entry = 0;
        qsizetype pos = 0;
        while ((pos = text.indexOf(q, pos)) >= 0) {
            while (entry + 1 < m_entries.size() && m_entries[entry + 1].keys <= pos)
                ++entry;
            out.append(int(entry));
            pos = entry + 1 < m_entries.size() ? m_entries[entry + 1].keys : m_text.size();
        }
    }
    if (m_recent.size() == kRecentSearches)
        m_recent.removeFirst();
    m_recent.append(Search{q, out});
    return out;
}

QStringView CatalogueIndex::keysOf(int entry) const
{
    const qsizetype from = m_entries[entry].keys;
    const qsizetype end = entry + 1 < m_entries.size() ? m_entries[entry + 1].keys : m_text.size();
    return QStringView(m_text).mid(from, end - from);
}

QList<CatalogueIndex::Section> CatalogueIndex::sections(const QList<int> &entries, SectionOrder order,
                                                        const QList<QJsonObject> &listed) const
{
    // The till's grid and its category strip ask alike on the same pass.
    if (m_lastSections && m_lastSections->order == order && m_lastSections->entries == entries
        && m_lastSections->listed == listed)
        return m_lastSections->sections;
    // Counted first, so that each section's list is sized once.
    QList<int> counts(m_categoryNames.size(), 0);
    QList<int> present;
    for (int e : entries) {
        int &count = counts[m_entries[e].category];
        if (count++ == 0)
            present.append(m_entries[e].category);
    }
    QList<QList<int>> byCategory(m_categoryNames.size());
    for (int id : std::as_const(present))
        byCategory[id].reserve(counts[id]);
    for (int e : entries)
        byCategory[m_entries[e].category].append(e);
    QList<int> sequence;
    QList<int> others;
    if (order == SectionOrder::Listed) {
        QSet<int> named;
        for (const QJsonObject &record : listed) {
            const QJsonValue name = record.value(QLatin1String("name"));
            if (!name.isString())
                continue;
            const auto id = m_categoryIds.constFind(name.toString());
            if (id == m_categoryIds.cend())
                continue;
            named.insert(*id);
            if (!byCategory[*id].isEmpty())
                sequence.append(*id);
        }
        for (int id : std::as_const(present))
            if (!named.contains(id))
                others.append(id);
    } else {
        others = present;
    }
    // UTF-16 code unit order: capitals before lower case.
    std::sort(others.begin(), others.end(),
              [this](int a, int b) { return m_categoryNames[a] < m_categoryNames[b]; });
    sequence += others;

    QList<Section> out;
    out.reserve(sequence.size());
    for (int id : std::as_const(sequence))
        out.append(Section{id, byCategory[id]});
    m_lastSections = LastSections{entries, order, listed, out};
    return out;
}

QStringList CatalogueIndex::sectionNames(const QList<Section> &sections) const
{
    QStringList out;
    out.reserve(sections.size());
    for (const Section &s : sections)
        out.append(m_categoryNames[s.category]);
    return out;
}

PosProduct CatalogueIndex::product(int entry) const
{
    const Entry &e = m_entries[entry];
    if (!e.sellable)
        return PosProduct();
    if (const auto it = m_converted.constFind(e.stamp); it != m_converted.cend())
        return *it;
    // Enough for several screenfuls of cards; past it the oldest go with the rest.
    if (m_converted.size() >= 2048)
        m_converted.clear();
    const PosProduct p = PosProduct::fromMap(m_records[entry]).value_or(PosProduct());
    m_converted.insert(e.stamp, p);
    return p;
}

int CatalogueIndex::firstOf(const QHash<size_t, int> &index, const QString &lowerKey)
{
    return index.value(qHash(QStringView(lowerKey)), -1);
}

int CatalogueIndex::scan(const std::function<bool(int)> &accept) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (accept(i))
            return i;
    return -1;
}

int CatalogueIndex::findSellable(const QString &code) const
{
    if (code.isEmpty())
        return -1;
    const QString lower = code.toLower();
    // The first entry with that SKU (or code) in any case answers unless its case differs, it
    // cannot be sold, or it is another key of the same hash: then every entry is looked at.
    const int bySku = firstOf(m_bySku, lower);
    const int byCode = firstOf(m_byCode, lower);
    const auto settled = [&](int entry, bool sku) {
        if (entry < 0)
            return true;
        const PackedRecord &r = m_records[entry];
        return m_entries[entry].sellable && (sku ? ProductRecord::sku(r) : ProductRecord::productCode(r)) == code;
    };
    if (settled(bySku, true) && settled(byCode, false)) {
        if (bySku < 0 || byCode < 0)
            return std::max(bySku, byCode);
        return std::min(bySku, byCode);
    }
    return scan([&](int i) {
        const PackedRecord &r = m_records[i];
        return m_entries[i].sellable && (ProductRecord::sku(r) == code || ProductRecord::productCode(r) == code);
    });
}

int CatalogueIndex::findByCode(const QString &code) const
{
    if (code.isEmpty())
        return -1;
    const QString lower = code.toLower();
    const int bySku = firstOf(m_bySku, lower);
    const bool skuFound = bySku >= 0 && skuKey(bySku) == lower;
    const auto sku = [this](int i) { return ProductRecord::sku(m_records[i]); };
    if (skuFound && sku(bySku) == code)
        return bySku; // no entry before it has that SKU in any case
    if (bySku < 0 || skuFound) {
        // Exactly that SKU only further on (an earlier one differs in case), or nowhere.
        const int exact = bySku < 0 ? -1 : scan([&](int i) { return i > bySku && sku(i) == code; });
        if (exact >= 0)
            return exact;
        if (skuFound && sku(bySku).compare(code, Qt::CaseInsensitive) == 0)
            return bySku;
        const int byCode = firstOf(m_byCode, lower);
        if (byCode < 0)
            return -1;
        if (codeKey(byCode) == lower
            && ProductRecord::productCode(m_records[byCode]).compare(code, Qt::CaseInsensitive) == 0)
            return byCode;
    }
    // Another key of the same hash, or case rules that lower-casing does not capture.
    if (const int i = scan([&](int i) { return sku(i) == code; }); i >= 0)
        return i;
    if (const int i = scan([&](int i) { return sku(i).compare(code, Qt::CaseInsensitive) == 0; }); i >= 0)
        return i;
    return scan([&](int i) { return ProductRecord::productCode(m_records[i]).compare(code, Qt::CaseInsensitive) == 0; });
}
