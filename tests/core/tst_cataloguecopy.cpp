/*
 * Exercises the saved catalogue copy on a database in a temporary folder, first directly and then
 * through the product and customer providers talking to a fake HTTP server. Records start as JSON
 * objects, are packed, saved in the background and read back through a future, so a test usually
 * waits twice: for the saved signal, then for the load. The damaged-row cases write to the tables
 * with plain SQL instead, past the saving code. In the provider tests the copy must be handed over
 * with setDiskCopy before anything is opened, fetched or searched.
 */
#include <QtTest>
#include "TestSupport.h"
#include "lists/CatalogueIndex.h"
#include "providers/CustomerProvider.h"
#include "providers/ProductProvider.h"
#include "store/CatalogueCopy.h"
#include "services/OrderedJson.h"
#include "store/ShopDatabase.h"
#include "errors/AppException.h"

#include <QFuture>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

using Response = FakeHttpServer::Response;

namespace {
// The fields follow from i, so a test can work out what to look for: product(3) has the id p3, the
// price 13 and the sku 893. The dash in the description lies outside Latin-1, so comparing whole
// records also checks that such text survives saving.
QJsonObject product(int i, double stock = 5)
{
    return QJsonObject{{"_id", QString("p%1").arg(i)}, {"name", QString("Item %1").arg(i)},
                       {"price", 10 + i}, {"stock", stock}, {"trackStock", true}, {"category", "Tea"},
                       {"sku", QString("89%1").arg(i)}, {"description", QString::fromUtf8("Chai – 250g")}};
}

// The second argument shifts the ids, so that a later page shares none with an earlier one:
// products(20, 60) gives p60 to p79.
QList<QJsonObject> products(int n, int from = 0)
{
    QList<QJsonObject> out;
    for (int i = from; i < from + n; ++i)
        out.append(product(i));
    return out;
}

// The reply is a bare JSON array with no total or page count around it.
QByteArray array(const QList<QJsonObject> &records)
{
    QJsonArray a;
    for (const QJsonObject &r : records)
        a.append(r);
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

// Keeps the event loop turning instead of blocking, so signals and queued calls meant for this
// thread still arrive while the work runs. After ten seconds it gives up and returns a default T,
// so a load that hangs ends the wait instead of stalling the whole run.
template<typename T>
T waitFor(QFuture<T> future)
{
    QDeadlineTimer deadline(10000);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asking an unfinished future for its result would block without a limit, so the deadline is
    // only worth something with this check.
    return future.isFinished() ? future.result() : T();
}

// A shop database in a temp folder with the copy's tables.
struct Shop {
    // The order of the members matters. The folder must exist before the database opens in it, and
    // destruction runs backwards: the copy goes first, then the database it points to, then the
    // folder.
    QTemporaryDir dir;
    std::unique_ptr<ShopDatabase> db = ShopDatabase::open(dir.path(), QStringLiteral("shop1"), {CatalogueCopy::schema()});
    CatalogueCopy copy;
    Shop() { copy.setDatabase(db.get()); }

    void saveAndWait(const QList<QJsonObject> &records, const QList<QJsonObject> &categories = {})
    {
        // The spy is set up before the save starts, so the signal cannot be missed. Its first
        // argument tells whether the save succeeded.
        QSignalSpy saved(&copy, &CatalogueCopy::saved);
        copy.saveCatalogue(PackedRecord::packAll(records), categories, QDateTime::currentDateTimeUtc());
        QVERIFY(saved.wait(10000));
        QVERIFY(saved.last().at(0).toBool());
    }
    // Values are bound in order to the question marks. Each goes in with its own QVariant type,
    // which lets a test put a number or a text where the saving code would put JSON bytes.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db->db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(sql));
    }
};
} // namespace

class TstCatalogueCopy : public QObject {
    Q_OBJECT
private slots:
    void savedCatalogueReadsBackInOrder()
    {
        Shop shop;
        QVERIFY(shop.db);
        QVERIFY(shop.copy.isOpen());
        // With the tables created but nothing saved yet, a load still finishes and says that there
        // is no catalogue.
        QCOMPARE(waitFor(shop.copy.load()).present, false);

        const QList<QJsonObject> cats{QJsonObject{{"_id", "c1"}, {"name", "Tea"}, {"slug", "tea"}}};
        shop.saveAndWait(products(50), cats);
        // A later, smaller catalogue replaces it whole: nothing of the first stays.
        shop.saveAndWait(products(3), cats);
        const CatalogueCopy::Snapshot s = waitFor(shop.copy.load());
        QVERIFY(s.present);
        // Had the second save only overwritten the first rows, 47 of the 50 older products would
        // still be here.
        QCOMPARE(PackedRecord::unpackAll(s.products), products(3));
        QCOMPARE(s.categories, cats);
        QCOMPARE(s.damaged, 0);
        QVERIFY(s.savedAt.isValid());
    }

    void savesInARowKeepTheLatest()
    {
        Shop shop;
        QSignalSpy saved(&shop.copy, &CatalogueCopy::saved);
        // The first runs; the second waits and is replaced by the third.
        shop.copy.saveCatalogue(PackedRecord::packAll(products(2000)), {}, QDateTime::currentDateTimeUtc());
        shop.copy.saveCatalogue(PackedRecord::packAll(products(5)), {}, QDateTime::currentDateTimeUtc());
        shop.copy.saveCatalogue(PackedRecord::packAll(products(7)), {}, QDateTime::currentDateTimeUtc());
        // Three calls give two signals: one for the 2000 products already being written, one for
        // whatever was waiting when that ended. By then the 7 products had taken the place of the
        // 5, which get no save and no signal of their own.
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 10000);
        QVERIFY(!shop.copy.isSaving());
        QCOMPARE(PackedRecord::unpackAll(waitFor(shop.copy.load()).products), products(7));
    }

    // Closing the application mid-save: the save ends before the copy (and the driver) go.
    void destroyedMidSaveFinishesTheSave()
    {
        Shop shop;
        {
            // A second copy object on the same database, so that it can be destroyed while the
            // shop and its driver stay alive for the check afterwards.
            CatalogueCopy leaving;
            leaving.setDatabase(shop.db.get());
            leaving.saveCatalogue(PackedRecord::packAll(products(3000)), {}, QDateTime::currentDateTimeUtc());
            // The save must still be running when the scope ends, otherwise the destructor would
            // have nothing to wait for and the test would prove nothing.
            QVERIFY(leaving.isSaving());
        }
        QCOMPARE(waitFor(shop.copy.load()).products.size(), 3000);
    }

    void customersMergeById()
    {
        Shop shop;
        QSignalSpy saved(&shop.copy, &CatalogueCopy::saved);
        // The second record has no _id to merge by and is dropped. If it were kept, the book below
        // would hold three customers instead of two.
        shop.copy.saveCustomers({QJsonObject{{"_id", "c1"}, {"name", "Asha"}, {"mobile", "+919800000001"}},
                                 QJsonObject{{"name", "no id"}}});
        QVERIFY(saved.wait(10000));
        // c1 comes again with another name, which replaces the kept one without moving it: it is
        // still read back ahead of c2.
        shop.copy.saveCustomers({QJsonObject{{"_id", "c1"}, {"name", "Asha K"}, {"mobile", "+919800000001"}},
                                 QJsonObject{{"_id", "c2"}, {"name", "Ravi"}, {"mobile", "+919800000002"}}});
        QVERIFY(saved.wait(10000));
        const QList<QJsonObject> book = waitFor(shop.copy.load(CatalogueCopy::Customers)).customers;
        QCOMPARE(book.size(), 2);
        QCOMPARE(book[0].value("name").toString(), QString("Asha K"));
        QCOMPARE(book[1].value("_id").toString(), QString("c2"));
    }

    // The file is outside input: a row that is not a product record is left out and counted,
    // the others come back in order, and the till's index takes what is left without failing.
    void damagedRowsAmongGoodOnes_data()
    {
        // The column is a QVariant so that each row can choose the type stored in the database,
        // not just the bytes.
        QTest::addColumn<QVariant>("body");
        // The length is given because the text holds a zero byte, where a plain C string would
        // end: two bytes, the zero and seven letters make 10.
        QTest::newRow("garbage bytes") << QVariant(QByteArray("\xff\xfe\x00garbage", 10));
        QTest::newRow("truncated json") << QVariant(QByteArray("{\"_id\":\"x\",\"name\":"));
        QTest::newRow("json array") << QVariant(QByteArray("[1,2,3]"));
        QTest::newRow("json scalar") << QVariant(QByteArray("42"));
        QTest::newRow("integer column") << QVariant(qint64(7));
        QTest::newRow("real column") << QVariant(2.5);
        QTest::newRow("blank") << QVariant(QByteArray("  "));
        QTest::newRow("text holding json") << QVariant(QStringLiteral("not { json"));
    }
    void damagedRowsAmongGoodOnes()
    {
        QFETCH(QVariant, body);
        Shop shop;
        // toJson without an argument writes indented JSON, so the reader is also shown to accept a
        // layout other than the compact one.
        shop.exec("INSERT INTO catalogue_products (pos, body) VALUES (0, ?)", {QJsonDocument(product(0)).toJson()});
        shop.exec("INSERT INTO catalogue_products (pos, body) VALUES (1, ?)", {body});
        // Parses as a record, but every key of the wrong type: the readers' fallbacks apply.
        shop.exec("INSERT INTO catalogue_products (pos, body) VALUES (2, ?)",
                  {QByteArray(R"({"_id":5,"name":[],"price":"x","stock":{},"category":true,"sku":null})")});
        shop.exec("INSERT INTO catalogue_products (pos, body) VALUES (3, ?)", {QJsonDocument(product(3)).toJson()});
        // A save time that cannot be read does not cost the catalogue: present is still expected
        // to be true.
        shop.exec("INSERT INTO catalogue_meta (key, value) VALUES ('savedAt', 'not a date')");
        const CatalogueCopy::Snapshot s = waitFor(shop.copy.load());
        QVERIFY(s.present);
        // Of the four rows only the one at position 1 counts as damaged. The row at position 2 is
        // a JSON object, so it is kept although its values have the wrong types.
        QCOMPARE(s.damaged, 1);
        QCOMPARE(s.products.size(), 3);
        QCOMPARE(s.products.first().toObject(), product(0));
        QCOMPARE(s.products.last().toObject(), product(3));
        CatalogueIndex index;
        index.update(s.products);
        // Both good records are called Item and a number. The odd one has an array for a name, so
        // there is no text in it to match.
        QCOMPARE(index.matching("item").size(), 2);
        // Entries are numbered after the damaged row is gone: the odd record is entry 1, and
        // product(3), stored at position 3, is entry 2.
        QCOMPARE(index.sellable(1), false);
        QCOMPARE(index.findSellable("893"), 2);
    }

    void tillOpensFromTheSavedCopy()
    {
        Shop shop;
        shop.saveAndWait(products(40), {QJsonObject{{"_id", "c1"}, {"name", "Tea"}, {"slug", "tea"}}});
        ApiFixture f;
        // The server offers 2 products and the copy 40, so the count alone tells which source
        // filled the list.
        f.server.on("GET", "/api/products", Response::json(200, array(products(2))));
        ProductProvider provider(f.client);
        provider.setDiskCopy(&shop.copy);
        QVERIFY(await(provider.openFromDisk()));
        QVERIFY(provider.isFromDisk());
        QCOMPARE(provider.productCount(), 40);
        QCOMPARE(provider.categories().size(), 1);
        // The copy counts as a whole catalogue, so there is no further page to ask for, and
        // opening it sends no request at all.
        QVERIFY(!provider.hasMore());
        QCOMPARE(f.server.requests().size(), 0);
        // Only while nothing is loaded: a second opening leaves the list alone.
        QVERIFY(!await(provider.openFromDisk()));

        // The backend's whole catalogue replaces it in one swap and becomes the saved copy.
        QSignalSpy saved(&shop.copy, &CatalogueCopy::saved);
        await(provider.fetchAllPages(std::nullopt, true));
        QCOMPARE(provider.productCount(), 2);
        QVERIFY(!provider.isFromDisk());
        QVERIFY(saved.wait(10000));
        QCOMPARE(PackedRecord::unpackAll(waitFor(shop.copy.load()).products), products(2));
    }

    // The dashboard's first page is no whole catalogue: the till still opens from the copy, and
    // the next page still on its way does not land on it.
    void aFirstPageGivesWayToTheCopy()
    {
        Shop shop;
        shop.saveAndWait(products(40));
        ApiFixture f;
        // The handler reads this by reference at each request, so the first page is answered at
        // once and the second is held back.
        bool hang = false;
        f.server.on("GET", "/api/products", [&](const FakeHttpServer::Request &) {
            Response r = Response::json(200, array(products(20)));
            r.hang = hang;
            return r;
        });
        ProductProvider provider(f.client);
        provider.setDiskCopy(&shop.copy);
        await(provider.fetchProducts(true));
        QVERIFY(provider.hasMore());
        hang = true;
        auto nextPage = provider.fetchProducts();
        QVERIFY(provider.isLoadingMore());
        // The request has to reach the server before the copy opens; only then is there a late
        // answer to be ignored.
        QTRY_COMPARE(f.server.hungCount(), 1);
        QVERIFY(await(provider.openFromDisk()));
        QCOMPARE(provider.productCount(), 40);
        QVERIFY(!provider.isLoadingMore());
        // These are p60 to p79, none of them among the copy's p0 to p39, so a page that landed
        // would raise the count from 40 to 60.
        QVERIFY(f.server.answerHung(Response::json(200, array(products(20, 60)))));
        await(std::move(nextPage));
        QCOMPARE(provider.productCount(), 40);
    }

    void aLoadStartedMeanwhileWins()
    {
        Shop shop;
        shop.saveAndWait(products(40));
        ApiFixture f;
        f.server.on("GET", "/api/products", Response::json(200, array(products(2))));
        ProductProvider provider(f.client);
        provider.setDiskCopy(&shop.copy);
        // The opening is started but not awaited, so the fetch can fill the list in between. The
        // opening must then notice this, report false and leave the 2 products alone.
        auto fromDisk = provider.openFromDisk();
        await(provider.fetchProducts(true));
        QVERIFY(!await(std::move(fromDisk)));
        QCOMPARE(provider.productCount(), 2);
        QVERIFY(!provider.isFromDisk());
    }

    void incompleteLoadIsNotSaved()
    {
        Shop shop;
        shop.saveAndWait(products(4));
        ApiFixture f;
        // The first page comes back with 200 products and any other page fails, so the load breaks
        // off with part of the catalogue in hand.
        f.server.on("GET", "/api/products", [](const FakeHttpServer::Request &r) {
            return r.query.contains("page=1") ? Response::json(200, array(products(200)))
                                               : Response::json(503, R"({"message":"down"})");
        });
        ProductProvider provider(f.client);
        provider.setDiskCopy(&shop.copy);
        QSignalSpy saved(&shop.copy, &CatalogueCopy::saved);
        QVERIFY_THROWS_EXCEPTION(ServerException, await(provider.fetchAllPages(std::nullopt, true)));
        // A save would run in the background and signal later, so counting right after the
        // exception could miss it.
        QTest::qWait(50);
        QCOMPARE(saved.size(), 0);
        QCOMPARE(PackedRecord::unpackAll(waitFor(shop.copy.load()).products), products(4));
    }

    // Out of reach, a customer search answers from the customers kept on this machine; a
    // refusal (or no copy) leaves the list empty as before.
    void customerSearchOffline_data()
    {
        QTest::addColumn<int>("status"); // 0: connection refused
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("unreachable, by name") << 0 << "ash" << QStringList{"Asha"};
        // The dash typed in the number is ignored: 98000-00002 is looked up as 9800000002, which
        // is part of Ravi's +919800000002 but not of Asha's number.
        QTest::newRow("unreachable, by digits") << 0 << "98000-00002" << QStringList{"Ravi"};
        QTest::newRow("unreachable, everyone") << 0 << "" << QStringList{"Asha", "Ravi", "Meena"};
        QTest::newRow("unreachable, added here") << 0 << "meena" << QStringList{"Meena"};
        // A server that answers, even with an error, was reached, so the kept customers are not
        // used.
        QTest::newRow("server error") << 500 << "ash" << QStringList{};
        QTest::newRow("refused") << 403 << "ash" << QStringList{};
    }
    void customerSearchOffline()
    {
        QFETCH(int, status);
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        Shop shop;
        QSignalSpy saved(&shop.copy, &CatalogueCopy::saved);
        shop.copy.saveCustomers({QJsonObject{{"_id", "c1"}, {"name", "Asha"}, {"mobile", "+919800000001"}},
                                 QJsonObject{{"_id", "c2"}, {"name", "Ravi"}, {"mobile", "+919800000002"}}});
        QVERIFY(saved.wait(10000));
        ApiFixture f;
        f.server.on("GET", "/api/customers", Response::json(status, R"({"message":"no"})"));
        CustomerProvider customers(f.client);
        customers.setDiskCopy(&shop.copy);
        // One added on this machine while the backend answered is kept as well.
        f.server.on("POST", "/api/customers",
                    Response::json(201, R"({"_id":"c3","name":"Meena","mobile":"+919800000003"})"));
        await(customers.createCustomer(OrderedJson(QJsonObject{{"name", "Meena"}, {"mobile", "9800000003"}})));
        QVERIFY(saved.wait(10000));
        if (status == 0) {
            // Listening on a free port and closing again yields a port with nothing behind it, so
            // the connection is refused at once instead of running into a timeout.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            // The address changes only now because createCustomer above still needed an answering
            // server.
            await(f.client.persistUserServerUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        }
        await(customers.searchCustomers(keyword));
        QStringList names;
        for (const QJsonValue &c : customers.customers())
            names << c.toObject().value("name").toString();
        QCOMPARE(names, found);
    }
};

QTEST_MAIN(TstCatalogueCopy)
#include "tst_cataloguecopy.moc"
