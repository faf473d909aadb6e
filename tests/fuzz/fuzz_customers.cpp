// The customer book: customer records, the detail answer with its analytics, wallet and debt
// transactions, the till's customer and the mobile numbers in them. Input: a record or a list
// of them, each read as every kind.
#include "FuzzSupport.h"
#include "format/Formatters.h"
#include "models/CustomerRecord.h"
#include "models/PosModels.h"

namespace {

void readCustomer(const QJsonObject &record)
{
    CustomerRecord::id(record);
    CustomerRecord::displayName(record);
    CustomerRecord::badgeLetter(record);
    CustomerRecord::editableText(record, QStringLiteral("email"));
    CustomerRecord::addressText(record);
    FUZZ_CHECK(fuzz::finite(CustomerRecord::creditBalance(record)));
    FUZZ_CHECK(CustomerRecord::hasDebt(record) == (CustomerRecord::creditBalance(record) < 0));

    const QString mobile = CustomerRecord::mobile(record);
    Formatters::normalizeMobile(mobile);
    Formatters::normalizeStoredPhone(mobile);
    Formatters::normalizeWhatsAppPhone(mobile);
    if (const auto phone = Formatters::validateAndNormalizePhone(mobile))
        FUZZ_CHECK(Formatters::validateAndNormalizePhone(*phone) == phone);

    OrderedJson payload;
    for (auto it = record.begin(); it != record.end(); ++it)
        payload.add(it.key(), it.value());
    CustomerRecord::normalizedPayload(payload).toJson();

    // The till keeps the customer as a map and reads it back unchanged.
    const PosCustomer customer = PosCustomer::fromMap(record);
    FUZZ_CHECK(fuzz::finite(customer.creditBalance));
    FUZZ_CHECK(PosCustomer::fromMap(customer.toMap()) == customer);
    FUZZ_CHECK(PosCustomer::fromMap(QJsonObject::fromVariantMap(customer.toVariantMap())) == customer);
}

void readDetail(const QJsonObject &detail)
{
    CustomerRecord::detailCustomer(detail);
    const QJsonObject analytics = CustomerRecord::detailAnalytics(detail);
    CustomerRecord::totalOrdersText(analytics);
    FUZZ_CHECK(fuzz::finite(CustomerRecord::totalSpent(analytics)));
    FUZZ_CHECK(fuzz::finite(CustomerRecord::averageOrderValue(analytics)));
    for (const QJsonValue &month : CustomerRecord::monthlyPurchases(analytics)) {
        CustomerRecord::monthLabel(month.toObject());
        FUZZ_CHECK(fuzz::finite(CustomerRecord::monthTotal(month.toObject())));
    }
}

void readTransaction(const QJsonObject &transaction)
{
    const QDateTime now(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);
    CustomerRecord::transactionTypeInfo(transaction);
    FUZZ_CHECK(fuzz::finite(CustomerRecord::transactionAmount(transaction)));
    CustomerRecord::transactionDate(transaction);
    CustomerRecord::hasLinkedOrder(transaction);
    FUZZ_CHECK(!CustomerRecord::linkedOrderShortId(transaction).isEmpty());
    if (const auto total = CustomerRecord::linkedOrderTotal(transaction))
        FUZZ_CHECK(fuzz::finite(*total));
    if (const auto date = CustomerRecord::linkedOrderDate(transaction, now))
        FUZZ_CHECK(date->isValid());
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
        readCustomer(record);
        readDetail(record);
        readTransaction(record);
    }
    return 0;
}
