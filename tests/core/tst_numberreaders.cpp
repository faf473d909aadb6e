/*
 * Checks what the number readers of the models, providers and formatters return for numbers that
 * are huge, not finite, quoted, negative zero or too small for a double. A table pairs a lambda
 * per reader with its expected results, written as text so that doubles, integers, absent values
 * and exceptions can be compared alike. One data slot crosses that table with the shared list of
 * inputs, and its test slot finds the reader again by name and runs it on one input. Two more
 * pairs of slots cover typed text and the socket's heartbeat sum.
 */
#include <QtTest>
#include "errors/AppException.h"
#include "format/NumberText.h"
#include "format/UpdateFormat.h"
#include "models/AnalyticsModels.h"
#include "models/AppNotification.h"
#include "models/CustomerRecord.h"
#include "models/JsonRead.h"
#include "models/PosModels.h"
#include "models/ProductRecord.h"
#include "models/PurchaseOrderModels.h"
#include "models/SaleOrderRecord.h"
#include "pos/CartProvider.h"
#include "providers/PurchaseOrderProvider.h"
#include "services/SocketIoClient.h"

#include <functional>

namespace {

// A record holding `literal` under `key` (after `rest`), parsed as the readers get it: a
// document the parser refuses (1e-400) arrives as an empty record.
QJsonObject record(const char *key, const QByteArray &literal, const QByteArray &rest = {})
{
    // The pieces are joined as raw text, so `rest` has to bring its own trailing comma, and a
    // literal that includes quotes becomes a JSON string. With `"qty":2,` as rest and price as
    // key, 1e19 gives {"qty":2,"price":1e19}.
    return QJsonDocument::fromJson("{" + rest + "\"" + key + "\":" + literal + "}").object();
}

// Seventeen significant digits tell any two different doubles apart, so a result that is off by
// the last bit still shows in the text.
QString shown(double value) { return QString::number(value, 'g', 17); }
// Prints whole numbers exactly, which the double overload could not do near 2^63. A plain int
// converts equally well to either overload and would be ambiguous, hence the qint64 casts in some
// rows of the table.
QString shown(qint64 value) { return QString::number(value); }
template<typename T>
QString shown(const std::optional<T> &value)
{
    // An absent value gets a word of its own, so a reader that yields nothing can't be mistaken
    // for one that yields 0.
    return value ? shown(*value) : QStringLiteral("none");
}

// The reader's result as text; "throws" when it refuses the record.
QString result(const std::function<QString()> &read)
{
    // Exceptions that don't derive from std::exception are not turned into text and would leave
    // the test function.
    try {
        return read();
    } catch (const std::exception &) {
        return QStringLiteral("throws");
    }
}

using Reader = std::function<QString(const QByteArray &literal)>;

// What every reader that turns a number into an integer or an amount makes of the numbers
// that broke them. Columns follow kInputs.
const QList<QByteArray> kInputs = {"1e19", "-1e19", "9223372036854775807", "\"1e19\"", "\"nan\"", "\"inf\"", "-0",
                                   "1e-400"};

// One reader with its expected texts. The results line up with kInputs by position, so a new input
// needs a new entry at the same place in each row. The name doubles as the lookup key and must
// stay unique.
struct Case {
    const char *name;
    Reader read;
    QStringList results;
};

// Builds the table anew on each call; the data slot and the test slot both go through it, so names
// and expectations can't drift apart.
QList<Case> cases()
{
    // A double can't hold 9223372036854775807. The nearest one is 2^63, and this is its text with
    // 17 digits.
    const QString big = "9.2233720368547758e+18";
    const QString maxInt = "9223372036854775807";
    const QString t = "throws";
    // Read a row against kInputs: for "sale item amount of 2" the third input becomes 2^63 as a
    // double, and times 2 that is 1.8446744073709552e+19. The last input empties the whole record,
    // so its column shows what a reader does when the field is missing: 0, none, the fallback 5,
    // or a refusal.
    return {
        {"product stock", [](const QByteArray &v) { return shown(ProductRecord::stock(record("stock", v))); },
         {"0", "0", "0", "0", "0", "0", "0", "0"}},
        {"product low-stock alert", [](const QByteArray &v) { return shown(ProductRecord::lowStockAlert(record("lowStockAlert", v))); },
         {"none", "none", "none", "none", "none", "none", "0", "none"}},
        {"product price", [](const QByteArray &v) { return shown(ProductRecord::price(record("price", v))); },
         {"1e+19", "-1e+19", big, "0", "0", "0", "0", "0"}},
        {"strict product stock",
         [](const QByteArray &v) {
             // The other fields are filled with valid values, so the stock alone decides. The -0
             // column, which gives 0, shows that they are accepted.
             return result([&] {
                 return shown(Product::fromJson(record("stock", v, R"("_id":"p","user":"u","name":"n","price":1,"costPrice":1,"gstRate":5,)")).stock);
             });
         },
         {t, t, t, t, t, t, "0", t}},
        {"till product stock", [](const QByteArray &v) { return shown(PosProduct::fromMap(record("stock", v))->stock()); },
         {"0", "0", "0", "0", "0", "0", "0", "0"}},
        {"till product price", [](const QByteArray &v) { return shown(PosProduct::fromMap(record("price", v))->price()); },
         {"1e+19", "-1e+19", big, "0", "0", "0", "0", "0"}},
        {"sale item quantity", [](const QByteArray &v) { return shown(SaleOrderRecord::itemQty(record("qty", v))); },
         {"0", "0", "0", "0", "0", "0", "0", "0"}},
        {"sale item amount of 2",
         [](const QByteArray &v) { return shown(SaleOrderRecord::itemAmount(record("price", v, R"("qty":2,)"))); },
         {"2e+19", "-2e+19", "1.8446744073709552e+19", "2e+19", "0", "0", "0", "0"}},
        {"sale total", [](const QByteArray &v) { return shown(SaleOrderRecord::totalPrice(record("totalPrice", v))); },
         {"1e+19", "-1e+19", big, "1e+19", "0", "0", "0", "0"}},
        {"sale paid, else 5", [](const QByteArray &v) { return shown(SaleOrderRecord::payedAmount(record("payedAmount", v), 5)); },
         {"1e+19", "-1e+19", big, "1e+19", "5", "5", "0", "5"}},
        {"round-off of 100.50 after paying",
         [](const QByteArray &v) {
             // The fallback for the paid amount is 0, so "nan" counts as nothing paid and the
             // total of 100.5 is rounded off by 0.5. A huge payment such as 1e19 leaves a
             // round-off of 0.
             return shown(SaleOrderRecord::settlement(100.5, SaleOrderRecord::payedAmount(record("payedAmount", v), 0), 0).roundOff);
         },
         {"0", "0.5", "0", "0", "0.5", "0.5", "0.5", "0.5"}},
        {"till customer credit", [](const QByteArray &v) { return shown(PosCustomer::fromMap(record("creditBalance", v)).creditBalance); },
         {"1e+19", "-1e+19", big, "1e+19", "0", "0", "0", "0"}},
        {"customer credit", [](const QByteArray &v) { return shown(CustomerRecord::creditBalance(record("creditBalance", v))); },
         {"1e+19", "-1e+19", big, "0", "0", "0", "0", "0"}},
        {"customer amount text", [](const QByteArray &v) { return shown(CustomerRecord::asDouble(record("a", v).value("a"))); },
         {"1e+19", "-1e+19", big, "1e+19", "0", "0", "0", "0"}},
        {"dashboard sales", [](const QByteArray &v) { return shown(AnalyticsRecord::totalSales(record("totalSales", v))); },
         {"1e+19", "-1e+19", big, "0", "0", "0", "0", "0"}},
        {"notification product count",
         [](const QByteArray &v) { return result([&] { return QString::number(AppNotification::fromJson(record("productCount", v)).productCount); }); },
         {"0", "0", "0", t, t, t, "0", "0"}},
        {"low-stock summary stock",
         [](const QByteArray &v) { return result([&] { return shown(LowStockProductSummary::fromJson(record("stock", v)).stock); }); },
         {"0", "0", "0", t, t, t, "0", "0"}},
        {"purchase line quantity",
         [](const QByteArray &v) { return result([&] { return shown(OrderItem::fromJson(record("ordered_qty", v)).orderedQty); }); },
         {t, t, t, t, t, t, "0", "0"}},
        {"purchase listing page",
         [](const QByteArray &v) {
             // The listing holds no orders, so an accepted page shows as 0, the size of the result
             // and not the page number. The clock is fixed to keep the result independent of the
             // day the test runs.
             return result([&] {
                 const QDateTime now(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);
                 return shown(qint64(PurchaseOrderProvider::ordersOfListing(record("page", v, R"("purchaseOrders":[],)"), now).size()));
             });
         },
         {t, t, "0", t, t, t, "0", t}},
        {"socket heartbeat",
         [](const QByteArray &v) { return shown(qint64(SocketIoClient::heartbeatWindow(QString::fromUtf8("{\"pingInterval\":" + v + "}")))); },
         {"45000", "45000", "45000", "45000", "45000", "45000", "45000", "45000"}},
        {"build number", [](const QByteArray &v) { return shown(UpdateFormat::buildNumberValue(record("b", v).value("b"))); },
         {"0", "0", maxInt, "0", "0", "0", "0", "0"}},
        {"held order quantity",
         [](const QByteArray &v) {
             // Each input is refused here, even -0, so a line of quantity zero isn't restored
             // either. The product is in the list handed over, which leaves the quantity as the
             // thing being judged.
             return result([&] {
                 CartProvider cart;
                 cart.restoreHeldOrder(QJsonDocument::fromJson(R"({"orderItems":[{"product":"p","qty":)" + v + "}]}").object(),
                                       {PosProduct("p", "Tea", {}, {}, 10, {}, "D", 5, 0)});
                 return shown(cart.items().first().qty);
             });
         },
         {t, t, t, t, t, t, t, t}},
        {"held order price",
         [](const QByteArray &v) {
             // No products are handed over, so the held order is the sole source of a price.
             // Numbers out of range are refused, while the quoted ones leave a total of 0.
             return result([&] {
                 CartProvider cart;
                 cart.restoreHeldOrder(QJsonDocument::fromJson(R"({"orderItems":[{"product":"gone","price":)" + v + "}]}").object(), {});
                 return shown(cart.total());
             });
         },
         {t, t, t, "0", "0", "0", "0", t}},
        {"text form", [](const QByteArray &v) { return JsonRead::textForm(record("a", v).value("a")); },
         {"10000000000000000000", "-10000000000000000000", maxInt, "1e19", "nan", "inf", "0", "null"}},
    };
}

} // namespace

// QtTest calls a slot named like a test plus _data first, then runs the test once for each row it
// added. A failing row doesn't keep the later ones from running.
class TstNumberReaders : public QObject {
    Q_OBJECT
private slots:
    // Typed and imported numbers: what the editor, the catalogue import and the purchase-order
    // lines accept. "-" is refused.
    void typedNumbers_data()
    {
        // The text is the input; the other columns are what decimal() makes of it in its default
        // form, decimal() in the scientific form, and integer().
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("scientific");
        QTest::addColumn<QString>("whole");
        QTest::newRow("integer") << "12" << "12" << "12" << "12";
        QTest::newRow("spaces around") << " 12.5 " << "12.5" << "12.5" << "-";
        QTest::newRow("signs") << "+3" << "3" << "3" << "3";
        QTest::newRow("negative") << "-3.5" << "-3.5" << "-3.5" << "-";
        QTest::newRow("point first") << ".5" << "0.5" << "0.5" << "-";
        // A trailing point is fine for a decimal but not for an integer, even though the value is
        // whole.
        QTest::newRow("point last") << "12." << "12" << "12" << "-";
        QTest::newRow("exponent") << "1e3" << "-" << "1000" << "-";
        QTest::newRow("exponent beyond a double") << "1e400" << "-" << "-" << "-";
        QTest::newRow("grouping") << "1,000" << "-" << "-" << "-";
        QTest::newRow("trailing text") << "12abc" << "-" << "-" << "-";
        QTest::newRow("empty") << "" << "-" << "-" << "-";
        QTest::newRow("infinity") << "inf" << "-" << "-" << "-";
        QTest::newRow("not a number") << "nan" << "-" << "-" << "-";
        QTest::newRow("hexadecimal") << "0x10" << "-" << "-" << "-";
        // One more than the largest qint64: integer() refuses it instead of clamping, while
        // decimal() takes it as a double.
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << "9.22337e+18" << "9.22337e+18" << "-";
        QTest::newRow("largest 64-bit") << "9223372036854775807" << "9.22337e+18" << "9.22337e+18"
                                        << "9223372036854775807";
    }
    void typedNumbers()
    {
        QFETCH(QString, text);
        // Hides the file's own shown() inside this test. Doubles get the default six significant
        // digits here, which is why the table says 9.22337e+18, while integers are printed in
        // full.
        const auto shown = [](auto v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        QTEST(shown(NumberText::decimal(text)), "plain");
        QTEST(shown(NumberText::decimal(text, NumberText::Form::Scientific)), "scientific");
        QTEST(shown(NumberText::integer(text)), "whole");
    }

    // Adds a row for each pair of reader and input. The row carries the reader's name instead of
    // the function, and the test looks the function up again.
    void numbersThatBrokeReaders_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        for (const Case &c : cases()) {
            // Stops before the loop indexes a result list of another length than the inputs.
            QCOMPARE(c.results.size(), kInputs.size());
            for (qsizetype i = 0; i < kInputs.size(); ++i)
                QTest::addRow("%s: %s", c.name, kInputs[i].constData()) << QString::fromLatin1(c.name) << kInputs[i] << c.results[i];
        }
    }
    void numbersThatBrokeReaders()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, input);
        // Runs whichever entry bears the row's name; two entries with the same name would both be
        // compared with the one expected text.
        for (const Case &c : cases()) {
            if (reader == QLatin1String(c.name))
                QTEST(c.read(input), "expected");
        }
    }

    // pingInterval + pingTimeout once overflowed int; each is a whole number of at least 1 ms.
    void heartbeatWindow_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("window");
        QTest::newRow("server defaults") << R"({"sid":"x","pingInterval":25000,"pingTimeout":20000})" << 45000;
        // 2147483647 + 1 doesn't fit an int, so the window stays at the largest int.
        QTest::newRow("sum beyond int") << R"({"pingInterval":2147483647,"pingTimeout":1})" << 2147483647;
        QTest::newRow("both at the top") << R"({"pingInterval":2147483647,"pingTimeout":2147483647})" << 2147483647;
        QTest::newRow("short") << R"({"pingInterval":1000,"pingTimeout":500})" << 1500;
        // A bad value is replaced on its own: 1000.5 isn't whole, so 25000 stands in for the
        // interval, and the valid timeout of 500 is kept, giving 25500.
        QTest::newRow("fraction") << R"({"pingInterval":1000.5,"pingTimeout":500})" << 25500;
        // Both values are below 1, so both defaults apply: 25000 + 20000 = 45000.
        QTest::newRow("zero and negative") << R"({"pingInterval":0,"pingTimeout":-5})" << 45000;
        QTest::newRow("beyond int") << R"({"pingInterval":2147483648,"pingTimeout":500})" << 25500;
        QTest::newRow("text") << R"({"pingInterval":"1000","pingTimeout":500})" << 25500;
        QTest::newRow("not JSON") << "pingInterval" << 45000;
    }
    // Calls the function on the class itself, so no socket or connection is involved.
    void heartbeatWindow()
    {
        QFETCH(QString, payload);
        QTEST(SocketIoClient::heartbeatWindow(payload), "window");
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it;
// without that the meta-object would have no definition.
QTEST_MAIN(TstNumberReaders)
#include "tst_numberreaders.moc"
