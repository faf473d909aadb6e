// Suppliers and purchase orders in an offscreen window, by keyboard: every dialog opened, the
// product search driven by typing, arrows and Enter, and no QML warnings anywhere.
#include "UiHarness.h"
#include "providers/AuthProvider.h"
#include "shell/DialogHost.h"

#include <QJsonArray>

using namespace UiHarness;

namespace {
QByteArray products()
{
    QJsonArray list;
    for (int i = 0; i < 3; ++i)
        list.append(QJsonObject{{"_id", QString("p%1").arg(i)}, {"user", "u1"}, {"name", QString("Item %1").arg(i)},
                                {"sku", QString("SKU-%1").arg(i)}, {"price", 150}, {"costPrice", 120},
                                {"gstRate", 5}, {"stock", 3}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

const char *kOrder = R"({"_id":"o1","order_no":"PO-00001","status":"pending","total_order_price":500,"total_items":1,
  "createdAt":"2025-01-05T10:00:00Z","supplier":{"supplier_id":"s1","name":"Sharma Traders"},
  "orderItems":[{"product_id":"p1","product_name":"Item 1","unit_price":100,"ordered_qty":5,"received_qty":0,"total_price":500}]})";
} // namespace

class PurchasingScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { WarningLog::start(); }
    void cleanup() { WarningLog::stop(); }
    void suppliersByKeyboard();
    void purchaseOrdersByKeyboard();
};

void PurchasingScreens::suppliersByKeyboard()
{
    RunningApp app(Session{});
    app.server.on("GET", "/api/supplier", FakeHttpServer::Response::json(200, R"([
        {"_id":"s1","company":"Sharma Traders","name":"Ramesh","phone":"98765"},{"_id":"s2","company":"Gupta & Sons"}])"));
    QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
    app.state().navigator()->replaceAll("SupplierListScreen");
    QTRY_COMPARE(app.item("supplierList")->property("count").toInt(), 2);
    QTRY_COMPARE(app.focused(), QString("supplierList"));
    // Ctrl+N: the editor with its first field focused; Escape closes it.
    app.key(Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(app.focused(), QString("supplierCompanyField"));
    app.key(Qt::Key_Escape);
    QTRY_VERIFY(!app.state().dialogs()->active());
    // E edits the current card, prefilled.
    QTRY_COMPARE(app.focused(), QString("supplierList"));
    app.key(Qt::Key_E);
    QTRY_COMPARE(app.focused(), QString("supplierCompanyField"));
    QCOMPARE(app.view.activeFocusItem()->property("text").toString(), QString("Sharma Traders"));
    app.key(Qt::Key_Escape);
    QTRY_VERIFY(!app.state().dialogs()->active());
    // Delete asks; Escape cancels.
    app.key(Qt::Key_Delete);
    QTRY_VERIFY(app.view.rootObject()->findChild<QObject *>("confirmDialog"));
    app.key(Qt::Key_Escape);
    QTRY_VERIFY(!app.state().dialogs()->active());
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

void PurchasingScreens::purchaseOrdersByKeyboard()
{
    RunningApp app(Session{});
    app.server.on("GET", "/api/purchaseOrders",
                  FakeHttpServer::Response::json(200, QByteArray("{\"purchaseOrders\":[") + kOrder + "]}"));
    app.server.on("GET", "/api/purchaseOrders/o1", FakeHttpServer::Response::json(200, kOrder));
    app.server.on("GET", "/api/supplier", FakeHttpServer::Response::json(200, R"([{"_id":"s1","name":"Ramesh"}])"));
    app.server.on("GET", "/api/products", FakeHttpServer::Response::json(200, products()));
    QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
    Navigator *nav = app.state().navigator();
    nav->replaceAll("DashboardScreen");
    nav->push("PurchaseOrderListScreen");
    QTRY_COMPARE(app.item("purchaseOrderList")->property("count").toInt(), 1);
    QTRY_COMPARE(app.focused(), QString("purchaseOrderList"));
    // 2: the "Pending" chip.
    app.key(Qt::Key_2);
    QTRY_VERIFY(app.server.last().query.endsWith("status=pending"));
    // The pending orders are in before Enter (on a busy machine the answer may come late).
    QObject *screen = app.item("PurchaseOrderListScreen")->property("model").value<QObject *>();
    QTRY_VERIFY(!screen->property("loading").toBool());

    // Enter opens the order; Ctrl+R the receive dialog with its field focused; Escape closes it.
    QTRY_COMPARE(app.item("purchaseOrderList")->property("count").toInt(), 1);
    // The refilled list has its first row current again before Enter opens it.
    QTRY_COMPARE(app.item("purchaseOrderList")->property("currentIndex").toInt(), 0);
    QTRY_COMPARE(app.focused(), QString("purchaseOrderList"));
    app.key(Qt::Key_Return);
    QTRY_COMPARE(nav->currentPage(), QString("PurchaseOrderDetailScreen"));
    QTRY_COMPARE(app.item("orderTitle")->property("text").toString(), QString("Order #PO-00001"));
    app.key(Qt::Key_R, Qt::ControlModifier);
    QTRY_COMPARE(app.focused(), QString("receiveQtyField"));
    app.key(Qt::Key_Escape);
    QTRY_VERIFY(!app.state().dialogs()->active());
    app.key(Qt::Key_Escape);
    QTRY_COMPARE(nav->currentPage(), QString("PurchaseOrderListScreen"));

    // Ctrl+N: a new order, the supplier first.
    app.key(Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(nav->currentPage(), QString("CreatePurchaseOrderScreen"));
    QTRY_VERIFY(app.item("productSearch") && app.item("productSearch")->isVisible()); // loaded
    QTRY_COMPARE(app.focused(), QString("supplierCombo"));
    app.key(Qt::Key_Tab);
    QTRY_COMPARE(app.focused(), QString("productSearchField"));
    QTRY_VERIFY(app.item("productSearch")->property("listShown").toBool());
    app.type("item 2");
    app.key(Qt::Key_Down);
    app.key(Qt::Key_Return);
    QTRY_COMPARE(app.focused(), QString("priceField"));
    QCOMPARE(app.item("priceField")->property("text").toString(), QString("120.0"));
    app.key(Qt::Key_Return);
    QTRY_COMPARE(app.focused(), QString("qtyField"));
    app.type("3");
    app.key(Qt::Key_Return);
    QTRY_COMPARE(app.item("lineList")->property("count").toInt(), 1);
    QTRY_COMPARE(app.focused(), QString("productSearchField"));
    QCOMPARE(app.item("totalText")->property("text").toString(), QString("Total: ₹360.00"));
    // Escape closes the open list first, the second leaves the page.
    QTRY_VERIFY(app.item("productSearch")->property("listShown").toBool());
    app.key(Qt::Key_Escape);
    QTRY_VERIFY(!app.item("productSearch")->property("listShown").toBool());
    QCOMPARE(nav->currentPage(), QString("CreatePurchaseOrderScreen"));
    app.key(Qt::Key_Escape);
    QTRY_COMPARE(nav->currentPage(), QString("PurchaseOrderListScreen"));
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

QTEST_MAIN(PurchasingScreens)
#include "tst_purchasingscreens.moc"
