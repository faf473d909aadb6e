// The purchase-order screens: entry and line rules, the receive limits, the create flow over the
// whole catalogue, the list's filters, the detail's receipt and the saved PDF, against a
// recording fake server.
#include "ScriptedDialogs.h"
#include "ModelProbe.h"
#include "TestSupport.h"
#include "purchasing/PurchaseOrderRules.h"
#include "purchasing/PurchaseOrderScreenModels.h"
#include "lists/DisplayRowsModel.h"
#include "lists/DropdownOptionsModel.h"
#include "lists/PurchaseOrderListModel.h"
#include "lists/SupplierListModel.h"
#include "platform/QuietPlatform.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "providers/PurchaseOrderProvider.h"
#include "providers/SupplierProvider.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include <QAbstractItemModelTester>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using Response = FakeHttpServer::Response;
using Request = FakeHttpServer::Request;

namespace {
QJsonObject product(int i)
{
    return {{"_id", QString("p%1").arg(i)}, {"user", "u1"}, {"name", QString("Item %1").arg(i)},
            {"sku", QString("SKU-%1").arg(i)}, {"price", 150}, {"costPrice", 120}, {"gstRate", 5}, {"stock", 3}};
}

// `count` products served in pages as the catalogue endpoint does.
FakeHttpServer::Handler catalogue(int count)
{
    return [count](const Request &r) {
        const QUrlQuery q(r.query);
        const int page = q.queryItemValue("page").toInt();
        const int limit = q.queryItemValue("limit").toInt();
        QJsonArray list;
        for (int i = (page - 1) * limit; i < std::min(count, page * limit); ++i)
            list.append(product(i));
        return Response::json(200, QJsonDocument(list).toJson(QJsonDocument::Compact));
    };
}

QByteArray orderJson(const QString &id, const QString &status, const QString &orderNo = "PO-00001")
{
    QJsonObject o{{"_id", id},
                  {"order_no", orderNo},
                  {"supplier", QJsonObject{{"supplier_id", "s1"}, {"name", "Sharma Traders"}, {"phone", "98765"}}},
                  {"status", status},
                  {"total_order_price", 1250.4},
                  {"total_items", 2},
                  {"createdAt", "2025-01-05T10:00:00Z"},
                  {"orderItems", QJsonArray{QJsonObject{{"product_id", "p1"}, {"product_name", "Tea"}, {"unit_price", 100},
                                                        {"ordered_qty", 5}, {"received_qty", 0}, {"total_price", 500}},
                                            QJsonObject{{"product_id", "p2"}, {"product_name", "Sugar"}, {"unit_price", 50},
                                                        {"ordered_qty", 10}, {"received_qty", 10}, {"total_price", 500}},
                                            QJsonObject{{"product_id", "p3"}, {"product_name", "Rice"}, {"unit_price", 25},
                                                        {"ordered_qty", 10}, {"received_qty", 4}, {"total_price", 250}}}}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

struct Shop {
    ApiFixture api;
    ScriptedDialogs dialogs;
    MessageBar messages;
    Navigator navigator;
    AuthProvider auth{api.client, &api.prefs, nullptr};
    SupplierProvider suppliers{api.client};
    ProductProvider products{api.client};
    PurchaseOrderProvider orders{api.client};
    Shop()
    {
        for (const char *page : {"PurchaseOrderListScreen", "PurchaseOrderDetailScreen", "CreatePurchaseOrderScreen"})
            navigator.registerPage(page, QUrl(QString("qrc:/%1.qml").arg(page)));
        api.server.on("POST", "/api/auth/login",
                      Response::json(200, R"({"_id":"u1","name":"Asha","role":"admin","token":"tok-1"})"));
        await(auth.login("asha@shop.in", "secret"));
    }
};

} // namespace

class TstPurchaseOrderScreens : public QObject {
    Q_OBJECT
private slots:
    void addLineChecks_data();
    void addLineChecks();
    void statusColours_data();
    void statusColours();
    void receiveLimits_data();
    void receiveLimits();
    void createOrderOverTheWholeCatalogue();
    void editedLinesAndTheCreateButton_data();
    void editedLinesAndTheCreateButton();
    void createFailureKeepsTheLines();
    void listFiltersAndErrors_data();
    void listFiltersAndErrors();
    void detailReceives_data();
    void detailReceives();
    void detailShowsAnOrderTheListDoesNotHold();
    void pdfIsSavedInsideTheFolder_data();
    void pdfIsSavedInsideTheFolder();
};

void TstPurchaseOrderScreens::addLineChecks_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no product") << false << "10" << "1" << "Please select a product";
    QTest::newRow("fine") << true << " 12.5 " << "3" << "";
    QTest::newRow("price 0") << true << "0" << "1" << "Invalid price";
    QTest::newRow("negative price") << true << "-4" << "1" << "Invalid price";
    QTest::newRow("price not a number") << true << "12abc" << "1" << "Invalid price";
    QTest::newRow("price empty") << true << "" << "1" << "Invalid price";
    QTest::newRow("price infinite") << true << "inf" << "1" << "Invalid price";
    QTest::newRow("price not a number (nan)") << true << "nan" << "1" << "Invalid price";
    QTest::newRow("price checked before qty") << true << "0" << "0" << "Invalid price";
    QTest::newRow("qty 0") << true << "10" << "0" << "Invalid quantity";
    QTest::newRow("qty fraction") << true << "10" << "1.5" << "Invalid quantity";
    QTest::newRow("qty empty") << true << "10" << "" << "Invalid quantity";
    QTest::newRow("qty negative") << true << "10" << "-2" << "Invalid quantity";
    QTest::newRow("exponent price") << true << "1e3" << "2" << "";
}

void TstPurchaseOrderScreens::addLineChecks()
{
    QFETCH(bool, chosen);
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(QString, problem);
    QCOMPARE(PurchaseOrderRules::addLineProblem(chosen, price, qty).value_or(QString()), problem);
}

void TstPurchaseOrderScreens::statusColours_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("tone");
    QTest::addColumn<bool>("receivable");
    QTest::newRow("pending") << "pending" << "orange" << true;
    QTest::newRow("upper case") << "PARTIAL" << "blue" << true;
    QTest::newRow("completed") << "completed" << "green" << false;
    QTest::newRow("cancelled") << "Cancelled" << "red" << false;
    QTest::newRow("unknown") << "on hold" << "grey" << true;
}

void TstPurchaseOrderScreens::statusColours()
{
    QFETCH(QString, status);
    QFETCH(QString, tone);
    QFETCH(bool, receivable);
    QCOMPARE(PurchaseOrderRules::statusTone(status), tone);
    QCOMPARE(PurchaseOrderRules::canReceive(status), receivable);
}

// Rows of the dialog: Tea (5 left) and Rice (6 left); Sugar is fully received and not shown.
// Each step types into a row: "row:text".
void TstPurchaseOrderScreens::receiveLimits_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("fields");  // what each row holds afterwards
    QTest::addColumn<QString>("sent");         // product:qty entries
    QTest::newRow("nothing typed") << QStringList{} << QStringList{"0", "0"} << "";
    QTest::newRow("within the limit") << QStringList{"0:3"} << QStringList{"3", "0"} << "p1:3";
    QTest::newRow("above the limit keeps the last taken") << QStringList{"0:3", "0:7"} << QStringList{"3", "0"} << "p1:3";
    QTest::newRow("exactly what remains") << QStringList{"0:5", "1:6"} << QStringList{"5", "6"} << "p1:5 p3:6";
    QTest::newRow("zero drops the line") << QStringList{"0:3", "1:2", "0:0"} << QStringList{"0", "2"} << "p3:2";
    QTest::newRow("not a number counts as 0") << QStringList{"0:3", "0:x"} << QStringList{"0", "0"} << "";
    QTest::newRow("negative is not sent") << QStringList{"1:-2"} << QStringList{"0", "-2"} << "";
}

void TstPurchaseOrderScreens::receiveLimits()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, fields);
    QFETCH(QString, sent);
    ReceiveItemsModel model(PurchaseOrder::fromJson(QJsonDocument::fromJson(orderJson("o1", "partial")).object()));
    QAbstractItemModelTester tester(model.rows());
    QCOMPARE(column(model.rows(), "name"), (QStringList{"Tea", "Rice"}));
    QCOMPARE(column(model.rows(), "remainingText"), (QStringList{"5 remaining", "6 remaining"}));
    for (const QString &step : typed)
        model.setQuantity(step.section(':', 0, 0).toInt(), step.section(':', 1));
    QCOMPARE(column(model.rows(), "qtyText"), fields);
    QStringList entries;
    for (const ReceiptEntry &e : model.entries())
        entries << QString("%1:%2").arg(e.productId).arg(e.receivedQty);
    QCOMPARE(entries.join(' '), sent);

    // The same product on two lines: each line keeps its own limit, one entry adds them up.
    PurchaseOrder twice;
    twice.orderItems = {OrderItem{"p1", "Tea", 10, 4, 1, 40}, OrderItem{"p1", "Tea", 10, 2, 0, 20}};
    QHash<int, qint64> perLine{{0, 3}, {1, 2}};
    const QList<ReceiptEntry> merged = PurchaseOrderRules::receiptEntries(twice, perLine);
    QCOMPARE(merged.size(), 1);
    QCOMPARE(merged.first().receivedQty, 5);
}

// The search covers every page of the catalogue; a product chosen fills the price; a line is
// added; the order is sent as the server expects; the screen closes with the message.
void TstPurchaseOrderScreens::createOrderOverTheWholeCatalogue()
{
    Shop shop;
    shop.api.server.on("GET", "/api/supplier",
                       Response::json(200, R"([{"_id":"s1","company":"Sharma Traders","name":"Ramesh"},{"_id":"s2"}])"));
    shop.api.server.on("GET", "/api/products", catalogue(250));
    shop.api.server.on("POST", "/api/purchaseOrders", Response::json(201, orderJson("o9", "pending")));
    CreatePurchaseOrderModel model;
    QAbstractItemModelTester optionsTester(model.productOptions());
    QAbstractItemModelTester linesTester(model.lines());
    model.setSuppliers(&shop.suppliers);
    model.setProducts(&shop.products);
    model.setPurchaseOrders(&shop.orders);
    model.setAuth(&shop.auth);
    model.setContext({.navigator = &shop.navigator, .messages = &shop.messages, .dialogs = &shop.dialogs});
    shop.navigator.push("PurchaseOrderListScreen");
    shop.navigator.push("CreatePurchaseOrderScreen");
    model.start();
    QTRY_COMPARE(model.productOptions()->totalCount(), 250);
    QTRY_VERIFY(!model.catalogueLoading());
    QCOMPARE(shop.api.server.requestsTo("GET", "/api/supplier").first().query, QString("userId=u1"));
    QCOMPARE(column(model.suppliers(), "optionLabel"), (QStringList{"Ramesh", "Unknown"}));

    // A product of the last page, found by its SKU.
    DropdownOptionsModel *search = model.productOptions();
    search->focusGained();
    search->edit("sku-249");
    QCOMPARE(search->count(), 1);
    QCOMPARE(search->data(search->index(0), DropdownOptionsModel::SubtitleRole).toString(), QString("SKU: SKU-249"));
    QCOMPARE(search->data(search->index(0), DropdownOptionsModel::TrailingRole).toString(), QString("₹120.0"));
    QSignalSpy picked(&model, &CreatePurchaseOrderModel::productPicked);
    QVERIFY(search->acceptCurrent());
    QCOMPARE(picked.count(), 1);
    QCOMPARE(model.priceText(), QString("120.0"));
    model.setQtyText("4");
    QVERIFY(!model.canSubmit()); // no supplier yet
    QVERIFY(model.addLine());
    QCOMPARE(model.qtyText(), QString("1"));
    QCOMPARE(model.priceText(), QString());
    QCOMPARE(search->text(), QString());
    QVERIFY(!model.productChosen());
    QVERIFY(!model.addLine()); // nothing chosen now
    QCOMPARE(shop.messages.text(), QString("Please select a product"));
    QCOMPARE(column(model.lines(), "totalText"), QStringList{"₹480.00"});
    QCOMPARE(model.itemsText(), QString("1 Items"));
    QCOMPARE(model.totalText(), QString("Total: ₹480.00"));
    QVERIFY(!model.canSubmit());
    model.selectSupplier(0);
    QVERIFY(model.canSubmit());
    QCOMPARE(model.supplierIndex(), 0);

    await(model.submitFlow());
    const auto posts = shop.api.server.requestsTo("POST", "/api/purchaseOrders");
    QCOMPARE(posts.size(), 1);
    QCOMPARE(QJsonDocument(posts.first().json().toObject()).toJson(QJsonDocument::Compact),
             QByteArray(R"({"orderItems":[{"ordered_qty":4,"product_id":"p249","unit_price":120}],"supplierId":"s1"})"));
    QCOMPARE(shop.navigator.currentPage(), QString("PurchaseOrderListScreen"));
    QCOMPARE(shop.orders.purchaseOrders().first().id, QString("o9"));
    QTRY_COMPARE(shop.messages.text(), QString("Purchase order created successfully!"));
}

// Lines edited in place: what the line keeps, the totals and whether the order may go.
void TstPurchaseOrderScreens::editedLinesAndTheCreateButton_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("lineTotal");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("canSubmit");
    // The first line stays at ₹120 × 1.
    QTest::newRow("edited") << "99.99" << "3" << "₹299.97" << "Total: ₹419.97" << true;
    QTest::newRow("price unreadable is 0") << "abc" << "3" << "₹0.00" << "Total: ₹120.00" << false;
    QTest::newRow("qty unreadable is 0") << "10" << "x" << "₹0.00" << "Total: ₹120.00" << false;
    QTest::newRow("three thirds") << "0.1" << "3" << "₹0.30" << "Total: ₹120.30" << true;
}

void TstPurchaseOrderScreens::editedLinesAndTheCreateButton()
{
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(QString, lineTotal);
    QFETCH(QString, total);
    QFETCH(bool, canSubmit);
    Shop shop;
    shop.api.server.on("GET", "/api/supplier", Response::json(200, R"([{"_id":"s1","name":"Ramesh"}])"));
    shop.api.server.on("GET", "/api/products", catalogue(3));
    CreatePurchaseOrderModel model;
    model.setSuppliers(&shop.suppliers);
    model.setProducts(&shop.products);
    model.setPurchaseOrders(&shop.orders);
    model.setAuth(&shop.auth);
    model.setContext({.messages = &shop.messages, .dialogs = &shop.dialogs});
    model.start();
    QTRY_COMPARE(model.productOptions()->totalCount(), 3);
    QTRY_COMPARE(model.suppliers()->rowCount(), 1);
    model.selectSupplier(0);
    for (int row : {0, 1}) {
        model.productOptions()->focusGained();
        QVERIFY(model.productOptions()->choose(row));
        model.setQtyText("1");
        QVERIFY(model.addLine());
    }
    model.setLinePrice(1, price);
    model.setLineQuantity(1, qty);
    QCOMPARE(column(model.lines(), "totalText").last(), lineTotal);
    QCOMPARE(model.totalText(), total);
    QCOMPARE(model.canSubmit(), canSubmit);
    if (!canSubmit) {
        await(model.submitFlow());
        QVERIFY(shop.api.server.requestsTo("POST", "/api/purchaseOrders").isEmpty());
        QVERIFY(shop.messages.text().startsWith("Invalid"));
    }

    // Removing asks first; cancelled keeps the line.
    shop.dialogs.script << ScriptedDialogs::reply(false) << ScriptedDialogs::reply(true);
    await(model.removeFlow(0));
    QCOMPARE(model.items().size(), 2);
    await(model.removeFlow(0));
    QCOMPARE(column(model.lines(), "name"), QStringList{"Item 1"});
}

void TstPurchaseOrderScreens::createFailureKeepsTheLines()
{
    Shop shop;
    shop.api.server.on("GET", "/api/supplier", Response::json(200, R"([{"_id":"s1","name":"Ramesh"}])"));
    shop.api.server.on("GET", "/api/products", catalogue(1));
    shop.api.server.on("POST", "/api/purchaseOrders", Response::json(400, R"({"message":"Supplier not found"})"));
    CreatePurchaseOrderModel model;
    model.setSuppliers(&shop.suppliers);
    model.setProducts(&shop.products);
    model.setPurchaseOrders(&shop.orders);
    model.setAuth(&shop.auth);
    model.setContext({.navigator = &shop.navigator, .messages = &shop.messages});
    shop.navigator.push("CreatePurchaseOrderScreen");
    model.start();
    QTRY_COMPARE(model.productOptions()->totalCount(), 1);
    QTRY_COMPARE(model.suppliers()->rowCount(), 1);
    await(model.submitFlow());
    QCOMPARE(shop.messages.text(), QString("Please select a supplier"));
    model.selectSupplier(0);
    model.productOptions()->focusGained();
    model.productOptions()->choose(0);
    QVERIFY(model.addLine());
    await(model.submitFlow());
    QTRY_VERIFY(shop.messages.text().startsWith("Failed to create order: "));
    QVERIFY(shop.messages.text().contains("Supplier not found"));
    QCOMPARE(model.items().size(), 1);
    QVERIFY(!model.submitting());
    QVERIFY(model.canSubmit());
    QCOMPARE(shop.navigator.currentPage(), QString("CreatePurchaseOrderScreen"));
}

void TstPurchaseOrderScreens::listFiltersAndErrors_data()
{
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("lastQuery");
    QTest::addColumn<QString>("error");
    const QString base = "page=1&limit=10&sortBy=createdAt&sortOrder=desc";
    QTest::newRow("first frame") << QStringList{} << 200 << base << "";
    QTest::newRow("partial, then reload keeps it") << QStringList{"partial", "reload"} << 200 << base + "&status=partial" << "";
    QTest::newRow("back to all") << QStringList{"completed", "all"} << 200 << base << "";
    QTest::newRow("unknown chip ignored") << QStringList{"pending", "bogus", "reload"} << 200 << base + "&status=pending" << "";
    QTest::newRow("failure") << QStringList{} << 500 << base << "Failed to fetch purchase orders: ";
}

void TstPurchaseOrderScreens::listFiltersAndErrors()
{
    QFETCH(QStringList, chips);
    QFETCH(int, status);
    QFETCH(QString, lastQuery);
    QFETCH(QString, error);
    Shop shop;
    const QByteArray list = "{\"purchaseOrders\":[" + orderJson("o1", "partial") + "]}";
    shop.api.server.on("GET", "/api/purchaseOrders", Response::json(status, status == 200 ? list : "{\"message\":\"down\"}"));
    PurchaseOrderListScreenModel model;
    model.setPurchaseOrders(&shop.orders);
    model.setContext({.navigator = &shop.navigator});
    model.start();
    QTRY_VERIFY(!model.loading());
    for (const QString &chip : chips) {
        if (chip == "reload")
            model.reload();
        else
            model.setFilter(chip);
        QTRY_VERIFY(!model.loading());
    }
    QCOMPARE(shop.api.server.last().query, lastQuery);
    QCOMPARE(model.errorMessage().isEmpty(), error.isEmpty());
    if (!error.isEmpty())
        QVERIFY2(model.errorMessage().startsWith(error), qPrintable(model.errorMessage()));
    QCOMPARE(model.orders()->rowCount(), error.isEmpty() ? 1 : 0);
    if (error.isEmpty()) {
        model.openOrder(0);
        QCOMPARE(shop.navigator.currentPage(), QString("PurchaseOrderDetailScreen"));
    }
}

// Receiving from the detail: what is sent, the messages and where the screen goes.
void TstPurchaseOrderScreens::detailReceives_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QVariant>("dialogAnswer"); // false: cancelled
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("answerStatus");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closed");
    QTest::newRow("received") << "pending" << QVariant(true) << QStringList{"0:3", "1:6"} << 200
                              << R"({"items":[{"product_id":"p1","received_qty":3},{"product_id":"p3","received_qty":6}]})"
                              << "Items received successfully!" << true;
    QTest::newRow("all zero") << "pending" << QVariant(true) << QStringList{"0:0"} << 200 << "" << "No items to receive" << false;
    QTest::newRow("nothing typed") << "partial" << QVariant(true) << QStringList{} << 200 << "" << "No items to receive" << false;
    QTest::newRow("cancelled dialog") << "pending" << QVariant(false) << QStringList{"0:3"} << 200 << "" << "" << false;
    QTest::newRow("refused") << "pending" << QVariant(true) << QStringList{"0:2"} << 400
                             << R"({"items":[{"product_id":"p1","received_qty":2}]})"
                             << "Failed to receive items: only 1 remaining" << false;
    QTest::newRow("completed: no receiving") << "completed" << QVariant(true) << QStringList{"0:3"} << 200 << "" << "" << false;
}

void TstPurchaseOrderScreens::detailReceives()
{
    QFETCH(QString, status);
    QFETCH(QVariant, dialogAnswer);
    QFETCH(QStringList, typed);
    QFETCH(int, answerStatus);
    QFETCH(QString, sent);
    QFETCH(QString, message);
    QFETCH(bool, closed);
    Shop shop;
    shop.api.server.on("GET", "/api/purchaseOrders/o1", Response::json(200, orderJson("o1", status)));
    shop.api.server.on("PUT", "/api/purchaseOrders/o1/receive",
                       Response::json(answerStatus, answerStatus == 200 ? orderJson("o1", "partial")
                                                                       : R"({"message":"only 1 remaining"})"));
    shop.navigator.push("PurchaseOrderListScreen");
    shop.navigator.push("PurchaseOrderDetailScreen");
    PurchaseOrderDetailModel model;
    model.setPurchaseOrders(&shop.orders);
    model.setContext({.navigator = &shop.navigator, .messages = &shop.messages, .dialogs = &shop.dialogs});
    model.setOrderId("o1");
    model.start();
    QTRY_VERIFY(model.found());
    QCOMPARE(model.canReceive(), status != "completed");
    QCOMPARE(model.titleText(), QString("Order #PO-00001"));
    QCOMPARE(model.dateText(), QString("Jan 5, 2025"));
    QCOMPARE(column(model.lines(), "qtyText").first(), QString("5 ordered • 0 received"));
    shop.dialogs.script << [&](const QVariantMap &args) {
        auto *dialog = ScriptedDialogs::modelOf<ReceiveItemsModel>(args);
        for (const QString &step : typed)
            dialog->setQuantity(step.section(':', 0, 0).toInt(), step.section(':', 1));
        return dialogAnswer;
    };
    await(model.receiveFlow());
    const auto puts = shop.api.server.requestsTo("PUT", "/api/purchaseOrders/o1/receive");
    QCOMPARE(puts.isEmpty() ? QString() : QString::fromUtf8(puts.first().body), sent);
    QTRY_COMPARE(shop.messages.text(), message);
    QCOMPARE(shop.navigator.currentPage(),
             closed ? QString("PurchaseOrderListScreen") : QString("PurchaseOrderDetailScreen"));
}

// Opened for an order the list does not hold: the order loaded by id is shown.
void TstPurchaseOrderScreens::detailShowsAnOrderTheListDoesNotHold()
{
    Shop shop;
    shop.api.server.on("GET", "/api/purchaseOrders", Response::json(200, R"({"purchaseOrders":[]})"));
    shop.api.server.on("GET", "/api/purchaseOrders/o7", Response::json(200, orderJson("o7", "cancelled")));
    shop.api.server.on("GET", "/api/purchaseOrders/o8", Response::json(404, R"({"message":"Purchase order not found"})"));
    await(shop.orders.fetchPurchaseOrders());
    PurchaseOrderDetailModel model;
    model.setPurchaseOrders(&shop.orders);
    model.setOrderId("o7");
    model.start();
    QTRY_VERIFY(model.found());
    QCOMPARE(model.supplierName(), QString("Sharma Traders"));
    QCOMPARE(model.status(), QString("CANCELLED"));
    QCOMPARE(model.statusTone(), QString("red"));
    QVERIFY(!model.canReceive());
    model.setOrderId("o8");
    model.start();
    QTRY_VERIFY(!model.loading());
    QVERIFY(!model.found());
}

void TstPurchaseOrderScreens::pdfIsSavedInsideTheFolder_data()
{
    QTest::addColumn<QString>("orderNo");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("files"); // after saving twice
    const QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\ntrailer\n%%EOF\n";
    QTest::newRow("number") << "PO-00001" << pdf << QStringList{"PO-00001 (2).pdf", "PO-00001.pdf"};
    QTest::newRow("number without prefix") << "17" << pdf << QStringList{"PO-17 (2).pdf", "PO-17.pdf"};
    QTest::newRow("climbs out") << "../x" << pdf << QStringList{"PO-.._x (2).pdf", "PO-.._x.pdf"};
    QTest::newRow("sub-folder") << "a/b" << pdf << QStringList{"PO-a_b (2).pdf", "PO-a_b.pdf"};
    QTest::newRow("not a pdf") << "PO-00002" << QByteArray("<html>error</html>") << QStringList{};
}

void TstPurchaseOrderScreens::pdfIsSavedInsideTheFolder()
{
    QFETCH(QString, orderNo);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, files);
    Shop shop;
    shop.api.server.on("GET", "/api/purchaseOrders/o1", Response::json(200, orderJson("o1", "pending", orderNo)));
    Response pdf{200, answer};
    pdf.contentType = "application/pdf";
    shop.api.server.on("GET", "/api/purchaseOrders/o1/pdf", pdf);
    QTemporaryDir root;
    const QString documents = root.filePath("Documents");
    RecordingUrlLauncher launcher;
    PurchaseOrderDetailModel model;
    model.setPurchaseOrders(&shop.orders);
    FixedFolders folders(documents);
    model.setContext({.messages = &shop.messages, .urlLauncher = &launcher, .folders = &folders});
    model.setOrderId("o1");
    model.start();
    QTRY_VERIFY(model.found());
    const std::optional<QString> first = await(model.printFlow());
    const std::optional<QString> second = await(model.printFlow());
    QCOMPARE(QDir(documents).entryList(QDir::Files, QDir::Name), files);
    QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Documents"}
                                                                                             .mid(0, files.isEmpty() ? 0 : 1));
    if (files.isEmpty()) {
        QVERIFY(!first && !second);
        QVERIFY(launcher.launched.isEmpty());
        return;
    }
    QFile saved(*first);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), answer);
    QCOMPARE(QFileInfo(*first).absolutePath(), QFileInfo(documents).absoluteFilePath());
    QCOMPARE(launcher.launched, (QList<QUrl>{QUrl::fromLocalFile(*first), QUrl::fromLocalFile(*second)}));
}

QTEST_GUILESS_MAIN(TstPurchaseOrderScreens)
#include "tst_purchaseorderscreens.moc"
