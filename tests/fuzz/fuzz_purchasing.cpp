// Purchase orders and suppliers: the listing answer with its paging members, order records
// with their lines, and supplier records. Input: a listing answer, an order record or a list.
#include "FuzzSupport.h"
#include "errors/AppException.h"
#include "models/JsonRead.h"
#include "models/PurchaseOrderModels.h"
#include "models/SupplierModels.h"
#include "providers/PurchaseOrderProvider.h"

namespace {

// A fixed clock for the parsers, so the same saved input gives the same result on any day.
const QDateTime kNow(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);

void checkCount(qint64 n) { FUZZ_CHECK(n >= -JsonRead::kLargestCount && n <= JsonRead::kLargestCount); }

// A refusal by ApiException is an accepted outcome for bad input; a different exception escapes
// and ends the run.
void readOrder(const QJsonObject &record)
{
    try {
        const PurchaseOrder order = PurchaseOrder::fromJson(record, kNow);
        checkCount(order.totalItems);
        FUZZ_CHECK(fuzz::finite(order.totalOrderPrice));
        for (const OrderItem &item : order.orderItems) {
            checkCount(item.orderedQty);
            checkCount(item.receivedQty);
            // The value is dropped: the call is here so that a crash or sanitizer report inside it
            // surfaces.
            item.remainingQty();
            FUZZ_CHECK(fuzz::finite(item.unitPrice) && fuzz::finite(item.totalPrice));
        }
        // What the list keeps reads back as the same order.
        const PurchaseOrder again = PurchaseOrder::fromJson(QJsonDocument::fromJson(order.toJson().toJson()).object(), kNow);
        // NaN never equals itself, so the finite checks come first and a bad price fails there,
        // not as a puzzling mismatch here.
        FUZZ_CHECK(again == order);
    } catch (const ApiException &) {
    }
}

void readSupplier(const QJsonObject &record)
{
    // These readers sit outside the try, so they must return for members of whatever type, missing
    // ones included.
    SupplierRecord::id(record);
    SupplierRecord::title(record);
    SupplierRecord::avatarLetter(record);
    SupplierRecord::contactName(record);
    SupplierRecord::phone(record);
    SupplierRecord::optionLabel(record);
    SupplierRecord::field(record, QStringLiteral("address"));
    try {
        const Supplier supplier = Supplier::fromJson(record);
        FUZZ_CHECK(Supplier::fromJson(QJsonDocument::fromJson(supplier.toJson().toJson()).object()) == supplier);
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
    // Unparsable input gives a null document, which is no object, so the listing reader below gets
    // an empty array.
    const QJsonDocument doc = QJsonDocument::fromJson(fuzz::bytes(data, size));
    try {
        PurchaseOrderProvider::ordersOfListing(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()), kNow);
    } catch (const ApiException &) {
    }
    for (const QJsonObject &record : fuzz::records(doc)) {
        readOrder(record);
        readSupplier(record);
        // A missing or non-array member gives no turns, and an entry that is no object is read as
        // an empty order.
        for (const QJsonValue &listed : record.value(QLatin1String("purchaseOrders")).toArray())
            readOrder(listed.toObject());
    }
    return 0;
}
