/*
 * Checks the index that turns a list of packed product records into searches, sections and code
 * lookups. An entry is a position in the list last passed to update, and searches, sections and
 * scans all answer with such positions. A search result is also the input for sections, so the two
 * are often chained. The index carries state from one call to the next, both from the previous
 * search and from the previous records, which is why several tests repeat calls on one index or
 * compare it with a fresh one.
 */
#include <QtTest>
#include "lists/CatalogueIndex.h"

#include <QJsonDocument>

namespace {
// JSON that does not parse gives an empty object, not an error, so a typing mistake in a test
// record shows up as a record without fields.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QList<PackedRecord> records(std::initializer_list<const char *> json)
{
    QList<PackedRecord> out;
    for (const char *j : json)
        out.append(PackedRecord(obj(j)));
    return out;
}

// The search itself returns every match; what the till cannot sell is filtered out here
// afterwards. One result can therefore be checked against both the till's view and the product
// list's.
QStringList namesOf(const CatalogueIndex &index, const QList<int> &entries, bool sellableOnly)
{
    QStringList out;
    for (int e : entries)
        if (!sellableOnly || index.sellable(e))
            out << index.record(e).value("name").toString();
    return out;
}

QStringList sectionNames(const CatalogueIndex &index, const QList<CatalogueIndex::Section> &sections)
{
    return index.sectionNames(sections);
}
} // namespace

class TstCatalogueIndex : public QObject {
    Q_OBJECT
private slots:
    // The till shows what it can sell; the product list shows every record.
    void matching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("sellable");
        QTest::addColumn<QStringList>("all");
        // Broken has a number for its sku. That makes it unfit for sale, but it still takes up
        // entry 2 in the index.
        QTest::newRow("empty keeps all, bad record only in the list")
            << "" << QStringList{"Tea", "Coffee", "Green tea", "Bun"} << QStringList{"Tea", "Coffee", "Broken", "Green tea", "Bun"};
        QTest::newRow("sku, any case") << "abc" << QStringList{"Tea"} << QStringList{"Tea"};
        QTest::newRow("name only without code or sku") << "bun" << QStringList{"Bun"} << QStringList{"Bun"};
        QTest::newRow("code") << "p-7" << QStringList{"Coffee"} << QStringList{"Coffee"};
        // The 7 is found in Coffee's code P-7 and in Broken's numeric sku, and the till then
        // leaves Broken out.
        QTest::newRow("a number sku is text to the list") << "7" << QStringList{"Coffee"} << QStringList{"Coffee", "Broken"};
        QTest::newRow("blank matches literally") << "n t" << QStringList{"Green tea"} << QStringList{"Green tea"};
        QTest::newRow("upper-case query") << "TEA" << QStringList{"Tea", "Green tea"} << QStringList{"Tea", "Green tea"};
        QTest::newRow("nothing") << "zzz" << QStringList{} << QStringList{};
        // A zero character at the end of the query would match if fields were joined by one and
        // searched as a single text. No field here contains it, so nothing may be found.
        QTest::newRow("no match across fields") << QString("tea") + QChar(0) << QStringList{} << QStringList{};
        QTest::newRow("a match ends at the field") << QString("p-7") + QChar(0) << QStringList{} << QStringList{};
    }
    void matching()
    {
        QFETCH(QString, query);
        const QList<PackedRecord> catalogue = records({R"({"_id":"1","name":"Tea","sku":"XABC1"})",
                                                      R"({"_id":"2","name":"Coffee","productCode":"P-7"})",
                                                      R"({"_id":"x","name":"Broken","sku":7})", R"({"_id":"3","name":"Green tea"})",
                                                      R"({"_id":"4","name":"Bun"})"});
        CatalogueIndex index;
        index.update(catalogue);
        // QTEST compares with the named column of the current data row.
        QTEST(namesOf(index, index.matching(query), true), "sellable");
        QTEST(namesOf(index, index.matching(query), false), "all");
        // Asked again (the next list on the same pass): the same answer.
        QTEST(namesOf(index, index.matching(query), false), "all");

        // Typed a letter at a time (each search narrowing the one before), then deleted back
        // to its first letter: every answer is the one a fresh index gives.
        CatalogueIndex typed;
        typed.update(catalogue);
        // For the query bun the steps are b, bu, bun, bu, b. On the way back the results must grow
        // again, so an index that only ever narrowed its last answer would fail.
        QStringList steps;
        for (qsizetype n = 1; n <= query.size(); ++n)
            steps << query.left(n);
        for (qsizetype n = query.size() - 1; n >= 1; --n)
            steps << query.left(n);
        for (const QString &step : std::as_const(steps)) {
            CatalogueIndex fresh;
            fresh.update(catalogue);
            // The fresh index has no earlier search to start from, so its answer cannot be touched
            // by the steps before.
            QCOMPARE(typed.matching(step), fresh.matching(step));
        }
        // A letter typed in front narrows too (the old search is inside the new one).
        if (!query.isEmpty()) {
            // The steps ended on the first letter, so the full query is searched again to make it
            // the previous search before a letter goes in front: tea, then etea.
            typed.matching(query);
            CatalogueIndex fresh;
            fresh.update(catalogue);
            QCOMPARE(typed.matching("e" + query), fresh.matching("e" + query));
        }
    }

    // Keys in any letters: a search finds what lower-casing each field finds, whether the
    // record keeps its text as Latin-1 or not, and a letter that lower-cases longer (İ) moves
    // neither the code nor the SKU after it.
    void keysInAnyLetters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("latin-1 capitals") << QString::fromUtf8("crème");
        QTest::newRow("latin-1 query in capitals") << QString::fromUtf8("CAFÉ");
        QTest::newRow("sharp s and micro") << QString::fromUtf8("ßµ");
        // The capital Ÿ in the record lies outside Latin-1 while its lower-case ÿ lies inside, so
        // lower-casing crosses the border between the two ways of keeping text.
        QTest::newRow("y with diaeresis") << QString::fromUtf8("ÿ");
        // İ lower-cases to two characters, an i and a combining dot, which is how the query is
        // written here.
        QTest::newRow("dotted capital i") << QString::fromUtf8("i̇stanbul");
        QTest::newRow("code after a longer lower case") << "tr-1";
        QTest::newRow("sku after a longer lower case") << "sku-tr";
        QTest::newRow("devanagari") << QString::fromUtf8("चाय");
        QTest::newRow("number code") << "12";
        // The last record has the number 42 for a name and is searched under the name Unknown
        // instead.
        QTest::newRow("name that is no text") << "unknown";
        // The first record's code ends in 1 and its sku begins with SKU, so this query fits
        // exactly over the join between the two fields and must still find nothing.
        QTest::newRow("across fields") << "1" + QString(QChar(0)) + "sku";
    }
    void keysInAnyLetters()
    {
        QFETCH(QString, query);
        // The first record is Latin-1 throughout, while the second, third and fourth hold letters
        // beyond it. The last two also have a number where text is usual: a code of 12 and a name
        // of 42.
        const QList<QJsonObject> objects = {
            obj(R"({"_id":"a","name":"Café CRÈME","productCode":"FR-1","sku":"SKU-FR","category":"Café"})"),
            obj(R"({"_id":"b","name":"İstanbul ÇAY","productCode":"TR-1","sku":"SKU-TR","category":"Uncategorized"})"),
            obj(R"({"_id":"c","name":"STRAßE µg ŸÿÀ","sku":"X"})"),
            obj(R"({"_id":"d","name":"मसाला चाय","productCode":12,"category":"Café"})"),
            obj(R"({"_id":"e","name":42,"sku":"N-1"})"),
        };
        CatalogueIndex index;
        index.update(PackedRecord::packAll(objects));
        // What lower-casing each field gives, looked at one field at a time.
        const auto text = [](const QJsonValue &v) {
            return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toInteger()) : QString();
        };
        const QString q = query.toLower();
        QList<int> expected;
        for (int i = 0; i < objects.size(); ++i) {
            const QJsonObject &o = objects[i];
            const QString name = o.value("name").isString() ? o.value("name").toString() : QStringLiteral("Unknown");
            if (name.toLower().contains(q) || text(o.value("productCode")).toLower().contains(q)
                || text(o.value("sku")).toLower().contains(q))
                expected.append(i);
        }
        QCOMPARE(index.matching(query), expected);

        // Scans read the codes where the keys put them.
        QCOMPARE(index.findSellable("SKU-TR"), 1);
        QCOMPARE(index.findByCode("sku-tr"), 1);
        QCOMPARE(index.findByCode("12"), 3);
        // A category named as the fallback is that section, however it was kept.
        const auto sections = index.sections(index.matching({}), CatalogueIndex::SectionOrder::ByName);
        QCOMPARE(sectionNames(index, sections), (QStringList{QString::fromUtf8("Café"), "Uncategorized"}));
        QCOMPARE(sections[0].entries, (QList<int>{0, 3}));
        // Entry 1 names Uncategorized itself, entries 2 and 4 have no category at all, and all
        // three must share one section.
        QCOMPARE(sections[1].entries, (QList<int>{1, 2, 4}));
    }

    // A page appended keeps every entry and adds its own; a reload of equal records keeps
    // them; a changed record is read again at its place and nothing else is.
    void followsItsRecords()
    {
        CatalogueIndex index;
        QList<PackedRecord> catalogue = records({R"({"_id":"1","name":"Tea","category":"Drinks"})"});
        const QList<QJsonObject> categories = {obj(R"({"name":"Drinks"})")};
        index.update(catalogue);
        // An entry keeps its stamp for as long as its record stays equal, so the stamps show which
        // entries were read again.
        const quint32 tea = index.stamp(0);
        // Sections and search are asked before the page is appended, so an answer remembered from
        // the single record would show up as wrong below.
        QCOMPARE(sectionNames(index, index.sections(index.matching({}), CatalogueIndex::SectionOrder::Listed, categories)),
                 QStringList{"Drinks"});

        catalogue.append(PackedRecord(obj(R"({"_id":"2","name":"Bun","category":"Bakery","sku":"B-1"})")));
        index.update(catalogue);
        QCOMPARE(index.stamp(0), tea);
        QCOMPARE(namesOf(index, index.matching({}), false), (QStringList{"Tea", "Bun"}));
        // Drinks is in the category list and comes first. Bakery is not, so it follows after the
        // listed ones.
        QCOMPARE(sectionNames(index, index.sections(index.matching({}), CatalogueIndex::SectionOrder::Listed, categories)),
                 (QStringList{"Drinks", "Bakery"}));
        QCOMPARE(namesOf(index, index.matching("b"), false), QStringList{"Bun"});
        QCOMPARE(index.findSellable("B-1"), 1);

        // The same records as new objects, then one of them changed.
        QList<PackedRecord> reloaded = records({R"({"_id":"1","name":"Tea","category":"Drinks"})",
                                               R"({"_id":"2","name":"Bun","category":"Bakery","sku":"B-1"})"});
        // These are new objects with the same content, so the entries must be matched by what the
        // records hold and not by which object holds it.
        index.update(reloaded);
        QCOMPARE(index.stamp(0), tea);
        const quint32 bun = index.stamp(1);
        // Only a stock figure is added. Name, sku and category stay as they were, yet the entry
        // must get a new stamp and show the new stock.
        reloaded[0] = PackedRecord(obj(R"({"_id":"1","name":"Tea","category":"Drinks","stock":4})"));
        index.update(reloaded);
        QVERIFY(index.stamp(0) != tea);
        QCOMPARE(index.stamp(1), bun);
        QCOMPARE(index.product(0).stock(), qint64(4));
        QCOMPARE(index.findSellable("B-1"), 1);
        QCOMPARE(namesOf(index, index.matching("b"), false), QStringList{"Bun"});

        // The holder emptied (another account).
        index.update({});
        QCOMPARE(index.size(), 0);
        // A lookup that finds nothing gives -1, so callers must check the result before using it
        // as an entry.
        QCOMPARE(index.findSellable("B-1"), -1);
        QVERIFY(index.matching({}).isEmpty());
    }

    // Within a section products keep the catalogue's order; by name, capitals come first.
    void sectionsByName()
    {
        CatalogueIndex index;
        index.update(records({R"({"_id":"1","name":"a","category":"b"})", R"({"_id":"2","name":"b","category":"B"})",
                              R"({"_id":"3","name":"c","category":"b"})", R"({"_id":"4","name":"d"})"}));
        const auto sections = index.sections(index.matching({}), CatalogueIndex::SectionOrder::ByName);
        // The order goes by character code: B is 66, U is 85 and b is 98. The fallback section
        // gets no special place, and B and b remain two sections.
        QCOMPARE(sectionNames(index, sections), (QStringList{"B", "Uncategorized", "b"}));
        QCOMPARE(sections[2].entries, (QList<int>{0, 2}));
    }

    void listedOrder_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("productCategories");
        QTest::addColumn<QStringList>("sections");
        // Drinks is listed but has no product, so it gets no section. Snacks keeps its listed
        // place, and the other two follow by name.
        QTest::newRow("server order, then the rest")
            << QStringList{"Drinks", "Snacks"} << QStringList{"Snacks", "Bakery", "Uncategorized"}
            << QStringList{"Snacks", "Bakery", "Uncategorized"};
        QTest::newRow("code order puts capitals first")
            << QStringList{} << QStringList{"apples", "Zucchini", "Bread"} << QStringList{"Bread", "Zucchini", "apples"};
        // Both Tea sections are filled from the same single product, while Empty has none and is
        // left out.
        QTest::newRow("name listed twice appears twice")
            << QStringList{"Tea", "Tea", "Empty"} << QStringList{"Tea"} << QStringList{"Tea", "Tea"};
        QTest::newRow("no products") << QStringList{"Tea"} << QStringList{} << QStringList{};
    }
    void listedOrder()
    {
        QFETCH(QStringList, listed);
        QFETCH(QStringList, productCategories);
        QList<QJsonObject> categoryRecords;
        for (const QString &name : listed)
            categoryRecords.append(QJsonObject{{"_id", name}, {"slug", name.toLower()}, {"name", name}});
        QList<QJsonObject> products;
        // One product is made for each category, named after it, so the sections depend only on
        // the two lists of names.
        for (const QString &category : productCategories)
            products.append(QJsonObject{{"_id", category}, {"name", category}, {"category", category}});
        CatalogueIndex index;
        index.update(PackedRecord::packAll(products));
        QTEST(sectionNames(index, index.sections(index.matching({}), CatalogueIndex::SectionOrder::Listed, categoryRecords)),
              "sections");
    }

    // A scan is a lookup; what it finds is what a walk through the catalogue would find.
    void codes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sold");   // the till's product, "" for none
        QTest::addColumn<QString>("opened"); // the product list's, "" for none
        QTest::newRow("exact sku") << "890001" << "plain" << "plain";
        // The till compares letter for letter, and abc-9 is not ABC-9. The product list falls back
        // to any case and finds it.
        QTest::newRow("the till wants the exact sku") << "abc-9" << "" << "upper";
        // MIX-1 comes earlier in the catalogue, but the exact spelling wins even for the product
        // list, so the looser match is only a second choice.
        QTest::newRow("exact sku later than one in another case") << "Mix-1" << "mixExact" << "mixExact";
        // The till takes the first product whose code or sku equals the scan, here the code. The
        // product list puts a sku before a code, so it opens the later record.
        QTest::newRow("code first in the catalogue, sku later") << "X1" << "codeX1" << "skuX1";
        QTest::newRow("code in any case for the list") << "p-5" << "" << "coded";
        // The first DUP record has an array for a name and cannot be sold, so the till moves on to
        // the second. The product list opens the first.
        QTest::newRow("the till skips what it cannot sell") << "DUP" << "dupSellable" << "dupBroken";
        QTest::newRow("a number sku") << "77" << "" << "numeric";
        QTest::newRow("unknown") << "nope" << "" << "";
        // Several records have no code or no sku. An empty scan must not be taken as equal to one
        // of those missing fields.
        QTest::newRow("empty") << "" << "" << "";
    }
    void codes()
    {
        QFETCH(QString, code);
        CatalogueIndex index;
        // The order of these records is part of the test: mixOther stands before mixExact, codeX1
        // before skuX1 and dupBroken before dupSellable.
        index.update(records({
            R"({"_id":"plain","name":"a","sku":"890001"})",
            R"({"_id":"upper","name":"b","sku":"ABC-9"})",
            R"({"_id":"mixOther","name":"c","sku":"MIX-1"})",
            R"({"_id":"mixExact","name":"d","sku":"Mix-1"})",
            R"({"_id":"codeX1","name":"e","productCode":"X1"})",
            R"({"_id":"skuX1","name":"f","sku":"X1"})",
            R"({"_id":"coded","name":"g","productCode":"P-5"})",
            R"({"_id":"dupBroken","name":["not text"],"sku":"DUP"})",
            R"({"_id":"dupSellable","name":"h","sku":"DUP"})",
            R"({"_id":"numeric","name":"i","sku":77})",
        }));
        // A negative entry has no record to read an id from, so it becomes the empty text that the
        // table uses for none.
        const auto idOf = [&index](int entry) { return entry < 0 ? QString() : index.id(entry); };
        QTEST(idOf(index.findSellable(code)), "sold");
        QTEST(idOf(index.findByCode(code)), "opened");
    }
};

QTEST_MAIN(TstCatalogueIndex)
#include "tst_catalogueindex.moc"
