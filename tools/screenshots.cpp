// Renders every screen, light and dark, wide and narrow, into PNG files:
//   screenshots <output folder>     (run under Xvfb: xvfb-run -a -s "-screen 0 1600x1000x24")
#include "AppState.h"
#include "core/platform/QuietPlatform.h"
#include "core/providers/AuthProvider.h"
#include "core/services/CredentialStore.h"
#include "core/services/KeyValueStore.h"
#include "core/shell/Navigator.h"
#include "FakeHttpServer.h"
#include "pos/PosScreenModel.h"
#include "providers/CartProvider.h"
#include <QJsonArray>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>

namespace {
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct Shot {
    QString name;
    QString page;
    QJsonObject user; // signed in with this record when not empty
    QVariantMap properties;
    std::function<void(QQuickView &)> prepare = {}; // puts the screen in the state to show
    enum Backend { Auto, Shop, Unreachable, Hanging };
    Backend backend = Auto; // Auto: the demo shop when there is something to prepare
};

// A small shop for the till: a few categories, one product sold out, two held carts.
void serveDemoShop(FakeHttpServer &server)
{
    const QStringList names = {"Masala Tea 250g", "Filter Coffee", "Glucose Biscuits", "Salted Chips", "Basmati Rice 5kg",
                               "Toor Dal 1kg", "Sunflower Oil 1L", "Bath Soap", "Toothpaste", "Green Tea"};
    const QStringList categories = {"Beverages", "Beverages", "Snacks", "Snacks", "Staples",
                                    "Staples", "Staples", "Personal Care", "Personal Care", "Beverages"};
    QJsonArray products;
    for (int i = 0; i < names.size(); ++i)
        products.append(QJsonObject{{"_id", QString("p%1").arg(i)}, {"name", names[i]}, {"price", 40 + i * 35.5},
                                    {"stock", i == 3 ? 0 : 4 + i * 3}, {"category", categories[i]}, {"gstRate", 18},
                                    {"productCode", QString("P-%1").arg(100 + i)}});
    const QByteArray page = QJsonDocument(products).toJson(QJsonDocument::Compact);
    server.on("GET", "/api/products", [page](const FakeHttpServer::Request &r) {
        return FakeHttpServer::Response::json(200, r.query.contains("page=1") ? page : QByteArray("[]"));
    });
    server.on("GET", "/api/categories", FakeHttpServer::Response::json(200, "[]"));
    server.on("GET", "/api/customers", FakeHttpServer::Response::json(200, R"([{"_id":"c1","name":"Ravi Kumar","mobile":"+919876543210","creditBalance":150},{"_id":"c2","name":"Meena Shah","mobile":"+919812345678","creditBalance":-420.5}])"));
    // The register and one customer's book.
    QJsonArray orders;
    const QStringList buyers = {"Ravi Kumar", "Meena Shah", "", "Arjun Nair", "Meena Shah", "Farida Begum"};
    const QStringList statuses = {"completed", "completed", "completed", "returned", "completed", "pending"};
    const QStringList payments = {"paid", "partial_paid", "paid", "refunded", "unpaid", "unpaid"};
    for (int i = 0; i < buyers.size(); ++i) {
        QJsonObject o{{"_id", QString("6761a0c2f1e4b2a9d3c5e7%1").arg(10 + i)}, {"status", statuses[i]},
                      {"paymentStatus", payments[i]}, {"paymentMethod", i % 3 == 1 ? "Online" : "Cash"},
                      {"createdAt", QString("2026-12-%1T%2:15:00.000Z").arg(14 - i, 2, 10, QChar('0')).arg(4 + i, 2, 10, QChar('0'))},
                      {"orderItems", QJsonArray{QJsonObject{{"name", "Masala Tea 250g"}, {"qty", 2}, {"price", 40}},
                                                QJsonObject{{"name", "Basmati Rice 5kg"}, {"qty", 1}, {"price", 182}}}},
                      {"itemsPrice", 262}, {"taxPrice", 47.16}, {"totalPrice", 309.16 + i * 120},
                      {"payedAmount", i == 1 ? 150 : 309.16 + i * 120}, {"creditUsed", i == 4 ? 100 : 0}};
        if (!buyers[i].isEmpty())
            o.insert("customerInfo", QJsonObject{{"name", buyers[i]}, {"phone", "+9198123456" + QString::number(70 + i)}});
        orders.append(o);
    }
    const QByteArray ordersJson = QJsonDocument(orders).toJson(QJsonDocument::Compact);
    server.on("GET", "/api/orders", FakeHttpServer::Response::json(200, ordersJson));
    server.on("GET", "/api/customers/c2/orders",
              FakeHttpServer::Response::json(200, QJsonDocument(QJsonArray{orders[1], orders[4]}).toJson(QJsonDocument::Compact)));
    server.on("GET", "/api/customers/c2/detail", FakeHttpServer::Response::json(200, R"({"customer":{"_id":"c2","name":"Meena Shah","mobile":"+919812345678","email":"meena@example.in","address":{"addressLine":"14 MG Road","city":"Pune"},"creditBalance":-420.5},
        "analytics":{"totalOrders":9,"totalSpent":5240.5,"averageOrderValue":582.28,"monthlyPurchases":[{"month":"2026-07","totalSpent":420},{"month":"2026-08","totalSpent":910},{"month":"2026-09","totalSpent":0},{"month":"2026-10","totalSpent":1380.5},{"month":"2026-11","totalSpent":1120},{"month":"2026-12","totalSpent":1410}]}})"));
    server.on("GET", "/api/customers/c2/transactions", FakeHttpServer::Response::json(200, R"([
        {"_id":"t4","type":"credit_used","amount":100,"date":"2026-12-10T08:15:00.000Z","orderId":{"_id":"6761a0c2f1e4b2a9d3c5e714","totalPrice":789.16,"createdAt":"2026-12-10T08:15:00.000Z"}},
        {"_id":"t3","type":"payment","amount":250,"date":"2026-12-06T11:00:00.000Z"},
        {"_id":"t2","type":"debt_added","amount":279,"date":"2026-12-13T05:15:00.000Z","orderId":"6761a0c2f1e4b2a9d3c5e711"},
        {"_id":"t1","type":"debt_reversed","amount":120,"date":"2026-11-28T10:30:00.000Z","orderId":"6761a0c2f1e4b2a9d3c5e701"}])"));
    // This month's figures for the dashboard.
    QJsonArray daily;
    for (int day = 1; day <= 14; ++day)
        daily.append(QJsonObject{{"date", QString("2026-12-%1T00:00:00.000Z").arg(day, 2, 10, QChar('0'))},
                                 {"sales", 9000 + (day * 3779) % 11000}});
    server.on("GET", "/api/analytics/sales",
              FakeHttpServer::Response::json(200, QJsonDocument(QJsonObject{{"dailySales", daily}}).toJson(QJsonDocument::Compact)));
    server.on("POST", "/api/analytics/profit",
              FakeHttpServer::Response::json(200, R"({"totalSales":247365.5,"netProfit":38214.2,"margin":"15.4"})"));
    server.on("POST", "/api/analytics/top-selling", FakeHttpServer::Response::json(200, R"([
        {"name":"Masala Tea 250g","productCode":"P-100","totalSold":412},{"name":"Basmati Rice 5kg","productCode":"P-104","totalSold":265},
        {"name":"Glucose Biscuits","productCode":"P-102","totalSold":248},{"name":"Sunflower Oil 1L","productCode":"P-106","totalSold":190},
        {"name":"Toor Dal 1kg","productCode":"P-105","totalSold":171}])"));
    server.on("POST", "/api/analytics/dead-stock", FakeHttpServer::Response::json(200, R"([
        {"name":"Green Tea","productCode":"P-109","stock":31},{"name":"Bath Soap","productCode":"P-107","stock":18},
        {"name":"Toothpaste","productCode":"P-108","stock":12}])"));
    server.on("GET", "/api/orders/held", FakeHttpServer::Response::json(200, R"([{"_id":"h2","customerInfo":{"name":"Table 5"},"orderItems":[{"name":"Tea","qty":2,"price":40}],"totalPrice":94.4},{"_id":"h1","customerInfo":{"name":"Walk-in"},"orderItems":[{"name":"Rice","qty":1,"price":200}],"totalPrice":236}])"));
}

PosScreenModel *till(QQuickView &view)
{
    auto *screen = view.rootObject()->findChild<QObject *>(QStringLiteral("PosScreen"));
    return screen ? screen->property("model").value<PosScreenModel *>() : nullptr;
}

void fillCart(QQuickView &view)
{
    if (PosScreenModel *m = till(view)) {
        for (int row : {0, 0, 2, 4})
            m->addToCart(row);
        m->cart()->applyDiscount(true, 5);
    }
}

const QJsonObject kSale{{"_id", "6761a0c2f1e4b2a9d3c5e7f1"}, {"createdAt", "2026-12-14T09:45:00.000Z"},
                        {"customerInfo", QJsonObject{{"name", "Ravi Kumar"}, {"phone", "+919876543210"}}},
                        {"paymentMethod", "Cash"},
                        {"orderItems", QJsonArray{QJsonObject{{"name", "Masala Tea 250g"}, {"qty", 2}, {"price", 40}},
                                                  QJsonObject{{"name", "Glucose Biscuits"}, {"qty", 1}, {"price", 111}}}},
                        {"itemsPrice", 191}, {"taxPrice", 34.38}, {"discountPrice", 0}, {"totalPrice", 225.38},
                        {"payedAmount", 200}, {"creditUsed", 0}};
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    // Optional second argument: only the shots whose name matches this pattern.
    const QRegularExpression only(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    QDir().mkpath(out);

    const QJsonObject owner{{"_id", "u1"}, {"name", "Asha Traders"}, {"email", "owner@demo.quivo"},
                            {"role", "admin"}, {"shopType", "Grocery"}};
    const QJsonObject cashier{{"_id", "u2"}, {"name", "Kiran (cashier)"}, {"email", "kiran@demo.quivo"}, {"role", "cashier"}};
    const QJsonObject operatorUser{{"_id", "u9"}, {"name", "Platform Operator"}, {"email", "platform@demo.quivo"},
                                   {"role", "super_admin"}};
    FakeHttpServer shop;
    serveDemoShop(shop);
    // Every request waits: the screens' loading states.
    FakeHttpServer hanging;
    hanging.setFallback([](const FakeHttpServer::Request &) {
        FakeHttpServer::Response r;
        r.hang = true;
        return r;
    });
    const auto none = [](QQuickView &) {};
    const auto onPage = [](QQuickView &v, const char *page, const std::function<void(QObject *)> &act) {
        if (QObject *screen = v.rootObject()->findChild<QObject *>(QString::fromLatin1(page)))
            act(screen);
    };
    const auto call = [onPage](const char *page, const char *method, QVariant arg = {}) {
        return [onPage, page, method, arg](QQuickView &v) {
            onPage(v, page, [&](QObject *screen) {
                QObject *model = screen->property("model").value<QObject *>();
                if (!arg.isValid())
                    QMetaObject::invokeMethod(model, method);
                else
                    QMetaObject::invokeMethod(model, method, Q_ARG(int, arg.toInt()));
            });
        };
    };
    const auto tab = [onPage](int index) {
        return [onPage, index](QQuickView &v) {
            onPage(v, "CustomerDetailScreen", [&](QObject *screen) {
                if (QObject *tabs = screen->findChild<QObject *>("customerTabs"))
                    tabs->setProperty("currentIndex", index);
            });
        };
    };
    const QVariantMap meena{{"customerId", "c2"}, {"customerName", "Meena Shah"}};
    const QList<Shot> shots = {
        {"setup", "ServerUrlSetupScreen", {}, {}},
        {"splash", "SplashScreen", {}, {}},
        {"login", "LoginScreen", {}, {}},
        {"register", "RegisterScreen", {}, {}},
        {"dashboard", "AppHomeScreen", owner, {}},
        {"admin_console", "AppHomeScreen", operatorUser, {}},
        {"pos", "PosScreen", owner, {}, fillCart},
        {"pos_checkout", "PosScreen", owner, {}, [](QQuickView &v) { fillCart(v); till(v)->checkout(); }},
        {"pos_receipt", "PosScreen", owner, {}, [](QQuickView &v) { till(v)->receiptFlow(kSale); }},
        {"pos_held_orders", "PosScreen", owner, {}, [](QQuickView &v) { till(v)->heldOrders(); }},
        {"pos_customer_search", "PosScreen", owner, {}, [](QQuickView &v) { fillCart(v); till(v)->chooseCustomer(); }},
        {"dashboard_full", "AppHomeScreen", owner, {}, none},
        {"dashboard_loading", "AppHomeScreen", owner, {}, none, Shot::Hanging},
        {"dashboard_cashier", "AppHomeScreen", cashier, {}, none},
        {"dashboard_drawer", "AppHomeScreen", owner, {}, [](QQuickView &v) {
             if (auto *button = v.rootObject()->findChild<QObject *>("drawerButton"))
                 QMetaObject::invokeMethod(button, "clicked");
         }},
        {"customers", "CustomerListScreen", owner, {}, none},
        {"customers_loading", "CustomerListScreen", owner, {}, none, Shot::Hanging},
        {"customers_unreachable", "CustomerListScreen", owner, {}},
        {"customer_editor", "CustomerListScreen", owner, {}, call("CustomerListScreen", "editCustomer", 1)},
        {"customer_detail", "CustomerDetailScreen", owner, meena, none},
        {"customer_transactions", "CustomerDetailScreen", owner, meena, tab(1)},
        {"customer_orders", "CustomerDetailScreen", owner, meena, tab(2)},
        {"customer_order_breakdown", "CustomerDetailScreen", owner, meena, call("CustomerDetailScreen", "showOrder", 0)},
        {"customer_detail_failed", "CustomerDetailScreen", owner, meena},
        {"orders", "OrdersListScreen", owner, {}, none},
        {"orders_loading", "OrdersListScreen", owner, {}, none, Shot::Hanging},
        {"orders_empty", "OrdersListScreen", owner, {}},
        {"order_detail", "OrdersListScreen", owner, {}, call("OrdersListScreen", "openOrder", 0)},
        {"order_filters", "OrdersListScreen", owner, {}, [onPage](QQuickView &v) {
             onPage(v, "OrdersListScreen", [](QObject *screen) {
                 if (QObject *sheet = screen->findChild<QObject *>("orderFilterSheet")) {
                     sheet->setProperty("visible", true);
                 }
             });
         }},
        // products and catalogue
        // The catalogue transfer: the page's own strip when it has one, else one laid over it.
        {"catalogue_import_review", "ProductListScreen", owner, {}, [](QQuickView &v) {
             const QString path = QDir::temp().filePath(QStringLiteral("stock list.csv"));
             QFile file(path);
             if (file.open(QIODevice::WriteOnly))
                 file.write("name,price,sku,productCode,stock,category,sale_unit,gstRate\n"
                            "Masala Tea 250g,40,,100,10,Beverages,pc,18\n"
                            "Cardamom Tea 250g,95,8901063,,24,Beverages,pc,18\n"
                            "Jeera Rice 1kg,\"1,200\",8901064,,12,Staples,kg,5\n"
                            ",45,8901065,,6,Snacks,pc,12\n"
                            "Coconut Oil 500ml,180,8901066,,-3,Staples,pc,5\n"
                            "Paneer 200g,90,8901063,,8,Dairy,pc,5\n"
                            "Rusk Toast,35,8901067,,20,Snacks,packet,5\n"
                            "Ghee 1L,620,8901068,,5,Dairy,pc,12\n");
             file.close();
             if (QQuickItem *page = v.rootObject()->findChild<QQuickItem *>(QStringLiteral("ProductListScreen"))) {
                 QObject *bar = page->findChild<QObject *>(QStringLiteral("catalogueTransferBar"));
                 QObject *model = bar ? bar->property("model").value<QObject *>() : nullptr;
                 if (!model) {
                     auto *component = new QQmlComponent(v.engine(), page);
                     component->setData("import QtQuick\nimport Quivo\nItem { property alias model: m\n"
                                        " CatalogueTransferModel { id: m } }", QUrl());
                     QObject *holder = component->create();
                     holder->setParent(page);
                     model = holder->property("model").value<QObject *>();
                 }
                 QMetaObject::invokeMethod(model, "importFile", Q_ARG(QString, path));
             }
         }},
        {"catalogue_export_loading", "ProductListScreen", owner, {}, [](QQuickView &v) {
             if (QQuickItem *page = v.rootObject()->findChild<QQuickItem *>(QStringLiteral("ProductListScreen"))) {
                 QObject *bar = page->findChild<QObject *>(QStringLiteral("catalogueTransferBar"));
                 if (!bar) {
                     auto *component = new QQmlComponent(v.engine(), page);
                     component->setData("import QtQuick\nimport Quivo\nCatalogueTransferBar {\n"
                                        " anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }\n"
                                        " model: CatalogueTransferModel {} }", QUrl());
                     bar = component->beginCreate(qmlContext(page));
                     qobject_cast<QQuickItem *>(bar)->setParentItem(page);
                     component->completeCreate();
                 }
                 QMetaObject::invokeMethod(bar->property("model").value<QObject *>(), "exportCatalogue");
             }
         }, Shot::Hanging},
        // suppliers and purchase orders
        // cashiers, sales summary and platform console
        // profile, notifications, updates and app information
    };
    const QList<QSize> sizes = {{1280, 800}, {420, 860}};
    int written = 0;
    for (const QString theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        for (const QSize size : sizes) {
            for (const Shot &shot : shots) {
                if (!only.match(shot.name).hasMatch())
                    continue;
                QuietNativeServices services;
                auto prefs = std::make_unique<MemoryStore>();
                prefs->setValue("themeMode", theme);
                const Shot::Backend backend = shot.backend != Shot::Auto ? shot.backend
                                              : shot.prepare             ? Shot::Shop
                                                                         : Shot::Unreachable;
                prefs->setValue("api_server_base_url", backend == Shot::Shop      ? shop.url()
                                                       : backend == Shot::Hanging ? hanging.url()
                                                                                  : QStringLiteral("http://127.0.0.1:9"));
                auto credentials = std::make_unique<MemoryCredentialStore>();
                if (!shot.user.isEmpty()) {
                    credentials->m_values.insert("token", "screenshot-token");
                    prefs->setValue("userId", shot.user.value("_id").toString());
                    prefs->setValue("user", QString::fromUtf8(QJsonDocument(shot.user).toJson(QJsonDocument::Compact)));
                    prefs->setValue("isAuthenticated", true);
                }
                QQuickView view;
                view.resize(size);
                AppStartOptions options;
                options.window = &view;
                options.services = &services.registry;
                options.prefs = std::move(prefs);
                options.credentials = std::move(credentials);
                auto runtime = startApplication(std::move(options));
                if (!runtime) {
                    std::fprintf(stderr, "start failed\n");
                    return 1;
                }
                view.show();
                settle(100);
                runtime->state->auth(); // restore the session before routing
                settle(50);
                runtime->state->navigator()->replaceAll(shot.page, shot.properties);
                settle(700);
                if (shot.prepare) {
                    shot.prepare(view);
                    settle(900);
                }
                const QString file = QStringLiteral("%1/%2_%3_%4x%5.png")
                                         .arg(out, shot.name, theme).arg(size.width()).arg(size.height());
                if (!view.grabWindow().save(file)) {
                    std::fprintf(stderr, "could not write %s\n", qPrintable(file));
                    return 1;
                }
                ++written;
                runtime.reset();
                settle(20);
            }
        }
    }
    std::printf("%d screenshots in %s\n", written, qPrintable(out));
    return 0;
}
