// Texts made from outside values: order numbers, phone numbers, backend timestamps and date
// patterns, and every way an amount is written, from text the backend or a stored preference
// may hold and from raw doubles (NaN, infinities and subnormals included). Input: text.
#include "FuzzSupport.h"
#include "format/Amounts.h"
#include "format/Formatters.h"
#include "models/JsonRead.h"

#include <cstring>

namespace {

void writeAmount(double value)
{
    for (int decimals : {0, 2, 3})
        FUZZ_CHECK(!Amounts::fixedAmountText(value, decimals).isEmpty());
    const QString plain = Amounts::plainNumberText(value);
    if (fuzz::finite(value)) {
        // The shortest text that reads back as the same number.
        bool ok = false;
        FUZZ_CHECK(plain.toDouble(&ok) == value && ok);
        FUZZ_CHECK(Amounts::fixedAmountText(value, 2) != QLatin1String("-0.00"));
    }
    Amounts::groupedAmountText(value);
    Formatters::indianGrouped(value);
    const qint64 paise = Amounts::toPaise(value);
    FUZZ_CHECK(paise >= -1'000'000'000'000'000 && paise <= 1'000'000'000'000'000);
    if (!fuzz::finite(value))
        FUZZ_CHECK(paise == 0);
}

void checkout(double total, std::optional<double> credit, const QString &received)
{
    for (bool wallet : {false, true}) {
        const Amounts::Checkout c = Amounts::Checkout::of(total, credit, received, wallet);
        for (double figure : {c.total, c.available, c.paid, c.walletUsed, c.remaining, c.balance, c.roundOff}) {
            FUZZ_CHECK(fuzz::finite(figure));
            FUZZ_CHECK(figure >= 0);
        }
        FUZZ_CHECK(c.roundOff < 1 && c.balance <= c.remaining && c.walletUsed <= c.total);
        Amounts::Checkout::receivedText(total, credit, wallet);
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
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    Formatters::shortOrderNumber(text);
    Formatters::shortOrderIdOrNA(text);
    Formatters::normalizeMobile(text);
    Formatters::normalizeStoredPhone(text);
    Formatters::normalizeWhatsAppPhone(text);
    if (const auto phone = Formatters::validateAndNormalizePhone(text))
        FUZZ_CHECK(Formatters::validateAndNormalizePhone(*phone) == phone);

    const QDateTime fixed(QDate(2025, 1, 5), QTime(14, 30), Qt::UTC);
    Formatters::formatDateTime(fixed, text.left(64));
    if (const auto parsed = Formatters::parseIsoDateTime(text)) {
        FUZZ_CHECK(parsed->isValid());
        Formatters::formatIsoLocal(text, Formatters::kReceiptDateTime);
        Formatters::isoLocalNoZone(*parsed);
        // What is stored reads back as the same moment.
        const auto again = Formatters::parseIsoDateTime(Formatters::isoText(*parsed));
        FUZZ_CHECK(!again || *again == *parsed);
    }

    // Amounts written as text, as the lenient readers take them.
    const QStringList parts = text.split(QLatin1Char('\n'));
    const auto amount = JsonRead::decimalFromText(parts.value(0));
    if (amount) {
        FUZZ_CHECK(fuzz::finite(*amount));
        writeAmount(*amount);
    }
    checkout(amount.value_or(0), JsonRead::decimalFromText(parts.value(1)), parts.value(2));

    // The same writers on raw doubles.
    for (size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data + at, sizeof value);
        writeAmount(value);
        checkout(value, value, text.left(32));
    }
    return 0;
}
