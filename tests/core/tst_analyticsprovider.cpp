#include <QtTest>
#include "TestSupport.h"
#include "providers/AnalyticsProvider.h"

using Response = FakeHttpServer::Response;

namespace {
struct FixedClock : Clock {
    QDateTime at;
    QDateTime now() const override { return at; }
};

struct Fixture {
    ApiFixture api;
    FixedClock clock;
    AnalyticsProvider provider{api.client};
    QList<bool> loading;
    Fixture()
    {
        clock.at = QDateTime(QDate(2025, 3, 18), QTime(14, 5, 9, 123));
        provider.setClock(&clock);
        QObject::connect(&provider, &AnalyticsProvider::changed, &provider, [this] { loading << provider.isLoading(); });
        answer(R"({"totalSales":1200,"netProfit":-50,"margin":"4.2"})", R"([{"name":"Rice","totalSold":5}])",
               R"([{"name":"Soap","stock":9}])", R"({"dailySales":[{"date":"2025-03-05","sales":100}]})");
    }
    void answer(const QByteArray &profit, const QByteArray &top, const QByteArray &dead, const QByteArray &sales)
    {
        api.server.on("POST", "/api/analytics/profit", Response::json(200, profit));
        api.server.on("POST", "/api/analytics/top-selling", Response::json(200, top));
        api.server.on("POST", "/api/analytics/dead-stock", Response::json(200, dead));
        api.server.on("GET", "/api/analytics/sales", Response::json(200, sales));
    }
};
}

class TestAnalyticsProvider : public QObject {
    Q_OBJECT
private slots:
    void sendsFourRequestsAndStores()
    {
        Fixture f;
        await(f.provider.fetchDashboardData("u1"));
        for (const char *path : {"/api/analytics/profit", "/api/analytics/top-selling", "/api/analytics/dead-stock"}) {
            const auto sent = f.api.server.requestsTo("POST", path);
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.at(0).body, QByteArray(R"({"userId":"u1"})"));
        }
        const auto sales = f.api.server.requestsTo("GET", "/api/analytics/sales");
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.at(0).query, QString("startDate=2025-03-01T00:00:00.000&endDate=2025-03-18T14:05:09.123"));
        QCOMPARE(f.provider.profitData().value("totalSales").toInt(), 1200);
        QCOMPARE(f.provider.topSelling().size(), 1);
        QCOMPARE(f.provider.deadStock().size(), 1);
        QCOMPARE(f.provider.dailySales().size(), 1);
        QCOMPARE(f.loading, (QList<bool>{true, false}));
    }

    // All four are under way before any of them has answered.
    void requestsRunTogether()
    {
        Fixture f;
        f.api.server.on("POST", "/api/analytics/profit", Response{200, {}, "application/json", true});
        auto load = f.provider.fetchDashboardData("u1");
        QTRY_COMPARE(f.api.server.requests().size(), 4);
        QVERIFY(f.provider.isLoading());
        QVERIFY(f.api.server.answerHung(Response::json(200, R"({"totalSales":7})")));
        await(std::move(load));
        QCOMPARE(f.provider.profitData().value("totalSales").toInt(), 7);
        QVERIFY(!f.provider.isLoading());
    }

    void dailySalesShapes_data()
    {
        QTest::addColumn<QByteArray>("sales");
        QTest::addColumn<int>("entries");
        QTest::newRow("missing") << QByteArray("{}") << 0;
        QTest::newRow("null") << QByteArray(R"({"dailySales":null})") << 0;
        QTest::newRow("list answer") << QByteArray(R"([{"date":"2025-03-01","sales":1}])") << 0;
        QTest::newRow("non-object entries dropped") << QByteArray(R"({"dailySales":[1,"x",null,{"date":"2025-03-02"}]})") << 1;
    }
    void dailySalesShapes()
    {
        QFETCH(QByteArray, sales);
        QFETCH(int, entries);
        Fixture f;
        f.api.server.on("GET", "/api/analytics/sales", Response::json(200, sales));
        QVERIFY(failureOf([&] { await(f.provider.fetchDashboardData("u1")); }).ok());
        QCOMPARE(f.provider.dailySales().size(), entries);
    }

    void failuresRaiseAndKeepOldFigures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::newRow("profit is a list") << "/api/analytics/profit" << 200 << QByteArray("[]") << "ApiException";
        QTest::newRow("dead stock fails") << "/api/analytics/dead-stock" << 500 << QByteArray(R"({"message":"down"})") << "ServerException";
        QTest::newRow("sales fails") << "/api/analytics/sales" << 400 << QByteArray(R"({"message":"bad range"})") << "ApiException";
    }
    void failuresRaiseAndKeepOldFigures()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        Fixture f;
        await(f.provider.fetchDashboardData("u1"));
        f.answer(R"({"totalSales":1})", "[]", "[]", R"({"dailySales":[]})");
        f.api.server.on(path == "/api/analytics/sales" ? "GET" : "POST", path, Response::json(status, body));
        f.loading.clear();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Analytics Error: "));
        QCOMPARE(failureOf([&] { await(f.provider.fetchDashboardData("u1")); }).type, type);
        QCOMPARE(f.loading, (QList<bool>{true, false}));
        if (status != 200) { // a failed request replaces nothing
            QCOMPARE(f.provider.profitData().value("totalSales").toInt(), 1200);
            QCOMPARE(f.provider.topSelling().size(), 1);
            QCOMPARE(f.provider.dailySales().size(), 1);
        }
        QCOMPARE(f.api.server.requests().size(), 8); // all four were still sent
    }
};

int main(int argc, char **argv)
{
    qputenv("TZ", "Asia/Kolkata");
    QCoreApplication app(argc, argv);
    TestAnalyticsProvider t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_analyticsprovider.moc"
