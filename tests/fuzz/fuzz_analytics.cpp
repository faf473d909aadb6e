// The dashboard: profit figures, top-seller and dead-stock rows, the daily sales answer and
// the low-stock summaries inside notifications. Input: an answer object or a list of rows.
#include "FuzzSupport.h"
#include "errors/AppException.h"
#include "models/AnalyticsModels.h"
#include "models/JsonRead.h"

namespace {

void readRow(const QJsonObject &row)
{
    FUZZ_CHECK(fuzz::finite(AnalyticsRecord::totalSales(row)));
    FUZZ_CHECK(fuzz::finite(AnalyticsRecord::netProfit(row)));
    AnalyticsRecord::marginText(row);
    AnalyticsRecord::productName(row);
    AnalyticsRecord::totalSoldText(row);
    AnalyticsRecord::stockText(row);
    if (const auto date = AnalyticsRecord::dailySalesDate(row))
        FUZZ_CHECK(date->isValid());
    FUZZ_CHECK(fuzz::finite(AnalyticsRecord::dailySalesAmount(row)));
    try {
        const LowStockProductSummary summary = LowStockProductSummary::fromJson(row);
        FUZZ_CHECK(std::abs(summary.stock) <= JsonRead::kLargestCount);
        FUZZ_CHECK(std::abs(summary.lowStockAlert) <= JsonRead::kLargestCount);
    } catch (const ApiException &) {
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
    const QJsonDocument doc = QJsonDocument::fromJson(fuzz::bytes(data, size));
    try {
        for (const QJsonValue &entry : AnalyticsRecord::dailySalesEntries(doc.object()))
            readRow(entry.toObject());
    } catch (const ApiException &) {
    }
    for (const QJsonObject &row : fuzz::records(doc)) {
        readRow(row);
        for (const QJsonValue &nested : row.value(QLatin1String("products")).toArray())
            readRow(nested.toObject());
    }
    return 0;
}
