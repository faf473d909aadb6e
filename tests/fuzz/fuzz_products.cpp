// The catalogue: product and category records, product codes, and the till's converted,
// searched and grouped view of them. Input: a product record or a list of them; a record's
// `query` text is also searched for.
#include "FuzzSupport.h"
#include "errors/AppException.h"
#include "models/PosModels.h"
#include "models/ProductRecord.h"
#include "pos/TillCatalogueView.h"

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

    TillCatalogueView till;
    const QList<PosProduct> products = till.convertProducts(records);
    FUZZ_CHECK(products.size() <= records.size());
    till.groupProducts(products);
    till.getSortedCategories(products, records);
    for (const QJsonObject &record : records) {
        const QJsonValue query = record.value(QLatin1String("query"));
        if (!query.isString())
            continue;
        till.setSearchQuery(query.toString());
        FUZZ_CHECK(till.filterProducts(records).size() <= products.size());
    }
    return 0;
}
