// The till with the backend away, from the keyboard in the real window: a sale is kept and its
// receipt says so, the banner counts it, and on the waiting sales page a refused one is voided
// after a question.
#include "UiHarness.h"
#include "pos/PosScreenModel.h"
#include "receipts/SaleReceipt.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "store/SaleQueue.h"
using namespace UiHarness;

class OfflineTill : public QObject {
    Q_OBJECT
private slots:
    void init() { WarningLog::start(); }
    void cleanup() { WarningLog::stop(); }

    void saleKeptThenVoidedByKeys()
    {
        RunningApp app(Session{});
        app.server.on("GET", "/api/products", FakeHttpServer::Response::json(200, R"([
            {"_id":"p1","name":"Toor Dal 500g","category":"Grocery","price":120,"stock":40,"gstRate":0,"sku":"8901001"}])"));
        app.server.on("GET", "/api/categories", FakeHttpServer::Response::json(200, "[]"));
        app.server.on("POST", "/api/orders", FakeHttpServer::Response::json(503, R"({"message":"Service unavailable"})"));
        app.server.setFallback([](const FakeHttpServer::Request &) { return FakeHttpServer::Response::json(404, R"({"message":"Not here"})"); });
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        QTRY_VERIFY(app.state().saleQueue()->isOpen());
        app.state().navigator()->replaceAll("PosScreen");
        QTRY_COMPARE(app.state().products()->productCount(), 1);
        QTRY_COMPARE(app.focused(), QString("posSearch"));
        app.type("toor");
        app.key(Qt::Key_Return);
        app.key(Qt::Key_F4);
        QTRY_COMPARE(app.focused(), QString("amountReceived"));
        app.key(Qt::Key_Return);
        QTRY_VERIFY(app.item("receiptStatusLine"));
        QCOMPARE(app.item("receiptStatusLine")->property("text").toString(), SaleReceipt::kPendingNote);
        QCOMPARE(app.state().saleQueue()->unsentCount(), 1);
        QTRY_VERIFY(app.item("connectionBannerText")->property("text").toString().contains("1 sale waiting"));
        QCOMPARE(app.state().products()->catalogue().product(0).stock(), qint64(39));
        // Kept, it waits for the back-off: the banner's own changes start no new round.
        QTest::qWait(500);
        QVERIFY(app.server.requestsTo("POST", "/api/orders").size() <= 2);
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(!app.item("receiptStatusLine") || !app.item("receiptStatusLine")->isVisible());

        app.server.on("POST", "/api/orders", FakeHttpServer::Response::json(400, R"({"message":"Toor Dal 500g is no longer sold"})"));
        app.state().navigator()->push("WaitingSalesScreen");
        QTRY_COMPARE(app.currentPage(), QString("WaitingSalesScreen"));
        QTRY_COMPARE(app.focused(), QString("waitingSalesList"));
        // The list's current card, as the keys reach it.
        const auto card = [&app](const char *role) {
            QQuickItem *list = app.item("waitingSalesList");
            QQuickItem *current = list ? list->property("currentItem").value<QQuickItem *>() : nullptr;
            return current ? current->property(role).toString() : QString();
        };
        QCOMPARE(card("state"), QString("Waiting"));
        app.key(Qt::Key_F5);
        QTRY_COMPARE(card("state"), QString("Needs attention"));
        QCOMPARE(card("message"), QString("Toor Dal 500g is no longer sold"));
        app.key(Qt::Key_Delete);
        QTRY_COMPARE(app.focused(), QString("confirmButton"));
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.state().saleQueue()->unsentCount(), 0);
        QTRY_VERIFY(!app.item("connectionBannerText")->property("text").toString().contains("waiting"));
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(app.currentPage(), QString("PosScreen"));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }
};

QTEST_MAIN(OfflineTill)
#include "tst_offlinetill.moc"
