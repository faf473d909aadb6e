// Shifts as the backend answers them and the sales a till keeps for a shift of its own: the
// shift's record, the cash a sale brought, its tax by rate, the report worked out here and the
// Z report laid out for the screen and a 32-column printer. Input: a shift record, or a sale
// order (or a list of either).
#include "FuzzSupport.h"
#include "models/ShiftFigures.h"
#include "models/ShiftRecord.h"
#include "models/ZReport.h"

namespace {
void readShift(const QJsonObject &json)
{
    const auto shift = ShiftRecord::fromJson(json);
    if (!shift)
        return;
    FUZZ_CHECK(shift->openingCount.totalPaise() >= 0);
    FUZZ_CHECK(ShiftRecord::fromJson(shift->toJson()).has_value());
    // Every line fits the paper; a label longer than it is cut, never spills.
    for (const QString &line : ZReport::of(*shift, QStringLiteral("Shop")).textLines(32))
        FUZZ_CHECK(line.size() <= 32);
}

void readSale(const QJsonObject &order)
{
    // Change handed back is never below nothing, whatever the sale says it paid.
    for (const ShiftFigures::Payment &p : ShiftFigures::keptPayments(order))
        FUZZ_CHECK(p.change >= 0);
    ShiftFigures::taxOf(order);
    ShiftRecord shift;
    shift.id = QStringLiteral("s");
    const ShiftReport r = ShiftFigures::report(shift, QJsonArray{order, ShiftFigures::essentials(order)}, QJsonArray{order},
                                               QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC), 0);
    // What the till keeps of a sale counts as the sale itself.
    const ShiftReport kept = ShiftFigures::report(shift, QJsonArray{ShiftFigures::essentials(order), ShiftFigures::essentials(order)},
                                                  QJsonArray{ShiftFigures::essentials(order)}, r.to, 0);
    FUZZ_CHECK(kept.toJson() == r.toJson());
    shift.report = r;
    ZReport::of(shift).textLines(48);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const QJsonObject &record : fuzz::records(QJsonDocument::fromJson(fuzz::bytes(data, size)))) {
        readShift(record);
        readSale(record);
    }
    return 0;
}
