#include <QtTest>
#include "models/PackedRecord.h"
#include "models/ProductRecord.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Integers and reals read alike as JSON numbers; the kind shows in what they convert to.
bool isInteger(const QJsonValue &v) { return QCborValue::fromJsonValue(v).isInteger(); }
} // namespace

class TstPackedRecord : public QObject {
    Q_OBJECT
private slots:
    // Each kind of value reads back as the value it was, next to values of other kinds.
    void valuesReadBack_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("false") << QJsonValue(false);
        QTest::newRow("true") << QJsonValue(true);
        QTest::newRow("integer") << QJsonValue(qint64(42));
        QTest::newRow("integer past 2^53") << QJsonValue(qint64(9007199254740993));
        QTest::newRow("negative integer") << QJsonValue(qint64(-7));
        QTest::newRow("real") << QJsonValue(12.5);
        QTest::newRow("whole real") << QJsonValue(3.0);
        QTest::newRow("empty text") << QJsonValue(QString());
        QTest::newRow("latin-1 text") << QJsonValue(QStringLiteral("Café crème"));
        QTest::newRow("other text") << QJsonValue(QString::fromUtf8("चाय – 250g 🍵"));
        QTest::newRow("text past 127 letters") << QJsonValue(QString(300, QLatin1Char('x')));
        QTest::newRow("array") << QJsonValue(QJsonArray{1, 2.5, "a", QJsonArray{}, QJsonObject{{"k", true}}});
        QTest::newRow("object") << QJsonValue(QJsonObject{{"n", 1}, {"r", 1.5}, {"t", "x"}});
    }
    void valuesReadBack()
    {
        QFETCH(QJsonValue, value);
        const QJsonObject record{{"_id", "p1"}, {"field", value}, {"price", 9.5}, {"zlast", "end"}};
        const PackedRecord packed(record);
        QCOMPARE(packed.value(QLatin1String("field")), value);
        QCOMPARE(packed.value(QStringLiteral("field")), value);
        QCOMPARE(isInteger(packed.value(QLatin1String("field"))), isInteger(value));
        QCOMPARE(packed.value(QLatin1String("zlast")), QJsonValue("end"));
        QCOMPARE(packed.toObject(), record);
        QCOMPARE(packed.size(), record.size());
        QVERIFY(packed.contains(QLatin1String("field")));
        QCOMPARE(packed.value(QLatin1String("missing")), QJsonValue(QJsonValue::Undefined));
        QVERIFY(!packed.contains(QLatin1String("missing")));
        // What is written to the disk copy is the record itself.
        QCOMPARE(QJsonDocument(packed.toObject()).toJson(QJsonDocument::Compact),
                 QJsonDocument(record).toJson(QJsonDocument::Compact));
    }

    // Records compare as their objects do: how a value came to be packed does not matter.
    void comparesAsObjects_data()
    {
        QTest::addColumn<QJsonObject>("a");
        QTest::addColumn<QJsonObject>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << obj(R"({"a":1,"b":"x"})") << obj(R"({"a":1,"b":"x"})") << true;
        QTest::newRow("integer and real alike") << obj(R"({"stock":1})") << QJsonObject{{"stock", 1.0}} << true;
        QTest::newRow("another value") << obj(R"({"stock":1})") << obj(R"({"stock":2})") << false;
        QTest::newRow("a reload, stock as a real")
            << obj(R"({"_id":"p1","name":"Tea","stock":4,"trackStock":true})")
            << QJsonObject{{"_id", "p1"}, {"name", "Tea"}, {"stock", 4.0}, {"trackStock", true}} << true;
        QTest::newRow("the last value differs")
            << obj(R"({"_id":"p1","name":"Tea","stock":4,"trackStock":true})")
            << obj(R"({"_id":"p1","name":"Tea","stock":4,"trackStock":false})") << false;
        QTest::newRow("a longer text") << obj(R"({"a":"Tea","b":1})") << obj(R"({"a":"Teas","b":1})") << false;
        QTest::newRow("another key") << obj(R"({"a":1})") << obj(R"({"b":1})") << false;
        QTest::newRow("one key more") << obj(R"({"a":1})") << obj(R"({"a":1,"b":null})") << false;
        QTest::newRow("text and number") << obj(R"({"a":"1"})") << obj(R"({"a":1})") << false;
        QTest::newRow("both empty") << QJsonObject() << QJsonObject() << true;
    }
    void comparesAsObjects()
    {
        QFETCH(QJsonObject, a);
        QFETCH(QJsonObject, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        QCOMPARE(PackedRecord(a) == PackedRecord(b), equal);
    }

    void emptyRecord()
    {
        const PackedRecord none;
        QVERIFY(none.isEmpty());
        QCOMPARE(none.toObject(), QJsonObject());
        QCOMPARE(none.value(QLatin1String("_id")), QJsonValue(QJsonValue::Undefined));
        QVERIFY(none == PackedRecord(QJsonObject()));
    }

    // A sale lowers the stock in place: the record is the one it was with that value changed.
    void insertSetsOneValue()
    {
        const QJsonObject record = obj(R"({"_id":"p1","name":"Tea","stock":5,"trackStock":true})");
        PackedRecord packed(record);
        packed.insert(QStringLiteral("stock"), 3.0);
        QJsonObject expected = record;
        expected.insert(QStringLiteral("stock"), 3.0);
        QCOMPARE(packed.toObject(), expected);
        packed.insert(QStringLiteral("added"), "yes");
        expected.insert(QStringLiteral("added"), "yes");
        QCOMPARE(packed.toObject(), expected);
        QCOMPARE(ProductRecord::stock(packed), qint64(3));
        QCOMPARE(ProductRecord::name(packed), QStringLiteral("Tea"));
    }

    // The readers give the same for a packed record as for its object, fallbacks included.
    void readersAgree_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::newRow("full") << obj(R"({"_id":"p1","name":"Tea","category":"Drinks","productCode":"P-12","sku":"89001",
            "price":12.5,"costPrice":10,"stock":7.9,"gstRate":5,"lowStockAlert":3,"trackStock":false,"hsnCode":902,
            "sale_unit":"pc","image":"/u/1.png","description":"Loose"})");
        QTest::newRow("empty") << QJsonObject();
        QTest::newRow("odd kinds") << obj(R"({"_id":5,"name":7,"category":null,"sku":12,"price":"9","stock":"4",
            "taxRate":12,"trackStock":"no","hsnCode":" 0401 "})");
    }
    void readersAgree()
    {
        QFETCH(QJsonObject, record);
        const PackedRecord packed(record);
        QCOMPARE(ProductRecord::id(packed), ProductRecord::id(record));
        QCOMPARE(ProductRecord::name(packed), ProductRecord::name(record));
        QCOMPARE(ProductRecord::category(packed), ProductRecord::category(record));
        QCOMPARE(ProductRecord::image(packed), ProductRecord::image(record));
        QCOMPARE(ProductRecord::productCode(packed), ProductRecord::productCode(record));
        QCOMPARE(ProductRecord::sku(packed), ProductRecord::sku(record));
        QCOMPARE(ProductRecord::price(packed), ProductRecord::price(record));
        QCOMPARE(ProductRecord::costPrice(packed), ProductRecord::costPrice(record));
        QCOMPARE(ProductRecord::stock(packed), ProductRecord::stock(record));
        QCOMPARE(ProductRecord::taxRate(packed), ProductRecord::taxRate(record));
        QCOMPARE(ProductRecord::lowStockAlert(packed), ProductRecord::lowStockAlert(record));
        QCOMPARE(ProductRecord::trackStock(packed), ProductRecord::trackStock(record));
        QCOMPARE(ProductRecord::hsnCode(packed), ProductRecord::hsnCode(record));
        QCOMPARE(ProductRecord::saleUnit(packed), ProductRecord::saleUnit(record));
        QCOMPARE(ProductRecord::description(packed), ProductRecord::description(record));
    }
};

QTEST_GUILESS_MAIN(TstPackedRecord)
#include "tst_packedrecord.moc"
