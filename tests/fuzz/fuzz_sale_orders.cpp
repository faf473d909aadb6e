// Sale orders as the register, receipts and held orders read them, and a held order restored
// into the till's cart. Input: an order record (or a list of them); its `catalogue` member, a
// list of product records, is the catalogue the order is restored against.
#include "FuzzSupport.h"
#include "errors/AppException.h"
#include "format/Amounts.h"
#include "format/QrCode.h"
#include "models/SaleOrderRecord.h"
#include "models/UpiLink.h"
#include "pos/CartProvider.h"

namespace {

void checkAmount(double amount) { FUZZ_CHECK(fuzz::finite(amount)); }

void readOrder(const QJsonObject &order)
{
    const QDateTime now(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);
    SaleOrderRecord::id(order);
    FUZZ_CHECK(SaleOrderRecord::createdAt(order, now).isValid());
    SaleOrderRecord::status(order);
    SaleOrderRecord::paymentStatus(order);
    SaleOrderRecord::paymentMethod(order);
    SaleOrderRecord::customerName(order);
    SaleOrderRecord::customerPhone(order);
    SaleOrderRecord::totalPriceAsSent(order);
    SaleOrderRecord::itemCount(order);
    const double total = SaleOrderRecord::totalPrice(order);
    const double paid = SaleOrderRecord::payedAmount(order, total);
    const double credit = SaleOrderRecord::creditUsed(order);
    for (double amount : {SaleOrderRecord::itemsPrice(order), SaleOrderRecord::taxPrice(order),
                          SaleOrderRecord::discountPrice(order), total, paid, credit,
                          SaleOrderRecord::payLaterAmount(order)})
        checkAmount(amount);

    const QJsonArray items = SaleOrderRecord::items(order);
    QList<QJsonObject> entries;
    for (const QJsonValue &v : items) {
        const QJsonObject item = v.toObject();
        entries << item;
        SaleOrderRecord::itemName(item);
        const qint64 qty = SaleOrderRecord::itemQty(item);
        FUZZ_CHECK(qty >= -JsonRead::kLargestCount && qty <= JsonRead::kLargestCount);
        checkAmount(SaleOrderRecord::itemPrice(item));
        checkAmount(SaleOrderRecord::itemAmount(item));
    }
    SaleOrderRecord::orderItems(entries);

    const SaleOrderRecord::Settlement s = SaleOrderRecord::settlement(total, paid, credit);
    for (double figure : {s.extra, s.due, s.dueWhole, s.roundOff, s.settled})
        checkAmount(figure);
    FUZZ_CHECK(s.due >= 0 && s.extra >= 0 && s.settled >= 0);
    FUZZ_CHECK(s.roundOff >= 0 && s.roundOff < 1);
    FUZZ_CHECK(s.dueWhole <= s.due && s.dueWhole == std::floor(s.dueWhole));

    // Payment lines and the UPI link for what is due: amounts finite, a link only for money due.
    for (const SaleOrderRecord::PaymentLine &line : SaleOrderRecord::payments(order)) {
        for (double figure : {line.amount, line.tendered, line.change})
            checkAmount(figure);
        SaleOrderRecord::paymentLineLabel(line);
    }
    SaleOrderRecord::paymentLinesText(order);
    const QString link = UpiLink::forReceipt(ShopDetails{.upiId = QStringLiteral("shop@upi")}, order);
    FUZZ_CHECK(link.isEmpty() == (s.dueWhole < 1));
    FUZZ_CHECK(link.isEmpty() || !QrCode::encode(link).isEmpty());

    SaleOrderRecord::attachCustomerBody(order, order.value(QLatin1String("customerInfo")).toObject())
        .toOrderedJson()
        .toJson();
}

// Whatever the lines, the figures are finite, not below zero and add up in paise.
void checkCart(const CartProvider &cart)
{
    const QList<PosCartItem> lines = cart.items();
    bool somethingToPay = false;
    for (const PosCartItem &line : lines) {
        FUZZ_CHECK(line.qty >= 1 && line.qty <= CartProvider::kMaxQty);
        FUZZ_CHECK(CartProvider::sellable(line.price, line.gstRate));
        somethingToPay = somethingToPay || line.price * double(line.qty) >= 0.01;
    }
    for (double figure : {cart.subtotal(), cart.tax(), cart.totalBeforeDiscount(), cart.discountAmount(), cart.total()}) {
        checkAmount(figure);
        FUZZ_CHECK(figure >= 0);
    }
    FUZZ_CHECK(!somethingToPay || cart.subtotal() > 0);
    FUZZ_CHECK(Amounts::toPaise(cart.total())
               == Amounts::toPaise(cart.subtotal()) + Amounts::toPaise(cart.tax()) - Amounts::toPaise(cart.discountAmount()));
}

void restore(const QJsonObject &order)
{
    QList<PosProduct> catalogue;
    for (const QJsonValue &record : order.value(QLatin1String("catalogue")).toArray())
        if (auto product = PosProduct::fromMap(record.toObject()))
            catalogue << *product;

    CartProvider cart;
    try {
        cart.restoreHeldOrder(order, catalogue);
    } catch (const PlainError &) {
        FUZZ_CHECK(cart.items().isEmpty());
    }
    checkCart(cart);
    for (const PosProduct &product : catalogue)
        cart.addItem(product);
    checkCart(cart);
    if (cart.lineCount() > 0) {
        cart.updateQty(0, std::numeric_limits<int>::max());
        cart.applyDiscount(false, SaleOrderRecord::discountPrice(order));
        checkCart(cart);
        cart.applyDiscount(true, 100);
        FUZZ_CHECK(cart.total() == 0);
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
    for (const QJsonObject &order : fuzz::records(QJsonDocument::fromJson(fuzz::bytes(data, size)))) {
        readOrder(order);
        restore(order);
    }
    return 0;
}
