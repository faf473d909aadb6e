// Renders every screen, light and dark, wide and narrow, into PNG files:
//   screenshots <output folder>     (run under Xvfb: xvfb-run -a -s "-screen 0 1600x1000x24")
#include "core/store/SaleQueue.h"
#include "AppState.h"
#include "core/shell/ConnectionStatus.h"
#include "core/shell/DialogHost.h"
#include "core/shell/UpdateDialogHost.h"
#include "core/platform/QuietPlatform.h"
#include "core/providers/AuthProvider.h"
#include "core/services/CredentialStore.h"
#include "core/services/KeyValueStore.h"
#include "core/shell/Navigator.h"
#include "FakeHttpServer.h"
#include "orders/OrdersScreenModel.h"
#include "pos/PosScreenModel.h"
#include "pos/CartProvider.h"
#include "printing/PrinterSettingsScreenModel.h"
#include "receipts/ReceiptPrinter.h"
#include "models/UpiLink.h"
#include "labels/Ean13.h"
#include "labels/ShelfLabels.h"
#include "labels/ThermalLabels.h"
#include "shifts/ZReportPrinter.h"
#include "core/models/ZReport.h"
#include <QJsonArray>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Scrolls a named Flickable to its foot, for what a screen shows below the fold.
void scrollToEnd(QQuickView &v, const char *flickable)
{
    settle(300); // the layout takes its height first
    if (QObject *f = v.rootObject()->findChild<QObject *>(QString::fromLatin1(flickable)))
        f->setProperty("contentY", std::max(0.0, f->property("contentHeight").toDouble() - f->property("height").toDouble()));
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

// Cashiers, the sales summary's two answers (nothing for a week) and the platform console.
void serveBackOffice(FakeHttpServer &server, const QJsonArray &orders)
{
    server.on("GET", "/api/auth/cashiers", FakeHttpServer::Response::json(200, R"([
        {"_id":"k1","name":"Kiran Rao","email":"kiran@demo.quivo","phone":"+91 98450 12345","isActive":true},
        {"_id":"k2","name":"Meena Pillai","email":"meena@demo.quivo","phone":"+91 98860 22331","isActive":true},
        {"_id":"k3","name":"Farhan Ali","email":"farhan@demo.quivo","isActive":false}])"));
    QJsonArray daily;
    for (int day = 0; day < 30; ++day)
        daily.append(QJsonObject{{"date", QDate(2026, 11, 15).addDays(day).toString(Qt::ISODate)},
                                 {"sales", 4200 + (day * 2971) % 9000}});
    const QByteArray summary = QJsonDocument(QJsonObject{
        {"summary", QJsonObject{{"totalSales", 247365.5}, {"totalOrders", 412}, {"averageOrderValue", 600.4}}},
        {"dailySales", daily}}).toJson(QJsonDocument::Compact);
    const QByteArray insights = QJsonDocument(QJsonObject{
        {"categorySales", QJsonObject{{"Staples", 98450}, {"Beverages", 61230}, {"Snacks", 40210}, {"Personal Care", 27480}, {"Dairy", 19995.5}}},
        {"paymentMethods", QJsonArray{QJsonObject{{"method", "cash"}, {"count", 268}, {"amount", 151240}},
                                      QJsonObject{{"method", "online"}, {"count", 131}, {"amount", 88120.5}},
                                      QJsonObject{{"method", "credit"}, {"count", 13}, {"amount", 8005}}}},
        {"recentOrders", orders}}).toJson(QJsonDocument::Compact);
    // The last seven days sold nothing: the empty report.
    const auto week = [](const FakeHttpServer::Request &r) {
        const QUrlQuery q(r.query);
        const QDateTime from = QDateTime::fromString(q.queryItemValue("startDate"), Qt::ISODateWithMs);
        const QDateTime to = QDateTime::fromString(q.queryItemValue("endDate"), Qt::ISODateWithMs);
        return from.daysTo(to) <= 7;
    };
    server.on("GET", "/api/analytics/sales/summary", [summary, week](const FakeHttpServer::Request &r) {
        return FakeHttpServer::Response::json(200, week(r) ? QByteArray(R"({"summary":{},"dailySales":[]})") : summary);
    });
    server.on("GET", "/api/analytics/sales/insights", [insights, week](const FakeHttpServer::Request &r) {
        return FakeHttpServer::Response::json(
            200, week(r) ? QByteArray(R"({"categorySales":[],"paymentMethods":[],"recentOrders":[]})") : insights);
    });
    server.on("GET", "/api/super-admin/stats", FakeHttpServer::Response::json(200, R"({"totalShops":1284,"totalCashiers":3417,
        "registrationStats":[{"month":"Jul","year":2026,"count":96},{"month":"Aug","year":2026,"count":121},
        {"month":"Sep","year":2026,"count":88},{"month":"Oct","year":2026,"count":143},{"month":"Nov","year":2026,"count":167},
        {"month":"Dec","year":2026,"count":74}]})"));
    const QStringList owners = {"Asha Traders", "Sri Balaji Stores", "Green Leaf Pharmacy", "Urban Threads", "Sharma Electronics",
                                "Annapurna Mess", "City Hardware", "Glow Beauty Studio", "Sporty Corner", "Nair General Store"};
    const QStringList types = {"Grocery", "General Store", "Pharmacy", "Fashion", "Electronics",
                               "Restaurant", "Hardware", "Beauty", "Sports", "General Store"};
    QJsonArray users;
    for (int i = 0; i < owners.size(); ++i)
        users.append(QJsonObject{{"_id", QString("a%1").arg(i)}, {"name", owners[i]}, {"shopType", types[i]},
                                 {"email", QString(owners[i]).toLower().remove(' ') + "@demo.quivo"},
                                 {"cashiersCount", 1 + i % 4}, {"productsCount", 180 + i * 137}, {"totalSales", 125000.5 + i * 48213},
                                 {"createdAt", QString("2026-%1-0%2T10:00:00.000Z").arg(7 + i % 5, 2, 10, QChar('0')).arg(1 + i % 9)}});
    server.on("GET", "/api/super-admin/admins", FakeHttpServer::Response::json(
        200, QJsonDocument(QJsonObject{{"users", users}, {"page", 1}, {"pages", 1}}).toJson(QJsonDocument::Compact)));
}

// Suppliers and a few purchase orders in each state.
void servePurchasing(FakeHttpServer &server)
{
    server.on("GET", "/api/supplier", FakeHttpServer::Response::json(200, R"([
        {"_id":"s1","name":"Sharma Traders","company":"Sharma Traders Pvt Ltd","phone":"+91 98450 11223","address":"12 Market Road, Pune"},
        {"_id":"s2","name":"Green Valley Foods","company":"Green Valley","phone":"+91 98860 44556","address":"Plot 7, APMC Yard, Nashik"},
        {"_id":"s3","name":"Kerala Spice Co","phone":"+91 94470 77889"}])"));
    const QByteArray orders = R"({"page":1,"totalPages":1,"totalCount":3,"purchaseOrders":[
        {"_id":"po3","order_no":"PO-00003","status":"pending","createdAt":"2026-12-12T09:30:00.000Z",
         "supplier":{"_id":"s1","name":"Sharma Traders","phone":"+91 98450 11223"},"total_items":2,"total_order_price":8450,
         "orderItems":[{"product_id":"p0","product_name":"Masala Tea 250g","unit_price":31.5,"ordered_qty":100,"received_qty":0,"total_price":3150},
                       {"product_id":"p4","product_name":"Basmati Rice 5kg","unit_price":530,"ordered_qty":10,"received_qty":0,"total_price":5300}]},
        {"_id":"po2","order_no":"PO-00002","status":"partial","createdAt":"2026-12-08T11:00:00.000Z",
         "supplier":{"_id":"s2","name":"Green Valley Foods"},"total_items":1,"total_order_price":2400,
         "orderItems":[{"product_id":"p6","product_name":"Sunflower Oil 1L","unit_price":120,"ordered_qty":20,"received_qty":12,"total_price":2400}]},
        {"_id":"po1","order_no":"PO-00001","status":"completed","createdAt":"2026-11-28T15:45:00.000Z",
         "supplier":{"_id":"s3","name":"Kerala Spice Co"},"total_items":1,"total_order_price":1800,
         "orderItems":[{"product_id":"p9","product_name":"Green Tea","unit_price":90,"ordered_qty":20,"received_qty":20,"total_price":1800}]}]})";
    server.on("GET", "/api/purchaseOrders", FakeHttpServer::Response::json(200, orders));
    const QJsonArray list = QJsonDocument::fromJson(orders).object().value("purchaseOrders").toArray();
    for (const QJsonValue &po : list)
        server.on("GET", "/api/purchaseOrders/" + po.toObject().value("_id").toString(),
                  FakeHttpServer::Response::json(200, QJsonDocument(po.toObject()).toJson(QJsonDocument::Compact)));
}

// A small shop for the till: a few categories, one product sold out, two held carts.
void serveDemoShop(FakeHttpServer &server)
{
    // Waiting sales sent again: one the backend refuses, the rest find it away.
    server.on("POST", "/api/orders", [](const FakeHttpServer::Request &r) {
        return r.header("Idempotency-Key") == "shot-refused"
            ? FakeHttpServer::Response::json(400, "{\"message\":\"Product \\\"Old soap\\\" is not in this shop's catalogue\"}")
            : FakeHttpServer::Response::json(503, "{\"message\":\"Service unavailable\"}");
    });
    // The notification feed and the newest published build.
    server.on("GET", "/api/notifications", FakeHttpServer::Response::json(200, R"([
        {"_id":"n1","type":"low_stock","title":"Low stock alert","message":"3 products are at or below their alert level",
         "isRead":false,"isActive":true,"productCount":3,"updatedAt":"2026-12-14T09:42:00Z","lastTriggeredAt":"2026-12-14T09:42:00Z",
         "summary":{"products":[{"_id":"p1","name":"Tata Tea Gold 500g","productCode":"P-1042","stock":3,"lowStockAlert":10},
                                {"_id":"p2","name":"Aashirvaad Atta 5kg","productCode":"P-1007","stock":2,"lowStockAlert":8},
                                {"_id":"p3","name":"Loose jaggery","stock":4,"lowStockAlert":5}]}},
        {"_id":"n2","type":"order_returned","title":"Order returned","message":"Order #9F31C2A4 was returned by Meena Shah",
         "isRead":true,"isActive":true,"updatedAt":"2026-12-13T17:05:00Z"},
        {"_id":"n3","type":"low_stock_old","title":"Low stock cleared","message":"Amul Butter 500g is back above its alert level",
         "isRead":true,"isActive":false,"updatedAt":"2026-12-10T11:20:00Z"}])"));
    server.on("GET", "/api/app-updates/latest", FakeHttpServer::Response::json(200,
        R"({"build":{"_id":"b42","version":"2.4.0","buildNumber":42,"platform":"windows","fileUrl":"/builds/quivo-2.4.0.exe"}})"));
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
    server.on("GET", "/api/categories", FakeHttpServer::Response::json(200, R"([{"_id":"k1","slug":"beverages","name":"Beverages"},
        {"_id":"k2","slug":"snacks","name":"Snacks"},{"_id":"k3","slug":"staples","name":"Staples"},
        {"_id":"k4","slug":"personal-care","name":"Personal Care"}])"));
    server.on("GET", "/api/products/next-code", FakeHttpServer::Response::json(200, R"({"nextProductCode":"110"})"));
    server.on("GET", "/api/customers", FakeHttpServer::Response::json(200, R"([{"_id":"c1","name":"Ravi Kumar","mobile":"+919876543210","creditBalance":150},{"_id":"c2","name":"Meena Shah","mobile":"+919812345678","gstin":"27AAPFU0939F1ZV","creditBalance":-420.5}])"));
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
        if (statuses[i] == "returned") { // a registered shop's return: its credit note
            o.insert("invoiceNo", "A/2026-27/00039");
            o.insert("creditNoteNo", "A-CN/26-27/0006");
        }
        if (i == 0) // paid three ways
            o.insert("payments", QJsonArray{QJsonObject{{"method", "Cash"}, {"amount", 159.16}, {"tendered", 200}, {"change", 40.84}},
                                            QJsonObject{{"method", "Online"}, {"amount", 100}, {"reference", "412345678901"}},
                                            QJsonObject{{"method", "Card"}, {"amount", 50}, {"reference", "SLIP 0042"}}});
        orders.append(o);
    }
    const QByteArray ordersJson = QJsonDocument(orders).toJson(QJsonDocument::Compact);
    server.on("GET", "/api/orders", FakeHttpServer::Response::json(200, ordersJson));
    server.on("GET", "/api/customers/c2/orders",
              FakeHttpServer::Response::json(200, QJsonDocument(QJsonArray{orders[1], orders[4]}).toJson(QJsonDocument::Compact)));
    server.on("GET", "/api/customers/c2/detail", FakeHttpServer::Response::json(200, R"({"customer":{"_id":"c2","name":"Meena Shah","mobile":"+919812345678","email":"meena@example.in","address":{"addressLine":"14 MG Road","city":"Pune"},"gstin":"27AAPFU0939F1ZV","creditBalance":-420.5},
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
    serveBackOffice(server, orders);
    servePurchasing(server);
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

// The same sale paid in part by cash (with change) and UPI, ₹25 left to pay later.
QJsonObject splitSaleWithDue()
{
    QJsonObject sale = kSale;
    sale.insert("paymentMethod", "Cash");
    sale.insert("payments", QJsonArray{QJsonObject{{"method", "Cash"}, {"amount", 120}, {"tendered", 200}, {"change", 80}},
                                       QJsonObject{{"method", "Online"}, {"amount", 80}, {"reference", "412345678901"}}});
    return sale;
}

// The checkout dialog's model, once the dialog is open.
QObject *checkoutModel(QQuickView &v)
{
    settle(400);
    QObject *dialog = v.rootObject()->findChild<QObject *>("posCheckoutDialog");
    return dialog ? dialog->property("model").value<QObject *>() : nullptr;
}

// The same sale from a registered shop: numbered, each line with its rate and HSN code.
QJsonObject taxSale()
{
    QJsonObject sale = kSale;
    sale.insert("invoiceNo", "A/2026-27/00042");
    sale.insert("orderItems", QJsonArray{QJsonObject{{"product", "p0"}, {"name", "Masala Tea 250g"}, {"qty", 2}, {"price", 40},
                                                     {"gstRate", 18}, {"hsnCode", "0902"}},
                                         QJsonObject{{"product", "p1"}, {"name", "Glucose Biscuits"}, {"qty", 1}, {"price", 111},
                                                     {"gstRate", 18}, {"hsnCode", "1905"}}});
    return sale;
}

// A cashier's shift at the till: running (with its figures so far) and closed short.
QJsonObject shiftJson(bool closed)
{
    const QDate today = QDate::currentDate();
    const auto at = [today](int h, int m) { return QDateTime(today, QTime(h, m)).toUTC().toString(Qt::ISODateWithMs); };
    QJsonObject shift = QJsonDocument::fromJson(R"json({"_id":"s1","till":"A","user":{"_id":"u2","name":"Kiran (cashier)"},
      "openingFloat":2000,"openingCount":{"500":2,"200":2,"100":3,"50":4,"c10":10},
      "entries":[{"_id":"e1","kind":"cash_in","amount":1000,"reason":"Change from the bank","by":"u2"},
                 {"_id":"e2","kind":"cash_out","amount":180,"reason":"Milk and tea for staff","by":"u2"},
                 {"_id":"e3","kind":"no_sale","amount":0,"reason":"","by":"u2"}],
      "report":{"sales":42,"salesTotal":18436.5,"returns":{"count":1,"amount":240},"discounts":312,
        "byMethod":{"Cash":9850.5,"Online":6420,"Card":2166},"cashTaken":11200,"changeGiven":1350,"cashIn":1000,
        "cashOut":180,"cashRefunded":0,"noSales":1,"expectedCash":12670.5,"countedCash":null,"difference":null,
        "taxByRate":[{"rate":0,"taxable":2310,"tax":0},{"rate":5,"taxable":9620,"tax":481},{"rate":18,"taxable":5480,"tax":986.4}]}})json")
                            .object();
    shift.insert("status", closed ? "closed" : "open");
    shift.insert("openedAt", at(9, 2));
    QJsonArray entries = shift.value("entries").toArray();
    for (int i = 0; i < entries.size(); ++i) {
        QJsonObject e = entries[i].toObject();
        e.insert("at", at(10 + 2 * i, 15));
        entries[i] = e;
    }
    shift.insert("entries", entries);
    QJsonObject report = shift.value("report").toObject();
    report.insert("from", at(9, 2));
    report.insert("to", at(closed ? 21 : 16, 40));
    if (closed) {
        shift.insert("closedAt", at(21, 40));
        shift.insert("countedCount", QJsonObject{{"500", 18}, {"200", 8}, {"100", 16}, {"50", 6}, {"20", 4}, {"10", 3}, {"c5", 4}, {"c2", 3}});
        shift.insert("countedCash", 12636);
        shift.insert("closedBy", QJsonObject{{"_id", "u2"}, {"name", "Kiran (cashier)"}});
        report.insert("countedCash", 12636);
        report.insert("difference", -34.5);
    }
    shift.insert("report", report);
    return shift;
}

void serveShifts(FakeHttpServer &server)
{
    server.on("GET", "/api/shifts/current", FakeHttpServer::Response::json(200, QJsonDocument(shiftJson(false)).toJson()));
    server.on("GET", "/api/shifts/s1", FakeHttpServer::Response::json(200, QJsonDocument(shiftJson(false)).toJson()));
    QJsonArray list;
    const char *names[] = {"Asha Traders", "Kiran (cashier)", "Meena (cashier)"};
    const double differences[] = {0, -34.5, 20};
    for (int day = 0; day < 3; ++day) {
        for (int who = 0; who < 3; ++who) {
            QJsonObject s = shiftJson(day > 0 || who > 0);
            s.insert("_id", QStringLiteral("s%1%2").arg(day).arg(who));
            s.insert("till", QString(QChar('A' + who)));
            s.insert("user", QJsonObject{{"_id", QStringLiteral("u%1").arg(who + 1)}, {"name", names[who]}});
            const auto shift = [day](const QString &iso) {
                return QDateTime::fromString(iso, Qt::ISODateWithMs).addDays(-day).toString(Qt::ISODateWithMs);
            };
            s.insert("openedAt", shift(s.value("openedAt").toString()));
            if (s.value("status") == "closed") {
                s.insert("closedAt", shift(s.value("closedAt").toString()));
                QJsonObject r = s.value("report").toObject();
                r.insert("difference", differences[(who + day) % 3]);
                s.insert("report", r);
            }
            list.append(s);
        }
    }
    server.on("GET", "/api/shifts", FakeHttpServer::Response::json(200, QJsonDocument(list).toJson()));
}

// That invoice returned: its credit note.
QJsonObject returnedTaxSale()
{
    QJsonObject sale = taxSale();
    sale.insert("status", "returned");
    sale.insert("creditNoteNo", "A-CN/26-27/0007");
    sale.insert("returnedAt", "2026-12-16T11:20:00.000Z");
    return sale;
}

const QVariantMap kTea{{"_id", "p0"}, {"name", "Masala Tea 250g"}, {"price", 40}, {"costPrice", 31.5}, {"stock", 4},
                       {"category", "Beverages"}, {"gstRate", 18}, {"productCode", "P-100"}, {"sku", "8901234567001"},
                       {"sale_unit", "Piece (pc)"}, {"lowStockAlert", 10}, {"hsnCode", "0902"},
                       {"description", "Strong Assam tea blended with cardamom, ginger and cloves. 250 g pack."}};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    // Optional second argument: only the shots whose name matches this pattern.
    const QRegularExpression only(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    QDir().mkpath(out);

    const QJsonObject owner{{"_id", "u1"}, {"name", "Asha Traders"}, {"email", "owner@demo.quivo"},
                            {"role", "admin"}, {"shopType", "Grocery"}};
    QJsonObject registered = owner;
    for (const auto &[key, value] : {std::pair{"shopLegalName", "Asha Traders Pvt Ltd"},
                                     std::pair{"shopAddress", "14 Gandhi Bazaar Main Road\nBasavanagudi, Bengaluru 560004"},
                                     std::pair{"shopState", "29"}, std::pair{"gstin", "29AAGCB7383J1Z4"}})
        registered.insert(key, value);
    const QJsonObject cashier{{"_id", "u2"}, {"name", "Kiran (cashier)"}, {"email", "kiran@demo.quivo"}, {"role", "cashier"}};
    QJsonObject registeredOwner = owner;
    registeredOwner.insert("shopLegalName", "Asha Traders Private Limited");
    registeredOwner.insert("shopAddress", "12, 4th Cross, Malleshwaram, Bengaluru 560003");
    registeredOwner.insert("shopState", "29");
    registeredOwner.insert("gstin", "29AAGCB7383J1Z4");
    registeredOwner.insert("upiId", "ashatraders@okaxis");
    registeredOwner.insert("upiPayeeName", "Asha Traders");
    QJsonObject upiOwner = owner;
    upiOwner.insert("upiId", "ashatraders@okaxis");
    upiOwner.insert("upiPayeeName", "Asha Traders");
    QJsonObject ownersCashier = cashier;
    for (const char *key : {"shopLegalName", "shopAddress", "shopState", "gstin"})
        ownersCashier.insert(QLatin1String(key), registeredOwner.value(QLatin1String(key)));
    const QJsonObject operatorUser{{"_id", "u9"}, {"name", "Platform Operator"}, {"email", "platform@demo.quivo"},
                                   {"role", "super_admin"}};
    FakeHttpServer shop;
    serveDemoShop(shop);
    serveShifts(shop);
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
    // Scrolls a page's Flickable so that the named item stands near the top (to the end
    // without a name): what lies below the first screenful.
    const auto scrollTo = [onPage](const char *page, const char *flickName, const char *itemName) {
        return [onPage, page, flickName, itemName](QQuickView &v) {
            onPage(v, page, [&](QObject *screen) {
                auto *flick = screen->findChild<QQuickItem *>(QString::fromLatin1(flickName));
                if (!flick)
                    return;
                auto *content = flick->property("contentItem").value<QQuickItem *>();
                const double most = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
                double y = most;
                auto *target = *itemName ? screen->findChild<QQuickItem *>(QString::fromLatin1(itemName)) : nullptr;
                if (target && content)
                    y = std::clamp(target->mapToItem(content, QPointF()).y() - 72, 0.0, most);
                flick->setProperty("contentY", y);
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
    // The dashboard's second tab, optionally with another period chosen.
    const auto summaryTab = [](const char *period = nullptr) {
        return [period](QQuickView &v) {
            if (QObject *tabs = v.rootObject()->findChild<QObject *>("dashboardTabs"))
                tabs->setProperty("currentIndex", 1);
            if (!period)
                return;
            settle(300);
            if (QObject *summary = v.rootObject()->findChild<QObject *>("salesSummary"))
                QMetaObject::invokeMethod(summary->property("model").value<QObject *>(), "setPeriod",
                                          Q_ARG(QString, QString::fromLatin1(period)));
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
        // Three ways: cash, then UPI with its QR code for exactly its amount, then a card slip.
        {"pos_checkout_split", "PosScreen", upiOwner, {}, [](QQuickView &v) {
             fillCart(v);
             till(v)->checkout();
             if (QObject *m = checkoutModel(v)) {
                 QMetaObject::invokeMethod(m, "setLineAmount", Q_ARG(int, 0), Q_ARG(QString, "200"));
                 int upi = -1;
                 QMetaObject::invokeMethod(m, "addLine", Q_RETURN_ARG(int, upi));
                 QMetaObject::invokeMethod(m, "setLineAmount", Q_ARG(int, upi), Q_ARG(QString, "150"));
                 int card = -1;
                 QMetaObject::invokeMethod(m, "addLine", Q_RETURN_ARG(int, card));
                 QMetaObject::invokeMethod(m, "setLineReference", Q_ARG(int, card), Q_ARG(QString, "SLIP 0042"));
                 m->setProperty("currentLine", upi);
             }
         }},
        {"pos_checkout_split_end", "PosScreen", upiOwner, {}, [](QQuickView &v) {
             fillCart(v);
             till(v)->checkout();
             if (QObject *m = checkoutModel(v)) {
                 QMetaObject::invokeMethod(m, "setLineAmount", Q_ARG(int, 0), Q_ARG(QString, "200"));
                 int upi = -1;
                 QMetaObject::invokeMethod(m, "addLine", Q_RETURN_ARG(int, upi));
                 QMetaObject::invokeMethod(m, "setLineAmount", Q_ARG(int, upi), Q_ARG(QString, "150"));
                 m->setProperty("currentLine", upi);
             }
             scrollToEnd(v, "checkoutFlick");
         }},
        // A walk-in hands over a ₹500 note: the change to give back.
        {"pos_checkout_change", "PosScreen", owner, {}, [](QQuickView &v) {
             fillCart(v);
             till(v)->checkout();
             if (QObject *m = checkoutModel(v))
                 QMetaObject::invokeMethod(m, "setLineAmount", Q_ARG(int, 0), Q_ARG(QString, "500"));
         }},
        {"pos_receipt_due", "PosScreen", upiOwner, {}, [](QQuickView &v) {
             till(v)->receiptFlow(splitSaleWithDue());
             scrollToEnd(v, "receiptFlick");
         }},
        {"pos_tax_invoice", "PosScreen", registered, {}, [](QQuickView &v) { till(v)->receiptFlow(taxSale()); }},
        // A sale kept on this computer while the server is away: its receipt says so, the
        // banner counts what waits.
        {"pos_receipt_pending", "PosScreen", owner, {}, [](QQuickView &v) {
             if (AppState *state = AppState::forEngine(v.engine())) {
                 state->connection()->setNetworkOnline(false);
                 state->connection()->setWaitingSales({3, 3, 0, false});
             }
             QJsonObject sale = kSale;
             sale.remove("_id");
             till(v)->receiptFlow(sale, {}, {}, true);
         }},
        {"pos_offline_checkout", "PosScreen", owner, {}, [](QQuickView &v) {
             if (AppState *state = AppState::forEngine(v.engine())) {
                 state->connection()->setNetworkOnline(false);
                 state->connection()->setWaitingSales({2, 2, 0, false});
             }
             fillCart(v);
             till(v)->checkout();
         }},
        {"pos_held_orders", "PosScreen", owner, {}, [](QQuickView &v) { till(v)->heldOrders(); }},
        // a thermal printer that is off (nothing listens on port 9): the receipt says why
        {"pos_receipt_not_printed", "PosScreen", owner, {}, [](QQuickView &v) {
             AppState *state = AppState::forEngine(v.engine());
             KeyValueStore *prefs = state->dependencies().prefs;
             prefs->setValue("pos/printerKind", "network");
             prefs->setValue("pos/networkPrinter", "127.0.0.1:9");
             prefs->setValue("pos/cashDrawer", true);
             state->navigator()->replaceAll("PosScreen");
             settle(700);
             till(v)->receiptFlow(kSale);
         }},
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
        {"order_detail_credit_note", "OrdersListScreen", registered, {}, call("OrdersListScreen", "openOrder", 3)},
        {"order_credit_note", "OrdersListScreen", registered, {}, [](QQuickView &v) {
             auto *screen = v.rootObject()->findChild<QObject *>(QStringLiteral("OrdersListScreen"));
             if (auto *m = screen ? screen->property("model").value<OrdersScreenModel *>() : nullptr)
                 m->creditNoteFlow(returnedTaxSale());
         }},
        {"order_filters", "OrdersListScreen", owner, {}, [onPage](QQuickView &v) {
             onPage(v, "OrdersListScreen", [](QObject *screen) {
                 if (QObject *sheet = screen->findChild<QObject *>("orderFilterSheet")) {
                     sheet->setProperty("visible", true);
                 }
             });
         }},
        // The month's GSTR-1 files: the month chosen, then written (the demo's sales kept no rates).
        {"orders_gstr1", "OrdersListScreen", registered, {}, [onPage](QQuickView &v) {
             onPage(v, "OrdersListScreen", [](QObject *screen) {
                 if (QObject *sheet = screen->findChild<QObject *>("gstr1Sheet"))
                     QMetaObject::invokeMethod(sheet, "open");
             });
         }},
        {"orders_gstr1_written", "OrdersListScreen", registered, {}, [onPage](QQuickView &v) {
             onPage(v, "OrdersListScreen", [](QObject *screen) {
                 if (QObject *sheet = screen->findChild<QObject *>("gstr1Sheet")) {
                     QMetaObject::invokeMethod(sheet, "open");
                     QMetaObject::invokeMethod(sheet->property("model").value<QObject *>(), "write");
                 }
             });
         }},
        // products and catalogue
        {"products", "ProductListScreen", owner, {}, none},
        {"products_loading", "ProductListScreen", owner, {}, none, Shot::Hanging},
        {"products_empty", "ProductListScreen", owner, {}},
        // Choosing products for shelf labels, and the label dialog over the list.
        {"products_labels", "ProductListScreen", owner, {}, [onPage](QQuickView &v) {
             onPage(v, "ProductListScreen", [](QObject *screen) {
                 QObject *model = screen->property("model").value<QObject *>();
                 for (int card : {0, 2, 3})
                     QMetaObject::invokeMethod(model, "toggleCard", Q_ARG(int, card));
             });
         }},
        {"label_dialog", "ProductListScreen", owner, {}, [onPage](QQuickView &v) {
             onPage(v, "ProductListScreen", [](QObject *screen) {
                 QObject *model = screen->property("model").value<QObject *>();
                 for (int card : {0, 1, 2})
                     QMetaObject::invokeMethod(model, "toggleCard", Q_ARG(int, card));
                 QMetaObject::invokeMethod(model, "printLabels");
             });
         }},
        {"product_detail", "ProductDetailScreen", owner, {{"product", kTea}}, none},
        {"product_detail_cards", "ProductDetailScreen", owner, {{"product", kTea}},
         scrollTo("ProductDetailScreen", "productDetailFlick", "")},
        {"product_add", "AddProductScreen", owner, {}, none},
        {"product_edit", "AddProductScreen", owner, {{"product", kTea}}, none},
        {"product_edit_pricing", "AddProductScreen", owner, {{"product", kTea}},
         scrollTo("AddProductScreen", "productEditorFlick", "priceField")},
        {"product_add_checked", "AddProductScreen", owner, {}, call("AddProductScreen", "save")},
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
        {"suppliers", "SupplierListScreen", owner, {}, none},
        {"suppliers_loading", "SupplierListScreen", owner, {}, none, Shot::Hanging},
        {"suppliers_unreachable", "SupplierListScreen", owner, {}},
        {"supplier_editor", "SupplierListScreen", owner, {}, call("SupplierListScreen", "editSupplier", 0)},
        {"purchase_orders", "PurchaseOrderListScreen", owner, {}, none},
        {"purchase_orders_loading", "PurchaseOrderListScreen", owner, {}, none, Shot::Hanging},
        {"purchase_orders_failed", "PurchaseOrderListScreen", owner, {}},
        {"purchase_order_new", "CreatePurchaseOrderScreen", owner, {}, none},
        {"purchase_order_detail", "PurchaseOrderDetailScreen", owner, {{"orderId", "po3"}}, none},
        {"purchase_order_receive", "PurchaseOrderDetailScreen", owner, {{"orderId", "po2"}}, call("PurchaseOrderDetailScreen", "receiveItems")},
        // cashiers, sales summary and platform console
        // The day-end close: opening with the float counted, the running shift, the close, the
        // owner's list and a Z report.
        {"shift_open", "ShiftScreen", cashier, {}, [&shop, onPage](QQuickView &v) {
             shop.on("GET", "/api/shifts/current", FakeHttpServer::Response::json(404, R"({"message":"No open shift"})"));
             onPage(v, "ShiftScreen", [](QObject *screen) {
                 QObject *model = screen->property("model").value<QObject *>();
                 QMetaObject::invokeMethod(model, "start");
                 settle(300);
                 auto *counter = model->property("counter").value<QObject *>();
                 for (const auto &[key, n] : {std::pair{"500", "2"}, std::pair{"200", "2"}, std::pair{"100", "5"},
                                              std::pair{"50", "4"}, std::pair{"c10", "10"}})
                     QMetaObject::invokeMethod(counter, "setPieces", Q_ARG(QString, key), Q_ARG(QString, n));
             });
             settle(300);
             serveShifts(shop);
         }},
        {"shift_running", "ShiftScreen", cashier, {}, none},
        {"shift_close", "ShiftScreen", cashier, {}, [onPage](QQuickView &v) {
             onPage(v, "ShiftScreen", [](QObject *screen) {
                 QObject *model = screen->property("model").value<QObject *>();
                 QMetaObject::invokeMethod(model, "startClose");
                 settle(300);
                 auto *counter = model->property("counter").value<QObject *>();
                 for (const auto &[key, n] : {std::pair{"500", "18"}, std::pair{"200", "8"}, std::pair{"100", "16"},
                                              std::pair{"50", "6"}, std::pair{"20", "4"}, std::pair{"10", "3"},
                                              std::pair{"c5", "4"}, std::pair{"c2", "3"}})
                     QMetaObject::invokeMethod(counter, "setPieces", Q_ARG(QString, key), Q_ARG(QString, n));
             });
         }},
        {"shift_list", "ShiftListScreen", owner, {}, none},
        {"shift_report", "ShiftReportScreen", owner, {{"shift", shiftJson(true).toVariantMap()}}, none},
        {"cashiers", "CashierManagementScreen", owner, {}, none},
        {"cashiers_loading", "CashierManagementScreen", owner, {}, none, Shot::Hanging},
        {"cashiers_unreachable", "CashierManagementScreen", owner, {}},
        {"cashiers_as_cashier", "CashierManagementScreen", cashier, {}, none},
        {"cashier_form", "CashierManagementScreen", owner, {}, call("CashierManagementScreen", "addCashier")},
        {"cashier_edit", "CashierManagementScreen", owner, {}, call("CashierManagementScreen", "editCashier", 0)},
        {"cashier_password", "CashierManagementScreen", owner, {}, call("CashierManagementScreen", "changePassword", 1)},
        {"console_full", "AppHomeScreen", operatorUser, {}, none},
        {"console_loading", "AppHomeScreen", operatorUser, {}, none, Shot::Hanging},
        {"console_directory", "AppHomeScreen", operatorUser, {}, call("SuperAdminDashboardScreen", "select", 1)},
        {"console_owner_details", "AppHomeScreen", operatorUser, {}, [onPage](QQuickView &v) {
             onPage(v, "SuperAdminDashboardScreen", [](QObject *screen) {
                 QMetaObject::invokeMethod(screen->property("model").value<QObject *>(), "select", Q_ARG(int, 1));
                 QMetaObject::invokeMethod(screen, "showDetails", Q_ARG(QVariant, 2));
             });
         }},
        {"console_menu", "AppHomeScreen", operatorUser, {}, [](QQuickView &v) {
             if (auto *button = v.rootObject()->findChild<QObject *>("consoleMenuButton"))
                 QMetaObject::invokeMethod(button, "clicked");
         }},
        {"summary_full", "AppHomeScreen", owner, {}, summaryTab()},
        {"summary_loading", "AppHomeScreen", owner, {}, summaryTab(), Shot::Hanging},
        {"summary_failed", "AppHomeScreen", owner, {}, summaryTab(), Shot::Unreachable},
        {"summary_empty", "AppHomeScreen", owner, {}, summaryTab("7")},
        // profile, notifications, updates and app information
        {"profile", "ProfileScreen", owner, {}, none},
        {"profile_cashier", "ProfileScreen", cashier, {}, none},
        {"profile_theme_sheet", "ProfileScreen", owner, {}, call("ProfileScreen", "chooseTheme")},
        {"profile_till_settings", "ProfileScreen", registered, {}, call("ProfileScreen", "openTillSettings")},
        {"profile_till_settings_cashier", "ProfileScreen", cashier, {}, call("ProfileScreen", "openTillSettings")},
        {"profile_logout", "ProfileScreen", owner, {}, call("ProfileScreen", "logout")},
        {"profile_edit", "EditProfileScreen", owner, {}, none},
        {"printer_settings", "PrinterSettingsScreen", owner, {}, none},
        {"printer_settings_thermal", "PrinterSettingsScreen", owner, {}, [onPage](QQuickView &v) {
             onPage(v, "PrinterSettingsScreen", [](QObject *screen) {
                 QObject *m = screen->property("model").value<QObject *>();
                 m->setProperty("kindIndex", 1);
                 m->setProperty("target", "192.168.1.50:9100");
                 m->setProperty("widthIndex", 0);
                 m->setProperty("rupeeInCodePage", true);
                 m->setProperty("codePageText", "61");
                 m->setProperty("rupeeByteText", "0xA5");
                 m->setProperty("cashDrawer", true);
             });
         }},
        {"printer_settings_checked", "PrinterSettingsScreen", owner, {}, [onPage](QQuickView &v) {
             onPage(v, "PrinterSettingsScreen", [](QObject *screen) {
                 QObject *m = screen->property("model").value<QObject *>();
                 m->setProperty("kindIndex", 1);
                 m->setProperty("target", "http://192.168.1.50");
                 m->setProperty("widthIndex", 2);
                 m->setProperty("columnsText", "200");
                 QMetaObject::invokeMethod(m, "save");
             });
         }},
        {"printer_settings_installed", "PrinterSettingsScreen", owner, {}, [onPage](QQuickView &v) {
             onPage(v, "PrinterSettingsScreen", [](QObject *screen) {
                 auto *m = screen->property("model").value<PrinterSettingsScreenModel *>();
                 m->setPrinterLister([] { return QStringList{"EPSON TM-T82 Receipt", "Office LaserJet A4"}; });
                 m->chooseInstalled(0);
             });
         }},
        {"printer_settings_cashier", "PrinterSettingsScreen", cashier, {}, none},
        {"profile_edit_checked", "EditProfileScreen", owner, {}, [onPage](QQuickView &v) {
             onPage(v, "EditProfileScreen", [](QObject *screen) {
                 QObject *model = screen->property("model").value<QObject *>();
                 model->setProperty("name", QString());
                 model->setProperty("email", QStringLiteral("asha@demo"));
                 QMetaObject::invokeMethod(model, "validate");
             });
         }},
        // The shop's details at the foot of the editor: a mistyped GSTIN checked, and a
        // cashier's read-only view of the owner's.
        {"profile_edit_shop", "EditProfileScreen", registeredOwner, {}, [onPage](QQuickView &v) {
             onPage(v, "EditProfileScreen", [](QObject *screen) {
                 QObject *model = screen->property("model").value<QObject *>();
                 model->setProperty("gstin", QStringLiteral("29AAGCB7383J1Z5"));
                 model->setProperty("upiId", QStringLiteral("asha traders@okaxis"));
                 QMetaObject::invokeMethod(model, "validate");
             });
             scrollToEnd(v, "profileEditFlick");
         }},
        {"profile_edit_shop_cashier", "EditProfileScreen", ownersCashier, {}, [](QQuickView &v) {
             scrollToEnd(v, "profileEditFlick");
         }},
        {"notifications", "NotificationScreen", owner, {}, none},
        {"notifications_loading", "NotificationScreen", owner, {}, none, Shot::Hanging},
        {"notifications_empty", "NotificationScreen", owner, {}},
        {"appinfo", "AppInfoScreen", owner, {}, none},
        {"appinfo_loading", "AppInfoScreen", owner, {}, none, Shot::Hanging},
        {"appinfo_unreachable", "AppInfoScreen", owner, {}},
        {"update_offer", "AppInfoScreen", owner, {}, [](QQuickView &v) {
             if (AppState *state = AppState::forEngine(v.engine()))
                 state->dialogs()->open("updateOffer", {{"title", "New Version Available"},
                     {"message", "Version 2.4.0+42 is available."}, {"question", "Do you want to download it now?"},
                     {"notes", "Faster till search, GST summary on receipts and a quieter low-stock alert."}});
         }},
        {"update_progress", "AppInfoScreen", owner, {}, [](QQuickView &v) {
             if (AppState *state = AppState::forEngine(v.engine())) {
                 auto *progress = new UpdateProgress(state);
                 progress->set(DownloadProgress{27 * 1024 * 1024 + 300 * 1024, 64 * 1024 * 1024});
                 state->dialogs()->open("updateProgress", {{"title", "Downloading Update"},
                                                           {"progress", QVariant::fromValue<QObject *>(progress)}});
             }
         }},
        {"update_failed", "AppInfoScreen", owner, {}, [](QQuickView &v) {
             if (AppState *state = AppState::forEngine(v.engine()))
                 state->dialogs()->open("updateFailed", {{"title", "Update Failed"},
                     {"message", "Download failed: Exception: Failed to download update: 404"}});
         }},
        {"offline_banner", "ProfileScreen", owner, {}, [](QQuickView &v) {
             if (AppState *state = AppState::forEngine(v.engine()))
                 state->connection()->setNetworkOnline(false);
         }},
        {"offline_sales_waiting", "DashboardScreen", owner, {}, [](QQuickView &v) {
             if (AppState *state = AppState::forEngine(v.engine())) {
                 state->connection()->recordRequest(false);
                 state->connection()->setWaitingSales({4, 4, 0, false});
             }
         }},
        {"sending_waiting_sales", "DashboardScreen", owner, {}, [](QQuickView &v) {
             if (AppState *state = AppState::forEngine(v.engine()))
                 state->connection()->setWaitingSales({4, 3, 0, true});
         }},
        // One refused by the backend, two still waiting for it.
        {"waiting_sales", "WaitingSalesScreen", owner, {}, [](QQuickView &v) {
             AppState *state = AppState::forEngine(v.engine());
             if (!state || !state->saleQueue()->isOpen())
                 return;
             const QDateTime at = QDateTime::currentDateTime().addSecs(-3600);
             const auto body = [](const char *product, double price, int qty, const char *name) {
                 return OrderedJson()
                     .add("orderItems", QList<OrderedJson>{OrderedJson().add("name", name).add("qty", qty).add("price", price).add("product", product)})
                     .add("totalPrice", price * qty)
                     .add("customerInfo", OrderedJson().add("name", name == QLatin1String("Old soap") ? "Ravi Kumar" : "Customer"));
             };
             SaleQueue *queue = state->saleQueue();
             queue->enqueue({QueuedSale::Kind::Sale, "shot-refused", {}, body("p9", 35, 2, "Old soap"), {}, at});
             queue->enqueue({QueuedSale::Kind::Sale, "shot-waiting-1", {}, body("p0", 40, 3, "Masala Tea 250g"), {}, at.addSecs(240)});
             queue->enqueue({QueuedSale::Kind::Hold, "shot-waiting-2", {}, body("p1", 111, 1, "Glucose Biscuits"), {}, at.addSecs(600)});
             queue->sendAll();
             settle(300);
         }},
        {"offline_server_down", "NotificationScreen", owner, {}, [](QQuickView &v) {
             if (AppState *state = AppState::forEngine(v.engine()))
                 state->connection()->recordRequest(false);
         }},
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
    // The tax invoice as it prints: on the roll and on A4.
    const SaleReceipt::Receipt invoice = SaleReceipt::Receipt::of(taxSale(), QDateTime::currentDateTime())
                                             .withTaxInvoice(TaxInvoice::of(taxSale(), TaxInvoice::Seller::fromUser(registered)));
    for (const auto &[paper, name] : {std::pair{ReceiptPrinter::Paper::Roll80mm, "80mm"}, std::pair{ReceiptPrinter::Paper::A4, "A4"}}) {
        const QString file = QStringLiteral("%1/tax_invoice_%2.pdf").arg(out, QLatin1String(name));
        if (const QString error = ReceiptPrinter::printToPdf(invoice, paper, file); !error.isEmpty()) {
            std::fprintf(stderr, "could not write %s: %s\n", qPrintable(file), qPrintable(error));
            return 1;
        }
    }
    // The credit note of its return, printed the same way.
    const auto note = TaxInvoice::creditNote(returnedTaxSale(), TaxInvoice::Seller::fromUser(registered));
    const SaleReceipt::Receipt credit = SaleReceipt::Receipt::creditNote(returnedTaxSale(), *note, QDateTime::currentDateTime());
    for (const auto &[paper, name] : {std::pair{ReceiptPrinter::Paper::Roll80mm, "80mm"}, std::pair{ReceiptPrinter::Paper::A4, "A4"}}) {
        const QString file = QStringLiteral("%1/credit_note_%2.pdf").arg(out, QLatin1String(name));
        if (const QString error = ReceiptPrinter::printToPdf(credit, paper, file); !error.isEmpty()) {
            std::fprintf(stderr, "could not write %s: %s\n", qPrintable(file), qPrintable(error));
            return 1;
        }
    }
    // The Z report of a closed shift, as it prints.
    const auto closedShift = ShiftRecord::fromJson(shiftJson(true));
    const ZReport z = ZReport::of(*closedShift, QStringLiteral("Asha Traders Pvt Ltd"));
    for (const auto &[paper, name] : {std::pair{ZReportPrinter::Paper::Roll80mm, "80mm"}, std::pair{ZReportPrinter::Paper::A4, "A4"}}) {
        const QString file = QStringLiteral("%1/z_report_%2.pdf").arg(out, QLatin1String(name));
        if (const QString error = ZReportPrinter::printToPdf(z, paper, file); !error.isEmpty()) {
            std::fprintf(stderr, "could not write %s: %s\n", qPrintable(file), qPrintable(error));
            return 1;
        }
    }
    // A bill paid in parts with money due, as it prints: each line, and the UPI code for the due.
    ShopDetails upiShop;
    upiShop.upiId = QStringLiteral("ashatraders@okaxis");
    upiShop.upiPayeeName = QStringLiteral("Asha Traders");
    const SaleReceipt::Receipt due = SaleReceipt::Receipt::of(splitSaleWithDue(), QDateTime::currentDateTime())
                                         .withUpiLink(UpiLink::forReceipt(upiShop, splitSaleWithDue()));
    for (const auto &[paper, name, dpi] : {std::tuple{ReceiptPrinter::Paper::Roll80mm, "80mm", 203}, std::tuple{ReceiptPrinter::Paper::A4, "A4", 110}}) {
        const QString file = QStringLiteral("%1/receipt_due_%2.png").arg(out, QLatin1String(name));
        if (!ReceiptPrinter::toImage(due, paper, dpi).save(file)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            return 1;
        }
    }
    // Label sheets as they print (the edges drawn, as on a preview on plain paper).
    const QList<ShelfLabels::Content> labels{
        {QStringLiteral("Masala Tea 250g"), QStringLiteral("₹40.00"), QStringLiteral("8901234567001")},
        {QStringLiteral("Basmati Rice Premium Aged 5 kg Family Pack"), QStringLiteral("₹1,299.00"), QStringLiteral("8901030865275")},
        {QStringLiteral("Cardamom Tea 250g"), QStringLiteral("₹95.00"), QStringLiteral("TEA-CARD-250")},
        {QStringLiteral("Coconut Oil 500ml"), QStringLiteral("₹180.00"), Ean13::inStoreCode(1)},
        {QStringLiteral("Paneer 200g"), QStringLiteral("₹90.00"), QStringLiteral("8901234567002")},
        {QStringLiteral("Glucose Biscuits"), QStringLiteral("₹20.00"), QString()},
        {QStringLiteral("Ghee 1L"), QStringLiteral("₹620.00"), QStringLiteral("SUPPLIER-ITEM-0000123456-XL")},
        {QStringLiteral("Rusk Toast"), QStringLiteral("₹35.00"), QStringLiteral("5901234123457")},
    };
    for (const char *id : {"L7160", "3474", "L7654", "L7651"}) {
        ShelfLabels::Run run{*LabelSheet::byId(QLatin1String(id)), labels, 1, true};
        const QString file = QStringLiteral("%1/label_sheet_%2.png").arg(out, QLatin1String(id));
        if (!ShelfLabels::pageImage(run, 0, 300).save(file)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            return 1;
        }
    }
    // The barcode images a 58 mm thermal printer is sent for labels, one dot a pixel.
    {
        const QImage ean = ThermalLabels::barcodeImage(QStringLiteral("8901030865275"), 384);
        const QImage code128 = ThermalLabels::barcodeImage(QStringLiteral("TEA-CARD-250"), 384);
        QImage strip(384, ean.height() + code128.height() + 24, QImage::Format_RGB32);
        strip.fill(Qt::white);
        QPainter p(&strip);
        p.drawImage(0, 0, ean);
        p.drawImage(0, ean.height() + 24, code128);
        p.end();
        const QString file = QStringLiteral("%1/label_thermal_58mm.png").arg(out);
        if (!strip.save(file)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            return 1;
        }
    }
    std::printf("%d screenshots, the tax invoice, credit note and Z report PDFs, the receipts with money due and the label sheets in %s\n", written, qPrintable(out));
    return 0;
}
