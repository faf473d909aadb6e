/*
 * Checks how loosely typed JSON records become the texts, amounts and typed values that the
 * application works with. The code under test falls into two groups: static readers, which answer
 * odd or missing members with a fallback, and fromJson() conversions, which fill in absent members
 * but raise on wrong types. Most tests are table-driven, a slot ending in _data supplying rows to
 * the slot of the same name. No state is shared between tests, so each can be read and changed
 * alone.
 */
#include <QtTest>
#include "TestSupport.h"
#include "models/AnalyticsModels.h"
#include "models/AppNotification.h"
#include "models/CustomerRecord.h"
#include "models/PurchaseOrderModels.h"
#include "models/SupplierModels.h"
#include "format/UpdateFormat.h"
#include "models/PosModels.h"
#include "models/ProductRecord.h"
#include "models/SaleDraft.h"
#include "models/SaleOrderRecord.h"
#include "models/SaleOrderRecord.h"

namespace {
// Text that does not parse, or is not an object, gives an empty object without any error. A typo
// in a test literal therefore tests the empty record instead of failing at once.
QJsonObject obj(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }
}

class TestDomainRecords : public QObject {
    Q_OBJECT
private slots:
    // One tone per order status on every screen (the register, a customer's orders, the
    // sales summary).
    void orderStatusTone_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("tone");
        QTest::newRow("completed") << "completed" << "green";
        QTest::newRow("any letter case") << "Completed" << "green";
        QTest::newRow("pending") << "pending" << "orange";
        QTest::newRow("hold") << "HOLD" << "blue";
        QTest::newRow("returned") << "returned" << "red";
        // A status outside the rows above falls back to grey, and so does an empty one, so a new
        // status needs its own tone to stand out.
        QTest::newRow("unknown") << "cancelled" << "grey";
        QTest::newRow("empty") << "" << "grey";
    }
    void orderStatusTone()
    {
        QFETCH(QString, status);
        QFETCH(QString, tone);
        QCOMPARE(SaleOrderRecord::statusTone(status), tone);
    }

    // The method reported for a sale paid several ways is the one that carries the most.
    void salePaymentMethod_data()
    {
        QTest::addColumn<QList<SalePayment>>("payments");
        QTest::addColumn<QString>("method");
        QTest::addColumn<qint64>("paid");
        // With no payments at all the method still has to be named, and it is Cash.
        QTest::newRow("none") << QList<SalePayment>{} << "Cash" << qint64(0);
        // A zero amount still counts as a payment line, so its method is reported and not the Cash
        // default.
        QTest::newRow("one, nothing paid") << QList<SalePayment>{{"Card", 0}} << "Card" << qint64(0);
        // Amounts are whole paise: 15050 beats 5000, so Online is reported, and the paid sum is
        // 5000 + 15050 = 20050.
        QTest::newRow("largest wins") << QList<SalePayment>{{"Cash", 5000}, {"Online", 15050}} << "Online" << qint64(20050);
        // On a tie the earlier line stays, so a later payment must be strictly larger to replace
        // it.
        QTest::newRow("first of equals") << QList<SalePayment>{{"Card", 100}, {"Cash", 100}} << "Card" << qint64(200);
    }
    void salePaymentMethod()
    {
        QFETCH(QList<SalePayment>, payments);
        SaleDraft sale;
        sale.payments = payments;
        // QTEST compares with the named column of the current row, so these two columns need no
        // QFETCH.
        QTEST(sale.paymentMethod(), "method");
        QTEST(sale.paidPaise(), "paid");
    }

    void supplierCardTexts_data()
    {
        QTest::addColumn<QByteArray>("record");
        // The order here must match the list built in supplierCardTexts(), since the four texts
        // are compared as one list.
        QTest::addColumn<QStringList>("texts"); // title, avatar, contact, phone
        // The avatar letter is taken as it is written: "acme" gives "a", not "A".
        QTest::newRow("full") << QByteArray(R"({"company":"acme","name":"Ravi","phone":"98"})")
                              << QStringList{"acme", "a", "Ravi", "98"};
        // An empty company is still a given one, so the title stays empty. The avatar has no
        // letter to take and falls back to "S".
        QTest::newRow("empty company") << QByteArray(R"({"company":""})") << QStringList{"", "S", "N/A", "N/A"};
        // Only a missing company gives the title "Unknown", and the avatar is "S" even then, not
        // the first letter of that fallback.
        QTest::newRow("nothing") << QByteArray("{}") << QStringList{"Unknown", "S", "N/A", "N/A"};
    }
    void supplierCardTexts()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, texts);
        const QJsonObject r = obj(record);
        QCOMPARE((QStringList{SupplierRecord::title(r), SupplierRecord::avatarLetter(r), SupplierRecord::contactName(r),
                              SupplierRecord::phone(r)}),
                 texts);
    }

    void supplierFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id"); // "!" = conversion fails
        QTest::addColumn<QByteArray>("roundTrip");
        QTest::newRow("text ref") << QByteArray(R"({"supplier_id":"s1","name":"Acme","phone":"9"})") << "s1"
                                  << QByteArray(R"({"supplier_id":"s1","name":"Acme","phone":"9"})");
        // An expanded reference shrinks to its inner _id. When written back, name appears even
        // though it was absent, while an absent phone is left out.
        QTest::newRow("expanded ref") << QByteArray(R"({"address":"A","supplier_id":{"_id":"s2"}})") << "s2"
                                      << QByteArray(R"({"supplier_id":"s2","name":"","address":"A"})");
        // A reference that is neither text nor object reads as an empty id without an error; only
        // an object whose _id has the wrong type raises, as in the next row.
        QTest::newRow("number ref") << QByteArray(R"({"supplier_id":5})") << "" << QByteArray(R"({"supplier_id":"","name":""})");
        QTest::newRow("non-text inner id") << QByteArray(R"({"supplier_id":{"_id":5}})") << "!" << QByteArray();
        QTest::newRow("numeric phone") << QByteArray(R"({"phone":98})") << "!" << QByteArray();
    }
    void supplierFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QFETCH(QByteArray, roundTrip);
        std::optional<Supplier> s;
        const Failure f = failureOf([&] { s = Supplier::fromJson(obj(json)); });
        QCOMPARE(f.ok(), id != "!");
        // s stays empty when the conversion raised, because the assignment inside the lambda never
        // completed.
        if (s) {
            QCOMPARE(s->id, id);
            // The bytes are compared, so the order of members in the output is part of what is
            // checked.
            QCOMPARE(s->toJson().toJson(), roundTrip);
        }
    }

    void purchaseOrderFallbacks()
    {
        // The fallback time is passed in, so createdAt and updatedAt can be compared exactly and
        // not against a moving clock.
        const QDateTime now(QDate(2025, 1, 2), QTime(3, 4));
        const PurchaseOrder po = PurchaseOrder::fromJson(obj(R"({"_id":"p1","user":{"_id":"u1"}})"), now);
        QCOMPARE(po.status, QString("pending"));
        // user may arrive as an expanded object, in which case its _id is kept.
        QCOMPARE(po.user, QString("u1"));
        QCOMPARE(po.supplier, Supplier{});
        QCOMPARE(po.createdAt, now);
        QCOMPARE(po.updatedAt, now);
        QCOMPARE(po.totalItems, 0);
        QVERIFY(po.orderItems.isEmpty());
        // A user that is neither text nor object becomes empty text instead of raising, the same
        // leniency as a numeric supplier reference.
        QCOMPARE(PurchaseOrder::fromJson(obj(R"({"user":7})"), now).user, QString());
    }

    void purchaseOrderRejectsWrongTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A count must be whole: 2.5 is refused and not cut to 2, unlike the stock figures in
        // lowStockSummary.
        QTest::newRow("fractional total_items") << QByteArray(R"({"total_items":2.5})");
        QTest::newRow("status number") << QByteArray(R"({"status":3})");
        QTest::newRow("orderItems object") << QByteArray(R"({"orderItems":{}})");
        // A missing date takes the fallback time, but one that is present and unreadable raises,
        // so a bad date is not passed off as the current time.
        QTest::newRow("bad date") << QByteArray(R"({"createdAt":"soon"})");
        // The supplier must be an object here; a bare id is refused, although supplier_id inside
        // that object may be plain text.
        QTest::newRow("supplier text") << QByteArray(R"({"supplier":"s1"})");
        // One wrong line is enough to refuse the whole order, and numeric text does not pass as a
        // number.
        QTest::newRow("line qty text") << QByteArray(R"({"orderItems":[{"ordered_qty":"2"}]})");
        QTest::newRow("received flag text") << QByteArray(R"({"order_received":"yes"})");
    }
    void purchaseOrderRejectsWrongTypes()
    {
        QFETCH(QByteArray, json);
        QCOMPARE(failureOf([&] { PurchaseOrder::fromJson(obj(json)); }).type, QString("ApiException"));
    }

    void purchaseOrderRoundTrip()
    {
        const QByteArray json =
            R"({"_id":"p1","order_no":"PO-00001","user":"u1","supplier":{"supplier_id":{"_id":"s1"},"name":"Acme"},)"
            R"("status":"partial","order_received":false,"total_order_price":250.5,"total_items":1,)"
            R"("orderItems":[{"product_id":{"_id":"x1"},"product_name":"Rice","unit_price":50.1,"ordered_qty":5,"received_qty":2,"total_price":250.5}],)"
            R"("createdAt":"2025-01-05T10:00:00.000Z","updatedAt":"2025-01-06T10:00:00+05:30"})";
        const PurchaseOrder po = PurchaseOrder::fromJson(obj(json));
        QCOMPARE(po.orderItems.value(0).productId, QString("x1"));
        // Five ordered less two received leaves 3.
        QCOMPARE(po.orderItems.value(0).remainingQty(), 3);
        // Expanded references are written back as plain ids, and times are written in UTC with
        // milliseconds: 10:00 at +05:30 becomes 04:30Z.
        QCOMPARE(po.toJson().toJson(),
                 QByteArray(R"({"_id":"p1","order_no":"PO-00001","user":"u1","supplier":{"supplier_id":"s1","name":"Acme"},)"
                            R"("status":"partial","order_received":false,"total_order_price":250.5,"total_items":1,)"
                            R"("orderItems":[{"product_id":"x1","product_name":"Rice","unit_price":50.1,"ordered_qty":5,"received_qty":2,"total_price":250.5}],)"
                            R"("createdAt":"2025-01-05T10:00:00.000Z","updatedAt":"2025-01-06T04:30:00.000Z"})"));
        // Reading the written form must give an equal order, so nothing the type stores may be
        // lost by toJson().
        QCOMPARE(PurchaseOrder::fromJson(po.toJson().toObject()), po);
        // Unlike the order lines above, this item does not write its product name: only the
        // reference, price and quantity go out, and "R-1" is dropped too.
        QCOMPARE((POItem{"x1", "Rice", "R-1", 12.5, 3}.toJson().toJson()),
                 QByteArray(R"({"product_id":"x1","unit_price":12.5,"ordered_qty":3})"));
    }

    void customerReaders()
    {
        // One record covers several edge cases: a name of blanks, a negative balance and an empty
        // address line.
        const QJsonObject c = obj(R"({"_id":"c1","name":"   ","creditBalance":-250.4,"address":{"addressLine":"","city":"Pune"}})");
        QCOMPARE(CustomerRecord::displayName(c), QString("Unknown Customer"));
        // The badge letter follows the displayed fallback, so "Unknown Customer" gives "U".
        QCOMPARE(CustomerRecord::badgeLetter(c), QString("U"));
        // A balance below zero means the customer owes money; here it is -250.4.
        QVERIFY(CustomerRecord::hasDebt(c));
        // An empty part is skipped, so no stray ", " comes before the city.
        QCOMPARE(CustomerRecord::addressText(c), QString("Pune"));
        QCOMPARE(CustomerRecord::editableText(c, "address"), QString());
        QCOMPARE(CustomerRecord::creditBalance(obj(R"({"creditBalance":null})")), 0.0);
        // An address stored as plain text is not read by addressText(), which expects an object
        // with addressLine and city.
        QCOMPARE(CustomerRecord::addressText(obj(R"({"address":"12 MG Road"})")), QString());
        QCOMPARE(CustomerRecord::addressText(obj(R"({"address":{"addressLine":"12 MG Road","city":"Pune"}})")),
                 QString("12 MG Road, Pune"));
    }

    // A picked customer's name replaces the order's one whenever the record gives one, even
    // an empty one; only a missing or null name keeps the order's.
    void customerName_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("given");
        // name() does not trim, so the surrounding spaces survive.
        QTest::newRow("text") << QByteArray(R"({"name":" Asha "})") << " Asha " << true;
        QTest::newRow("empty") << QByteArray(R"({"name":""})") << "" << true;
        QTest::newRow("number") << QByteArray(R"({"name":7})") << "7" << true;
        // name() gives "" for null, absent and empty alike, so only hasName() can tell a caller
        // whether the record gave a name.
        QTest::newRow("null") << QByteArray(R"({"name":null})") << "" << false;
        QTest::newRow("absent") << QByteArray("{}") << "" << false;
    }
    void customerName()
    {
        QFETCH(QByteArray, record);
        const QJsonObject c = obj(record);
        QTEST(CustomerRecord::name(c), "name");
        QTEST(CustomerRecord::hasName(c), "given");
    }

    void normalizedPayload_data()
    {
        QTest::addColumn<QByteArray>("mobileJson"); // the mobile member as JSON; empty: absent
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("ten digit number") << QByteArray("9876543210")
                                          << QByteArray(R"({"name":"A","mobile":"+919876543210","email":""})");
        // Spaces and dashes are removed before the prefix is added, so " 98765-43210 " becomes
        // +919876543210.
        QTest::newRow("text") << QByteArray(R"(" 98765-43210 ")")
                              << QByteArray(R"({"name":"A","mobile":"+919876543210","email":""})");
        // A blank mobile becomes empty text and gets no prefix; a lone "+91" would look like a
        // number.
        QTest::newRow("blank") << QByteArray(R"(" ")") << QByteArray(R"({"name":"A","mobile":"","email":""})");
        // Null stays null, and in the next row an absent mobile is not added, so normalising does
        // not turn "not given" into "empty".
        QTest::newRow("null") << QByteArray("null") << QByteArray(R"({"name":"A","mobile":null,"email":""})");
        QTest::newRow("absent") << QByteArray() << QByteArray(R"({"name":"A","email":""})");
    }
    void normalizedPayload()
    {
        QFETCH(QByteArray, mobileJson);
        QFETCH(QByteArray, sent);
        OrderedJson payload;
        payload.add("name", "A");
        // QByteArray() means the member is left out. Other values are parsed inside an array,
        // because a bare value such as 9876543210 is not accepted by QJsonDocument as a whole
        // document in every Qt version.
        if (!mobileJson.isEmpty())
            payload.add("mobile", QJsonDocument::fromJson("[" + mobileJson + "]").array().at(0));
        payload.add("email", "");
        const QByteArray before = payload.toJson();
        QCOMPARE(CustomerRecord::normalizedPayload(payload).toJson(), sent);
        // The caller's payload must be unchanged: normalising works on a copy.
        QCOMPARE(payload.toJson(), before);
    }

    void transactionReaders_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("linked"); // empty: no linked order
        QTest::addColumn<bool>("hasTotal");
        // The short id is the last eight characters, here a8b9c0d1, and the total is read although
        // it came as the text "450.50".
        QTest::newRow("expanded order") << QByteArray(R"({"type":"credit_used","orderId":{"_id":"65f1a2b3c4d5e6f7a8b9c0d1","totalPrice":"450.50","createdAt":"2025-01-05"}})")
                                        << "Wallet Used" << "orange" << "a8b9c0d1" << true;
        // A plain text reference carries no price, so there is no total, and an id shorter than
        // eight characters is shown whole.
        QTest::newRow("text order") << QByteArray(R"({"type":"debt_added","orderId":"abc123"})") << "Debt Added" << "red" << "abc123" << false;
        QTest::newRow("payment no order") << QByteArray(R"({"type":"payment","orderId":null})") << "Payment Received" << "green" << "" << false;
        // A type without its own label is shown as it is, in blue; a missing type reads "unknown".
        QTest::newRow("refund") << QByteArray(R"({"type":"refund"})") << "refund" << "blue" << "" << false;
        QTest::newRow("no type") << QByteArray("{}") << "unknown" << "blue" << "" << false;
    }
    void transactionReaders()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, label);
        QFETCH(QString, color);
        QFETCH(QString, linked);
        QFETCH(bool, hasTotal);
        const QJsonObject t = obj(json);
        const auto info = CustomerRecord::transactionTypeInfo(t);
        QCOMPARE(info.label, label);
        QCOMPARE(info.colorName, color);
        QCOMPARE(CustomerRecord::hasLinkedOrder(t), !linked.isEmpty());
        // The short id is asked for only when there is a linked order, the same way the total is
        // read only after has_value().
        if (!linked.isEmpty())
            QCOMPARE(CustomerRecord::linkedOrderShortId(t), linked);
        QCOMPARE(CustomerRecord::linkedOrderTotal(t).has_value(), hasTotal);
        if (hasTotal)
            QCOMPARE(*CustomerRecord::linkedOrderTotal(t), 450.5);
    }

    void asDouble_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("value");
        QTest::newRow("number") << QByteArray("12.5") << 12.5;
        QTest::newRow("numeric text") << QByteArray(R"("450.50")") << 450.5;
        QTest::newRow("bad text") << QByteArray(R"("abc")") << 0.0;
        QTest::newRow("null") << QByteArray("null") << 0.0;
        // A boolean is not a number here: true gives 0 and not 1.
        QTest::newRow("bool") << QByteArray("true") << 0.0;
    }
    void asDouble()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, value);
        QCOMPARE(CustomerRecord::asDouble(QJsonDocument::fromJson("[" + json + "]").array().at(0)), value);
    }

    void detailReaders()
    {
        const QJsonObject detail = obj(R"({"customer":null,"analytics":{"totalOrders":7,"monthlyPurchases":[{"month":"2025-03","totalSpent":10}]}})");
        QVERIFY(CustomerRecord::detailCustomer(detail).isEmpty());
        const QJsonObject analytics = CustomerRecord::detailAnalytics(detail);
        QCOMPARE(CustomerRecord::totalOrdersText(analytics), QString("7"));
        // The overall total is absent, so it reads as 0; it is not worked out from the 10 in
        // monthlyPurchases.
        QCOMPARE(CustomerRecord::totalSpent(analytics), 0.0);
        // Only the month part is kept: "2025-03" gives "03".
        QCOMPARE(CustomerRecord::monthLabel(CustomerRecord::monthlyPurchases(analytics).at(0).toObject()), QString("03"));
        QCOMPARE(CustomerRecord::totalOrdersText(QJsonObject()), QString("0"));
    }

    void lowStockSummary_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code"); // "-": none
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<qint64>("alert");
        // Fractions are cut, not rounded, so a stock of 3.9 reads as 3.
        QTest::newRow("truncates") << QByteArray(R"({"name":"Rice","productCode":"R1","stock":3.9,"lowStockAlert":10})") << true << "Rice" << "R1" << qint64(3) << qint64(10);
        // A numeric code is taken as text, and a null stock counts as 0 just as a missing one
        // does.
        QTest::newRow("no name, nulls") << QByteArray(R"({"productCode":42,"stock":null})") << true << "Unknown product" << "42" << qint64(0) << qint64(0);
        // Cutting goes toward zero, so -2.5 gives -2, where rounding down would give -3.
        QTest::newRow("negative truncates toward zero") << QByteArray(R"({"stock":-2.5})") << true << "Unknown product" << "-" << qint64(-2) << qint64(0);
        // Numeric text is refused here, although CustomerRecord::asDouble() would accept it.
        QTest::newRow("stock text fails") << QByteArray(R"({"stock":"3"})") << false << "" << "-" << qint64(0) << qint64(0);
    }
    void lowStockSummary()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        std::optional<LowStockProductSummary> s;
        QCOMPARE(failureOf([&] { s = LowStockProductSummary::fromJson(obj(json)); }).ok(), ok);
        // The remaining columns of a failing row are only fillers, and s is empty, so reading
        // further would be wrong.
        if (!ok)
            return;
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(qint64, stock);
        QFETCH(qint64, alert);
        QCOMPARE(s->name, name);
        QCOMPARE(s->productCode.value_or("-"), code);
        QCOMPARE(s->stock, stock);
        QCOMPARE(s->lowStockAlert, alert);
    }

    void dashboardReaders()
    {
        QCOMPARE(AnalyticsRecord::marginText(obj(R"({"margin":12.5})")), QString("12.5"));
        // A margin that is already text passes through untouched, trailing zero included, while
        // null gives "0".
        QCOMPARE(AnalyticsRecord::marginText(obj(R"({"margin":"12.50"})")), QString("12.50"));
        QCOMPARE(AnalyticsRecord::marginText(obj(R"({"margin":null})")), QString("0"));
        QCOMPARE(AnalyticsRecord::productName(QJsonObject()), QString("Unknown"));
        QCOMPARE(AnalyticsRecord::dailySalesAmount(QJsonObject()), 0.0);
        // A date in day/month/year form is not read, so the reader reports no date instead of
        // guessing the order.
        QVERIFY(!AnalyticsRecord::dailySalesDate(obj(R"({"date":"05/03/2025"})")));
    }

    // Every reader writes a JSON number the same way: integers to the last digit, whole reals
    // without a point.
    void numberTextIsOneRule_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("short real") << QByteArray("0.1") << "0.1";
        QTest::newRow("whole") << QByteArray("12") << "12";
        QTest::newRow("whole written as real") << QByteArray("12.0") << "12";
        // This is 2^53 + 1, which a double cannot hold; going through one would print
        // 9007199254740992.
        QTest::newRow("beyond 2^53") << QByteArray("9007199254740993") << "9007199254740993";
        QTest::newRow("negative real") << QByteArray("-2.5") << "-2.5";
        QTest::newRow("largest integer") << QByteArray("9223372036854775807") << "9223372036854775807";
        // 1e19 is above the int64 limit of about 9.22e18, so it cannot take the integer route, yet
        // it must still print in full without an exponent.
        QTest::newRow("whole beyond int64") << QByteArray("1e19") << "10000000000000000000";
        QTest::newRow("tiny") << QByteArray("1e-7") << "1e-7";
    }
    void numberTextIsOneRule()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        // The same number goes through readers of different record types, so a reader that formats
        // numbers in its own way fails here by name.
        QCOMPARE(CustomerRecord::totalOrdersText(obj(R"({"totalOrders":)" + json + "}")), text);
        QCOMPARE(CustomerRecord::id(obj(R"({"_id":)" + json + "}")), text);
        QCOMPARE(AppNotification::fromJson(obj(R"({"_id":)" + json + "}")).id, text);
        QCOMPARE(AnalyticsRecord::marginText(obj(R"({"margin":)" + json + "}")), text);
        QCOMPARE(SaleOrderRecord::id(obj(R"({"_id":)" + json + "}")), text);
        QCOMPARE(ProductRecord::id(obj(R"({"_id":)" + json + "}")), text);
        QCOMPARE(PosCustomer::fromMap(obj(R"({"_id":)" + json + "}")).id, text);
        QCOMPARE(SupplierRecord::id(obj(R"({"_id":)" + json + "}")), text);
        // "none" matches no row, so a reader that returns no text at all fails the comparison too.
        QCOMPARE(UpdateFormat::memberText(obj(R"({"v":)" + json + "}").value("v")).value_or("none"), text);
    }
};

QTEST_MAIN(TestDomainRecords)
#include "tst_domainrecords.moc"
