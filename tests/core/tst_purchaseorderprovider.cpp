#include <QtTest>
#include "TestSupport.h"
#include "providers/PurchaseOrderProvider.h"

using Response = FakeHttpServer::Response;

namespace {
QByteArray record(const QString &id, const QString &status)
{
    return QStringLiteral(R"({"_id":"%1","order_no":"PO-%1","status":"%2","createdAt":"2025-01-05T10:00:00.000Z"})")
        .arg(id, status)
        .toUtf8();
}
QByteArray listOf(const QList<QByteArray> &records)
{
    QByteArray joined;
    for (const QByteArray &r : records)
        joined += (joined.isEmpty() ? "" : ",") + r;
    return R"({"purchaseOrders":[)" + joined + R"(],"page":1,"totalPages":1,"totalCount":)" +
           QByteArray::number(records.size()) + "}";
}

struct FixedClock : Clock {
    QDateTime at;
    QDateTime now() const override { return at; }
};

struct Fixture {
    ApiFixture api;
    PurchaseOrderProvider provider{api.client};
    QList<bool> loading;
    QList<QString> errors;
    Fixture()
    {
        QObject::connect(&provider, &PurchaseOrderProvider::changed, &provider, [this] {
            loading << provider.isLoading();
            errors << provider.errorMessage().value_or(QString());
        });
    }
};
}

class TestPurchaseOrderProvider : public QObject {
    Q_OBJECT
private slots:
    void listingQuery_data()
    {
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<QString>("query");
        QTest::newRow("all") << std::optional<QString>() << "page=1&limit=10&sortBy=createdAt&sortOrder=desc";
        QTest::newRow("partial") << std::optional<QString>("partial")
                                 << "page=1&limit=10&sortBy=createdAt&sortOrder=desc&status=partial";
        // A status is a value, never more query members.
        QTest::newRow("unsafe status") << std::optional<QString>("pending&limit=1000")
                                       << "page=1&limit=10&sortBy=createdAt&sortOrder=desc&status=pending%26limit%3D1000";
    }
    void listingQuery()
    {
        QFETCH(std::optional<QString>, status);
        QFETCH(QString, query);
        Fixture f;
        f.api.server.on("GET", "/api/purchaseOrders", Response::json(200, listOf({record("a", "partial"), record("b", "pending")})));
        await(f.provider.fetchPurchaseOrders(status));
        QCOMPARE(f.api.server.last().path, QString("/api/purchaseOrders"));
        QCOMPARE(f.api.server.last().query, query);
        QCOMPARE(f.provider.purchaseOrders().size(), 2);
        QCOMPARE(f.provider.purchaseOrders().at(0).status, QString("partial"));
        QCOMPARE(f.loading, (QList<bool>{true, false}));
    }

    // Listing failures never reach the caller: an empty list and the error text instead.
    void listingFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("server") << 500 << QByteArray(R"({"message":"db down"})") << "Failed to fetch purchase orders: db down";
        QTest::newRow("bad record") << 200 << QByteArray(R"({"purchaseOrders":[{"_id":"x","total_items":1.5}]})")
                                    << "Failed to fetch purchase orders: Invalid purchase order data: \"total_items\" has the wrong type";
        QTest::newRow("bad paging") << 200 << QByteArray(R"({"purchaseOrders":[],"page":"1"})")
                                    << "Failed to fetch purchase orders: Unexpected response from server";
    }
    void listingFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        Fixture f;
        f.api.server.on("GET", "/api/purchaseOrders", Response::json(200, listOf({record("a", "pending")})));
        await(f.provider.fetchPurchaseOrders());
        f.api.server.on("GET", "/api/purchaseOrders", Response::json(status, body));
        f.loading.clear();
        f.errors.clear();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Fetch Purchase Orders Error: "));
        QVERIFY(failureOf([&] { await(f.provider.fetchPurchaseOrders()); }).ok());
        QVERIFY(f.provider.purchaseOrders().isEmpty());
        QCOMPARE(f.provider.errorMessage().value_or(""), error);
        QCOMPARE(f.loading, (QList<bool>{true, false}));
        QCOMPARE(f.errors.first(), QString()); // cleared when the request starts
    }

    // Choosing another filter while a listing is on its way: the later choice wins.
    void laterListingWins()
    {
        Fixture f;
        f.api.server.on("GET", "/api/purchaseOrders", [](const FakeHttpServer::Request &r) {
            if (!r.query.contains("status="))
                return Response{200, {}, "application/json", true};
            return Response::json(200, listOf({record("p", "partial")}));
        });
        auto all = f.provider.fetchPurchaseOrders();
        QTRY_COMPARE(f.api.server.hungCount(), 1);
        await(f.provider.fetchPurchaseOrders(QString("partial")));
        QVERIFY(f.provider.isLoading());
        QVERIFY(f.api.server.answerHung(Response::json(200, listOf({record("a", "pending"), record("b", "completed")}))));
        await(std::move(all));
        QVERIFY(!f.provider.isLoading());
        QCOMPARE(f.provider.purchaseOrders().size(), 1);
        QCOMPARE(f.provider.purchaseOrders().at(0).id, QString("p"));
    }

    void loadById()
    {
        Fixture f;
        FixedClock clock;
        clock.at = QDateTime(QDate(2025, 2, 1), QTime(9, 0));
        f.provider.setClock(&clock);
        f.api.server.on("GET", "/api/purchaseOrders/p1", Response::json(200, R"({"_id":"p1"})"));
        await(f.provider.fetchPurchaseOrderById("p1"));
        QVERIFY(f.provider.selectedOrder());
        QCOMPARE(f.provider.selectedOrder()->status, QString("pending"));
        QCOMPARE(f.provider.selectedOrder()->createdAt, clock.at);

        f.api.server.on("GET", "/api/purchaseOrders/p1", Response::json(404, R"({"message":"Purchase order not found"})"));
        QTest::ignoreMessage(QtDebugMsg, "Fetch Purchase Order by ID Error: Purchase order not found");
        QVERIFY(failureOf([&] { await(f.provider.fetchPurchaseOrderById("p1")); }).ok());
        QVERIFY(!f.provider.selectedOrder());
        QCOMPARE(f.provider.errorMessage().value_or(""), QString("Failed to fetch purchase order: Purchase order not found"));
        QVERIFY(!f.provider.isLoading());
    }

    void createSendsBodyAndPrepends()
    {
        Fixture f;
        f.api.server.on("GET", "/api/purchaseOrders", Response::json(200, listOf({record("a", "pending")})));
        f.api.server.on("POST", "/api/purchaseOrders", Response::json(201, record("n", "pending")));
        await(f.provider.fetchPurchaseOrders());
        const PurchaseOrder created = await(f.provider.createPurchaseOrder(
            "s1", {POItem{"x1", "Rice", "R1", 50, 2}, POItem{"x2", "Dal", "", 99.5, 1}}));
        QCOMPARE(f.api.server.last().body,
                 QByteArray(R"({"supplierId":"s1","orderItems":[{"product_id":"x1","unit_price":50,"ordered_qty":2},)"
                            R"({"product_id":"x2","unit_price":99.5,"ordered_qty":1}]})"));
        QCOMPARE(created.id, QString("n"));
        QCOMPARE(f.provider.purchaseOrders().size(), 2);
        QCOMPARE(f.provider.purchaseOrders().at(0).id, QString("n"));
    }

    void createFailureRaises()
    {
        Fixture f;
        f.api.server.on("POST", "/api/purchaseOrders", Response::json(400, R"({"message":"Supplier not found"})"));
        QTest::ignoreMessage(QtDebugMsg, "Create Purchase Order Error: Supplier not found");
        const Failure failure = failureOf([&] { await(f.provider.createPurchaseOrder("s1", {POItem{"x1", "Rice", "", 5, 1}})); });
        QCOMPARE(failure.type, QString("ApiException"));
        QCOMPARE(f.provider.errorMessage().value_or(""), QString("Failed to create purchase order: Supplier not found"));
        QCOMPARE(f.loading, (QList<bool>{true, false}));
    }

    void receiveReplacesListedAndSelected()
    {
        Fixture f;
        f.api.server.on("GET", "/api/purchaseOrders", Response::json(200, listOf({record("a", "pending"), record("b", "pending")})));
        f.api.server.on("GET", "/api/purchaseOrders/b", Response::json(200, record("b", "pending")));
        f.api.server.on("PUT", "/api/purchaseOrders/b/receive", Response::json(200, record("b", "partial")));
        f.api.server.on("PUT", "/api/purchaseOrders/zz/receive", Response::json(200, record("zz", "completed")));
        await(f.provider.fetchPurchaseOrders());
        await(f.provider.fetchPurchaseOrderById("b"));

        await(f.provider.receivePurchaseOrder("b", {ReceiptEntry{"x1", 3}, ReceiptEntry{"x2", 1}}));
        QCOMPARE(f.api.server.last().body,
                 QByteArray(R"({"items":[{"product_id":"x1","received_qty":3},{"product_id":"x2","received_qty":1}]})"));
        QCOMPARE(f.provider.purchaseOrders().at(1).status, QString("partial"));
        QCOMPARE(f.provider.selectedOrder()->status, QString("partial"));

        // An order that is not listed: success, and the list stays as it was.
        const QList<PurchaseOrder> before = f.provider.purchaseOrders();
        await(f.provider.receivePurchaseOrder("zz", {ReceiptEntry{"x1", 1}}));
        QCOMPARE(f.provider.purchaseOrders(), before);
        QCOMPARE(f.provider.selectedOrder()->id, QString("b"));
    }

    void receiveFailureRaises()
    {
        Fixture f;
        f.api.server.on("PUT", "/api/purchaseOrders/b/receive", Response::json(503, "{}"));
        const Failure failure = failureOf([&] { await(f.provider.receivePurchaseOrder("b", {ReceiptEntry{"x1", 1}})); });
        QCOMPARE(failure.type, QString("ServerException"));
        QCOMPARE(f.provider.errorMessage().value_or(""), "Failed to receive items: " + failure.text);
        QVERIFY(!f.provider.isLoading());
    }

    void pdfDownload()
    {
        Fixture f;
        f.api.server.on("GET", "/api/purchaseOrders/b/pdf", Response{200, "%PDF-1.4", "application/pdf"});
        QCOMPARE(await(f.provider.downloadPurchaseOrderPDF("b")), QString::fromLatin1(QByteArray("%PDF-1.4").toBase64()));
        QVERIFY(f.loading.isEmpty()); // no busy flag for the download

        f.api.server.on("GET", "/api/purchaseOrders/b/pdf", Response::json(404, R"({"message":"Purchase order not found"})"));
        QTest::ignoreMessage(QtDebugMsg, "Download PDF Error: Purchase order not found");
        QCOMPARE(failureOf([&] { await(f.provider.downloadPurchaseOrderPDF("b")); }).text, QString("Purchase order not found"));
    }
};

QTEST_MAIN(TestPurchaseOrderProvider)
#include "tst_purchaseorderprovider.moc"
