// Purchasing against the reference backend: a supplier and a product with a picture, a purchase
// order of two lines received in two deliveries, the stock it adds and the saved PDF.
#include "ReferenceBackend.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "purchasing/PurchaseOrderScreenModels.h"
#include "purchasing/SupplierScreenModels.h"
#include "lists/DropdownOptionsModel.h"
#include "lists/SupplierListModel.h"
#include "models/ProductRecord.h"
#include "platform/QuietPlatform.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "providers/PurchaseOrderProvider.h"
#include "providers/SupplierProvider.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"

#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Fetches the product list anew and matches on the exact name, so the figure is the backend's and
// not one left in the provider. A missing product gives -1, which cannot pass as a delivery: with
// -1 before and after, the check for 10 more would compare -1 with 9.
qint64 stockOf(ProductProvider &products, const QString &name)
{
    await(products.fetchProducts(true));
    for (const PackedRecord &p : products.products())
        if (ProductRecord::name(p) == name)
            return ProductRecord::stock(p);
    return -1;
}
} // namespace

// One test walks the whole purchase through the screen models, and each stage feeds the next: the
// supplier and products made first are what the order picks from, and the order's id and number
// drive the deliveries and the PDF. Scripted dialogs stand in for the user's answers.
class Purchasing : public QObject {
    Q_OBJECT
    ReferenceBackend m_backend;
    // These references bind to members of m_backend, so they must stay declared after it: members
    // are initialised in declaration order.
    ReferenceServer &m_server = m_backend.server;
    MemoryStore &m_prefs = m_backend.prefs;
    MemoryCredentialStore &m_credentials = m_backend.credentials;

private slots:
    // When initTestCase fails, Qt Test runs none of the test functions, so a backend that did not
    // start is reported once with its own error.
    void initTestCase() { QVERIFY2(m_backend.start(), qPrintable(m_backend.error())); }
    void cleanupTestCase() { m_backend.finish(); }
    void orderReceivedInTwoDeliveries();
};

void Purchasing::orderReceivedInTwoDeliveries()
{
    AuthProvider auth(m_backend.client, &m_prefs, nullptr);
    await(auth.registerAccount("Kavya Provisions", "kavya@shop.in", "secret1", "Grocery"));
    ScriptedDialogs dialogs;
    MessageBar messages;
    Navigator navigator;
    for (const char *page : {"PurchaseOrderListScreen", "CreatePurchaseOrderScreen", "PurchaseOrderDetailScreen"})
        navigator.registerPage(page, QUrl(QString("qrc:/%1.qml").arg(page)));

    // A supplier through the supplier list's dialog.
    SupplierProvider suppliers{m_backend.client};
    SupplierListScreenModel supplierScreen;
    supplierScreen.setSuppliers(&suppliers);
    supplierScreen.setAuth(&auth);
    supplierScreen.setContext({.messages = &messages, .dialogs = &dialogs});
    // The answer is queued before editFlow starts, because the flow asks for it while it is being
    // awaited. The spy has to exist before save() or it could miss the signal; qWaitFor then keeps
    // the event loop turning until the request ends, and the dialog reports success only if saved
    // was emitted.
    dialogs.script << [](const QVariantMap &args) {
        auto *editor = ScriptedDialogs::modelOf<SupplierEditorModel>(args);
        editor->setFields("Sharma Traders", "Ramesh", "9876543210", "orders@sharma.in");
        QSignalSpy saved(editor, &SupplierEditorModel::saved);
        editor->save();
        QTest::qWaitFor([&] { return !editor->saving(); });
        return QVariant(!saved.isEmpty());
    };
    await(supplierScreen.editFlow({}));
    QTRY_COMPARE(supplierScreen.suppliers()->rowCount(), 1);
    QCOMPARE(messages.text(), QString("Supplier Added Successfully"));

    // Two products, one with a picture (multipart).
    ProductProvider products{m_backend.client};
    QTemporaryDir pictures;
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    const QString picturePath = pictures.filePath("dal.png");
    QVERIFY(picture.save(picturePath));
    await(products.addProduct(OrderedJson().add("name", "Toor Dal 1kg").add("sku", "DAL-1").add("price", 160)
                                  .add("costPrice", 130).add("gstRate", 5).add("stock", 2).add("category", "Staples"),
                              picturePath));
    await(products.addProduct(OrderedJson().add("name", "Jaggery 500g").add("sku", "JAG-5").add("price", 60)
                                  .add("costPrice", 45).add("gstRate", 0).add("stock", 0).add("category", "Staples")));
    // Only the dal was added with a picture, so this also relies on it standing first in the list.
    QVERIFY(ProductRecord::image(products.products().first()).has_value());
    // Stock is read before ordering so that the final checks measure what the deliveries add,
    // whatever the starting figures.
    const qint64 dalBefore = stockOf(products, "Toor Dal 1kg");
    const qint64 jaggeryBefore = stockOf(products, "Jaggery 500g");

    // The order, composed on the create screen: two lines picked through the product search.
    PurchaseOrderProvider orders{m_backend.client};
    navigator.push("PurchaseOrderListScreen");
    navigator.push("CreatePurchaseOrderScreen");
    CreatePurchaseOrderModel create;
    create.setSuppliers(&suppliers);
    create.setProducts(&products);
    create.setPurchaseOrders(&orders);
    create.setAuth(&auth);
    create.setContext({.navigator = &navigator, .messages = &messages, .dialogs = &dialogs});
    create.start();
    QTRY_VERIFY(!create.loading() && !create.catalogueLoading());
    QTRY_COMPARE(create.productOptions()->totalCount(), 2);
    create.selectSupplier(0);
    // The queries take different routes to a product: "dal-1" matches only the SKU DAL-1, since
    // the name has a space there, while "jagg" matches only the name, as the SKU is JAG-5. Both
    // differ in case from the stored text.
    const QList<QPair<QString, QString>> lines{{"dal-1", "10"}, {"jagg", "6"}};
    for (const auto &[query, qty] : lines) {
        create.productOptions()->focusGained();
        create.productOptions()->edit(query);
        QVERIFY(create.productOptions()->acceptCurrent());
        create.setQtyText(qty);
        QVERIFY(create.addLine());
    }
    // Lines are valued at cost price without GST: 10 × 130 + 6 × 45 = 1300 + 270 = 1570. Selling
    // prices would give 1960, and 5% GST on the dal would give 1635.
    QCOMPARE(create.totalText(), QString("Total: ₹1570.00"));
    await(create.submitFlow());
    QCOMPARE(navigator.currentPage(), QString("PurchaseOrderListScreen"));
    QCOMPARE(orders.purchaseOrders().size(), 1);
    // A copy, because the fetches below may replace the provider's list while the id and number
    // are still needed.
    const PurchaseOrder created = orders.purchaseOrders().first();
    QCOMPARE(created.status, QString("pending"));
    QCOMPARE(created.orderItems.size(), 2);

    // Two deliveries through the detail screen: 4 dal first, then the rest.
    PurchaseOrderDetailModel detail;
    QTemporaryDir documents;
    RecordingUrlLauncher launcher;
    detail.setPurchaseOrders(&orders);
    FixedFolders folders(documents.path());
    detail.setContext({.navigator = &navigator, .messages = &messages, .dialogs = &dialogs, .urlLauncher = &launcher,
                       .folders = &folders});
    detail.setOrderId(created.id);
    // Each step reads "line index:quantity". The first delivery leaves 6 of 10 dal and all 6
    // jaggery open, hence "partial"; the second brings exactly the rest, hence "completed". Both
    // lists are indexed by d and must keep the same length.
    const QList<QStringList> deliveries{{"0:4"}, {"0:6", "1:6"}};
    const QStringList statuses{"partial", "completed"};
    for (int d = 0; d < deliveries.size(); ++d) {
        // Receiving ends back on the list page, so each round has to open the detail page and load
        // the order again.
        navigator.push("PurchaseOrderDetailScreen");
        detail.start();
        QTRY_VERIFY(!detail.loading());
        QVERIFY(detail.canReceive());
        dialogs.script << [step = deliveries[d]](const QVariantMap &args) {
            auto *dialog = ScriptedDialogs::modelOf<ReceiveItemsModel>(args);
            for (const QString &s : step)
                dialog->setQuantity(s.section(':', 0, 0).toInt(), s.section(':', 1));
            return QVariant(true);
        };
        await(detail.receiveFlow());
        QCOMPARE(navigator.currentPage(), QString("PurchaseOrderListScreen"));
        // Fetched again by id so that the status compared is the one the backend holds.
        await(orders.fetchPurchaseOrderById(created.id));
        QCOMPARE(orders.selectedOrder()->status, statuses[d]);
    }
    QVERIFY(!detail.canReceive());
    QCOMPARE(stockOf(products, "Toor Dal 1kg"), dalBefore + 10);
    QCOMPARE(stockOf(products, "Jaggery 500g"), jaggeryBefore + 6);

    // The PDF: downloaded, saved under the order's number and opened.
    const std::optional<QString> saved = await(detail.printFlow());
    QVERIFY(saved);
    // The prefix is not doubled: an order number of either "PO-7" or "7" gives "PO-7.pdf".
    QCOMPARE(QFileInfo(*saved).fileName(), created.orderNo.startsWith("PO-") ? created.orderNo + ".pdf"
                                                                            : "PO-" + created.orderNo + ".pdf");
    QFile file(*saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF starts with these four bytes, so an error reply saved under a .pdf name would fail
    // here.
    QVERIFY(file.read(4) == "%PDF");
    QCOMPARE(launcher.launched, QList<QUrl>{QUrl::fromLocalFile(*saved)});
}

QTEST_GUILESS_MAIN(Purchasing)
#include "tst_purchasing.moc"
