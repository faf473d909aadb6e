/*
 * Drives a ProductProvider against a fake HTTP server and checks which requests it sends, how
 * answers are merged into its list, and how its flags and page counter move. A slot sets up an
 * ApiFixture, installs handlers with `server.on`, builds the provider on the fixture's client and
 * awaits its calls. An answer marked `hang` is held until the test releases it, which lets
 * overlapping loads be answered in a chosen order. A held request must therefore be released, or
 * time out, before the call that sent it is awaited. Failures are caught through `failureOf`,
 * which exposes the exception's type and text.
 */
#include <QtTest>
#include "TestSupport.h"
#include "providers/ProductProvider.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

using Response = FakeHttpServer::Response;

namespace {
// A JSON array of `count` product records with ids prefix0, prefix1, ...
QByteArray page(int count, const QString &prefix = "p", int from = 0)
{
    QJsonArray out;
    // Numbering starts at `from`, so page(3, "p", 18) gives p18, p19 and p20. The product code
    // follows the number and ignores the prefix: page(2, "n") has ids n0 and n1 with codes P-0 and
    // P-1.
    for (int i = from; i < from + count; ++i)
        out.append(QJsonObject{{"_id", prefix + QString::number(i)}, {"name", "Item"}, {"productCode", QString("P-%1").arg(i)}});
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// The ids keep the order of the provider's list, so comparing them checks order and duplicates at
// once.
QStringList ids(const ProductProvider &p)
{
    QStringList out;
    for (const PackedRecord &o : p.products())
        out << o.value("_id").toString();
    return out;
}

// Records the busy flags each time the holder notifies.
// A catalogue with its first page loaded; later answers hang while `hang` is set.
struct LoadedCatalogue {
    // The order of the members matters: the provider is built from the fixture's client and, as
    // members are destroyed in reverse, is gone before the client and the server.
    ApiFixture f;
    // The handler reads this flag at each request, so a change affects only requests that arrive
    // afterwards. The handler keeps a pointer to this struct, so the struct must stay where it was
    // built.
    bool hang = false;
    ProductProvider products{f.client};
    LoadedCatalogue()
    {
        f.server.on("GET", "/api/products", [this](const FakeHttpServer::Request &) {
            Response r = Response::json(200, page(20));
            r.hang = hang;
            return r;
        });
        // This load runs while `hang` is still false; otherwise its answer would be held and the
        // constructor would wait on it. Tests therefore start with p0 to p19 and page 2 as the
        // next page.
        await(products.fetchProducts(true));
    }
};

// An entry has two characters: "L-" while the list loads, "-M" while a next page loads and "--"
// when idle. A load that behaves well adds exactly two entries, one at its start and one at its
// end.
struct FlagLog {
    QStringList entries;
    QMetaObject::Connection connection;
    explicit FlagLog(ProductProvider &p)
    {
        connection = QObject::connect(&p, &ProductProvider::changed, [this, &p] {
            entries << QString("%1%2").arg(p.isLoading() ? "L" : "-", p.isLoadingMore() ? "M" : "-");
        });
    }
    // The lambda captures this log and the connection has no receiver object to end it, so without
    // the disconnect a later signal from the provider would write into a destroyed log.
    ~FlagLog() { QObject::disconnect(connection); }
};
} // namespace

class TstProductProvider : public QObject {
    Q_OBJECT
private slots:
    void pagesAreRequestedAndMerged()
    {
        ApiFixture f;
        int calls = 0;
        f.server.on("GET", "/api/products", [&](const FakeHttpServer::Request &) {
            ++calls;
            // A full page of 20 says nothing about the end of the catalogue, so more pages are
            // still expected after it.
            if (calls == 1)
                return Response::json(200, page(20));
            if (calls == 2) // repeats p18, p19 and brings p20
                return Response::json(200, page(3, "p", 18));
            return Response::json(200, "[]");
        });
        ProductProvider products{f.client};
        FlagLog log(products);
        await(products.fetchProducts(true, QString("u 1")));
        // The space in the user id must be percent-encoded. When no user is given, the parameter
        // is left out entirely, as the next request shows.
        QCOMPARE(f.server.last().target, QStringLiteral("/api/products?page=1&limit=20&userId=u%201"));
        QCOMPARE(log.entries, (QStringList{"L-", "--"}));
        QVERIFY(products.hasMore());
        // The counter names the page to ask for next, not the one just loaded.
        QCOMPARE(products.currentPage(), 2);

        await(products.fetchProducts());
        QCOMPARE(f.server.last().target, QStringLiteral("/api/products?page=2&limit=20"));
        // The second page brings three records, two of them already listed: 20 + 3 - 2 = 21.
        QCOMPARE(products.productCount(), 21);
        QCOMPARE(ids(products).last(), QStringLiteral("p20"));
        // Three records are fewer than the limit of 20, which marks the end without asking for an
        // empty page.
        QVERIFY(!products.hasMore());
        QCOMPARE(log.entries.mid(2), (QStringList{"-M", "--"}));

        // No more pages: nothing is sent and no one is notified.
        await(products.fetchProducts());
        QCOMPARE(calls, 2);
        QCOMPARE(log.entries.size(), 4);

        // A refresh is never refused and starts again from page 1.
        await(products.fetchProducts(true));
        QCOMPARE(f.server.last().target, QStringLiteral("/api/products?page=1&limit=20"));
        // The refresh was answered with an empty list, and that replaces the 21 products instead
        // of being merged into them. The counter still moves on to 2.
        QVERIFY(products.products().isEmpty());
        QCOMPARE(products.currentPage(), 2);
    }

    void emptyNextPageEndsPaging()
    {
        ApiFixture f;
        int calls = 0;
        f.server.on("GET", "/api/products", [&](const FakeHttpServer::Request &) {
            // The explicit QByteArray gives both branches of the conditional the same type.
            return Response::json(200, ++calls == 1 ? page(20) : QByteArray("[]"));
        });
        ProductProvider products{f.client};
        await(products.fetchProducts(true));
        await(products.fetchProducts());
        QVERIFY(!products.hasMore());
        QCOMPARE(products.productCount(), 20);
        // Here the first page was full, so only the empty second page reveals the end. The counter
        // advances for it all the same.
        QCOMPARE(products.currentPage(), 3);
    }

    void nextPageWhileOneIsLoadingIsIgnored()
    {
        ApiFixture f;
        // The answer below is never released, so this short timeout is what ends the first load.
        f.client.setTimeout(std::chrono::milliseconds(300));
        f.server.on("GET", "/api/products", Response{200, page(20), "application/json", true});
        ProductProvider products{f.client};
        // Without the refresh argument even the very first load counts as a next page, so the
        // "loading more" flag is raised.
        auto first = products.fetchProducts();
        QVERIFY(products.isLoadingMore());
        QSignalSpy spy(&products, &ProductProvider::changed);
        auto second = products.fetchProducts();
        // The refused call is finished at once and gives no signal, so a caller that awaits it is
        // not held up by the load already running.
        QVERIFY(second.isReady());
        QCOMPARE(spy.count(), 0);
        // The request travels only while the event loop runs, hence the retrying comparison. A
        // second request would push the count past 1.
        QTRY_COMPARE(f.server.requests().size(), 1);
        // Let the first load time out before the holder goes away.
        QCOMPARE(failureOf([&] { await(std::move(first)); }).type, QStringLiteral("NetworkException"));
        QVERIFY(!products.isLoadingMore());
    }

    // While a refresh runs, page 1 is on its way: a next page asked for meanwhile is not sent
    // (it would be page 1 again); the one asked for after the refresh is page 2.
    void nextPageAskedDuringRefreshIsNotSent()
    {
        LoadedCatalogue c;
        auto &f = c.f;
        auto &hang = c.hang;
        auto &products = c.products;
        // Raised only now, after the fixture has its first page, so that the refresh is the first
        // request to be held.
        hang = true;
        auto refresh = products.fetchProducts(true);
        auto next = products.fetchProducts();
        QVERIFY(next.isReady());
        await(std::move(next));
        QTRY_COMPARE(f.server.hungCount(), 1);
        // The refreshed page uses the prefix "n", which tells its products apart from the p0 to
        // p19 it has to replace.
        QVERIFY(f.server.answerHung(Response::json(200, page(20, "n"))));
        await(std::move(refresh));
        hang = false;
        // A fixed answer takes the place of the fixture's handler, so the flag has no effect from
        // here on.
        f.server.on("GET", "/api/products", Response::json(200, page(5, "n", 20)));
        await(products.fetchProducts());

        QStringList pages;
        // The recorded list also holds the fixture's own first load, hence page 1 twice: once from
        // the fixture and once from the refresh.
        for (const auto &r : f.server.requestsTo("GET", "/api/products"))
            pages << r.query;
        QCOMPARE(pages, (QStringList{"page=1&limit=20", "page=1&limit=20", "page=2&limit=20"}));
        // Twenty refreshed products and five from page 2; none of the earlier "p" products may
        // remain.
        QCOMPARE(products.productCount(), 25);
        QCOMPARE(ids(products).first(), QStringLiteral("n0"));
        QCOMPARE(ids(products).last(), QStringLiteral("n24"));
        QCOMPARE(products.currentPage(), 3);
    }

    // A refresh started while a next page loads makes that page outdated: whenever it answers,
    // it adds nothing to the new list and moves no page counter.
    void refreshDuringNextPageDropsTheOldPage_data()
    {
        QTest::addColumn<bool>("oldPageFirst");
        QTest::newRow("old page answers first") << true;
        QTest::newRow("refresh answers first") << false;
    }
    void refreshDuringNextPageDropsTheOldPage()
    {
        QFETCH(bool, oldPageFirst);
        LoadedCatalogue c;
        auto &f = c.f;
        auto &hang = c.hang;
        auto &products = c.products;
        hang = true;
        auto next = products.fetchProducts();
        // Waiting until the server holds the first request fixes the order: the next page is the
        // oldest held request and the refresh the newest. The releases below depend on that.
        QTRY_COMPARE(f.server.hungCount(), 1);
        auto refresh = products.fetchProducts(true);
        QTRY_COMPARE(f.server.hungCount(), 2);
        const Response oldPage = Response::json(200, page(20, "p", 20));
        const Response newPage = Response::json(200, page(20, "n"));
        if (oldPageFirst) {
            QVERIFY(f.server.answerHung(oldPage));
            QTRY_VERIFY(next.isReady());
            // The end of the outdated page must not clear a flag that belongs to the refresh still
            // running.
            QVERIFY(products.isLoading()); // still the refresh's
            QVERIFY(f.server.answerHung(newPage));
        } else {
            // The newest held request is the refresh, so here it finishes first and the outdated
            // page arrives when the new list is already in place.
            QVERIFY(f.server.answerNewestHung(newPage));
            QTRY_VERIFY(refresh.isReady());
            QVERIFY(f.server.answerHung(oldPage));
        }
        await(std::move(next));
        await(std::move(refresh));

        QCOMPARE(products.productCount(), 20);
        QCOMPARE(ids(products).first(), QStringLiteral("n0"));
        QCOMPARE(ids(products).last(), QStringLiteral("n19"));
        // Had the outdated page been counted, this would be 3 and the next load would skip page 2
        // of the new list.
        QCOMPARE(products.currentPage(), 2);
        QVERIFY(products.hasMore());
        QVERIFY(!products.isLoading());
        QVERIFY(!products.isLoadingMore());
    }

    void failedRefreshClearsFlagsAndRaises_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"boom"})") << "ServerException";
        // Status 200 with valid JSON is still a failure when the body is an object, because a page
        // must be a plain array.
        QTest::newRow("not a list") << 200 << QByteArray(R"({"products":[]})") << "ApiException";
    }
    void failedRefreshClearsFlagsAndRaises()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ApiFixture f;
        bool fail = false;
        f.server.on("GET", "/api/products", [&](const FakeHttpServer::Request &) {
            return fail ? Response::json(status, body) : Response::json(200, page(20));
        });
        ProductProvider products{f.client};
        await(products.fetchProducts(true));
        fail = true;
        FlagLog log(products);
        QTEST(failureOf([&] { await(products.fetchProducts(true)); }).type, "type");
        // The closing notification comes on failure too; without it a screen would stay in its
        // loading state.
        QCOMPARE(log.entries, (QStringList{"L-", "--"}));
        // A failed refresh leaves no products at all: the 20 loaded earlier are gone and the
        // counter is back at 1, so the next load starts from the beginning. A failed next page,
        // checked below, takes nothing away.
        QVERIFY(products.products().isEmpty());
        QCOMPARE(products.currentPage(), 1);
        // A failed next page keeps what was loaded and the page number.
        fail = false;
        await(products.fetchProducts(true));
        fail = true;
        QVERIFY(!failureOf([&] { await(products.fetchProducts()); }).ok());
        QCOMPARE(products.productCount(), 20);
        QCOMPARE(products.currentPage(), 2);
        QVERIFY(!products.isLoadingMore());
    }

    // The whole catalogue with several pages in flight; pages that answer early wait for the
    // ones before them, and nothing is asked past the first short page.
    void allPagesJoinInOrderWhateverOrderTheyAnswer_data()
    {
        // Progressive loading adds to the products already listed, while replacing ends with only
        // those the whole load brought.
        QTest::addColumn<bool>("replace");
        QTest::newRow("progressive") << false;
        QTest::newRow("replacing") << true;
    }
    void allPagesJoinInOrderWhateverOrderTheyAnswer()
    {
        QFETCH(bool, replace);
        ApiFixture f;
        f.server.on("GET", "/api/products", Response::json(200, page(20, "old")));
        ProductProvider products{f.client};
        await(products.fetchProducts(true));
        QCOMPARE(products.productCount(), 20);

        // Page 1 is held back; 2 and 3 (short: the end) answer at once, and a page past the
        // end, should one be asked while page 3 is on its way, brings products that must not show.
        // It is short too: a full one could answer before page 3 on a busy machine and rightly
        // be followed by another, which says nothing about stopping at the end.
        f.server.on("GET", "/api/products", [&](const FakeHttpServer::Request &r) {
            const int n = QUrlQuery(r.query).queryItemValue("page").toInt();
            // Page 2 holds p10 to p19 and page 3 holds p20 to p24. A page past the end would bring
            // ids starting with "x", which the final comparison would expose.
            Response answer = Response::json(200, n == 2 ? page(10, "p", 10) : n == 3 ? page(5, "p", 20) : page(n == 1 ? 10 : 5, "x"));
            answer.hang = n == 1;
            return answer;
        });
        // Ten records per page with three requests in flight, so pages 1, 2 and 3 are asked for
        // before any of them has joined the list.
        auto all = products.fetchAllPages(QString("u1"), replace, 10, 3);
        QVERIFY(products.isLoadingAll());
        // Four requests are the single page loaded above plus these three; mid(1, 3) then skips
        // the earlier one.
        QTRY_VERIFY(f.server.requests().size() >= 4);
        const QList<FakeHttpServer::Request> asked = f.server.requests().mid(1, 3);
        QCOMPARE(asked[0].target, QStringLiteral("/api/products?page=1&limit=10&userId=u1"));
        QCOMPARE(asked[2].target, QStringLiteral("/api/products?page=3&limit=10&userId=u1"));
        // This gives pages 2 and 3 time to arrive, so a provider that added them too early would
        // be caught by the next two checks.
        QTest::qWait(50);
        QCOMPARE(ids(products).first(), QStringLiteral("old0")); // nothing joins before page 1
        QCOMPARE(products.productCount(), 20);

        // Page 1 repeats one product of the first page; it is not listed twice.
        QByteArray first = page(10, "p", 0);
        // The quotes limit the replacement to the id: the product code is written "P-0" and does
        // not match.
        first.replace("\"p0\"", "\"old0\"");
        QVERIFY(f.server.answerHung(Response::json(200, first)));
        await(std::move(all));

        QVERIFY(f.server.requests().size() <= 5); // at most one past the short page
        QVERIFY(!products.isLoadingAll());
        QVERIFY(!products.hasMore());
        QStringList expected;
        // Progressive keeps old0 to old19 and appends p1 to p24, 44 in all. Replacing ends with
        // old0, which now comes from page 1, followed by p1 to p24, 25 in all.
        if (!replace)
            for (int i = 0; i < 20; ++i)
                expected << QString("old%1").arg(i);
        else
            expected << "old0";
        for (int i = 1; i < 25; ++i)
            expected << QString("p%1").arg(i);
        QCOMPARE(ids(products), expected);
    }

    // A search keystroke and a scan both ask for the whole catalogue while it loads: one load
    // runs, the second caller waits for it, and every product is listed once, also when a next
    // page loaded meanwhile brought some of them.
    void overlappingWholeLoadsListEachProductOnce()
    {
        LoadedCatalogue c; // p0..p19
        c.f.server.on("GET", "/api/products", [&](const FakeHttpServer::Request &r) {
            const QUrlQuery q(r.query);
            const int n = q.queryItemValue("page").toInt();
            // The page size comes from the request because two kinds of load use this handler. The
            // last page is cut to what is left: with limit 20, page 3 gets 45 - 40 = 5 records,
            // and a page beyond the end gets 0, not a negative count.
            const int limit = q.queryItemValue("limit").toInt();
            // 45 products in all, in pages of `limit`.
            Response answer = Response::json(200, page(qMax(0, qMin(limit, 45 - (n - 1) * limit)), "p", (n - 1) * limit));
            // Only the first page of the whole load, recognised by its limit of 10, is held; the
            // list's ordinary next page with limit 20 is answered straight away.
            answer.hang = limit == 10 && n == 1;
            return answer;
        });
        // Forgets the requests recorded so far, so the count below starts at the whole load.
        c.f.server.clear();
        auto first = c.products.fetchAllPages(std::nullopt, false, 10, 1);
        QTRY_COMPARE(c.f.server.hungCount(), 1);
        auto second = c.products.fetchAllPages(std::nullopt, false, 10, 1);
        await(c.products.fetchProducts()); // the list's own next page, p20..p39
        QTest::qWait(50);
        // The two requests are page 1 of the whole load and the list's own next page.
        QCOMPARE(c.f.server.requests().size(), 2); // the second load sent nothing
        QVERIFY(c.f.server.answerHung(Response::json(200, page(10, "p", 0))));
        // The second caller is awaited first to show that it returns only once the shared load is
        // over, as the flag check after it confirms.
        await(std::move(second));
        QVERIFY(!c.products.isLoadingAll());
        await(std::move(first));
        QStringList expected;
        for (int i = 0; i < 45; ++i)
            expected << QString("p%1").arg(i);
        QStringList got = ids(c.products);
        QCOMPARE(got.size(), 45);
        // Products p20 to p39 joined before the whole load did, so the order differs from plain
        // counting. Both lists are sorted the same way; the size check before this rules out
        // duplicates.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
    }

    // Sold products lose their stock at once (not those that keep none); another account's
    // sign-in empties the catalogue, and an answer for the old one does not refill it.
    void soldStockAndClearing()
    {
        ApiFixture f;
        f.server.on("GET", "/api/products", Response::json(200, R"([
            {"_id":"a","name":"Tea","stock":10},{"_id":"b","name":"Service","stock":0,"trackStock":false},{"_id":"c","name":"Dal","stock":3}])"));
        ProductProvider products{f.client};
        await(products.fetchProducts(true));
        // Stock is lowered in the loaded records: a goes from 10 to 8, while b keeps no stock and
        // stays at 0 instead of dropping to -1. Product c was not sold and is untouched.
        products.recordSold({{"a", 2}, {"b", 1}});
        QCOMPARE(products.products()[0].value("stock").toDouble(), 8.0);
        QCOMPARE(products.products()[1].value("stock").toDouble(), 0.0);
        QCOMPARE(products.products()[2].value("stock").toDouble(), 3.0);

        Response hung = Response::json(200, R"([{"_id":"a","name":"Tea"}])");
        hung.hang = true;
        f.server.on("GET", "/api/products", hung);
        f.server.on("GET", "/api/categories", hung);
        auto page = products.fetchProducts(true);
        auto categories = products.fetchCategories("u1");
        // Both requests must have reached the server before the catalogue is cleared; otherwise
        // the test would not cover answers that arrive late.
        QTRY_COMPARE(f.server.hungCount(), 2);
        products.clear();
        QCOMPARE(products.productCount(), 0);
        // Clearing ends the loading state at once, without waiting for the requests still under
        // way.
        QVERIFY(!products.isLoading());
        // Releases held requests until none is left, so the product page and the categories both
        // get an answer.
        while (f.server.answerHung(Response::json(200, R"([{"_id":"a","name":"Tea"}])"))) {
        }
        // Both calls must end without raising: an answer that is no longer wanted is dropped
        // quietly, not reported as an error.
        await(std::move(page));
        await(std::move(categories));
        QCOMPARE(products.productCount(), 0);
        QVERIFY(products.categories().isEmpty());
    }

    void allPagesFailureKeepsTheListAndRaises()
    {
        ApiFixture f;
        int calls = 0;
        f.server.on("GET", "/api/products", [&](const FakeHttpServer::Request &) {
            ++calls;
            return calls == 1 ? Response::json(200, page(20)) : Response::json(500, R"({"message":"down"})");
        });
        ProductProvider products{f.client};
        await(products.fetchProducts(true));
        // Even with `replace` set, the 20 listed products survive, because the load fails before
        // there is anything to put in their place.
        QVERIFY(!failureOf([&] { await(products.fetchAllPages(std::nullopt, true, 10, 2)); }).ok());
        QCOMPARE(products.productCount(), 20);
        QVERIFY(!products.isLoadingAll());
    }

    void categories()
    {
        ApiFixture f;
        f.server.on("GET", "/api/categories", Response::json(200, R"([{"_id":"c1","slug":"drinks","name":"Drinks"}])"));
        ProductProvider products{f.client};
        QSignalSpy spy(&products, &ProductProvider::changed);
        await(products.fetchCategories("u1"));
        QCOMPARE(f.server.last().target, QStringLiteral("/api/categories?userId=u1"));
        QCOMPARE(products.categories().size(), 1);
        // Loading categories notifies once, when they have arrived, with no separate signal at the
        // start.
        QCOMPARE(spy.count(), 1);

        f.server.on("GET", "/api/categories", Response::json(503, R"({"message":"down"})"));
        QCOMPARE(failureOf([&] { await(products.fetchCategories("u1")); }).text, QStringLiteral("down"));
        // A failed reload raises the server's message and leaves the category loaded before in
        // place.
        QCOMPARE(products.categories().size(), 1);
    }

    void addProductSendsFieldsInOrder()
    {
        ApiFixture f;
        f.server.on("POST", "/api/products", Response::json(201, R"({"_id":"new","name":"Tea"})"));
        ProductProvider products{f.client};
        FlagLog log(products);
        OrderedJson fields;
        // The fields must go out in the order they were added, with their JSON types kept. The
        // body is compared byte by byte, so a reordering or a number sent as text would fail.
        fields.add("name", QString("Tea")).add("price", 12.5).add("stock", 4).add("trackStock", true);
        await(products.addProduct(fields));
        QCOMPARE(f.server.last().body, QByteArray(R"({"name":"Tea","price":12.5,"stock":4,"trackStock":true})"));
        // The listed product is the record the server returned, recognisable by its id "new",
        // which the sent fields do not contain.
        QCOMPARE(ids(products), QStringList{"new"});
        QCOMPARE(log.entries, (QStringList{"L-", "--"}));

        f.server.on("POST", "/api/products", Response::json(400, R"({"message":"SKU exists"})"));
        QCOMPARE(failureOf([&] { await(products.addProduct(fields)); }).text, QStringLiteral("SKU exists"));
        // A refused product still gives the opening and closing notifications, and the list keeps
        // its single entry.
        QCOMPARE(log.entries.mid(2), (QStringList{"L-", "--"}));
        QCOMPARE(products.productCount(), 1);
    }

    void addProductWithPictureIsMultipart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tea.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PNGDATA");
        // Closing writes the buffered bytes to disk; the provider is given only the path, so the
        // file must be complete by now.
        file.close();
        ApiFixture f;
        f.server.on("POST", "/api/products", Response::json(201, R"({"_id":"new"})"));
        ProductProvider products{f.client};
        OrderedJson fields;
        fields.add("name", QString("Tea")).add("price", 12.5).add("stock", 4).add("trackStock", false);
        await(products.addProduct(fields, path));
        const auto request = f.server.last();
        QVERIFY(request.header("content-type").startsWith("multipart/form-data"));
        const QByteArray body = request.body;
        // In a multipart part the value follows its header after a blank line. Numbers and
        // booleans are therefore sent as plain text, such as 12.5 and false.
        const qsizetype name = body.indexOf("name=\"name\"\r\n\r\nTea\r\n");
        const qsizetype price = body.indexOf("name=\"price\"\r\n\r\n12.5\r\n");
        const qsizetype stock = body.indexOf("name=\"stock\"\r\n\r\n4\r\n");
        const qsizetype track = body.indexOf("name=\"trackStock\"\r\n\r\nfalse\r\n");
        // A part that is not found has position -1, so this chain checks both that all four are
        // present and that they follow the order of the fields.
        QVERIFY(name >= 0 && price > name && stock > price && track > stock);
        // The part carries the bare file name, without the folder it was read from.
        QVERIFY(body.contains("name=\"image\"; filename=\"tea.png\""));
        QVERIFY(body.contains("PNGDATA"));
    }

    void updateProduct()
    {
        ApiFixture f;
        f.server.on("GET", "/api/products", Response::json(200, page(20)));
        f.server.on("PUT", "/api/products/p3", Response::json(200, R"({"_id":"p3","name":"Renamed"})"));
        f.server.on("PUT", "/api/products/elsewhere", Response::json(200, R"({"_id":"elsewhere"})"));
        ProductProvider products{f.client};
        await(products.fetchProducts(true));
        OrderedJson fields;
        fields.add("name", QString("Renamed"));
        await(products.updateProduct("p3", fields));
        QCOMPARE(f.server.last().method, QByteArray("PUT"));
        // The updated record replaces the old one at the same position, so the list neither grows
        // nor changes order.
        QCOMPARE(products.products()[3].value("name").toString(), QStringLiteral("Renamed"));
        QCOMPARE(products.productCount(), 20);

        // Not loaded: the next page is requested instead.
        f.server.clear();
        await(products.updateProduct("elsewhere", fields));
        // The update does not wait for the page it starts, so the request may reach the server
        // only after the call has returned; hence the retrying comparison.
        QTRY_COMPARE(f.server.requestsTo("GET", "/api/products").size(), 1);
        QCOMPARE(f.server.requestsTo("GET", "/api/products").first().query, QStringLiteral("page=2&limit=20"));
    }

    void pageLoadLeftRunningOutlivesTheProvider()
    {
        ApiFixture f;
        f.server.on("PUT", "/api/products/elsewhere", Response::json(200, R"({"_id":"elsewhere"})"));
        f.server.on("GET", "/api/products", Response{200, {}, {}, true});
        // Held by a pointer so that it can be destroyed in the middle of the test while the client
        // and the server live on.
        auto products = std::make_unique<ProductProvider>(f.client);
        // Nothing is loaded, so the updated product is not in the list and the update starts a
        // page load. That it returns although the page is held shows that the load is left running
        // on its own.
        await(products->updateProduct("elsewhere", OrderedJson().add("name", QString("X"))));
        QTRY_COMPARE(f.server.hungCount(), 1);
        products.reset(); // the screen and its provider are gone before the page arrives
        QVERIFY(f.server.answerHung(Response::json(200, page(20))));
        QTest::qWait(100); // the late answer must find nothing to write into
    }

    void nextProductCode_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("number") << 200 << QByteArray(R"({"nextProductCode":15})") << "15";
        // Text is trimmed but otherwise untouched: the prefix and the zeros of P-0016 stay.
        QTest::newRow("text kept as sent") << 200 << QByteArray(R"({"nextProductCode":" P-0016 "})") << "P-0016";
        // With no usable answer the code is worked out from the loaded products: the highest is
        // P-19, so the result is 20. The two rows below take the same way.
        QTest::newRow("blank") << 200 << QByteArray(R"({"nextProductCode":"  "})") << "20";
        QTest::newRow("list") << 200 << QByteArray("[]") << "20";
        QTest::newRow("failure") << 500 << QByteArray(R"({"message":"boom"})") << "20";
    }
    void nextProductCode()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ApiFixture f;
        f.server.on("GET", "/api/products", Response::json(200, page(20)));
        f.server.on("GET", "/api/products/next-code", Response::json(status, body));
        ProductProvider products{f.client};
        await(products.fetchProducts(true)); // codes P-0 … P-19
        QString code;
        // Even the row with status 500 must not raise; the caller gets the locally computed code
        // instead of an error.
        QVERIFY(failureOf([&] { code = await(products.fetchNextProductCode()); }).ok());
        QTEST(code, "code");
    }
};

// Unlike an appless test, this one needs an application object, because the network requests and
// the retrying checks depend on an event loop.
QTEST_MAIN(TstProductProvider)
#include "tst_productprovider.moc"
