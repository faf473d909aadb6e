/*
 * Checks how loosely typed JSON records for products, customers, categories and sale orders become
 * typed values, which fallback a missing or odd field takes, and where a record is refused
 * instead. Most checks are table-driven: a `_data` slot lists JSON texts with expected values, and
 * Qt Test runs the slot of the same name once per row. The text goes through the `obj` helper and
 * straight into static factories or readers, so no server or event loop is involved and the slots
 * share no state. Lenient readers return a default, while the strict `fromJson` factories raise
 * `PlainError`, and both behaviours are pinned here.
 */
#include <QtTest>
#include "models/PosModels.h"
#include "models/ProductRecord.h"
#include "models/SaleOrderRecord.h"
#include "errors/AppException.h"

#include <QJsonDocument>
#include <cmath>

namespace {
// A mistyped literal does not fail here: text that cannot be parsed gives a null document, whose
// object is empty. A row that expects only fallbacks would then still pass, so check the JSON of a
// new row with care.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

class TstPosModels : public QObject {
    Q_OBJECT
private slots:
    void posProductFromMap_data()
    {
        // The column names must match the strings given to QFETCH and QTEST, and each streamed
        // value must have exactly the column's type. That is why whole numbers are wrapped in
        // qint64 in the rows below.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("category");
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<double>("gstRate");
        // A price sent as text is not parsed: "12" reads as 0.0, unlike a customer's credit
        // balance, where text is accepted.
        QTest::newRow("text price, nothing else") << R"({"_id":"p1","price":"12"})" << "Unknown" << 0.0
                                                  << "Uncategorized" << qint64(0) << 18.0;
        QTest::newRow("real stock truncated") << R"({"stock":7.9})" << "Unknown" << 0.0 << "Uncategorized" << qint64(7) << 18.0;
        // Truncation goes toward zero, so -2.5 becomes -2; rounding down would give -3.
        QTest::newRow("negative real stock toward zero") << R"({"stock":-2.5})" << "Unknown" << 0.0 << "Uncategorized"
                                                         << qint64(-2) << 18.0;
        // Zero is a real tax rate. Only a missing or null rate takes the fallback of 18.
        QTest::newRow("rate 0 kept") << R"({"gstRate":0})" << "Unknown" << 0.0 << "Uncategorized" << qint64(0) << 0.0;
        QTest::newRow("nulls take fallbacks") << R"({"name":null,"category":null,"gstRate":null,"price":null})"
                                              << "Unknown" << 0.0 << "Uncategorized" << qint64(0) << 18.0;
        QTest::newRow("full") << R"({"_id":"a","name":"Tea","price":12.5,"category":"Drinks","stock":4,"gstRate":5})"
                              << "Tea" << 12.5 << "Drinks" << qint64(4) << 5.0;
    }
    void posProductFromMap()
    {
        QFETCH(QString, record);
        const auto p = PosProduct::fromMap(obj(record.toUtf8()));
        // QVERIFY leaves the slot when it fails, so the dereferences below are not reached with an
        // empty result.
        QVERIFY(p);
        QTEST(p->name(), "name");
        QTEST(p->price(), "price");
        QTEST(p->category(), "category");
        QTEST(p->stock(), "stock");
        QTEST(p->gstRate(), "gstRate");
    }

    void posProductOptionalTexts()
    {
        const auto bare = PosProduct::fromMap(obj(R"({"_id":"p1"})"));
        // Absent optional texts stay unset instead of turning into a placeholder, as the name and
        // category do.
        QVERIFY(bare && !bare->productCode() && !bare->sku() && !bare->image());
        QCOMPARE(bare->id(), QStringLiteral("p1"));
        const auto none = PosProduct::fromMap(obj("{}"));
        // A missing id does not refuse the record; it reads as an empty string.
        QCOMPARE(none->id(), QString());
        // A non-text value in a text key cannot be converted.
        QVERIFY(!PosProduct::fromMap(obj(R"({"_id":"p1","sku":123})")));
        // A name of the wrong type refuses the whole record, while a null name merely takes
        // "Unknown".
        QVERIFY(!PosProduct::fromMap(obj(R"({"name":["x"]})")));
    }

    // A product's HSN code is read as text or digits; an odd value is no code, never a reason
    // to leave the product out of the till.
    void posProductHsnCode_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("code");
        QTest::newRow("text") << R"({"_id":"p","hsnCode":"0902"})" << "0902";
        QTest::newRow("blanks around") << R"({"_id":"p","hsnCode":" 090230 "})" << "090230";
        QTest::newRow("a number") << R"({"_id":"p","hsnCode":1006})" << "1006";
        // A fraction is not cut down to its whole part: 10.5 gives no code, not "10".
        QTest::newRow("a fraction") << R"({"_id":"p","hsnCode":10.5})" << "";
        QTest::newRow("a list") << R"({"_id":"p","hsnCode":["0902"]})" << "";
        QTest::newRow("none") << R"({"_id":"p"})" << "";
    }
    void posProductHsnCode()
    {
        QFETCH(QString, json);
        const auto p = PosProduct::fromMap(obj(json.toUtf8()));
        QVERIFY(p);
        QTEST(p->hsnCode(), "code");
        // The cart line must carry the same code as the product it was made from, so one expected
        // column serves both.
        QTEST(PosCartItem::fromProduct(*p).hsnCode, "code");
    }

    void posCustomerCredit_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<double>("credit");
        QTest::newRow("number") << R"({"creditBalance":150.5})" << 150.5;
        // Credit may arrive as text with blanks around it: " 150.50 " is trimmed and parsed to
        // 150.5.
        QTest::newRow("text with blanks") << R"({"creditBalance":" 150.50 "})" << 150.5;
        QTest::newRow("negative text") << R"({"creditBalance":"-250"})" << -250.0;
        // Text that is no number counts as no credit; reading a customer has no way to fail in
        // these rows.
        QTest::newRow("not a number") << R"({"creditBalance":"abc"})" << 0.0;
        QTest::newRow("null") << R"({"creditBalance":null})" << 0.0;
        QTest::newRow("missing") << R"({})" << 0.0;
    }
    void posCustomerCredit()
    {
        QFETCH(QString, record);
        QTEST(PosCustomer::fromMap(obj(record.toUtf8())).creditBalance, "credit");
    }

    void posCustomerMap()
    {
        const PosCustomer c = PosCustomer::fromMap(obj(R"({"_id":"c1","mobile":"+919876543210","extra":1})"));
        QCOMPARE(c.name, QStringLiteral("Unknown"));
        const QJsonObject map = c.toMap();
        // QJsonObject returns its keys sorted, hence the alphabetical list. The unknown key
        // "extra" is dropped on the way through, and the balance is written although the source
        // had none.
        QCOMPARE(map.keys(), (QStringList{"_id", "creditBalance", "mobile", "name"}));
        QVERIFY(map.value("creditBalance").isDouble());
        QCOMPARE(map.value("creditBalance").toDouble(), 0.0);
        // Writing and reading back must give an equal customer, including the name that came from
        // the fallback.
        QCOMPARE(PosCustomer::fromMap(map), c);
    }

    void cartLineTotal()
    {
        PosCartItem line = PosCartItem::fromProduct(PosProduct("p", "Tea", {}, {}, 100, {}, "D", 5, 18));
        QCOMPARE(line.qty, qint64(1));
        line.qty = 3;
        // Tax is added on top of the price: 3 × 100 = 300, plus 18% (54), makes 354. The total
        // follows the current quantity and rate, so changing either field is enough.
        QCOMPARE(line.total(), 354.0);
        line.gstRate = 0;
        QCOMPARE(line.total(), 300.0);
    }

    void productCodeNumber_data()
    {
        // The column holds QJsonValue because the reader must tell text, numbers, null and a
        // missing key apart; each row therefore wraps its value explicitly.
        QTest::addColumn<QJsonValue>("code");
        QTest::addColumn<qint64>("number");
        QTest::newRow("P-12") << QJsonValue("P-12") << qint64(12);
        QTest::newRow("p-12") << QJsonValue("p-12") << qint64(12);
        QTest::newRow("12") << QJsonValue("12") << qint64(12);
        QTest::newRow("numeric 12") << QJsonValue(12) << qint64(12);
        QTest::newRow("leading zeros") << QJsonValue("P-0012") << qint64(12);
        QTest::newRow("blanks around") << QJsonValue("  P-7 ") << qint64(7);
        // Zero stands for "no number in this code", whether the text has no digits, the prefix
        // stands alone or the value is missing.
        QTest::newRow("ABC") << QJsonValue("ABC") << qint64(0);
        QTest::newRow("bare prefix") << QJsonValue("P-") << qint64(0);
        // Undefined is what QJsonObject::value gives for a key that is not there, so this row
        // covers a record without a code.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << qint64(0);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(0);
    }
    void productCodeNumber()
    {
        QFETCH(QJsonValue, code);
        QTEST(ProductRecord::productCodeNumber(code), "number");
    }

    void productCodeDigits()
    {
        // Only the prefix is removed, in either case, and leading zeros survive. A code with
        // another prefix comes back unchanged, and null gives an empty string.
        QCOMPARE(ProductRecord::productCodeDigits(QJsonValue("p-0042")), QStringLiteral("0042"));
        QCOMPARE(ProductRecord::productCodeDigits(QJsonValue("X-1")), QStringLiteral("X-1"));
        QCOMPARE(ProductRecord::productCodeDigits(QJsonValue()), QString());
    }

    void nextProductCode()
    {
        const QList<QJsonObject> coded{obj(R"({"productCode":"P-7"})"), obj(R"({"productCode":"P-0012"})"),
                                       obj(R"({"productCode":"X"})")};
        // The highest number wins, not the last or the longest: 7, 12 and a code without a number
        // give 12 + 1 = 13. The result has neither prefix nor zero padding.
        QCOMPARE(ProductRecord::nextProductCode(coded), QStringLiteral("13"));
        QCOMPARE(ProductRecord::nextProductCode(QList<QJsonObject>{}), QStringLiteral("1"));
        // Records without a code count like an empty catalogue, so numbering starts at 1.
        QCOMPARE(ProductRecord::nextProductCode(QList<QJsonObject>{obj(R"({"name":"a"})")}), QStringLiteral("1"));
    }

    void productReaders()
    {
        // This record has `taxRate` and no `gstRate`; the tax reader must still find the rate
        // under that key.
        const QJsonObject older = obj(R"({"taxRate":5,"stock":3.7,"name":"Tea"})");
        QCOMPARE(ProductRecord::taxRate(older), std::optional<double>(5));
        QCOMPARE(ProductRecord::stock(older), qint64(3));
        QCOMPARE(ProductRecord::categoryOrUncategorized(older), QStringLiteral("Uncategorized"));
        QCOMPARE(ProductRecord::name(obj("{}")), QStringLiteral("Unknown"));
        // Stock is tracked unless the record says otherwise, so a missing flag reads as true.
        QVERIFY(ProductRecord::trackStock(obj("{}")));
        QCOMPARE(ProductRecord::productCode(obj(R"({"productCode":12})")), QStringLiteral("12"));
    }

    // Text as the server keeps it (leading zero included); a number written as its digits;
    // anything else, or no key (a backend without codes), reads as no code.
    void hsnCode_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("code");
        QTest::newRow("absent") << "{}" << "";
        QTest::newRow("empty text") << R"({"hsnCode":""})" << "";
        QTest::newRow("text with leading zero") << R"({"hsnCode":"0902"})" << "0902";
        QTest::newRow("blanks around") << R"({"hsnCode":" 09023020 "})" << "09023020";
        QTest::newRow("number") << R"({"hsnCode":996331})" << "996331";
        QTest::newRow("number with a fraction") << R"({"hsnCode":1905.5})" << "";
        // Being a whole number is not enough: -1905 has no fraction, yet a negative value is no
        // code.
        QTest::newRow("negative number") << R"({"hsnCode":-1905})" << "";
        QTest::newRow("null") << R"({"hsnCode":null})" << "";
        QTest::newRow("boolean") << R"({"hsnCode":true})" << "";
        QTest::newRow("object") << R"({"hsnCode":{"code":"0902"}})" << "";
    }
    void hsnCode()
    {
        QFETCH(QString, record);
        QTEST(ProductRecord::hsnCode(obj(record.toUtf8())), "code");
    }

    void productFromJson_data()
    {
        QTest::addColumn<QString>("change"); // member replaced in a valid record, JSON fragment
        QTest::addColumn<bool>("ok");
        QTest::newRow("valid") << "" << true;
        // In this table null means "remove the key", so the row tests a missing price and not a
        // null one.
        QTest::newRow("price missing") << R"("price":null)" << false;
        // The strict factory does not parse stock from text, though it does turn a numeric sku
        // into text, as the last row shows.
        QTest::newRow("stock as text") << R"("stock":"4")" << false;
        QTest::newRow("name not text") << R"("name":5)" << false;
        QTest::newRow("image not text") << R"("image":5)" << false;
        QTest::newRow("bad date") << R"("createdAt":"yesterday")" << false;
        QTest::newRow("numeric sku becomes text") << R"("sku":881)" << true;
    }
    void productFromJson()
    {
        QFETCH(QString, change);
        QFETCH(bool, ok);
        // The base record itself needs two conversions, a numeric product code and a fractional
        // stock; the "valid" row checks both further down.
        QJsonObject record = obj(R"({"_id":"p1","user":"u1","name":"Tea","price":10,"costPrice":6,"gstRate":5,
            "sku":"S1","productCode":12,"stock":3.9,"category":"Drinks","createdAt":"2025-01-05T10:00:00.000Z"})");
        if (!change.isEmpty()) {
            // The fragment is wrapped in braces to form an object: `"name":5` becomes
            // `{"name":5}`. An insert overwrites the existing member, so the rest of the record
            // stays valid and only one thing can be wrong.
            const QJsonObject patch = obj(("{" + change + "}").toUtf8());
            for (auto it = patch.begin(); it != patch.end(); ++it) {
                if (it.value().isNull())
                    record.remove(it.key());
                else
                    record.insert(it.key(), it.value());
            }
        }
        std::optional<Product> product;
        // The optional stays empty when the factory throws, which turns refusal into a plain true
        // or false. Only PlainError is caught, so an exception of any other kind still fails the
        // test.
        try {
            product = Product::fromJson(record);
        } catch (const PlainError &) {
        }
        QCOMPARE(product.has_value(), ok);
        // The values are checked for the unchanged record only, since the numeric sku row also
        // yields a product.
        if (product && change.isEmpty()) {
            QCOMPARE(product->productCode, std::optional<QString>("12"));
            QCOMPARE(product->stock, qint64(3));
            // The time is converted to UTC first, so the hour is 10 whatever time zone the machine
            // uses.
            QCOMPARE(product->createdAt->toUTC().time().hour(), 10);
        }
    }

    void productToJsonOrder()
    {
        Product p = Product::fromJson(obj(R"({"_id":"p1","user":"u1","name":"Tea","price":10,"costPrice":6,
            "gstRate":5,"stock":3,"createdAt":"2025-01-05T10:00:00Z"})"));
        const OrderedJson json = p.toJson();
        // The sequence of keys is part of the contract, so it is compared as a list. Keys without
        // a value, such as description and updatedAt, are still present and written as null.
        QCOMPARE(json.keys(), (QStringList{"_id", "user", "name", "description", "price", "costPrice", "gstRate", "sku",
                                           "productCode", "stock", "image", "category", "sale_unit", "createdAt",
                                           "updatedAt"}));
        // Converting to QJsonObject sorts the keys, so the order has to be checked on the
        // OrderedJson before this point.
        const QJsonObject back = json.toObject();
        QVERIFY(back.value("description").isNull());
        // Milliseconds are written even when the source had none: "10:00:00Z" comes back as
        // "10:00:00.000Z".
        QCOMPARE(back.value("createdAt").toString(), QStringLiteral("2025-01-05T10:00:00.000Z"));
        QVERIFY(back.value("updatedAt").isNull());
    }

    void categoryFromJson()
    {
        QCOMPARE(Category::fromJson(obj(R"({"_id":"c","slug":"drinks","name":"Drinks"})")).name, QStringLiteral("Drinks"));
        // Category reading is strict: a missing slug and an id that is a number both raise, and no
        // default is filled in.
        QVERIFY_THROWS_EXCEPTION(PlainError, Category::fromJson(obj(R"({"_id":"c","name":"Drinks"})")));
        QVERIFY_THROWS_EXCEPTION(PlainError, Category::fromJson(obj(R"({"_id":1,"slug":"d","name":"Drinks"})")));
    }

    void orderFallbacks_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("paymentStatus");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty record") << "{}" << "pending" << "unpaid" << "Cash" << "Walk-in";
        // `isPaid` decides only when the record has no `paymentStatus`; the last row has both, and
        // there the status text wins.
        QTest::newRow("isPaid true") << R"({"isPaid":true})" << "pending" << "paid" << "Cash" << "Walk-in";
        QTest::newRow("isPaid false") << R"({"isPaid":false})" << "pending" << "unpaid" << "Cash" << "Walk-in";
        QTest::newRow("paymentStatus wins over isPaid")
            << R"({"paymentStatus":"partial_paid","isPaid":true,"status":"returned","paymentMethod":"Card",
                  "customerInfo":{"name":"Asha"}})"
            << "returned" << "partial_paid" << "Card" << "Asha";
    }
    void orderFallbacks()
    {
        QFETCH(QString, order);
        const QJsonObject o = obj(order.toUtf8());
        QTEST(SaleOrderRecord::status(o), "status");
        QTEST(SaleOrderRecord::paymentStatus(o), "paymentStatus");
        QTEST(SaleOrderRecord::paymentMethod(o), "method");
        QTEST(SaleOrderRecord::customerName(o), "name");
    }

    void orderAmountsAndTimes()
    {
        // The fallback time is passed in, not read from the clock, so the check for an unreadable
        // date gives the same result on every run.
        const QDateTime now(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
        const QJsonObject o = obj(R"({"totalPrice":1000,"payedAmount":"600","createdAt":"not a date",
            "orderItems":[{"name":"Tea","qty":2.9,"price":10},{"price":5}]})");
        QCOMPARE(SaleOrderRecord::createdAt(o, now), now);
        QCOMPARE(SaleOrderRecord::payedAmount(o, 0), 600.0);
        // An order without a paid amount reads here as paid in full, 5 of 5.
        QCOMPARE(SaleOrderRecord::payedAmount(obj(R"({"totalPrice":5})"), 5), 5.0);
        QCOMPARE(SaleOrderRecord::creditUsed(o), 0.0);
        const QJsonArray items = SaleOrderRecord::items(o);
        QCOMPARE(SaleOrderRecord::itemQty(items[0].toObject()), qint64(2));
        // The quantity is truncated before it is multiplied: 2.9 becomes 2, and 2 × 10 gives 20,
        // not 29.
        QCOMPARE(SaleOrderRecord::itemAmount(items[0].toObject()), 20.0);
        QCOMPARE(SaleOrderRecord::itemName(items[1].toObject()), QStringLiteral("Item"));
        // A line without a quantity counts as 0, not 1.
        QCOMPARE(SaleOrderRecord::itemQty(items[1].toObject()), qint64(0));
        // The total keeps the look of the number in the record: 1000 has no decimals, 259.65 keeps
        // both, and a missing total becomes "0.0".
        QCOMPARE(SaleOrderRecord::totalPriceAsSent(o), QStringLiteral("1000"));
        QCOMPARE(SaleOrderRecord::totalPriceAsSent(obj(R"({"totalPrice":259.65})")), QStringLiteral("259.65"));
        QCOMPARE(SaleOrderRecord::totalPriceAsSent(obj("{}")), QStringLiteral("0.0"));
    }

    // A held order waits for the catalogue only when every line names a product it holds: a
    // line that is no object, or names no product, can never be matched.
    void orderProductIds()
    {
        const QJsonObject o = obj(R"({"orderItems":[{"product":"p1"},{"product":42},"stray",{"name":"x"},{"product":null}],
            "customerInfo":{"name":"Asha","phone":"+919876543210"}})");
        // There is one entry per order line, in the same position, so a line that names no product
        // shows up as an empty string and is not skipped. A numeric id is turned into text.
        QCOMPARE(SaleOrderRecord::itemProductIds(o), (QStringList{"p1", "42", "", "", ""}));
        QVERIFY(SaleOrderRecord::itemProductIds(obj("{}")).isEmpty());
        QCOMPARE(SaleOrderRecord::customerInfo(o), obj(R"({"name":"Asha","phone":"+919876543210"})"));
        // Customer details that are not an object read as an empty object.
        QCOMPARE(SaleOrderRecord::customerInfo(obj(R"({"customerInfo":"Asha"})")), QJsonObject());
    }

    void settlement_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("credit");
        QTest::addColumn<double>("extra");
        QTest::addColumn<double>("dueWhole");
        QTest::addColumn<double>("roundOff");
        QTest::addColumn<double>("settled");
        // Paid money and credit together settle 600 + 100 = 700 of 1000, which leaves 300 due.
        QTest::newRow("debt") << 1000.0 << 600.0 << 100.0 << 0.0 << 300.0 << 0.0 << 700.0;
        // Settled stops at the total: of the 1200 paid, 1000 settle the sale and 200 are extra.
        QTest::newRow("overpaid") << 1000.0 << 1200.0 << 0.0 << 200.0 << 0.0 << 0.0 << 1000.0;
        // The balance is split: 1000.75 - 700 = 300.75, of which 300 is due in whole rupees and
        // 0.75 is the round-off.
        QTest::newRow("round-off") << 1000.75 << 600.0 << 100.0 << 0.0 << 300.0 << 0.75 << 700.0;
        // 5 × 123.46 + 5 × 1,689.34 as the sale record may carry it: due 5,064, as the server books.
        QTest::newRow("total added up in binary") << 5 * 123.46 + 5 * 1689.34 << 4000.0 << 0.0 << 0.0 << 5064.0 << 0.0
                                                  << 4000.0;
        // A record's credit of -9223372036854775808: the figures stop at ₹1e13 each and stay
        // exact to the paisa (a whole-rupee balance is whole).
        QTest::newRow("absurd credit") << 330.4 << 0.0 << -9.2e18 << 0.0 << 10000000000330.0 << 0.4 << 0.0;
    }
    void settlement()
    {
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(double, credit);
        const auto s = SaleOrderRecord::settlement(total, paid, credit);
        QTEST(s.extra, "extra");
        QTEST(s.dueWhole, "dueWhole");
        QCOMPARE(std::floor(s.dueWhole), s.dueWhole);
        QFETCH(double, roundOff);
        // An absolute bound is used because the expected value is often 0, where a relative
        // comparison rejects the smallest residue. It is also strict: doubles near 1e13 lie about
        // 0.002 apart, so subtracting two of them could not give 0.4 closely enough for the
        // "absurd credit" row.
        QVERIFY(qAbs(s.roundOff - roundOff) < 1e-9);
        QTEST(s.settled, "settled");
    }

    void attachCustomerBody()
    {
        const QJsonObject order = obj(R"({"_id":"o1","totalPrice":50,"orderItems":[{"name":"Tea","qty":1,"price":50}]})");
        QJsonObject info;
        info.insert("name", "Customer 3210");
        info.insert("phone", "+919876543210");
        const OrderedJson body = SaleOrderRecord::attachCustomerBody(order, info);
        // Neither the order's id nor its total is part of the body, and the keys go out in this
        // order.
        QCOMPARE(body.keys(), (QStringList{"customerInfo", "paymentMethod", "creditUsed", "payedAmount",
                                           "discountPrice", "orderItems"}));
        const QJsonObject sent = body.toObject();
        QCOMPARE(sent.value("paymentMethod").toString(), QStringLiteral("Cash"));
        // An order without a paid amount is sent as 0 here, not as its total of 50.
        QCOMPARE(sent.value("payedAmount").toDouble(), 0.0);
        QCOMPARE(sent.value("orderItems").toArray().size(), 1);
    }
};

// No application object is created, which suits these checks because they need no event loop. The
// moc include below is needed as the Q_OBJECT class is declared in a source file.
QTEST_APPLESS_MAIN(TstPosModels)
#include "tst_posmodels.moc"
