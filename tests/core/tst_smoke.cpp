#include <QtTest>
#include "TestSupport.h"
class Smoke : public QObject { Q_OBJECT private slots: void get() {
    ApiFixture f; f.server.on("GET", "/api/x", FakeHttpServer::Response::json(200, R"({"a":1})"));
    ApiService &api = f.client; auto v = await(api.get("/x")); QCOMPARE(v.toObject().value("a").toInt(), 1);
} };
QTEST_MAIN(Smoke)
#include "tst_smoke.moc"
