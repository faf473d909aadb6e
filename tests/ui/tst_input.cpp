// Keys and scans belong to the page on top, or to the dialog on top: a scanner's burst leaves no
// character in any field whichever had the focus, page shortcuts act only while their page is on
// top, and while a sale is sent the till takes no input.
#include "UiHarness.h"
#include "input/InputRouter.h"
#include "pos/PosScreenModel.h"
#include "providers/AuthProvider.h"
#include "pos/CartProvider.h"
#include "providers/ProductProvider.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"

using namespace UiHarness;

namespace {
const QString kNewCode = QStringLiteral("8909999000077");

// Every text input of a page the user can type into (text fields, areas, spin boxes and the
// dropdowns' own fields).
QList<QQuickItem *> textInputs(QQuickItem *root)
{
    QList<QQuickItem *> out;
    const auto walk = [&out](const auto &self, QQuickItem *item) -> void {
        if ((item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) && item->isVisible()
            && item->isEnabled() && !item->property("readOnly").toBool())
            out << item;
        for (QQuickItem *child : item->childItems())
            self(self, child);
    };
    walk(walk, root);
    return out;
}

QStringList textsOf(const QList<QQuickItem *> &inputs)
{
    QStringList out;
    for (QQuickItem *i : inputs)
        out << i->property("text").toString();
    return out;
}

QString nameOf(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->objectName().isEmpty())
            return i->objectName();
    return QStringLiteral("(unnamed)");
}

QList<QObject *> shortcutsUnder(QObject *root)
{
    QList<QObject *> out;
    for (QObject *o : root->findChildren<QObject *>())
        if (o->inherits("QQuickShortcut"))
            out << o;
    return out;
}

// A shop's catalogue and the answers the screens under test ask for.
struct ShopApp : RunningApp {
    explicit ShopApp(QJsonObject user = {}) : RunningApp(Session{.more = user})
    {
        server.on("GET", "/api/products", FakeHttpServer::Response::json(200, R"([
            {"_id":"p1","name":"Toor Dal 500g","category":"Grocery","price":120,"costPrice":100,"stock":40,"gstRate":5,"sku":"8901001","productCode":"P-1"},
            {"_id":"p2","name":"Masala Tea","category":"Drinks","price":100,"stock":5,"gstRate":18,"sku":"8901002","productCode":"P-2"}])"));
        server.on("GET", "/api/categories", FakeHttpServer::Response::json(200, R"([{"_id":"k1","slug":"grocery","name":"Grocery"}])"));
        server.on("GET", "/api/products/next-code", FakeHttpServer::Response::json(200, R"({"nextProductCode":"P-3"})"));
        server.setFallback([](const FakeHttpServer::Request &) { return FakeHttpServer::Response::json(404, R"({"message":"Not here"})"); });
    }
    void open(const QString &page, const QVariantMap &properties = {}, bool catalogue = true)
    {
        QTRY_VERIFY(state().auth()->sessionRestoreFinished());
        state().navigator()->replaceAll(page, properties);
        QTRY_COMPARE(currentPage(), page);
        if (catalogue)
            QTRY_COMPARE(state().products()->productCount(), 2);
    }
    QQuickItem *page() const
    {
        auto *stack = item(QStringLiteral("pageStack"));
        return stack->property("currentItem").value<QQuickItem *>();
    }
    template<typename T> T *model() const { return page()->property("model").value<T *>(); }
};
} // namespace

class Input : public QObject {
    Q_OBJECT
private slots:
    void init() { WarningLog::start(); }
    void cleanup() { WarningLog::stop(); }

    // A scan into each field of each screen that takes scans: no field keeps a character of
    // it, and the screen's own handler got the code once per scan.
    void scanLeavesNoCharacterInAnyField_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("till") << "PosScreen";
        QTest::newRow("product list") << "ProductListScreen";
        QTest::newRow("new product") << "AddProductScreen";
        QTest::newRow("product being edited") << "AddProductScreen:p1";
    }
    void scanLeavesNoCharacterInAnyField()
    {
        QFETCH(QString, screen);
        ShopApp app;
        const bool editing = screen.endsWith(":p1");
        const QString pageName = screen.section(':', 0, 0);
        QVariantMap properties;
        if (editing)
            properties.insert("product", QVariantMap{{"_id", "p1"}, {"name", "Toor Dal 500g"}, {"price", 120},
                                                      {"category", "Grocery"}, {"sku", "8901001"}, {"productCode", "P-1"}});
        app.open(pageName, properties, pageName != "AddProductScreen");
        QTest::qWait(100); // the page's first focus and loads settle
        if (pageName == "AddProductScreen") // the suggested code arrives on its own
            QTRY_VERIFY(!app.model<QObject>()->property("texts").toMap().value("code").toString().isEmpty());
        const QList<QQuickItem *> inputs = textInputs(app.page());
        QVERIFY2(inputs.size() >= (pageName == "AddProductScreen" ? 8 : 1), qPrintable(QString::number(inputs.size())));

        for (QQuickItem *field : inputs) {
            if (pageName == "ProductListScreen" && app.currentPage() != pageName) {
                app.state().navigator()->pop();
                QTRY_COMPARE(app.currentPage(), pageName);
            }
            const QString code = pageName == "ProductListScreen" ? QStringLiteral("8901002") : kNewCode;
            QStringList before = textsOf(inputs);
            field->forceActiveFocus();
            QTRY_VERIFY(field->hasActiveFocus());
            app.scan(code);
            QTest::qWait(ScanSettings{}.maxGapMs * 2); // anything held back would be typed by now
            if (pageName == "AddProductScreen") {
                // The code goes to "SKU / Barcode" through the model, and nowhere else.
                auto *model = app.model<QObject>();
                QCOMPARE(model->property("texts").toMap().value("sku").toString(), code);
                for (int i = 0; i < inputs.size(); ++i) {
                    if (nameOf(inputs[i]) == "skuField")
                        before[i] = code;
                }
                QCOMPARE(model->property("texts").toMap().value("name").toString(),
                         editing ? QString("Toor Dal 500g") : QString());
            } else if (pageName == "PosScreen") {
                auto *model = app.model<PosScreenModel>();
                QCOMPARE(model->cart()->lineCount(), 0); // an unknown code adds nothing
            } else {
                QTRY_COMPARE(app.currentPage(), QString("ProductDetailScreen"));
            }
            QCOMPARE(textsOf(inputs), before);
        }
    }

    // Typing stays typing: held keys reach the field in order, and a short code with Enter,
    // a slow burst or a key that no scanner sends is never taken for a scan.
    void typingReachesTheField()
    {
        ShopApp app;
        app.open("PosScreen");
        auto *model = app.model<PosScreenModel>();
        QTRY_COMPARE(app.focused(), QString("posSearch"));
        app.type("toor");
        QCOMPARE(app.item("posSearch")->property("text").toString(), QString("toor"));
        app.key(Qt::Key_Return); // a person's Enter: adds the highlighted card
        QTRY_COMPARE(model->cart()->lineCount(), 1);
        // Fast, with an arrow in the middle: typing, in order, not a scan.
        const QString before = app.item("posSearch")->property("text").toString();
        for (const char c : QByteArray("12"))
            QTest::keyClick(&app.view, c);
        app.key(Qt::Key_Left);
        for (const char c : QByteArray("34"))
            QTest::keyClick(&app.view, c);
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.item("posSearch")->property("text").toString(), before + "1342");
        // The code of a product: a scan adds it, the search keeps what was typed.
        const QString typed = app.item("posSearch")->property("text").toString();
        app.scan("8901002");
        QTRY_COMPARE(model->cart()->lineCount(), 2);
        QTest::qWait(ScanSettings{}.maxGapMs * 2);
        QCOMPARE(app.item("posSearch")->property("text").toString(), typed);
    }

    // The machine stalls in the middle of a scanner's burst: the keys are stamped a few
    // milliseconds apart, but the first ones are handled (and typed) before the rest arrive.
    // The whole burst is still the scan, and what reached the field is taken back out.
    void stalledBurstIsStillAScan()
    {
        ShopApp app;
        app.open("PosScreen");
        auto *model = app.model<PosScreenModel>();
        QTRY_COMPARE(app.focused(), QString("posSearch"));
        app.type("te");
        const QString code = "8901002";
        ulong at = app.stamps.next();
        for (int i = 0; i < 4; ++i)
            at = app.stampedKey(code.mid(i, 1), at) + 3;
        QTest::qWait(ScanSettings{}.maxGapMs * 3); // the stall: those keys went to the field
        QCOMPARE(app.item("posSearch")->property("text").toString(), QString("te8901"));
        for (int i = 4; i < code.size(); ++i)
            at = app.stampedKey(code.mid(i, 1), at) + 3;
        app.stampedKey("\r", at, Qt::Key_Return);
        QTRY_COMPARE(model->cart()->lineCount(), 1);
        QTRY_COMPARE(app.item("posSearch")->property("text").toString(), QString("te"));
    }

    // A scanner repeats a digit faster than a held-down key could: the window system marks
    // the repeats as auto-repeat, and they are still the code's digits.
    void repeatedDigitsAreOneScan()
    {
        ShopApp app;
        app.server.on("GET", "/api/products", FakeHttpServer::Response::json(200, R"([
            {"_id":"p9","name":"Rice 5kg","category":"Grocery","price":400,"stock":10,"gstRate":5,"sku":"890000100000"}])"));
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        app.state().navigator()->replaceAll("PosScreen");
        QTRY_COMPARE(app.state().products()->productCount(), 1);
        auto *model = app.model<PosScreenModel>();
        QTRY_COMPARE(app.focused(), QString("posSearch"));
        ulong at = app.stamps.next();
        QChar previous;
        for (const QChar c : QString("890000100000")) {
            at = app.stampedKey(QString(c), at, 0, c == previous);
            previous = c;
        }
        app.stampedKey("\r", at, Qt::Key_Return);
        QTRY_COMPARE(model->cart()->lineCount(), 1);
        QTest::qWait(ScanSettings{}.maxGapMs * 2);
        QCOMPARE(app.item("posSearch")->property("text").toString(), QString());
    }

    // The checkout dialog has no scan handler: a scan changes neither its amount nor the cart
    // behind it, says why, and the sale then books what the dialog showed.
    void scanDuringCheckoutIsIgnored()
    {
        ShopApp app;
        app.server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) {
            QJsonObject order = r.json().toObject();
            order.insert("_id", "o-1");
            return FakeHttpServer::Response::json(201, QJsonDocument(order).toJson(QJsonDocument::Compact));
        });
        app.open("PosScreen");
        auto *model = app.model<PosScreenModel>();
        app.scan("8901002");
        QTRY_COMPARE(model->cart()->lineCount(), 1);
        app.key(Qt::Key_F4);
        QTRY_COMPARE(app.focused(), QString("amountReceived"));
        app.key(Qt::Key_A, Qt::ControlModifier);
        app.type("45");
        QTRY_COMPARE(app.item("amountReceived")->property("text").toString(), QString("45"));
        app.scan("8901001");
        QTest::qWait(ScanSettings{}.maxGapMs * 2);
        QCOMPARE(app.item("amountReceived")->property("text").toString(), QString("45"));
        QCOMPARE(model->cart()->lineCount(), 1);
        QCOMPARE(model->cart()->items().first().qty, qint64(1));
        QCOMPARE(app.state().messages()->text(), InputRouter::kScanIgnored);
        app.key(Qt::Key_A, Qt::ControlModifier);
        app.type("118");
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.server.requestsTo("POST", "/api/orders").size(), 1);
        const QJsonObject body = app.server.requestsTo("POST", "/api/orders").first().json().toObject();
        QCOMPARE(body.value("payedAmount").toDouble(), 118.0);
        QCOMPARE(body.value("orderItems").toArray().size(), 1);
    }

    // Page Down makes the first line UPI: the code the checkout draws on screen, grabbed from
    // the window, reads back as the link for the bill's exact amount.
    void checkoutShowsAUpiCodeThatScans()
    {
        if (QStandardPaths::findExecutable("zbarimg").isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed: the code cannot be read back");
        ShopApp app(QJsonObject{{"upiId", "corner@okbank"}, {"upiPayeeName", QString::fromUtf8("Corner & Co किराना")}});
        app.open("PosScreen");
        app.scan("8901002");
        QTRY_COMPARE(app.model<PosScreenModel>()->cart()->lineCount(), 1);
        app.key(Qt::Key_F4);
        QTRY_COMPARE(app.focused(), QString("amountReceived"));
        app.key(Qt::Key_PageDown);
        QTRY_VERIFY(app.item("checkoutUpiQr") && app.item("checkoutUpiQr")->isVisible());
        QTest::qWait(200); // drawn
        QTemporaryDir dir;
        const QString file = dir.filePath("window.png");
        QVERIFY(app.view.grabWindow().save(file));
        QProcess zbar;
        zbar.start("zbarimg", {"--raw", "-q", file});
        QVERIFY(zbar.waitForFinished(20000));
        const QString link = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
        QVERIFY2(link.startsWith("upi://pay?pa=corner%40okbank&pn=Corner%20%26%20Co%20%E0%A4%95%E0%A4%BF%E0%A4%B0%E0%A4%BE%E0%A4%A8%E0%A4%BE"
                                 "&am=118.00&cu=INR&tn="),
                 qPrintable(link));
        QCOMPARE(link, app.item("checkoutUpiQr")->property("text").toString());
    }

    // A named customer's extra goes to the wallet unless Ctrl+G hands it back; Ctrl+N and
    // Ctrl+Delete add and remove a line.
    void checkoutChoicesByKeys()
    {
        ShopApp app;
        app.server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) {
            QJsonObject order = r.json().toObject();
            order.insert("_id", "o-2");
            return FakeHttpServer::Response::json(201, QJsonDocument(order).toJson(QJsonDocument::Compact));
        });
        app.open("PosScreen");
        auto *till = app.model<PosScreenModel>();
        app.scan("8901002");
        QTRY_COMPARE(till->cart()->lineCount(), 1);
        till->cart()->setCustomer(PosCustomer::fromMap(QJsonObject{{"_id", "c1"}, {"name", "Ravi"}, {"mobile", "9876543210"}}));
        app.key(Qt::Key_F4);
        QTRY_COMPARE(app.focused(), QString("amountReceived"));
        app.key(Qt::Key_A, Qt::ControlModifier);
        app.type("500");
        QTRY_COMPARE(app.item("excessText")->property("text").toString(), QString("₹382.00 to wallet"));
        app.key(Qt::Key_G, Qt::ControlModifier);
        QTRY_COMPARE(app.item("excessText")->property("text").toString(), QString("Change ₹382.00"));
        app.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(app.focused(), QString("paymentAmount1"));
        app.key(Qt::Key_Delete, Qt::ControlModifier);
        QTRY_COMPARE(app.focused(), QString("amountReceived"));
        QVERIFY(!app.item("paymentAmount1"));
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.server.requestsTo("POST", "/api/orders").size(), 1);
        const QJsonObject body = app.server.requestsTo("POST", "/api/orders").first().json().toObject();
        QCOMPARE(body.value("payedAmount").toDouble(), 118.0);
        QCOMPARE(body.value("payments").toArray(), QJsonDocument::fromJson(R"([{"method":"Cash","amount":118,"tendered":500,"change":382}])").array());
    }

    // While the sale is on its way, keys and scans do not reach the till: the cart that was
    // sent is the cart that is cleared, and nothing typed meanwhile is lost with it.
    void tillWaitsWhileASaleIsSent()
    {
        ShopApp app;
        FakeHttpServer::Response hung;
        hung.hang = true;
        app.server.on("POST", "/api/orders", hung);
        app.open("PosScreen");
        auto *model = app.model<PosScreenModel>();
        app.scan("8901002");
        QTRY_COMPARE(model->cart()->lineCount(), 1);
        app.key(Qt::Key_F4);
        QTRY_COMPARE(app.focused(), QString("amountReceived"));
        app.key(Qt::Key_Return);
        QTRY_VERIFY(model->busy());
        app.scan("8901001");
        app.key(Qt::Key_Plus);
        app.key(Qt::Key_Delete);
        app.key(Qt::Key_F8);
        QTest::qWait(ScanSettings{}.maxGapMs * 2);
        QCOMPARE(model->cart()->lineCount(), 1);
        QCOMPARE(model->cart()->items().first().qty, qint64(1));
        QVERIFY(!app.state().dialogs()->active());
        QVERIFY(app.server.answerHung(FakeHttpServer::Response::json(201, R"({"_id":"o-1","totalPrice":118})")));
        QTRY_COMPARE(model->cart()->lineCount(), 0);
        QTRY_COMPARE(app.state().dialogs()->kind(), QString("posReceipt"));
    }

    // The editor end to end: scans with the focus in the name and in the price change only
    // the SKU, and the save sends the name and price as they were.
    void editorSavesWhatItShowsAfterScans()
    {
        ShopApp app;
        app.server.on("PUT", "/api/products/p1", FakeHttpServer::Response::json(200, R"({"_id":"p1"})"));
        app.open("AddProductScreen", {{"product", QVariantMap{{"_id", "p1"}, {"name", "Toor Dal 500g"}, {"price", 120},
                                                             {"costPrice", 100}, {"category", "Grocery"}, {"sku", "8901001"},
                                                             {"stock", 40}, {"gstRate", 5}, {"productCode", "P-1"},
                                                             {"sale_unit", "Piece (pc)"}}}},
                 false);
        QTRY_COMPARE(app.focused(), QString("nameField"));
        app.scan(kNewCode);
        auto *price = app.item("priceField")->property("input").value<QQuickItem *>();
        QVERIFY(price);
        price->forceActiveFocus();
        QTRY_VERIFY(price->hasActiveFocus());
        app.scan(kNewCode);
        QTest::qWait(ScanSettings{}.maxGapMs * 2);
        app.key(Qt::Key_S, Qt::ControlModifier);
        QTest::qWait(200);
        QVERIFY2(app.model<QObject>()->property("errors").toMap().isEmpty(),
                 qPrintable(QJsonDocument(QJsonObject::fromVariantMap(app.model<QObject>()->property("errors").toMap())).toJson()));
        QTRY_COMPARE(app.server.requestsTo("PUT", "/api/products/p1").size(), 1);
        const QJsonObject body = app.server.requestsTo("PUT", "/api/products/p1").first().json().toObject();
        QCOMPARE(body.value("name").toString(), QString("Toor Dal 500g"));
        QCOMPARE(body.value("price").toDouble(), 120.0);
        QCOMPARE(body.value("sku").toString(), kNewCode);
    }

    // The HSN/SAC code stands after the tax rate: Enter and Tab reach it from there and leave it
    // for the unit. It shows the record's code, takes digits only, and a bad one blocks the save.
    void editorHsnCodeField()
    {
        ShopApp app;
        app.server.on("PUT", "/api/products/p1", FakeHttpServer::Response::json(200, R"({"_id":"p1"})"));
        app.open("AddProductScreen", {{"product", QVariantMap{{"_id", "p1"}, {"name", "Masala Tea"}, {"price", 100},
                                                             {"category", "Grocery"}, {"sku", "8901002"}, {"stock", 5},
                                                             {"gstRate", 5}, {"productCode", "P-2"},
                                                             {"sale_unit", "Piece (pc)"}, {"hsnCode", "0902"}}}},
                 false);
        QTRY_COMPARE(app.focused(), QString("nameField"));
        auto *hsn = app.item("hsnField")->property("input").value<QQuickItem *>();
        auto *tax = app.item("taxRateField")->property("input").value<QQuickItem *>();
        QVERIFY(hsn && tax);
        QCOMPARE(hsn->property("text").toString(), QString("0902"));
        tax->forceActiveFocus();
        QTRY_VERIFY(tax->hasActiveFocus());
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.focused(), QString("hsnField"));
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.focused(), QString("unitField"));
        app.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(app.focused(), QString("hsnField"));
        app.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(app.focused(), QString("taxRateField"));
        app.key(Qt::Key_Tab);
        QTRY_COMPARE(app.focused(), QString("hsnField"));

        app.key(Qt::Key_End);
        app.type("3a");
        QCOMPARE(hsn->property("text").toString(), QString("09023"));
        app.key(Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(app.item("hsnField")->property("error").toString(), QString("HSN/SAC code must have 4, 6 or 8 digits"));
        app.type("020");
        app.key(Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(app.server.requestsTo("PUT", "/api/products/p1").size(), 1);
        const QJsonObject body = app.server.requestsTo("PUT", "/api/products/p1").first().json().toObject();
        QCOMPARE(body.value("hsnCode").toString(), QString("09023020"));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    // Pushed over another page, a page's shortcuts are the only ones that act: every shortcut
    // of the page below is off, and the key reaches the top page's action.
    void shortcutsBelongToThePageOnTop_data()
    {
        QTest::addColumn<QString>("below");
        QTest::addColumn<QString>("above");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("topRequest"); // a GET the key makes on the top page; empty: none
        QTest::newRow("F5 on products over the dashboard") << "AppHomeScreen" << "ProductListScreen" << int(Qt::Key_F5) << 0 << "";
        QTest::newRow("F5 on purchase orders over the dashboard")
            << "AppHomeScreen" << "PurchaseOrderListScreen" << int(Qt::Key_F5) << 0 << "/api/purchaseOrders";
        QTest::newRow("F5 on notifications over the dashboard")
            << "AppHomeScreen" << "NotificationScreen" << int(Qt::Key_F5) << 0 << "/api/notifications";
        QTest::newRow("Ctrl+M on customers") << "AppHomeScreen" << "CustomerListScreen" << int(Qt::Key_M) << int(Qt::ControlModifier) << "";
        QTest::newRow("Ctrl+N in a new order") << "PurchaseOrderListScreen" << "CreatePurchaseOrderScreen" << int(Qt::Key_N)
                                               << int(Qt::ControlModifier) << "";
    }
    void shortcutsBelongToThePageOnTop()
    {
        QFETCH(QString, below);
        QFETCH(QString, above);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, topRequest);
        ShopApp app;
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        Navigator *nav = app.state().navigator();
        nav->replaceAll(below);
        QTRY_COMPARE(app.currentPage(), below);
        QQuickItem *lower = app.page();
        QTest::qWait(200);
        nav->push(above);
        QTRY_COMPARE(app.currentPage(), above);
        QQuickItem *upper = app.page();
        QTest::qWait(300); // the top page's first loads

        const QList<QObject *> lowerShortcuts = shortcutsUnder(lower);
        QVERIFY(!lowerShortcuts.isEmpty());
        for (QObject *s : lowerShortcuts)
            QVERIFY2(!s->property("enabled").toBool(), qPrintable(s->property("sequence").toString()));
        bool anyOn = false;
        for (QObject *s : shortcutsUnder(upper))
            anyOn = anyOn || s->property("enabled").toBool();
        QVERIFY(anyOn || shortcutsUnder(upper).isEmpty());

        const int depth = nav->depth();
        const QString path = topRequest;
        const int asked = path.isEmpty() ? 0 : int(app.server.requestsTo("GET", path).size());
        const int dashboardAsked = int(app.server.requestsTo("POST", "/api/analytics/profit").size());
        app.key(key, Qt::KeyboardModifiers(modifiers));
        if (!path.isEmpty())
            QTRY_VERIFY(app.server.requestsTo("GET", path).size() > asked);
        QTest::qWait(200);
        QCOMPARE(nav->depth(), depth);
        QCOMPARE(app.currentPage(), above);
        QCOMPARE(int(app.server.requestsTo("POST", "/api/analytics/profit").size()), dashboardAsked);
        QVERIFY(!app.state().dialogs()->active());
        // The dashboard's drawer stays shut.
        if (QObject *drawer = lower->findChild<QObject *>("drawerEntries"))
            QVERIFY(!drawer->property("visible").toBool() || !lower->isVisible());
    }
};

QTEST_MAIN(Input)
#include "tst_input.moc"
