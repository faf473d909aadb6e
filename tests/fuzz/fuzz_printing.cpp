// The thermal printer's output from outside text: a sale order record (as the backend answered
// it) rendered as the receipt and the tax invoice on every paper width, and the printer's
// stored preferences. The bytes must read back as well-formed ESC/POS whose every line fits
// the paper, with one cut and a drawer pulse only when asked: names and links can carry no
// command. Input: an order record; its `printer` member holds preference values as text.
#include "FuzzSupport.h"
#include "../support/EscPosReader.h"
#include "pos/ReceiptEscPos.h"
#include "print/PrinterSettings.h"
#include "services/KeyValueStore.h"

namespace {
const QDateTime kNow(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);

void render(const SaleReceipt::Receipt &receipt, int columns, std::optional<EscPos::RupeeGlyph> glyph)
{
    for (bool drawer : {false, true}) {
        const QByteArray bytes = ReceiptEscPos::render(receipt, EscPos::Format::ofColumns(columns, glyph), drawer);
        const EscPosPrint p = readEscPos(bytes);
        FUZZ_CHECK(p.errors.isEmpty());
        FUZZ_CHECK(p.widest() <= columns);
        FUZZ_CHECK(p.cuts == 1 && p.events.last() == QLatin1String("cut"));
        FUZZ_CHECK(p.drawerPulses == (drawer ? 1 : 0));
        FUZZ_CHECK(p.initialisations == 1);
        FUZZ_CHECK(p.qrCodes.size() <= 1 && p.barcodes.size() <= 1);
        if (!p.barcodes.isEmpty())
            FUZZ_CHECK(p.barcodes.first().data == receipt.invoiceNo);
    }
}

void preferences(const QJsonObject &values)
{
    MemoryStore prefs;
    const QStringList keys{"pos/printerKind", "pos/networkPrinter", "pos/devicePrinter", "pos/spoolerPrinter",
                           "pos/paperColumns", "pos/rupeeCodePage", "pos/rupeeByte", "pos/cashDrawer"};
    const QStringList names{"kind", "address", "device", "name", "columns", "rupeeCodePage", "rupeeByte", "drawer"};
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (values.contains(names[i]))
            prefs.setValue(keys[i], values.value(names[i]).toVariant());
    const PrinterSettings s = PrinterSettings::load(prefs);
    FUZZ_CHECK(s.columns >= EscPos::Format::kMinColumns && s.columns <= EscPos::Format::kMaxColumns);
    FUZZ_CHECK(!s.rupee || (s.rupee->byte >= 0x80 && s.rupee->byte <= 0xff));
    s.problem();
    // An address that reads reads back the same once written out.
    if (const auto a = NetworkAddress::parse(values.value("address").toString())) {
        const auto again = NetworkAddress::parse(a->text());
        FUZZ_CHECK(again && again->host == a->host && again->port == a->port && a->port > 0);
    }
    MemoryStore copy;
    s.save(copy);
    const PrinterSettings back = PrinterSettings::load(copy);
    FUZZ_CHECK(back.kind == s.kind && back.columns == s.columns && back.rupee == s.rupee && back.cashDrawer == s.cashDrawer);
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
    for (const QJsonObject &order : fuzz::records(doc)) {
        SaleReceipt::Receipt receipt = SaleReceipt::Receipt::of(order, kNow);
        receipt.upiLink = order.value("upiLink").toString();
        const auto seller = TaxInvoice::Seller::fromUser(QJsonObject{{"shopLegalName", order.value("_id")},
            {"shopAddress", order.value("customerInfo").toObject().value("name")}, {"shopState", "29"},
            {"gstin", "29AAGCB7383J1Z4"}});
        const SaleReceipt::Receipt invoice = receipt.withTaxInvoice(TaxInvoice::of(order, seller));
        for (int columns : {16, 32, 48}) {
            render(receipt, columns, std::nullopt);
            render(invoice, columns, EscPos::RupeeGlyph{61, 0xa5});
        }
        ReceiptEscPos::takesCash(order);
        preferences(order.value("printer").toObject());
    }
    return 0;
}
