// The catalogue: product and category records, product codes, and the till's converted,
// searched and grouped view of them. Input: a product record or a list of them; a record's
// `query` text is also searched for.
#include "FuzzSupport.h"
#include "errors/AppException.h"
#include "models/PosModels.h"
#include "models/ProductRecord.h"
#include "lists/CatalogueIndex.h"
#include <algorithm>

namespace {

void checkCount(qint64 n) { FUZZ_CHECK(n >= -JsonRead::kLargestCount && n <= JsonRead::kLargestCount); }

void readProduct(const QJsonObject &record)
{
    ProductRecord::id(record);
    ProductRecord::name(record);
    ProductRecord::categoryOrUncategorized(record);
    ProductRecord::image(record);
    ProductRecord::productCode(record);
    ProductRecord::sku(record);
    ProductRecord::description(record);
    ProductRecord::saleUnit(record);
    ProductRecord::trackStock(record);
    // A code that came as a number is written as its digits, never as "1e+21" or "-5".
    if (record.value(QLatin1String("hsnCode")).isDouble()) {
        const QString hsn = ProductRecord::hsnCode(record);
        FUZZ_CHECK(std::all_of(hsn.cbegin(), hsn.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }));
    }
    FUZZ_CHECK(fuzz::finite(ProductRecord::price(record)));
    FUZZ_CHECK(fuzz::finite(ProductRecord::costPrice(record)));
    if (const auto rate = ProductRecord::taxRate(record))
        FUZZ_CHECK(fuzz::finite(*rate));
    checkCount(ProductRecord::stock(record));
    if (const auto alert = ProductRecord::lowStockAlert(record))
        checkCount(*alert);
    ProductRecord::productCodeNumber(record.value(QLatin1String("productCode")));
    ProductRecord::productCodeDigits(record.value(QLatin1String("productCode")));

    // The strict view reads back what it writes.
    try {
        const Product product = Product::fromJson(record);
        checkCount(product.stock);
        const Product again = Product::fromJson(QJsonDocument::fromJson(product.toJson().toJson()).object());
        FUZZ_CHECK(again == product);
    } catch (const PlainError &) {
    }
    try {
        Category::fromJson(record);
    } catch (const PlainError &) {
    }
    if (const auto product = PosProduct::fromMap(record)) {
        FUZZ_CHECK(fuzz::finite(product->price()) && fuzz::finite(product->gstRate()));
        checkCount(product->stock());
    }

    // Packed as the catalogue keeps it: the same record back, and the same readings.
    const PackedRecord packed(record);
    FUZZ_CHECK(packed.toObject() == record);
    FUZZ_CHECK(packed == PackedRecord(packed.toObject()));
    for (auto it = record.constBegin(); it != record.constEnd(); ++it)
        FUZZ_CHECK(packed.value(it.key()) == it.value());
    FUZZ_CHECK(ProductRecord::id(packed) == ProductRecord::id(record));
    FUZZ_CHECK(ProductRecord::name(packed) == ProductRecord::name(record));
    FUZZ_CHECK(ProductRecord::sku(packed) == ProductRecord::sku(record));
    FUZZ_CHECK(ProductRecord::hsnCode(packed) == ProductRecord::hsnCode(record));
    FUZZ_CHECK(ProductRecord::stock(packed) == ProductRecord::stock(record));
    FUZZ_CHECK(ProductRecord::taxRate(packed) == ProductRecord::taxRate(record));
    FUZZ_CHECK(PosProduct::fromMap(packed) == PosProduct::fromMap(record));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QJsonObject> records = fuzz::records(QJsonDocument::fromJson(fuzz::bytes(data, size)));
    for (const QJsonObject &record : records)
        readProduct(record);
    const QString next = ProductRecord::nextProductCode(records);
    FUZZ_CHECK(!next.isEmpty());
    const QList<PackedRecord> packed = PackedRecord::packAll(records);
    FUZZ_CHECK(ProductRecord::nextProductCode(packed) == next);

    CatalogueIndex index;
    index.update(packed);
    FUZZ_CHECK(index.size() == records.size());
    index.sections(index.matching({}), CatalogueIndex::SectionOrder::Listed, records);
    for (const QJsonObject &record : records) {
        const QJsonValue query = record.value(QLatin1String("query"));
        if (!query.isString())
            continue;
        const QList<int> found = index.matching(query.toString());
        FUZZ_CHECK(found.size() <= index.size());
        index.sections(found, CatalogueIndex::SectionOrder::ByName);
        // A scan finds a product carrying the code it was given.
        const int sold = index.findSellable(query.toString());
        FUZZ_CHECK(sold < 0 || (index.sellable(sold) && (ProductRecord::sku(index.record(sold)) == query.toString()
                                                         || ProductRecord::productCode(index.record(sold)) == query.toString())));
        index.findByCode(query.toString());
    }
    // A reload of the same records, then with the first one gone, agrees with a fresh index.
    QList<PackedRecord> shorter = packed.mid(1);
    index.update(shorter);
    CatalogueIndex fresh;
    fresh.update(shorter);
    FUZZ_CHECK(index.size() == fresh.size());
    for (int i = 0; i < fresh.size(); ++i)
        FUZZ_CHECK(index.id(i) == fresh.id(i) && index.sellable(i) == fresh.sellable(i));
    FUZZ_CHECK(index.matching(QStringLiteral("a")) == fresh.matching(QStringLiteral("a")));
    return 0;
}
