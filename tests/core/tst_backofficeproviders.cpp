/*
 * Drives the cashier, super-admin and supplier providers against a fake HTTP server and checks the
 * requests they send, the data they keep and the busy flag they report. A typical case registers
 * canned answers, awaits a provider call, then compares the last recorded request with the
 * provider's lists. Registering the same method and path again swaps the answer, which is how a
 * good first fetch is followed by a failing one. The providers are held to different failure
 * rules: a failed cashier fetch raises and keeps the old list, failed super-admin fetches stay
 * quiet and keep theirs, and a failed supplier fetch stays quiet but empties its list.
 */
#include <QtTest>
#include "TestSupport.h"
#include "providers/CashierProvider.h"
#include "providers/SuperAdminProvider.h"
#include "providers/SupplierProvider.h"

using Response = FakeHttpServer::Response;

namespace {
// Records a busy flag at every notification.
template<typename P, typename Get>
QList<bool> *traceFlag(P &provider, Get get)
{
    // The list lives on the heap because the lambda outlives this call. The provider's destroyed
    // signal frees it, so the returned pointer is valid only while the provider exists and callers
    // must not delete it.
    auto *trace = new QList<bool>;
    // The getter is read inside the changed handler, so the trace shows what a listener would see
    // at that moment. Notifications sent before the connection are not recorded, which is why
    // tests attach the trace after any preparatory fetch.
    QObject::connect(&provider, &P::changed, &provider, [trace, &provider, get] { *trace << (provider.*get)(); });
    QObject::connect(&provider, &QObject::destroyed, [trace] { delete trace; });
    return trace;
}
}

// Qt Test runs each private slot as a separate test, except that a slot ending in _data supplies
// the rows for the slot it is named after. Every test builds its own fixture and provider, so no
// state passes between them.
class TestBackOfficeProviders : public QObject {
    Q_OBJECT
private slots:
    // --- cashiers ---
    void cashierListAndCounts()
    {
        // The fixture is declared before the provider that uses its client, so it is destroyed
        // after it.
        ApiFixture f;
        // The third cashier has no isActive key and must be counted as inactive: 3 entries give 2
        // active and 1 inactive.
        f.server.on("GET", "/api/auth/cashiers",
                    Response::json(200, R"([{"_id":"a","isActive":true},{"_id":"b","isActive":true},{"_id":"c"}])"));
        CashierProvider p{f.client};
        auto *trace = traceFlag(p, &CashierProvider::isLoading);
        await(p.fetchCashiers());
        // Exactly two notifications are allowed, one with the flag up and one with it down; an
        // extra changed signal would fail the comparison. The parentheses keep the macro from
        // splitting the braced list at its comma.
        QCOMPARE(*trace, (QList<bool>{true, false}));
        QCOMPARE(p.cashiers().size(), 3);
        QCOMPARE(p.activeCount(), 2);
        QCOMPARE(p.inactiveCount(), 1);
    }

    void cashierFailuresRaiseAndClearFlag_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        // Values must be streamed in column order with matching types, hence the explicit
        // QByteArray. A plain string literal is stored as a QString, which fits the type column.
        QTest::newRow("400") << 400 << QByteArray(R"({"message":"Email taken"})") << "ApiException";
        QTest::newRow("500") << 500 << QByteArray("{}") << "ServerException";
        // A successful status is not enough: a body that is not a JSON array has to raise as well.
        QTest::newRow("object instead of list") << 200 << QByteArray("{}") << "ApiException";
    }
    void cashierFailuresRaiseAndClearFlag()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        ApiFixture f;
        f.server.on("GET", "/api/auth/cashiers", Response::json(200, R"([{"_id":"old"}])"));
        CashierProvider p{f.client};
        await(p.fetchCashiers());
        f.server.on("GET", "/api/auth/cashiers", Response::json(status, body));
        auto *trace = traceFlag(p, &CashierProvider::isLoading);
        QCOMPARE(failureOf([&] { await(p.fetchCashiers()); }).type, type);
        QCOMPARE(*trace, (QList<bool>{true, false}));
        // The entry from the first fetch must survive the failed one.
        QCOMPARE(p.cashiers().size(), 1);
    }

    void cashierCreateUpdatePassword()
    {
        ApiFixture f;
        f.signIn();
        f.server.on("GET", "/api/auth/cashiers", Response::json(200, R"([{"_id":"a","name":"A"}])"));
        f.server.on("POST", "/api/auth/cashiers", Response::json(201, R"({"_id":"n","name":"New"})"));
        f.server.on("PUT", "/api/auth/cashiers/a", Response::json(200, R"({"_id":"a","name":"A2","isActive":false})"));
        // The server accepts this update, but the id is not in the fetched list, which sets up the
        // check that an unknown id is not added.
        f.server.on("PUT", "/api/auth/cashiers/gone", Response::json(200, R"({"_id":"gone"})"));
        f.server.on("PUT", "/api/auth/cashiers/a/password", Response::json(200, R"({"message":"ok"})"));
        CashierProvider p{f.client};
        await(p.fetchCashiers());

        const QJsonObject created = await(p.createCashier(
            OrderedJson().add("name", "New").add("email", "n@x.in").add("phone", "98").add("password", "secret")));
        // Comparing raw bytes also pins the key order, which is why the fields are built with
        // OrderedJson.
        QCOMPARE(f.server.last().body, QByteArray(R"({"name":"New","email":"n@x.in","phone":"98","password":"secret"})"));
        QCOMPARE(created.value("_id").toString(), QString("n"));
        // A created cashier goes to the front, so "a" moves from index 0 to index 1, where the
        // next check looks for it.
        QCOMPARE(p.cashiers().at(0).toObject().value("_id").toString(), QString("n"));

        await(p.updateCashier("a", OrderedJson().add("isActive", false)));
        QCOMPARE(f.server.last().body, QByteArray(R"({"isActive":false})"));
        QCOMPARE(p.cashiers().at(1).toObject().value("name").toString(), QString("A2"));

        // This copy is the reference for two calls that must leave the list alone: updating an
        // unknown id and changing a password.
        const QJsonArray before = p.cashiers();
        await(p.updateCashier("gone", OrderedJson().add("name", "X")));
        QCOMPARE(p.cashiers(), before);

        await(p.updateCashierPassword("a", "123456"));
        QCOMPARE(f.server.last().method, QByteArray("PUT"));
        QCOMPARE(f.server.last().path, QString("/api/auth/cashiers/a/password"));
        QCOMPARE(f.server.last().body, QByteArray(R"({"password":"123456"})"));
        QCOMPARE(p.cashiers(), before);
    }

    // --- platform console ---
    void statsFailureKeepsOldFigures()
    {
        ApiFixture f;
        f.server.on("GET", "/api/super-admin/stats", Response::json(200, R"({"totalShops":4})"));
        SuperAdminProvider p{f.client};
        await(p.fetchDashboardStats());
        QCOMPARE(p.stats().value("totalShops").toInt(), 4);
        f.server.on("GET", "/api/super-admin/stats", Response::json(500, "{}"));
        auto *trace = traceFlag(p, &SuperAdminProvider::isStatsLoading);
        // The server answers 500, yet the caller must see no failure; only the flag going up and
        // down shows that a fetch took place.
        QVERIFY(failureOf([&] { await(p.fetchDashboardStats()); }).ok());
        QCOMPARE(*trace, (QList<bool>{true, false}));
        QCOMPARE(p.stats().value("totalShops").toInt(), 4);
    }

    void directoryPages()
    {
        ApiFixture f;
        f.server.on("GET", "/api/super-admin/admins", [](const FakeHttpServer::Request &r) {
            const int page = QUrlQuery(r.query).queryItemValue("page").toInt();
            // One arg call fills every %1, so page 2 yields the ids u2a and u2b and reports itself
            // as page 2 of 3.
            return Response::json(200, QStringLiteral(R"({"users":[{"_id":"u%1a"},{"_id":"u%1b"}],"page":%1,"pages":3})")
                                           .arg(page).toUtf8());
        });
        SuperAdminProvider p{f.client};
        await(p.fetchAdminsList(true));
        QCOMPARE(f.server.last().query, QString("page=1&limit=20"));
        // Two users came back for a limit of 20, yet more pages are expected: the reported page
        // count decides, not a short page.
        QVERIFY(p.hasMorePages());
        await(p.fetchAdminsList());
        await(p.fetchAdminsList());
        QCOMPARE(f.server.last().query, QString("page=3&limit=20"));
        QVERIFY(!p.hasMorePages());
        await(p.fetchAdminsList()); // last page reached: nothing is asked
        QCOMPARE(f.server.requests().size(), 3);
        QStringList ids;
        for (const QJsonValue &u : p.users())
            ids << u.toObject().value("_id").toString();
        // Later pages are appended in order, so three pages of two users make six entries.
        QCOMPARE(ids, (QStringList{"u1a", "u1b", "u2a", "u2b", "u3a", "u3b"}));

        // Passing true starts over: the six collected users are replaced by the two of page 1
        // instead of being extended.
        await(p.fetchAdminsList(true));
        QCOMPARE(p.users().size(), 2);
        QCOMPARE(p.page(), 1);
    }

    void directoryFailureChangesNothing()
    {
        ApiFixture f;
        f.server.on("GET", "/api/super-admin/admins", Response::json(200, R"({"users":[{"_id":"a"}],"page":1,"pages":2})"));
        SuperAdminProvider p{f.client};
        await(p.fetchAdminsList(true));
        // The status is 200 but page is a string, so the answer must be rejected as a whole.
        // Accepting part of it could move the page number without adding any users.
        f.server.on("GET", "/api/super-admin/admins", Response::json(200, R"({"users":[],"page":"2","pages":2})"));
        auto *trace = traceFlag(p, &SuperAdminProvider::isAdminsLoading);
        QVERIFY(failureOf([&] { await(p.fetchAdminsList()); }).ok());
        QCOMPARE(*trace, (QList<bool>{true, false}));
        QCOMPARE(p.users().size(), 1);
        QCOMPARE(p.page(), 1);
        QCOMPARE(p.pages(), 2);
    }

    // A refresh while the next page is still on its way must not end with that page alone.
    void refreshSupersedesPageInFlight()
    {
        ApiFixture f;
        f.server.on("GET", "/api/super-admin/admins", Response::json(200, R"({"users":[{"_id":"p1"}],"page":1,"pages":2})"));
        SuperAdminProvider p{f.client};
        await(p.fetchAdminsList(true));
        f.server.on("GET", "/api/super-admin/admins", [](const FakeHttpServer::Request &r) {
            if (r.query.startsWith("page=2"))
                return Response{200, {}, "application/json", true};
            return Response::json(200, R"({"users":[{"_id":"p1"}],"page":1,"pages":2})");
        });
        auto next = p.fetchAdminsList();
        // Runs the event loop until the page 2 request has reached the server; otherwise the
        // refresh could start first and the overlap would not be tested.
        QTRY_COMPARE(f.server.hungCount(), 1);
        await(p.fetchAdminsList(true));
        // The refresh is done, but the older request is still open, so the flag must stay up until
        // that one ends too.
        QVERIFY(p.isAdminsLoading());
        QVERIFY(f.server.answerHung(Response::json(200, R"({"users":[{"_id":"p2"}],"page":2,"pages":2})")));
        await(std::move(next));
        QVERIFY(!p.isAdminsLoading());
        // The late page 2 answer must be dropped: the list holds p1 alone, neither p2 alone nor
        // both, and the page stays 1.
        QCOMPARE(p.users().size(), 1);
        QCOMPARE(p.users().at(0).toObject().value("_id").toString(), QString("p1"));
        QCOMPARE(p.page(), 1);
    }

    // --- suppliers ---
    void supplierFetchPaths_data()
    {
        QTest::addColumn<std::optional<QString>>("userId");
        QTest::addColumn<QString>("target");
        QTest::newRow("with user") << std::optional<QString>("u1") << "/api/supplier?userId=u1";
        QTest::newRow("without user") << std::optional<QString>() << "/api/supplier";
        // Without encoding, the & and = in the id would add a second query parameter x; encoded as
        // %26 and %3D they stay part of userId.
        QTest::newRow("unsafe id encoded") << std::optional<QString>("u1&x=1") << "/api/supplier?userId=u1%26x%3D1";
    }
    void supplierFetchPaths()
    {
        QFETCH(std::optional<QString>, userId);
        QFETCH(QString, target);
        ApiFixture f;
        f.server.on("GET", "/api/supplier", Response::json(200, R"([{"_id":"s1"}])"));
        SupplierProvider p{f.client};
        await(p.fetchSuppliers(userId));
        QCOMPARE(f.server.last().target, target);
        QCOMPARE(p.suppliers().size(), 1);
    }

    void supplierFetchFailureEmptiesListQuietly_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray("{}");
        QTest::newRow("object") << 200 << QByteArray(R"({"suppliers":[]})");
    }
    void supplierFetchFailureEmptiesListQuietly()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ApiFixture f;
        f.server.on("GET", "/api/supplier", Response::json(200, R"([{"_id":"s1"}])"));
        SupplierProvider p{f.client};
        await(p.fetchSuppliers());
        f.server.on("GET", "/api/supplier", Response::json(status, body));
        auto *trace = traceFlag(p, &SupplierProvider::isLoading);
        QVERIFY(failureOf([&] { await(p.fetchSuppliers()); }).ok());
        QCOMPARE(*trace, (QList<bool>{true, false}));
        // Unlike the cashier list, the supplier entry loaded earlier must be gone after a failed
        // fetch.
        QVERIFY(p.suppliers().isEmpty());
    }

    void supplierWrites()
    {
        ApiFixture f;
        // The id s1 appears twice on purpose, so that the delete below shows whether every match
        // is removed.
        f.server.on("GET", "/api/supplier", Response::json(200, R"([{"_id":"s1"},{"_id":"s2"},{"_id":"s1"}])"));
        f.server.on("POST", "/api/supplier", Response::json(201, R"({"_id":"s9"})"));
        f.server.on("PUT", "/api/supplier/s2", Response::json(200, R"({"_id":"s2","company":"B"})"));
        f.server.on("DELETE", "/api/supplier/s1", Response::json(200, R"({"message":"deleted"})"));
        SupplierProvider p{f.client};
        await(p.fetchSuppliers());

        const QJsonValue created = await(p.createSupplier(SupplierProvider::createFields("u1", "Acme", "Ravi", "98", "r@a.in")));
        QCOMPARE(f.server.last().body, QByteArray(R"({"userId":"u1","company":"Acme","name":"Ravi","phone":"98","email":"r@a.in"})"));
        QCOMPARE(created.toObject().value("_id").toString(), QString("s9"));
        // The created supplier is returned to the caller but not added to the list, and the last
        // request is still the POST, so no refetch happened either.
        QCOMPARE(p.suppliers().size(), 3);

        await(p.updateSupplier("s2", SupplierProvider::updateFields("B", "", "", "")));
        QCOMPARE(f.server.last().method, QByteArray("PUT"));
        // Empty strings are sent as they are, not left out, so an update carries all four fields.
        QCOMPARE(f.server.last().body, QByteArray(R"({"company":"B","name":"","phone":"","email":""})"));
        QCOMPARE(p.suppliers().size(), 3);

        await(p.deleteSupplier("s1"));
        QCOMPARE(f.server.last().method, QByteArray("DELETE"));
        // Both s1 entries go with one delete, taking the list from 3 to 1.
        QCOMPARE(p.suppliers().size(), 1);
        QCOMPARE(p.suppliers().at(0).toObject().value("_id").toString(), QString("s2"));
    }

    void supplierWriteFailuresRaise()
    {
        ApiFixture f;
        f.server.on("GET", "/api/supplier", Response::json(200, R"([{"_id":"s1"}])"));
        f.server.on("DELETE", "/api/supplier/s1", Response::json(404, R"({"message":"Supplier not found"})"));
        SupplierProvider p{f.client};
        await(p.fetchSuppliers());
        auto *trace = traceFlag(p, &SupplierProvider::isLoading);
        const Failure failure = failureOf([&] { await(p.deleteSupplier("s1")); });
        QCOMPARE(failure.type, QString("ApiException"));
        // The message in the 404 body becomes the failure text, and the supplier stays in the list
        // because the delete did not succeed.
        QCOMPARE(failure.text, QString("Supplier not found"));
        QCOMPARE(*trace, (QList<bool>{true, false}));
        QCOMPARE(p.suppliers().size(), 1);
    }
};

// Generates the main function that runs the slots. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestBackOfficeProviders)
#include "tst_backofficeproviders.moc"
