/*
 * Drives a CustomerProvider through a client that talks to a scripted HTTP server, and checks both
 * what goes out and what the provider keeps. A test scripts answers by method and path, awaits a
 * provider call, then looks at the last request, the stored lists or detail, and the isLoading()
 * values recorded at each changed signal. Scripting the same path again takes over for later
 * requests, which is how a success is followed by a failure. Searches, order loads and transaction
 * loads swallow errors and empty their list, while detail loads and writes raise them.
 */
#include <QtTest>
#include "TestSupport.h"
#include "providers/CustomerProvider.h"

using Response = FakeHttpServer::Response;

namespace {
// Member order matters: the provider is built from api.client, so api must be declared first.
// Destruction runs in reverse, so the provider goes before the client it was given.
struct Fixture {
    ApiFixture api;
    CustomerProvider provider{api.client};
    QList<bool> loading;
    Fixture()
    {
        // One entry is stored per changed signal, so comparing with {true, false} proves exactly
        // two notifications, busy then idle. An extra signal in between would fail those tests.
        QObject::connect(&provider, &CustomerProvider::changed, &provider, [this] { loading << provider.isLoading(); });
    }
    QStringList ids(const QJsonArray &list) const
    {
        QStringList out;
        for (const QJsonValue &v : list)
            out << v.toObject().value("_id").toString();
        return out;
    }
};
// The second customer has no mobile on purpose: updatePatchesListedEntry shows that a patch can
// add a member the entry lacked.
const QByteArray kTwo = R"([{"_id":"c1","name":"Asha","mobile":"+911111111111"},{"_id":"c2","name":"Ravi"}])";
}

class TestCustomerProvider : public QObject {
    Q_OBJECT
private slots:
    void searchQuery_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<std::optional<QString>>("userId");
        QTest::addColumn<QString>("query");
        // An empty keyword is still sent as "keyword=", whereas a missing user drops the userId
        // parameter altogether, as the next row shows.
        QTest::newRow("all") << "" << std::optional<QString>("u1") << "keyword=&userId=u1";
        QTest::newRow("no user") << "asha" << std::optional<QString>() << "keyword=asha";
        // A raw & would end the keyword early and a raw # would start a fragment, so both must be
        // percent-encoded. The + is encoded too, because many servers read a plain one as a space.
        QTest::newRow("special characters") << "a&b #1+2=3" << std::optional<QString>("u 1")
                                            << "keyword=a%26b%20%231%2B2%3D3&userId=u%201";
    }
    void searchQuery()
    {
        QFETCH(QString, keyword);
        QFETCH(std::optional<QString>, userId);
        QFETCH(QString, query);
        Fixture f;
        f.api.server.on("GET", "/api/customers", Response::json(200, kTwo));
        await(f.provider.searchCustomers(keyword, userId));
        QCOMPARE(f.api.server.last().query, query);
        // Decoding the query gives back the typed text, so a%26b%20%231%2B2%3D3 must read as "a&b
        // #1+2=3".
        QCOMPARE(QUrlQuery(f.api.server.last().query).queryItemValue("keyword", QUrl::FullyDecoded), keyword);
        QCOMPARE(f.ids(f.provider.customers()), (QStringList{"c1", "c2"}));
        QCOMPARE(f.loading, (QList<bool>{true, false}));
    }

    void searchFailureEmptiesQuietly_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray("{}");
        QTest::newRow("object instead of list") << 200 << QByteArray(R"({"customers":[]})");
    }
    void searchFailureEmptiesQuietly()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        f.api.server.on("GET", "/api/customers", Response::json(200, kTwo));
        // The list is filled first; otherwise the isEmpty() check below would pass even if a
        // failure left old results in place.
        await(f.provider.searchCustomers(""));
        f.api.server.on("GET", "/api/customers", Response::json(status, body));
        f.loading.clear();
        // Must be registered before the call that logs. QtTest also fails the test if the message
        // never comes, so this checks that the swallowed error is still logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Search Customers Error: "));
        // ok() means nothing was raised: a failed search shows only as an empty list and a debug
        // message.
        QVERIFY(failureOf([&] { await(f.provider.searchCustomers("x")); }).ok());
        QVERIFY(f.provider.customers().isEmpty());
        QCOMPARE(f.loading, (QList<bool>{true, false}));
    }

    // Each keystroke starts a search; an older answer arriving last must not replace the newer.
    void staleSearchResultIsDropped()
    {
        Fixture f;
        f.api.server.on("GET", "/api/customers", [](const FakeHttpServer::Request &r) {
            // The trailing & is needed: without it the prefix would also match
            // "keyword=asha&userId=u1", and the newer search would hang as well.
            if (r.query.startsWith("keyword=ash&"))
                return Response{200, {}, "application/json", true};
            return Response::json(200, R"([{"_id":"c1","name":"Asha"}])");
        });
        auto older = f.provider.searchCustomers("ash", QString("u1"));
        // Waits until the server really holds the older request, so the order of the two searches
        // is fixed and not left to timing.
        QTRY_COMPARE(f.api.server.hungCount(), 1);
        await(f.provider.searchCustomers("asha", QString("u1")));
        QCOMPARE(f.ids(f.provider.customers()), QStringList{"c1"});
        QVERIFY(f.api.server.answerHung(Response::json(200, kTwo)));
        // Awaiting the older search makes sure its late answer has been handled before the list is
        // checked again.
        await(std::move(older));
        QCOMPARE(f.ids(f.provider.customers()), QStringList{"c1"});

        // A stale failure does not empty the newer result either.
        auto failing = f.provider.searchCustomers("ash", QString("u1"));
        QTRY_COMPARE(f.api.server.hungCount(), 1);
        await(f.provider.searchCustomers("asha", QString("u1")));
        QVERIFY(f.api.server.answerHung(Response::json(500, "{}")));
        await(std::move(failing));
        QCOMPARE(f.ids(f.provider.customers()), QStringList{"c1"});
    }

    void createNormalisesAndKeepsList()
    {
        Fixture f;
        f.api.server.on("GET", "/api/customers", Response::json(200, kTwo));
        f.api.server.on("POST", "/api/customers", Response::json(201, R"({"_id":"c9","name":"New"})"));
        await(f.provider.searchCustomers(""));
        OrderedJson payload;
        // The mobile is passed as a number, and it needs the LL suffix's 64-bit type because
        // 9876543210 is above the 32-bit limit.
        payload.add("name", "New").add("mobile", 9876543210LL).add("email", "").add("address", "").add("userId", "u1");
        const QJsonValue created = await(f.provider.createCustomer(payload));
        QCOMPARE(f.api.server.last().method, QByteArray("POST"));
        // Comparing exact bytes pins the member order as well as the values. The number became
        // text with +91 in front, and the empty members were kept.
        QCOMPARE(f.api.server.last().body,
                 QByteArray(R"({"name":"New","mobile":"+919876543210","email":"","address":"","userId":"u1"})"));
        QCOMPARE(created.toObject().value("_id").toString(), QString("c9"));
        // The created customer is handed back to the caller but not added to the list, so c9 must
        // not appear here.
        QCOMPARE(f.ids(f.provider.customers()), (QStringList{"c1", "c2"}));
    }

    void updatePatchesListedEntry()
    {
        Fixture f;
        f.api.server.on("GET", "/api/customers", Response::json(200, kTwo));
        // The answer holds a member that was never sent, so the test can tell whether the entry is
        // patched from the payload or from the reply.
        f.api.server.on("PUT", "/api/customers/c2", Response::json(200, R"({"ignored":true})"));
        f.api.server.on("PUT", "/api/customers/gone", Response::json(200, "{}"));
        await(f.provider.searchCustomers(""));
        await(f.provider.updateCustomer("c2", OrderedJson().add("mobile", "98765 43210")));
        QCOMPARE(f.api.server.last().body, QByteArray(R"({"mobile":"+919876543210"})"));
        const QJsonObject patched = f.provider.customers().at(1).toObject();
        // The listed entry takes the normalised mobile that was sent, not the "98765 43210" that
        // was passed in.
        QCOMPARE(patched.value("mobile").toString(), QString("+919876543210"));
        QCOMPARE(patched.value("name").toString(), QString("Ravi"));
        QVERIFY(!patched.contains("ignored"));

        const QJsonArray before = f.provider.customers();
        // The server accepts this update, but no listed entry has the id "gone", so nothing may be
        // patched or appended.
        await(f.provider.updateCustomer("gone", OrderedJson().add("name", "X")));
        QCOMPARE(f.provider.customers(), before);
    }

    void writeFailuresRaise_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("create") << QByteArray("POST");
        QTest::newRow("update") << QByteArray("PUT");
        QTest::newRow("delete") << QByteArray("DELETE");
    }
    void writeFailuresRaise()
    {
        QFETCH(QByteArray, method);
        Fixture f;
        f.api.server.on("GET", "/api/customers", Response::json(200, kTwo));
        // Creating posts to the collection, while updating and deleting address one customer, so
        // the scripted path depends on the method.
        f.api.server.on(method, method == "POST" ? "/api/customers" : "/api/customers/c1",
                        Response::json(400, R"({"message":"Mobile already exists"})"));
        await(f.provider.searchCustomers(""));
        f.loading.clear();
        const Failure failure = failureOf([&] {
            if (method == "POST")
                await(f.provider.createCustomer(OrderedJson().add("name", "A").add("mobile", "1")));
            else if (method == "PUT")
                await(f.provider.updateCustomer("c1", OrderedJson().add("name", "A")));
            else
                await(f.provider.deleteCustomer("c1"));
        });
        QCOMPARE(failure.type, QString("ApiException"));
        // The text comes from the "message" member of the error body, so a caller can show the
        // server's own reason.
        QCOMPARE(failure.text, QString("Mobile already exists"));
        QCOMPARE(f.loading, (QList<bool>{true, false}));
        // The list changes only after the server agrees: a refused update or delete leaves both
        // entries in place.
        QCOMPARE(f.ids(f.provider.customers()), (QStringList{"c1", "c2"}));
    }

    void deleteRemovesEveryMatch()
    {
        Fixture f;
        // c1 is listed twice, so removing just the first match would leave [c2, c1] instead of
        // [c2].
        f.api.server.on("GET", "/api/customers", Response::json(200, R"([{"_id":"c1"},{"_id":"c2"},{"_id":"c1"}])"));
        f.api.server.on("DELETE", "/api/customers/c1", Response::json(200, R"({"message":"ok"})"));
        await(f.provider.searchCustomers(""));
        await(f.provider.deleteCustomer("c1"));
        QCOMPARE(f.ids(f.provider.customers()), QStringList{"c2"});
    }

    void detailKeepsEarlierOnFailure()
    {
        Fixture f;
        f.api.server.on("GET", "/api/customers/c1/detail", Response::json(200, R"({"customer":{"_id":"c1"},"analytics":{}})"));
        await(f.provider.getCustomerDetail("c1"));
        QCOMPARE(f.provider.customerDetail()->value("customer").toObject().value("_id").toString(), QString("c1"));

        f.api.server.on("GET", "/api/customers/c1/detail", Response::json(500, R"({"message":"boom"})"));
        f.loading.clear();
        QTest::ignoreMessage(QtDebugMsg, "Get Customer Detail Error: boom");
        // A 500 is raised as ServerException, while the 400 in writeFailuresRaise gives
        // ApiException; both carry the body's message.
        QCOMPARE(failureOf([&] { await(f.provider.getCustomerDetail("c1")); }).type, QString("ServerException"));
        // Reloading the same customer keeps the earlier detail when the load fails, so the screen
        // need not go blank.
        QVERIFY(f.provider.hasCustomerDetail());
        QCOMPARE(f.loading, (QList<bool>{true, false}));

        // A list is the wrong shape for a detail.
        f.api.server.on("GET", "/api/customers/c1/detail", Response::json(200, "[]"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Get Customer Detail Error: "));
        QCOMPARE(failureOf([&] { await(f.provider.getCustomerDetail("c1")); }).type, QString("ApiException"));

        // Another customer's detail is not offered while this one loads.
        f.api.server.on("GET", "/api/customers/c2/detail", Response::json(404, R"({"message":"Customer not found"})"));
        QTest::ignoreMessage(QtDebugMsg, "Get Customer Detail Error: Customer not found");
        QVERIFY(!failureOf([&] { await(f.provider.getCustomerDetail("c2")); }).ok());
        QVERIFY(!f.provider.hasCustomerDetail());
    }

    void nullDetailIsEmptyObject()
    {
        Fixture f;
        f.api.server.on("GET", "/api/customers/c1/detail", Response::json(200, "null"));
        await(f.provider.getCustomerDetail("c1"));
        // A null body counts as a loaded, empty detail, unlike the list body in
        // detailKeepsEarlierOnFailure, which is refused.
        QVERIFY(f.provider.hasCustomerDetail());
        QVERIFY(f.provider.customerDetail()->isEmpty());
    }

    void ordersAndTransactions()
    {
        Fixture f;
        f.api.server.on("GET", "/api/customers/c1/orders", Response::json(200, R"([{"_id":"o1"}])"));
        f.api.server.on("GET", "/api/customers/c1/transactions", Response::json(200, R"([{"type":"payment"}])"));
        await(f.provider.getCustomerOrders("c1"));
        await(f.provider.getCustomerTransactions("c1"));
        QCOMPARE(f.provider.customerOrders().size(), 1);
        QCOMPARE(f.provider.customerTransactions().size(), 1);
        QVERIFY(!f.loading.contains(true)); // they do not touch the busy flag

        f.api.server.on("GET", "/api/customers/c1/orders", Response::json(500, "{}"));
        f.api.server.on("GET", "/api/customers/c1/transactions", Response::json(200, "{}"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Get Customer Orders Error: "));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Get Customer Transactions Error: "));
        const int notified = f.loading.size();
        QVERIFY(failureOf([&] { await(f.provider.getCustomerOrders("c1")); }).ok());
        QVERIFY(failureOf([&] { await(f.provider.getCustomerTransactions("c1")); }).ok());
        QVERIFY(f.provider.customerOrders().isEmpty());
        QVERIFY(f.provider.customerTransactions().isEmpty());
        // Each of the two failed loads signals exactly once, hence the count before them plus 2.
        QCOMPARE(f.loading.size(), notified + 2); // the emptied lists are redrawn
    }

    // The application closing with loads still out: their late answers touch nothing.
    void lateAnswersAfterTheHolderIsGone()
    {
        // Fixture is not used here because the provider has to be destroyed while the client and
        // server live on.
        ApiFixture api;
        api.server.setFallback([](const FakeHttpServer::Request &) {
            Response hang;
            hang.hang = true;
            return hang;
        });
        auto *provider = new CustomerProvider{api.client};
        auto search = provider->searchCustomers("abc");
        auto detail = provider->getCustomerDetail("c1");
        auto orders = provider->getCustomerOrders("c1");
        auto transactions = provider->getCustomerTransactions("c1");
        auto update = provider->updateCustomer("c1", OrderedJson().add("name", "A"));
        // All five requests must have reached the server before the provider is deleted, or some
        // would not be answered late.
        QTRY_COMPARE(api.server.hungCount(), 5);
        delete provider;
        // "[]" is a valid shape for the search, orders and transactions but not for a detail, so
        // the detail load still logs its error after the provider is gone.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Get Customer Detail Error: "));
        // answerHung() returns false once no request is held, which ends the loop.
        while (api.server.answerHung(Response::json(200, "[]")))
            ;
        // Nothing awaits the pending calls, so the event loop needs this time to deliver the
        // answers; a use of the deleted provider would only show up here.
        QTest::qWait(100);
    }
};

QTEST_MAIN(TestCustomerProvider)
#include "tst_customerprovider.moc"
