/*
 * Feeds small JSON objects to AppNotification::fromJson and compares the resulting notification
 * with expected values, then checks sortDate and cleared on parsed notifications. Slots ending in
 * _data fill a table, and Qt Test runs the slot of the same name once per row, which fetches its
 * columns by name. A column renamed in the table must therefore be renamed in the matching QFETCH
 * or QTEST too. The tables fix how absent, null and wrongly typed members are read: many fall back
 * to a default, while some numeric members make the conversion fail.
 */
#include <QtTest>
#include "TestSupport.h"
#include "models/AppNotification.h"

namespace {
// Malformed text does not stop a test: QJsonDocument::fromJson then returns a null document whose
// object() is empty, so a typo in a row's JSON is tested as "{}".
QJsonObject parse(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }
} // namespace

class TstAppNotification : public QObject {
    Q_OBJECT
private slots:
    void fields_data();
    void fields();
    void dates_data();
    void dates();
    void sortDate();
    void summaryProduct_data();
    void summaryProduct();
    void conversionFailures_data();
    void conversionFailures();
    void cleared();
};

void TstAppNotification::fields_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isRead");
    QTest::addColumn<bool>("isActive");
    QTest::addColumn<int>("productCount");
    QTest::addColumn<int>("products");

    // An explicit productCount wins over the list: the count stays 7 although the summary holds
    // two products.
    QTest::newRow("complete") << QByteArray(R"({"_id":"n1","type":"low_stock","title":"Low stock","message":"2 low",
        "isRead":true,"isActive":false,"productCount":7,"summary":{"products":[{"name":"A"},{"name":"B"}]}})")
                              << "n1" << "low_stock" << "Low stock" << "2 low" << true << false << 7 << 2;
    // The defaults are not all empty or false: a missing id becomes the text "null", and a
    // notification is active unless told otherwise.
    QTest::newRow("empty object") << QByteArray("{}") << "null" << "" << "" << "" << false << true << 0 << 0;
    QTest::newRow("nulls") << QByteArray(R"({"_id":null,"type":null,"title":null,"message":null,"isRead":null,
        "isActive":null,"productCount":null})")
                           << "null" << "" << "" << "" << false << true << 0 << 0;
    // Text members take other JSON types in text form, so 42 becomes "42" and an object becomes
    // its compact JSON. Compare the numeric members in conversionFailures_data, which refuse text.
    QTest::newRow("non-text values in text form") << QByteArray(R"({"_id":42,"type":true,"title":3.5,"message":{"a":1}})")
                                                  << "42" << "true" << "3.5" << R"({"a":1})" << false << true << 0 << 0;
    // Both flags want a real JSON boolean. The text "true" leaves isRead false, and the number 0
    // leaves isActive true, so each flag keeps its default.
    QTest::newRow("truthy but not true / falsy but not false")
        << QByteArray(R"({"_id":"x","isRead":"true","isActive":0})") << "x" << "" << "" << "" << false << true << 0 << 0;
    QTest::newRow("isRead 1 is not read") << QByteArray(R"({"_id":"x","isRead":1,"isActive":"false"})")
                                          << "x" << "" << "" << "" << false << true << 0 << 0;
    // Without productCount the count comes from the summary. Of the five entries 5, "B" and null
    // are dropped, which leaves 2 for both the count and the list.
    QTest::newRow("count from summary, non-objects skipped")
        << QByteArray(R"({"_id":"x","summary":{"products":[{"name":"A"},5,"B",null,{"name":"C"}]}})")
        << "x" << "" << "" << "" << false << true << 2 << 2;
    QTest::newRow("count truncated toward zero") << QByteArray(R"({"_id":"x","productCount":3.9})")
                                                 << "x" << "" << "" << "" << false << true << 3 << 0;
    // Tells truncation from rounding down: -2.7 gives -2, where a floor would give -3.
    QTest::newRow("negative count truncated toward zero") << QByteArray(R"({"_id":"x","productCount":-2.7})")
                                                          << "x" << "" << "" << "" << false << true << -2 << 0;
    QTest::newRow("summary not an object") << QByteArray(R"({"_id":"x","summary":[{"name":"A"}]})")
                                           << "x" << "" << "" << "" << false << true << 0 << 0;
    QTest::newRow("summary products not a list") << QByteArray(R"({"_id":"x","summary":{"products":{"name":"A"}}})")
                                                 << "x" << "" << "" << "" << false << true << 0 << 0;
}

void TstAppNotification::fields()
{
    QFETCH(QByteArray, json);
    const AppNotification n = AppNotification::fromJson(parse(json));
    QTEST(n.id, "id");
    QTEST(n.type, "type");
    QTEST(n.title, "title");
    QTEST(n.message, "message");
    QTEST(n.isRead, "isRead");
    QTEST(n.isActive, "isActive");
    QTEST(n.productCount, "productCount");
    // The cast matches the column's type: size() may be a wider integer than int, and QTEST
    // compares values of one type.
    QTEST(int(n.products.size()), "products");
}

void TstAppNotification::dates_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value"); // JSON text of the member; empty: absent
    QTest::addColumn<QDateTime>("expected"); // invalid: none

    const QDateTime utc(QDate(2025, 1, 5), QTime(9, 0), Qt::UTC);
    QTest::newRow("createdAt utc with ms") << "createdAt" << QByteArray(R"("2025-01-05T09:00:00.000Z")") << utc;
    QTest::newRow("updatedAt utc") << "updatedAt" << QByteArray(R"("2025-01-05T09:00:00Z")") << utc;
    QTest::newRow("lastTriggeredAt offset") << "lastTriggeredAt" << QByteArray(R"("2025-01-05T14:30:00+05:30")") << utc;
    // Text without an offset is read as local time, so the expected value is built in local time
    // as well and the row holds in whatever time zone the test runs.
    QTest::newRow("space separator, local") << "createdAt" << QByteArray(R"("2025-01-05 14:30:00")")
                                            << QDateTime(QDate(2025, 1, 5), QTime(14, 30), Qt::LocalTime);
    QTest::newRow("unparsable") << "updatedAt" << QByteArray(R"("yesterday")") << QDateTime();
    // This number is the same instant as the rows above, 09:00 UTC on 5 January 2025, in
    // milliseconds since 1970. It still gives no date, because numbers are not accepted.
    QTest::newRow("number") << "createdAt" << QByteArray("1736067600000") << QDateTime();
    QTest::newRow("null") << "lastTriggeredAt" << QByteArray("null") << QDateTime();
    QTest::newRow("absent") << "createdAt" << QByteArray() << QDateTime();
}

void TstAppNotification::dates()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(QDateTime, expected);
    // The value is pasted in as raw JSON, which is why text rows carry their own quotes while null
    // and the number do not.
    const QByteArray json = value.isEmpty() ? QByteArray("{}") : "{\"" + key.toUtf8() + "\":" + value + "}";
    const AppNotification n = AppNotification::fromJson(parse(json));
    // The last branch takes whatever key is left, so a row for a further date member needs its own
    // branch here or it would be checked against lastTriggeredAt.
    const std::optional<QDateTime> got = key == QLatin1String("createdAt") ? n.createdAt
        : key == QLatin1String("updatedAt")                                ? n.updatedAt
                                                                           : n.lastTriggeredAt;
    // An invalid expected date stands for an empty optional. Both sides are converted to UTC
    // below, so dates given with different offsets compare by instant.
    QCOMPARE(got.has_value(), expected.isValid());
    if (got)
        QCOMPARE(got->toUTC(), expected.toUTC());
}

void TstAppNotification::sortDate()
{
    const auto n = [](const QByteArray &json) { return AppNotification::fromJson(parse(json)); };
    // With both dates present updatedAt is used. An updatedAt that cannot be parsed counts as
    // absent and createdAt takes over, and with no date at all the result is local midnight on 1
    // January 1970.
    QCOMPARE(n(R"({"createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-02-01T00:00:00Z"})").sortDate().toUTC(),
             QDateTime(QDate(2025, 2, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(n(R"({"createdAt":"2025-01-01T00:00:00Z","updatedAt":"garbage"})").sortDate().toUTC(),
             QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(n("{}").sortDate(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime));
}

void TstAppNotification::summaryProduct_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("productCode"); // null: none
    QTest::addColumn<qint64>("stock");
    QTest::addColumn<qint64>("lowStockAlert");

    QTest::newRow("complete") << QByteArray(R"({"name":"Rice","productCode":"P-1","stock":3,"lowStockAlert":10})")
                              << "Rice" << QVariant("P-1") << qint64(3) << qint64(10);
    QTest::newRow("missing") << QByteArray("{}") << "Unknown product" << QVariant() << qint64(0) << qint64(0);
    QTest::newRow("nulls") << QByteArray(R"({"name":null,"productCode":null,"stock":null,"lowStockAlert":null})")
                           << "Unknown product" << QVariant() << qint64(0) << qint64(0);
    // An empty code differs from no code: QVariant("") is not null, so summaryProduct expects the
    // optional to hold an empty string.
    QTest::newRow("empty code is kept") << QByteArray(R"({"name":"Dal","productCode":""})") << "Dal" << QVariant("")
                                        << qint64(0) << qint64(0);
    // The code 1001 becomes text, while the amounts lose their fraction toward zero: 3.9 gives 3
    // and -1.5 gives -1.
    QTest::newRow("numbers in text form, reals truncated")
        << QByteArray(R"({"name":12,"productCode":1001,"stock":3.9,"lowStockAlert":-1.5})")
        << "12" << QVariant("1001") << qint64(3) << qint64(-1);
}

void TstAppNotification::summaryProduct()
{
    QFETCH(QByteArray, json);
    QFETCH(QVariant, productCode);
    const QByteArray wrapped = R"({"_id":"n","summary":{"products":[)" + json + "]}}";
    const AppNotification n = AppNotification::fromJson(parse(wrapped));
    // QCOMPARE leaves the function when it fails, so first() below is not reached with an empty
    // list.
    QCOMPARE(n.products.size(), 1);
    const LowStockProductSummary &p = n.products.first();
    QTEST(p.name, "name");
    QCOMPARE(p.productCode.has_value(), !productCode.isNull());
    if (p.productCode)
        QCOMPARE(*p.productCode, productCode.toString());
    QTEST(p.stock, "stock");
    QTEST(p.lowStockAlert, "lowStockAlert");
}

void TstAppNotification::conversionFailures_data()
{
    // Numeric members accept null or absence as 0, as the other tables show, but text, booleans
    // and objects must fail, even text such as "5" that looks like a number.
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("productCount text") << QByteArray(R"({"_id":"n","productCount":"5"})");
    QTest::newRow("productCount bool") << QByteArray(R"({"_id":"n","productCount":true})");
    QTest::newRow("summary stock text") << QByteArray(R"({"_id":"n","summary":{"products":[{"stock":"3"}]}})");
    QTest::newRow("summary alert object") << QByteArray(R"({"_id":"n","summary":{"products":[{"lowStockAlert":{}}]}})");
}

void TstAppNotification::conversionFailures()
{
    QFETCH(QByteArray, json);
    // Checks that a failure is reported, not its type or wording.
    const Failure f = failureOf([&] { AppNotification::fromJson(parse(json)); });
    QVERIFY(!f.ok());
}

void TstAppNotification::cleared()
{
    // Starts unread and active, so both flags must flip for the checks below to pass. cleared()
    // returns the changed notification and keeps id, title and count.
    const AppNotification n = AppNotification::fromJson(
        parse(R"({"_id":"n","type":"low_stock","title":"T","isRead":false,"isActive":true,"productCount":4})"));
    const AppNotification c = n.cleared();
    QVERIFY(c.isRead);
    QVERIFY(!c.isActive);
    QCOMPARE(c.id, n.id);
    QCOMPARE(c.title, n.title);
    QCOMPARE(c.productCount, 4);
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TstAppNotification)
#include "tst_appnotification.moc"
