#pragma once
#include "models/PackedRecord.h"
#include "models/PosModels.h"
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>


// The catalogue as the screens search, group and scan it: one entry per product record the
// holder has, in its order. Records stay the holder's; an entry adds only what searching needs
// (the record's name, code and SKU lower-cased, end to end in one text for all products), its
// section and a code index, so that a scan is a lookup and a keystroke one pass over one text.
// It follows the holder's list: an unchanged list costs nothing, a page appended only adds
// entries, and records equal to the ones at their place (a reload) keep theirs.
class CatalogueIndex {
public:
    // How sections are ordered: the server's category list first (in its order, only those
    // with products, a name listed twice shown twice), then the products' other categories by
    // character code; or every category by character code.
    enum class SectionOrder { Listed, ByName };
    struct Section {
        int category = -1;
        QList<int> entries; // in catalogue order
    };

    void update(const QList<PackedRecord> &records);

    qsizetype size() const { return m_entries.size(); }
    const QList<PackedRecord> &records() const { return m_records; }
    const PackedRecord &record(int entry) const { return m_records[entry]; }
    const QString &id(int entry) const { return m_entries[entry].id; }
    // The till can sell it: none of its text keys holds something other than text.
    bool sellable(int entry) const { return m_entries[entry].sellable; }
    // Changes whenever the record at that place is another (a new stock figure, a new price).
    quint32 stamp(int entry) const { return m_entries[entry].stamp; }
    int category(int entry) const { return m_entries[entry].category; }
    // The product as the till sells it, converted when first asked for (the cards on screen, a
    // scanned product); an empty product when it cannot be sold.
    PosProduct product(int entry) const;
    // The section a product is listed under: its category, "Uncategorized" without one.
    const QString &categoryName(int category) const { return m_categoryNames[category]; }

    // Entries whose name, product code or SKU contains the query in any case, in catalogue
    // order; all of them for an empty query. A query holding NUL is matched field by field.
    QList<int> matching(const QString &query) const;
    // The entries grouped into sections. `listed` is the server's category list (Listed order).
    QList<Section> sections(const QList<int> &entries, SectionOrder order,
                            const QList<QJsonObject> &listed = {}) const;
    QStringList sectionNames(const QList<Section> &sections) const;

    // The till's scan: the first product it can sell whose SKU or product code is exactly
    // `code`; -1 without one.
    int findSellable(const QString &code) const;
    // The product list's scan: a SKU beats a product code (scanners read the barcode, which
    // shops store as SKU): exact SKU, then SKU in any case, then code in any case; -1.
    int findByCode(const QString &code) const;

private:
    struct Entry {
        QString id;
        qsizetype keys = 0; // where its keys begin in m_text: name NUL code NUL sku NUL
        int nameLength = 0;
        int codeLength = 0;
        int category = -1;
        quint32 stamp = 0;
        bool sellable = false;
    };
    // A new entry for the record, its keys appended to m_text.
    Entry entryOf(const PackedRecord &record);
    int categoryOf(const PackedRecord::Field &field);
    void appendKeys(Entry &entry, QStringView keys);
    QStringView nameKey(int entry) const;
    QStringView codeKey(int entry) const;
    QStringView skuKey(int entry) const;
    QStringView keysOf(int entry) const; // all three with their NULs
    void indexCodes(int entry);
    // First entry whose lower-cased key hashes alike; -1. Callers check the key itself.
    static int firstOf(const QHash<size_t, int> &index, const QString &lowerKey);
    int scan(const std::function<bool(int)> &accept) const;

    QList<PackedRecord> m_records; // the holder's list, shared
    QList<Entry> m_entries;
    QString m_text;
    QStringList m_categoryNames;
    QHash<QString, int> m_categoryIds;
    QHash<QByteArray, int> m_latin1Categories; // the same for names kept as Latin-1
    PackedRecord::Reader m_reader{{QLatin1StringView("_id"), QLatin1StringView("name"), QLatin1StringView("productCode"),
                                   QLatin1StringView("sku"), QLatin1StringView("category"), QLatin1StringView("image")}};
    QHash<size_t, int> m_bySku;  // hash of the lower-cased SKU → first entry
    QHash<size_t, int> m_byCode; // the same for product codes
    quint32 m_nextStamp = 1;

    // Conversions of the products asked for lately, by stamp; bounded, the records stay the truth.
    mutable QHash<quint32, PosProduct> m_converted;
    // The last searches (lower-cased): asked again by every list on the same pass, narrowed by
    // the next keystroke, come back to when a letter is deleted.
    struct Search {
        QString query;
        QList<int> found;
    };
    static constexpr int kRecentSearches = 8;
    mutable QList<Search> m_recent;
    // The last sections laid out, and what they were asked for with.
    struct LastSections {
        QList<int> entries;
        SectionOrder order;
        QList<QJsonObject> listed;
        QList<Section> sections;
    };
    mutable std::optional<LastSections> m_lastSections;
};
