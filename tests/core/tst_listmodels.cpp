#include <QtTest>
#include "TestSupport.h"
#include "lists/CartLinesModel.h"
#include "lists/CategoryStripModel.h"
#include "lists/CustomerListModel.h"
#include "lists/NotificationListModel.h"
#include "lists/OrderListModel.h"
#include "lists/ProductListModel.h"
#include "lists/PurchaseOrderListModel.h"
#include "lists/SupplierListModel.h"
#include "lists/TillGridModel.h"
#include "lists/TillLayout.h"
#include "lists/TillRowsModel.h"
#include "providers/CartProvider.h"
#include "providers/CustomerProvider.h"
#include "providers/NotificationProvider.h"
#include "providers/OrderProvider.h"
#include "providers/PosController.h"
#include "providers/ProductProvider.h"
#include "providers/PurchaseOrderProvider.h"
#include "providers/SupplierProvider.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <ctime>

using Response = FakeHttpServer::Response;
using Request = FakeHttpServer::Request;

namespace {

// What a model told its views, in order: "insert 3-4", "remove 0-1", "move 5-5>0",
// "change 2-2", "reset".
class ChangeLog : public QObject {
public:
    explicit ChangeLog(QAbstractItemModel *model)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int a, int b) { m_events << QStringLiteral("insert %1-%2").arg(a).arg(b); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int a, int b) { m_events << QStringLiteral("remove %1-%2").arg(a).arg(b); });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int a, int b, const QModelIndex &, int to) {
                    m_events << QStringLiteral("move %1-%2>%3").arg(a).arg(b).arg(to);
                });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &a, const QModelIndex &b) {
            m_events << QStringLiteral("change %1-%2").arg(a.row()).arg(b.row());
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_events << QStringLiteral("reset"); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_events << QStringLiteral("layout"); });
    }
    QStringList take() { return std::exchange(m_events, {}); }

private:
    QStringList m_events;
};

void attachTester(QAbstractItemModel *model)
{
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

int roleOf(const QAbstractItemModel &model, const QByteArray &name)
{
    const QHash<int, QByteArray> names = model.roleNames();
    const int role = names.key(name, -1);
    if (role < 0)
        qWarning() << "no role named" << name;
    return role;
}

QVariant value(const QAbstractItemModel &model, int row, const QByteArray &role)
{
    return model.data(model.index(row, 0), roleOf(model, role));
}

// One role of every row, as text.
QStringList column(const QAbstractItemModel &model, const QByteArray &role)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << value(model, row, role).toString();
    return out;
}

QByteArray json(const QJsonArray &array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }
QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
QJsonObject object(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// p<from> … p<from+count-1>, named "Item <n>".
QJsonArray productPage(int count, int from = 0)
{
    QJsonArray out;
    for (int i = from; i < from + count; ++i)
        out.append(QJsonObject{{"_id", QString("p%1").arg(i)}, {"name", QString("Item %1").arg(i)}, {"price", 10 + i}});
    return out;
}

// The till's catalogue: twenty products, Snacks (i % 4 is 0 or 3), Bakery (1) and none (2);
// the server lists Drinks and Snacks.
QJsonObject tillProduct(int i, const QString &category)
{
    QJsonObject p{{"_id", QString("p%1").arg(i)},     {"name", QString("Item %1").arg(i)},
                  {"productCode", QString("P-%1").arg(i)}, {"sku", QString("SKU-%1").arg(i)},
                  {"price", 10 + i},                 {"stock", 5}, {"gstRate", 5}};
    if (!category.isEmpty())
        p.insert("category", category);
    return p;
}

QJsonArray tillFirstPage()
{
    QJsonArray out;
    for (int i = 0; i < 20; ++i) {
        QJsonObject p = tillProduct(i, i % 4 == 1 ? "Bakery" : i % 4 == 2 ? "" : "Snacks");
        if (i == 0)
            p.insert("stock", 1);
        if (i == 1)
            p.insert("image", "https://cdn.example/bread.png");
        if (i == 3)
            p.insert("image", "/uploads/p3.jpg");
        out.append(p);
    }
    return out;
}

// A page that adds to Drinks (listed by the server, no products yet), Bakery, Snacks and a
// new unlisted category.
QJsonArray tillSecondPage()
{
    return QJsonArray{tillProduct(20, "Drinks"), tillProduct(21, "Bakery"), tillProduct(22, "Snacks"),
                      tillProduct(23, "Apples")};
}

const QByteArray kCategories =
    R"([{"_id":"c1","slug":"drinks","name":"Drinks"},{"_id":"c2","slug":"snacks","name":"Snacks"}])";

// A catalogue on the fake server: the first page, then the second, then nothing.
struct Till {
    ApiFixture api;
    QJsonArray pages[2];
    ProductProvider products;
    PosController controller;
    CartProvider cart;

    explicit Till(QJsonArray firstPage = tillFirstPage()) : pages{firstPage, tillSecondPage()}
    {
        api.server.on("GET", "/api/products", [this](const Request &r) {
            const int page = QUrlQuery(r.query).queryItemValue("page").toInt();
            return Response::json(200, page <= 2 ? json(pages[page - 1]) : QByteArray("[]"));
        });
        api.server.on("GET", "/api/categories", Response::json(200, kCategories));
        await(products.fetchCategories("u1"));
        await(products.fetchProducts(true));
    }
};

// The till's drawn rows as "T:Section" (title), "C:id,id" (cards), "~" (room at the end).
QStringList drawnRows(const TillRowsModel &rows)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QModelIndex at = rows.index(r);
        switch (rows.data(at, TillRowsModel::KindRole).toInt()) {
        case TillRowsModel::TitleRow:
            out << "T:" + rows.data(at, TillRowsModel::CategoryRole).toString();
            break;
        case TillRowsModel::CardsRow: {
            QStringList ids;
            for (const QVariant &card : rows.data(at, TillRowsModel::CardsRole).toList())
                ids << card.toMap().value("productId").toString();
            out << "C:" + ids.join(',');
            break;
        }
        default:
            out << "~";
        }
    }
    return out;
}

// The grid's rows as "Section:id".
QStringList gridRows(const TillGridModel &grid)
{
    QStringList out;
    for (int row = 0; row < grid.rowCount(); ++row)
        out << value(grid, row, "category").toString() + ":" + value(grid, row, "productId").toString();
    return out;
}

// The section roles agree with each other, with the sections and with the row lookups.
void verifySections(const TillGridModel &grid)
{
    QString category;
    int section = -1;
    int inSection = 0;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QString c = value(grid, row, "category").toString();
        if (c != category) {
            category = c;
            ++section;
            inSection = 0;
            QCOMPARE(grid.firstRowOfCategory(c), row);
        }
        QCOMPARE(value(grid, row, "sectionIndex").toInt(), section);
        QCOMPARE(value(grid, row, "indexInSection").toInt(), inSection);
        QCOMPARE(value(grid, row, "firstInSection").toBool(), inSection == 0);
        QCOMPARE(grid.categoryOfRow(row), c);
        QCOMPARE(grid.sections().value(section), c);
        ++inSection;
    }
    QCOMPARE(grid.sections().size(), section + 1);
}

// Plays the server's part of the notification channel.
class FakeSocket : public NotificationSocketService {
public:
    Handlers handlers;
    void connect(QString, Handlers h) override { handlers = std::move(h); }
    void disconnect() override { handlers = {}; }
};

QByteArray note(const char *id, const char *type, bool isRead, bool isActive, const char *updatedAt)
{
    return QStringLiteral(R"({"_id":"%1","type":"%2","title":"T %1","message":"M","isRead":%3,"isActive":%4,"updatedAt":"%5"})")
        .arg(QLatin1String(id), QLatin1String(type), isRead ? QStringLiteral("true") : QStringLiteral("false"),
             isActive ? QStringLiteral("true") : QStringLiteral("false"), QLatin1String(updatedAt))
        .toUtf8();
}

struct FixedClock : Clock {
    QDateTime at;
    QDateTime now() const override { return at; }
};

PosProduct posProduct(const QString &id, double price, qint64 stock, double gst = 18)
{
    return PosProduct(id, "Item " + id, std::nullopt, std::nullopt, price, std::nullopt, "Snacks", stock, gst);
}

} // namespace

class TstListModels : public QObject {
    Q_OBJECT
private slots:
    // Times on cards are the shop's local time: pinned to India here.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    // --- catalogue ---

    void productsFollowPagesAndRefresh()
    {
        ApiFixture f;
        f.server.on("GET", "/api/products", [](const Request &r) {
            // The second page repeats p18 and p19 and is the last.
            const bool second = QUrlQuery(r.query).queryItemValue("page") == "2";
            return Response::json(200, json(second ? productPage(3, 18) : productPage(20)));
        });
        ProductProvider products;
        ProductListModel model(&products);
        attachTester(&model);
        ChangeLog log(&model);
        QSignalSpy loading(&model, &ListModelBase::loadingChanged);
        QSignalSpy count(&model, &ListModelBase::countChanged);
        // The screen loads the first page; a view cannot ask for it.
        QVERIFY(!model.canFetchMore({}));
        QCOMPARE(f.server.requests().size(), 0);

        await(products.fetchProducts(true));
        QCOMPARE(log.take(), QStringList{"insert 0-19"});
        QCOMPARE(model.count(), 20);
        QCOMPARE(loading.count(), 2);
        QVERIFY(model.hasMore());
        QVERIFY(model.canFetchMore({}));

        // The view asks for more: the next page, appended without a reset.
        model.fetchMore();
        QVERIFY(model.loading());
        QVERIFY(!model.canFetchMore({}));
        QTRY_VERIFY(!model.loading());
        QCOMPARE(f.server.last().target, QStringLiteral("/api/products?page=2&limit=20"));
        QCOMPARE(log.take(), QStringList{"insert 20-20"});
        QCOMPARE(column(model, "productId").last(), QStringLiteral("p20"));
        QVERIFY(!model.hasMore());
        QVERIFY(!model.canFetchMore({}));
        model.fetchMore();
        QCOMPARE(f.server.requestsTo("GET", "/api/products").size(), 2);

        // A refresh empties the list first, then shows the fresh first page.
        await(products.fetchProducts(true));
        QCOMPARE(log.take(), (QStringList{"remove 0-20", "insert 0-19"}));
        QCOMPARE(count.count(), 4);
        QCOMPARE(model.count(), 20);
    }

    void savedAndAddedProducts()
    {
        ApiFixture f;
        f.server.on("GET", "/api/products", Response::json(200, json(productPage(20))));
        f.server.on("PUT", "/api/products/p5", Response::json(200, R"({"_id":"p5","name":"Renamed","price":99})"));
        f.server.on("POST", "/api/products", Response::json(201, R"({"_id":"p99","name":"New"})"));
        ProductProvider products;
        ProductListModel model(&products);
        attachTester(&model);
        await(products.fetchProducts(true));
        ChangeLog log(&model);

        await(products.updateProduct("p5", OrderedJson().add("name", "Renamed")));
        QCOMPARE(log.take(), QStringList{"change 5-5"});
        QCOMPARE(value(model, 5, "name").toString(), QStringLiteral("Renamed"));
        QCOMPARE(value(model, 5, "priceText").toString(), QStringLiteral("₹99.00"));

        await(products.addProduct(OrderedJson().add("name", "New")));
        QCOMPARE(log.take(), QStringList{"insert 20-20"});
        QCOMPARE(value(model, 20, "productId").toString(), QStringLiteral("p99"));
    }

    void productRoles_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("price, two decimals") << QByteArray(R"({"price":12.5})") << QByteArray("priceText") << QVariant("₹12.50");
        QTest::newRow("no price") << QByteArray(R"({})") << QByteArray("priceText") << QVariant("₹0.00");
        QTest::newRow("stock 19 is low") << QByteArray(R"({"stock":19})") << QByteArray("lowStock") << QVariant(true);
        QTest::newRow("stock 20 is not") << QByteArray(R"({"stock":20})") << QByteArray("lowStock") << QVariant(false);
        QTest::newRow("own alert level ignored") << QByteArray(R"({"stock":30,"lowStockAlert":50})") << QByteArray("lowStock") << QVariant(false);
        QTest::newRow("no stock") << QByteArray(R"({})") << QByteArray("stock") << QVariant(qint64(0));
        QTest::newRow("no category") << QByteArray(R"({})") << QByteArray("category") << QVariant("Uncategorized");
        QTest::newRow("numeric code") << QByteArray(R"({"productCode":12})") << QByteArray("code") << QVariant("12");
        QTest::newRow("no name") << QByteArray(R"({})") << QByteArray("name") << QVariant("Unknown");
        QTest::newRow("picture after the server") << QByteArray(R"({"image":"/uploads/a.jpg"})") << QByteArray("imageUrl") << QVariant("SERVER/uploads/a.jpg");
        QTest::newRow("no picture") << QByteArray(R"({})") << QByteArray("imageUrl") << QVariant("");
    }
    void productRoles()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, role);
        QFETCH(QVariant, expected);
        ApiFixture f;
        QJsonObject p = object(record);
        p.insert("_id", "a");
        f.server.on("GET", "/api/products", Response::json(200, json(QJsonArray{p})));
        ProductProvider products;
        ProductListModel model(&products);
        attachTester(&model);
        await(products.fetchProducts(true));
        if (expected.typeId() == QMetaType::QString)
            expected = expected.toString().replace("SERVER", f.server.url());
        QCOMPARE(value(model, 0, role), expected);
        QCOMPARE(value(model, 0, "record").toMap(), p.toVariantMap());
    }

    // --- customers, suppliers, purchase orders ---

    void customersFollowSearchEditAndDelete()
    {
        ApiFixture f;
        QByteArray answer = R"([{"_id":"c1","name":"Asha"},{"_id":"c2","name":"Ravi"},{"_id":"c3","name":"Meena"}])";
        f.server.on("GET", "/api/customers", [&](const Request &) { return Response::json(200, answer); });
        f.server.on("PUT", "/api/customers/c2", Response::json(200, "{}"));
        f.server.on("DELETE", "/api/customers/c2", Response::json(200, "{}"));
        CustomerProvider customers;
        CustomerListModel model(&customers);
        attachTester(&model);
        ChangeLog log(&model);
        QSignalSpy loading(&model, &ListModelBase::loadingChanged);

        await(customers.searchCustomers(""));
        QCOMPARE(log.take(), QStringList{"insert 0-2"});
        QCOMPARE(loading.count(), 2);

        await(customers.updateCustomer("c2", OrderedJson().add("name", "Ravi K")));
        QCOMPARE(log.take(), QStringList{"change 1-1"});
        QCOMPARE(column(model, "name"), (QStringList{"Asha", "Ravi K", "Meena"}));

        await(customers.deleteCustomer("c2"));
        QCOMPARE(log.take(), QStringList{"remove 1-1"});

        // A narrower search keeps the rows it still finds.
        answer = R"([{"_id":"c3","name":"Meena"}])";
        await(customers.searchCustomers("mee"));
        QCOMPARE(log.take(), QStringList{"remove 0-0"});

        // A failed search empties the list.
        f.server.on("GET", "/api/customers", Response::json(500, R"({"message":"down"})"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Search Customers Error: "));
        await(customers.searchCustomers(""));
        QCOMPARE(log.take(), QStringList{"remove 0-0"});
        QCOMPARE(model.count(), 0);
    }

    void customerRoles_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QVariantList>("expected");
        const QStringList balance{"balanceLabel", "balanceText", "hasDebt"};
        QTest::newRow("debt") << QByteArray(R"({"creditBalance":-250.4})") << balance << QVariantList{"Debt", "₹250", true};
        QTest::newRow("nothing owed") << QByteArray(R"({"creditBalance":0})") << balance << QVariantList{"Wallet", "₹0", false};
        QTest::newRow("no balance") << QByteArray(R"({})") << balance << QVariantList{"Wallet", "₹0", false};
        QTest::newRow("credit rounds") << QByteArray(R"({"creditBalance":99.5})") << balance << QVariantList{"Wallet", "₹100", false};
        QTest::newRow("blank name") << QByteArray(R"({"name":"   "})") << QStringList{"name", "badgeLetter"}
                                    << QVariantList{"Unknown Customer", "U"};
        QTest::newRow("name and mobile") << QByteArray(R"({"name":" asha ","mobile":"+919876543210"})")
                                         << QStringList{"name", "badgeLetter", "mobile"}
                                         << QVariantList{"asha", "A", "+919876543210"};
    }
    void customerRoles()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, roles);
        QFETCH(QVariantList, expected);
        ApiFixture f;
        QJsonObject c = object(record);
        c.insert("_id", "c1");
        f.server.on("GET", "/api/customers", Response::json(200, json(QJsonArray{c})));
        CustomerProvider customers;
        CustomerListModel model(&customers);
        attachTester(&model);
        await(customers.searchCustomers(""));
        for (int i = 0; i < roles.size(); ++i)
            QCOMPARE(value(model, 0, roles[i].toUtf8()), expected[i]);
        QCOMPARE(value(model, 0, "customerId").toString(), QStringLiteral("c1"));
    }

    void suppliersFollowFetchAndDelete()
    {
        ApiFixture f;
        f.server.on("GET", "/api/supplier",
                    Response::json(200, R"([{"_id":"s1","company":"Agro","name":"Ravi","phone":"98765"},{"_id":"s2","company":""},{"_id":"s3"}])"));
        f.server.on("DELETE", "/api/supplier/s1", Response::json(200, "{}"));
        SupplierProvider suppliers;
        SupplierListModel model(&suppliers);
        attachTester(&model);
        ChangeLog log(&model);

        await(suppliers.fetchSuppliers("u1"));
        QCOMPARE(log.take(), QStringList{"insert 0-2"});
        QCOMPARE(column(model, "title"), (QStringList{"Agro", "", "Unknown"}));
        QCOMPARE(column(model, "avatarLetter"), (QStringList{"A", "S", "S"}));
        QCOMPARE(column(model, "contactName"), (QStringList{"Ravi", "N/A", "N/A"}));
        QCOMPARE(column(model, "phone"), (QStringList{"98765", "N/A", "N/A"}));

        await(suppliers.deleteSupplier("s1"));
        QCOMPARE(log.take(), QStringList{"remove 0-0"});

        // A failed listing leaves no suppliers.
        f.server.on("GET", "/api/supplier", Response::json(500, "{}"));
        await(suppliers.fetchSuppliers("u1"));
        QCOMPARE(log.take(), QStringList{"remove 0-1"});
    }

    void purchaseOrdersFollowListCreateAndReceive()
    {
        ApiFixture f;
        const auto order = [](const char *id, const char *status, const char *supplier) {
            return QStringLiteral(R"({"_id":"%1","order_no":"PO-%1","status":"%2","supplier":{"supplier_id":"s1","name":"%3"},)"
                                  R"("total_order_price":1249.5,"total_items":3,"createdAt":"2025-01-05T10:00:00"})")
                .arg(QLatin1String(id), QLatin1String(status), QLatin1String(supplier))
                .toUtf8();
        };
        f.server.on("GET", "/api/purchaseOrders",
                    Response::json(200, R"({"purchaseOrders":[)" + order("o1", "pending", "agro") + ","
                                            + order("o2", "Completed", "") + R"(],"page":1,"totalPages":1,"totalCount":2})"));
        f.server.on("POST", "/api/purchaseOrders", Response::json(201, order("o3", "pending", "Mills")));
        f.server.on("PUT", "/api/purchaseOrders/o1/receive", Response::json(200, order("o1", "partial", "agro")));
        PurchaseOrderProvider orders;
        PurchaseOrderListModel model(&orders);
        attachTester(&model);
        ChangeLog log(&model);

        await(orders.fetchPurchaseOrders());
        QCOMPARE(log.take(), QStringList{"insert 0-1"});
        QCOMPARE(column(model, "badgeLetter"), (QStringList{"A", "S"}));
        QCOMPARE(column(model, "statusText"), (QStringList{"PENDING", "COMPLETED"}));
        QCOMPARE(column(model, "statusKey"), (QStringList{"pending", "completed"}));
        QCOMPARE(column(model, "canReceive"), (QStringList{"true", "false"}));
        QCOMPARE(value(model, 0, "dateText").toString(), QStringLiteral("Jan 05, 2025"));
        QCOMPARE(value(model, 0, "itemsText").toString(), QStringLiteral("3 items"));
        QCOMPARE(value(model, 0, "totalText").toString(), QStringLiteral("₹1250"));

        // A created order goes to the front.
        await(orders.createPurchaseOrder("s1", {POItem{"p1", "Tea", "", 10, 2}}));
        QCOMPARE(log.take(), QStringList{"insert 0-0"});

        await(orders.receivePurchaseOrder("o1", {ReceiptEntry{"p1", 1}}));
        QCOMPARE(log.take(), QStringList{"change 1-1"});
        QCOMPARE(value(model, 1, "statusText").toString(), QStringLiteral("PARTIAL"));

        // A failed listing empties the list (the screen shows the holder's error).
        f.server.on("GET", "/api/purchaseOrders", Response::json(500, "{}"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Fetch Purchase Orders Error: "));
        await(orders.fetchPurchaseOrders());
        QCOMPARE(log.take(), QStringList{"remove 0-2"});
    }

    // --- orders register ---

    void ordersFollowReloads()
    {
        ApiFixture f;
        QByteArray answer = R"([{"_id":"o1","status":"completed","customerInfo":{"name":"Asha"}},)"
                            R"({"_id":"o2","status":"pending","customerInfo":{"name":"Ravi"}}])";
        f.server.on("GET", "/api/orders", [&](const Request &) { return Response::json(200, answer); });
        auto *holder = new OrderProvider;
        OrderListModel model(holder);
        attachTester(&model);
        ChangeLog log(&model);
        QSignalSpy loading(&model, &ListModelBase::loadingChanged);

        const OrderQuery query{std::nullopt, QString("2025-03-31T00:00:00.000"), "Cash", QString("2025-03-01T00:00:00.000"), ""};
        await(model.reload(query));
        QVERIFY(f.server.last().query.startsWith("startDate=2025-03-01T00"));
        QVERIFY(f.server.last().query.contains("&paymentMethod=Cash&"));
        QCOMPARE(log.take(), QStringList{"insert 0-1"});
        QCOMPARE(loading.count(), 2);
        QVERIFY(!model.loading());

        // The same orders again, one of them returned since.
        answer.replace("pending", "returned");
        await(model.reload(query));
        QCOMPARE(log.take(), QStringList{"change 1-1"});
        QCOMPARE(value(model, 1, "statusText").toString(), QStringLiteral("RETURNED"));

        // The screen's own search narrows what is shown.
        await(model.reload(query, [](const QJsonObject &o) { return o.value("_id") == QJsonValue("o2"); }));
        QCOMPARE(log.take(), QStringList{"remove 0-0"});
        QCOMPARE(column(model, "orderId"), QStringList{"o2"});

        delete holder;
        QCOMPARE(log.take(), QStringList{"remove 0-0"});
    }

    void onlyTheLastOrdersReloadIsShown()
    {
        ApiFixture f;
        int calls = 0;
        f.server.on("GET", "/api/orders", [&](const Request &) {
            return ++calls == 1 ? Response{200, R"([{"_id":"old"}])", "application/json", true}
                                : Response::json(200, R"([{"_id":"new"}])");
        });
        OrderProvider holder;
        OrderListModel model(&holder);
        attachTester(&model);
        auto first = model.reload({});
        QTRY_COMPARE(f.server.hungCount(), 1);
        await(model.reload({}));
        QCOMPARE(column(model, "orderId"), QStringList{"new"});
        QVERIFY(f.server.answerHung(Response::json(200, R"([{"_id":"old"}])")));
        await(std::move(first));
        QCOMPARE(column(model, "orderId"), QStringList{"new"});
        QVERIFY(!model.loading());
    }

    void orderRoles_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("partial paid") << QByteArray(R"({"paymentStatus":"partial_paid"})") << QByteArray("paymentStatusText") << QVariant("PARTIAL PAID");
        QTest::newRow("refunded") << QByteArray(R"({"paymentStatus":"refunded"})") << QByteArray("paymentStatusText") << QVariant("REFUNDED");
        QTest::newRow("paid from isPaid") << QByteArray(R"({"isPaid":true})") << QByteArray("paymentStatusText") << QVariant("PAID");
        QTest::newRow("unpaid without either") << QByteArray(R"({})") << QByteArray("paymentStatusText") << QVariant("UNPAID");
        QTest::newRow("payment key") << QByteArray(R"({"paymentStatus":"Partial_Paid"})") << QByteArray("paymentStatusKey") << QVariant("partial_paid");
        QTest::newRow("return for Completed") << QByteArray(R"({"status":"Completed"})") << QByteArray("canReturn") << QVariant(true);
        QTest::newRow("no return for returned") << QByteArray(R"({"status":"returned"})") << QByteArray("canReturn") << QVariant(false);
        QTest::newRow("status defaults to pending") << QByteArray(R"({})") << QByteArray("statusText") << QVariant("PENDING");
        QTest::newRow("short number") << QByteArray(R"({"_id":"65f0c0ffee1234abcd"})") << QByteArray("shortNumber") << QVariant("#1234abcd");
        QTest::newRow("walk-in") << QByteArray(R"({})") << QByteArray("customerName") << QVariant("Walk-in");
        QTest::newRow("cash by default") << QByteArray(R"({})") << QByteArray("isCash") << QVariant(true);
        QTest::newRow("online") << QByteArray(R"({"paymentMethod":"Online"})") << QByteArray("isCash") << QVariant(false);
        QTest::newRow("whole rupees") << QByteArray(R"({"totalPrice":1249.5})") << QByteArray("totalText") << QVariant("₹1250");
        QTest::newRow("item count") << QByteArray(R"({"orderItems":[{"name":"a"},{"name":"b"}]})") << QByteArray("itemsText") << QVariant("2 items");
        QTest::newRow("time with an offset") << QByteArray(R"({"createdAt":"2025-01-05T14:30:00+05:30"})")
                                             << QByteArray("timeText") << QVariant("Jan 05, 2025 • 02:30 PM");
        QTest::newRow("UTC time shown locally") << QByteArray(R"({"createdAt":"2025-01-05T04:30:00.000Z"})")
                                                << QByteArray("timeText") << QVariant("Jan 05, 2025 • 10:00 AM");
        QTest::newRow("local day after the UTC one") << QByteArray(R"({"createdAt":"2025-01-04T19:30:00Z"})")
                                                     << QByteArray("timeText") << QVariant("Jan 05, 2025 • 01:00 AM");
        QTest::newRow("no time: the clock's") << QByteArray(R"({})") << QByteArray("timeText") << QVariant("Mar 01, 2025 • 09:05 AM");
    }
    void orderRoles()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, role);
        QFETCH(QVariant, expected);
        QJsonObject o = object(record);
        if (!o.contains("_id"))
            o.insert("_id", "o1");
        FixedClock clock;
        clock.at = QDateTime(QDate(2025, 3, 1), QTime(9, 5));
        OrderProvider holder;
        OrderListModel model(&holder);
        model.setClock(&clock);
        attachTester(&model);
        model.setOrders(QJsonArray{o});
        QCOMPARE(value(model, 0, role), expected);
    }

    // --- notifications ---

    void notificationsFollowTheFeed()
    {
        ApiFixture api;
        // Already in feed order: active newest first, then the inactive one.
        api.server.on("GET", "/api/notifications",
                      Response::json(200, "[" + note("n3", "order", false, true, "2025-01-04T00:00:00Z") + ","
                                              + note("n1", "low_stock", false, true, "2025-01-03T00:00:00Z") + ","
                                              + note("n2", "low_stock", true, false, "2025-01-05T00:00:00Z") + "]"));
        api.server.on("PUT", "/api/notifications/n1/read",
                      Response::json(200, note("n1", "low_stock", true, true, "2025-01-07T00:00:00Z")));
        auto *socket = new FakeSocket;
        NotificationProvider feed{std::unique_ptr<NotificationSocketService>(socket)};
        NotificationListModel model(&feed);
        attachTester(&model);
        ChangeLog log(&model);

        api.signIn("tok");
        feed.bindAuth(NotificationSession{true, QString("tok"), QString("owner-1")});
        QTRY_COMPARE(model.count(), 3);
        QTRY_VERIFY(!model.loading());
        QCOMPARE(log.take(), QStringList{"insert 0-2"});
        QCOMPARE(column(model, "notificationId"), (QStringList{"n3", "n1", "n2"}));

        // A pushed notification takes its place in the feed.
        socket->handlers.onNotificationUpsert(object(R"({"notification":)" + note("n4", "order", false, true, "2025-01-06T00:00:00Z") + "}"));
        QCOMPARE(log.take(), QStringList{"insert 0-0"});

        // Read now, so the newest: it moves to the top and shows as read.
        await(feed.markAsRead("n1"));
        QCOMPARE(log.take(), (QStringList{"move 2-2>0", "change 0-0"}));
        QCOMPARE(column(model, "notificationId"), (QStringList{"n1", "n4", "n3", "n2"}));
        QCOMPARE(column(model, "isRead"), (QStringList{"true", "false", "false", "true"}));

        // Cleared by type: the order notifications are read and inactive, in place.
        socket->handlers.onNotificationsClear(object(R"({"type":"order"})"));
        QCOMPARE(log.take(), QStringList{"change 1-2"});
        QCOMPARE(column(model, "isActive"), (QStringList{"true", "false", "false", "false"}));

        // Signed out: the feed empties.
        feed.bindAuth(NotificationSession{});
        QTRY_COMPARE(model.count(), 0);
        QCOMPARE(log.take(), QStringList{"remove 0-3"});
    }

    void notificationRoles_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("timeText");
        QTest::addColumn<QVariantList>("products");
        QTest::newRow("last triggered first")
            << QByteArray(R"({"lastTriggeredAt":"2025-01-05T14:30:00","updatedAt":"2025-02-01T10:00:00","createdAt":"2025-03-01T10:00:00"})")
            << "05 Jan, 02:30 PM" << QVariantList{};
        QTest::newRow("then updated") << QByteArray(R"({"updatedAt":"2025-02-01T09:05:00","createdAt":"2025-03-01T10:00:00"})")
                                      << "01 Feb, 09:05 AM" << QVariantList{};
        QTest::newRow("then created") << QByteArray(R"({"createdAt":"2025-03-01T22:00:00"})") << "01 Mar, 10:00 PM" << QVariantList{};
        QTest::newRow("no time at all") << QByteArray(R"({})") << "" << QVariantList{};
        QTest::newRow("summary lines")
            << QByteArray(R"({"summary":{"products":[{"name":"Tea","productCode":"P-1","stock":3,"lowStockAlert":10},)"
                          R"({"name":"Dal","productCode":"","stock":0,"lowStockAlert":5},{"name":"Salt","stock":2.9,"lowStockAlert":4}]}})")
            << ""
            << QVariantList{QVariantMap{{"label", "P-1 • Tea"}, {"levelText", "3/10"}},
                            QVariantMap{{"label", "Dal"}, {"levelText", "0/5"}},
                            QVariantMap{{"label", "Salt"}, {"levelText", "2/4"}}};
    }
    void notificationRoles()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, timeText);
        QFETCH(QVariantList, products);
        QJsonObject n = object(record);
        n.insert("_id", "n1");
        NotificationProvider feed{std::unique_ptr<NotificationSocketService>(new FakeSocket)};
        NotificationListModel model(&feed);
        attachTester(&model);
        feed._upsertNotification(AppNotification::fromJson(n));
        QCOMPARE(value(model, 0, "timeText").toString(), timeText);
        QCOMPARE(value(model, 0, "products").toList(), products);
    }

    // --- the till's cart ---

    void cartLinesFollowTheCart()
    {
        CartProvider cart;
        CartLinesModel model(&cart);
        attachTester(&model);
        ChangeLog log(&model);
        const PosProduct tea = posProduct("tea", 10, 5);
        const PosProduct dal = posProduct("dal", 20, 5);

        cart.addItem(tea);
        cart.addItem(dal);
        QCOMPARE(log.take(), (QStringList{"insert 0-0", "insert 1-1"}));

        // Another unit of a product in the cart changes its line, nothing else.
        cart.addItem(tea);
        QCOMPARE(log.take(), QStringList{"change 0-0"});
        QCOMPARE(column(model, "quantity"), (QStringList{"2", "1"}));
        cart.updateQty(1, +1);
        QCOMPARE(log.take(), QStringList{"change 1-1"});
        cart.updateQty(0, -1);
        QCOMPARE(log.take(), QStringList{"change 0-0"});

        // A discount or a customer leaves the lines alone.
        cart.applyDiscount(true, 10);
        cart.setCustomer(PosCustomer{});
        QCOMPARE(log.take(), QStringList{});

        cart.updateQty(0, -1);
        QCOMPARE(log.take(), QStringList{"remove 0-0"});
        QCOMPARE(column(model, "productId"), QStringList{"dal"});

        cart.restoreHeldOrder(object(R"({"_id":"h1","orderItems":[{"product":"tea","qty":2},{"product":"x","name":"Gone","price":5}]})"),
                              {tea, dal});
        QCOMPARE(log.take(), QStringList{"reset"});
        QCOMPARE(column(model, "productId"), (QStringList{"tea", "x"}));

        cart.clearCart();
        QCOMPARE(log.take(), QStringList{"remove 0-1"});
    }

    void cartLineRoles()
    {
        CartProvider cart;
        CartLinesModel model(&cart);
        attachTester(&model);
        const PosProduct p("p1", "Tea", std::nullopt, std::nullopt, 99.5, QString("/uploads/tea.jpg"), "Snacks", 3, 18);
        for (int i = 0; i < 3; ++i)
            cart.addItem(p);
        QCOMPARE(value(model, 0, "name").toString(), QStringLiteral("Tea"));
        QCOMPARE(value(model, 0, "quantity").toLongLong(), 3);
        QCOMPARE(value(model, 0, "unitPriceText").toString(), QStringLiteral("₹99.5"));
        QCOMPARE(value(model, 0, "lineTotalText").toString(), QStringLiteral("₹352"));
        QCOMPARE(value(model, 0, "gstRate").toDouble(), 18.0);
        QCOMPARE(value(model, 0, "imageUrl").toString(), ApiService::serverUrl() + "/uploads/tea.jpg");
        QCOMPARE(value(model, 0, "atStockLimit").toBool(), true);
        cart.updateQty(0, -1);
        QCOMPARE(value(model, 0, "atStockLimit").toBool(), false);
    }

    void holderGoneEmptiesTheList()
    {
        auto *cart = new CartProvider;
        CartLinesModel model(cart);
        attachTester(&model);
        cart->addItem(posProduct("tea", 10, 5));
        cart->addItem(posProduct("dal", 10, 5));
        ChangeLog log(&model);
        delete cart;
        QCOMPARE(log.take(), QStringList{"remove 0-1"});
        QCOMPARE(model.count(), 0);
    }

    // --- the till's grid and category strip ---

    void gridSections()
    {
        Till till;
        TillGridModel grid(&till.controller, &till.products, &till.cart);
        attachTester(&grid);
        QCOMPARE(grid.sections(), (QStringList{"Snacks", "Bakery", "Uncategorized"}));
        QCOMPARE(gridRows(grid),
                 (QStringList{"Snacks:p0", "Snacks:p3", "Snacks:p4", "Snacks:p7", "Snacks:p8", "Snacks:p11", "Snacks:p12",
                              "Snacks:p15", "Snacks:p16", "Snacks:p19", "Bakery:p1", "Bakery:p5", "Bakery:p9", "Bakery:p13",
                              "Bakery:p17", "Uncategorized:p2", "Uncategorized:p6", "Uncategorized:p10",
                              "Uncategorized:p14", "Uncategorized:p18"}));
        verifySections(grid);
        QCOMPARE(grid.firstRowOfCategory("Bakery"), 10);
        QCOMPARE(grid.firstRowOfCategory("Uncategorized"), 15);
        QCOMPARE(grid.firstRowOfCategory("Drinks"), -1);
        QCOMPARE(grid.categoryOfRow(14), QStringLiteral("Bakery"));
        QCOMPARE(grid.categoryOfRow(20), QString());
        QCOMPARE(grid.sectionRowCount(1), 5);
        QCOMPARE(value(grid, 10, "priceText").toString(), QStringLiteral("₹11.0"));
        QCOMPARE(value(grid, 10, "imageUrl").toString(), ApiService::serverUrl() + "https://cdn.example/bread.png");
        QCOMPARE(value(grid, 11, "imageUrl").toString(), QString());
        QCOMPARE(value(grid, 10, "gstRate").toDouble(), 5.0);
        QCOMPARE(value(grid, 10, "product").value<PosProduct>().id(), QStringLiteral("p1"));
    }

    void gridInsertsAnAppendedPage()
    {
        Till till;
        TillGridModel grid(&till.controller, &till.products, &till.cart);
        attachTester(&grid);
        ChangeLog log(&grid);
        QSignalSpy sections(&grid, &TillGridModel::sectionsChanged);

        await(till.products.fetchProducts());
        // Drinks opens the grid, Apples follows Snacks, and each section gets its new product
        // at its end; the rows after a new section learn their new section index.
        QCOMPARE(log.take(), (QStringList{"insert 0-0", "insert 11-12", "insert 18-18", "change 1-23"}));
        QCOMPARE(sections.count(), 1);
        QCOMPARE(grid.sections(), (QStringList{"Drinks", "Snacks", "Apples", "Bakery", "Uncategorized"}));
        QCOMPARE(gridRows(grid).mid(0, 1), QStringList{"Drinks:p20"});
        QCOMPARE(gridRows(grid).mid(10, 3), (QStringList{"Snacks:p19", "Snacks:p22", "Apples:p23"}));
        QCOMPARE(gridRows(grid).mid(17, 3), (QStringList{"Bakery:p17", "Bakery:p21", "Uncategorized:p2"}));
        verifySections(grid);

        // Under a search, only the matching products of a page come in.
        Till searched;
        searched.controller.setSearchQuery("item 2");
        TillGridModel narrow(&searched.controller, &searched.products);
        attachTester(&narrow);
        ChangeLog narrowLog(&narrow);
        QCOMPARE(gridRows(narrow), QStringList{"Uncategorized:p2"});
        await(searched.products.fetchProducts());
        QVERIFY(!narrowLog.take().contains("reset"));
        QCOMPARE(gridRows(narrow),
                 (QStringList{"Drinks:p20", "Snacks:p22", "Apples:p23", "Bakery:p21", "Uncategorized:p2"}));
        verifySections(narrow);
    }

    void gridFollowsSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("name") << "item 1"
                              << QStringList{"Snacks:p11", "Snacks:p12", "Snacks:p15", "Snacks:p16", "Snacks:p19", "Bakery:p1",
                                             "Bakery:p13", "Bakery:p17", "Uncategorized:p10", "Uncategorized:p14",
                                             "Uncategorized:p18"};
        QTest::newRow("any case") << "ITEM 5" << QStringList{"Bakery:p5"};
        QTest::newRow("sku") << "sku-7" << QStringList{"Snacks:p7"};
        QTest::newRow("code") << "p-18" << QStringList{"Uncategorized:p18"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void gridFollowsSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        Till till;
        TillGridModel grid(&till.controller, &till.products);
        CategoryStripModel strip(&till.controller, &till.products);
        attachTester(&grid);
        attachTester(&strip);
        ChangeLog log(&grid);
        const QStringList all = gridRows(grid);

        // Typed one character at a time, as the search field passes it on. On a catalogue this
        // small every step is a few ranged removes.
        for (int n = 1; n <= query.size(); ++n)
            till.controller.setSearchQuery(query.left(n));
        QCOMPARE(gridRows(grid), rows);
        verifySections(grid);
        QCOMPARE(column(strip, "name"), grid.sections());
        QVERIFY(!log.take().contains("reset"));

        // The same text again changes nothing.
        till.controller.setSearchQuery(query);
        QCOMPARE(log.take(), QStringList{});

        // Cleared: the rows come back where they were.
        till.controller.setSearchQuery("");
        QCOMPARE(gridRows(grid), all);
        verifySections(grid);
        QVERIFY(!log.take().contains("reset"));
    }

    void gridFollowsTheCartAndSavedProducts()
    {
        Till till;
        QJsonObject saved = tillProduct(5, "Bakery");
        saved.insert("stock", 12);
        till.api.server.on("PUT", "/api/products/p5", Response::json(200, json(saved)));
        TillGridModel grid(&till.controller, &till.products, &till.cart);
        attachTester(&grid);
        ChangeLog log(&grid);
        QCOMPARE(value(grid, 0, "productId").toString(), QStringLiteral("p0"));
        QCOMPARE(value(grid, 0, "remaining").toLongLong(), 1);
        QCOMPARE(value(grid, 0, "outOfStock").toBool(), false);

        // The last unit of p0 goes into the cart: its card only.
        QCOMPARE(till.cart.addItem(grid.productAt(0)), QString());
        QCOMPARE(log.take(), QStringList{"change 0-0"});
        QCOMPARE(value(grid, 0, "inCart").toLongLong(), 1);
        QCOMPARE(value(grid, 0, "remaining").toLongLong(), 0);
        QCOMPARE(value(grid, 0, "outOfStock").toBool(), true);
        QCOMPARE(value(grid, 0, "lowRemaining").toBool(), true);

        // A discount changes no card; removing the line frees the product again.
        till.cart.applyDiscount(true, 5);
        QCOMPARE(log.take(), QStringList{});
        till.cart.removeItem(0);
        QCOMPARE(log.take(), QStringList{"change 0-0"});
        QCOMPARE(value(grid, 0, "outOfStock").toBool(), false);

        // Highlighting a category is the strip's business.
        till.controller.setSelectedCategory("Bakery");
        QCOMPARE(log.take(), QStringList{});

        // A saved product changes its own card.
        await(till.products.updateProduct("p5", OrderedJson().add("stock", 12)));
        QCOMPARE(log.take(), QStringList{"change 11-11"});
        QCOMPARE(value(grid, 11, "stock").toLongLong(), 12);
        QCOMPARE(value(grid, 11, "lowRemaining").toBool(), false);
    }

    void gridFollowsRefreshAndGoneHolders()
    {
        Till till;
        auto *controller = new PosController;
        TillGridModel grid(controller, &till.products);
        attachTester(&grid);
        ChangeLog log(&grid);

        // A refresh empties the catalogue first, then brings the first page again.
        await(till.products.fetchProducts(true));
        QCOMPARE(log.take(), (QStringList{"remove 0-19", "insert 0-19"}));
        verifySections(grid);

        delete controller;
        QCOMPARE(log.take(), QStringList{"remove 0-19"});
        QCOMPARE(grid.sections(), QStringList{});
        QCOMPARE(grid.firstRowOfCategory("Snacks"), -1);
    }

    void gridResetsWhenRowsReorderOrScatter()
    {
        Till till;
        TillGridModel grid(&till.controller, &till.products);
        attachTester(&grid);
        ChangeLog log(&grid);

        // The server now lists Bakery before Snacks: every row moves.
        till.api.server.on("GET", "/api/categories",
                           Response::json(200, R"([{"_id":"c3","slug":"bakery","name":"Bakery"},{"_id":"c2","slug":"snacks","name":"Snacks"}])"));
        await(till.products.fetchCategories("u1"));
        QCOMPARE(log.take(), QStringList{"reset"});
        QCOMPARE(grid.sections(), (QStringList{"Bakery", "Snacks", "Uncategorized"}));
        verifySections(grid);

        // Every other product matches: more ranges than a view should replay.
        QJsonArray alternating;
        QStringList teas;
        for (int i = 0; i < 200; ++i) {
            QJsonObject p = tillProduct(i, "Snacks");
            p.insert("name", QString(i % 2 ? "Dal %1" : "Tea %1").arg(i));
            alternating.append(p);
            if (i % 2 == 0)
                teas << QString("Snacks:p%1").arg(i);
        }
        Till big(alternating);
        TillGridModel bigGrid(&big.controller, &big.products);
        attachTester(&bigGrid);
        ChangeLog bigLog(&bigGrid);
        big.controller.setSearchQuery("tea");
        QCOMPARE(bigLog.take(), QStringList{"reset"});
        QCOMPARE(gridRows(bigGrid), teas);
        big.controller.setSearchQuery("");
        QCOMPARE(bigLog.take(), QStringList{"reset"});
        QCOMPARE(bigGrid.rowCount(), 200);
        verifySections(bigGrid);
    }

    void tillLayoutFigures_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        for (auto [w, c] : {std::pair{359.0, 3}, {360.0, 4}, {599.0, 4}, {600.0, 5}, {899.0, 5}, {900.0, 6}})
            QTest::addRow("%g", w) << w << c;
    }
    void tillLayoutFigures()
    {
        QFETCH(double, width);
        QTEST(TillLayout::columns(width), "columns");
        QVERIFY(TillLayout::isWide(901));
        QVERIFY(!TillLayout::isWide(900));
        // Sections of 5 and 3 products at 400 wide (4 columns): the second begins after the
        // first's title, two card rows with one gap, and its bottom margin.
        const QList<double> offsets = TillLayout::sectionOffsets(400, {5, 3});
        QCOMPARE(offsets.size(), 2);
        QCOMPARE(offsets[0], 0.0);
        QCOMPARE(offsets[1], 40 + ((400.0 - 16 - 18) / 4 / 0.72 * 2 + 6) + 16);
        QVERIFY(qAbs(offsets[1] - 316.17) < 0.01);
        QCOMPARE(TillLayout::sectionAt(offsets, offsets[1] - 50), 1);
        QCOMPARE(TillLayout::sectionAt(offsets, offsets[1] - 50.1), 0);
        QCOMPARE(TillLayout::sectionAt(offsets, 1e6), 1);
        QCOMPARE(TillLayout::sectionAt(offsets, -51), -1);
        QCOMPARE(TillLayout::sectionAt({}, 0), -1);
    }

    // The drawn rows always equal a fresh layout of the grid, and reach it by ranged changes.
    void tillRowsFollowPagesSearchCartAndWidth()
    {
        Till till;
        TillGridModel grid(&till.controller, &till.products, &till.cart);
        TillRowsModel rows(&grid);
        attachTester(&rows);
        rows.setWidth(400); // 4 columns
        const auto fresh = [&] {
            TillRowsModel other(&grid);
            other.setWidth(rows.width());
            return drawnRows(other);
        };
        QCOMPARE(drawnRows(rows).first(), QStringLiteral("T:Snacks"));
        // Snacks' ten cards in rows of four.
        QCOMPARE(drawnRows(rows).mid(1, 4), (QStringList{"C:p0,p3,p4,p7", "C:p8,p11,p12,p15", "C:p16,p19", "T:Bakery"}));
        QCOMPARE(drawnRows(rows).last(), QStringLiteral("~"));
        QCOMPARE(rows.rowOfCategory("Bakery"), 4);
        QCOMPARE(rows.categoryOfRow(2), QStringLiteral("Snacks"));
        QCOMPARE(rows.data(rows.index(3), TillRowsModel::RowHeightRole).toDouble(), rows.cardHeight() + 16);
        QCOMPARE(rows.data(rows.index(2), TillRowsModel::RowHeightRole).toDouble(), rows.cardHeight() + 6);

        ChangeLog log(&rows);
        await(till.products.fetchProducts()); // new sections and a card more in others
        QTRY_COMPARE(drawnRows(rows), fresh());
        QVERIFY(!log.take().contains("reset"));

        // Adding to the cart refreshes only the row of that card.
        const QModelIndex second = rows.index(rows.rowOfCategory("Snacks") + 1);
        const QString id = rows.data(second, TillRowsModel::CardsRole).toList().first().toMap().value("productId").toString();
        QVERIFY(till.cart.addItem(grid.productAt(grid.firstRowOfCategory("Snacks"))).isEmpty());
        QCOMPARE(log.take(), (QStringList{QString("change %1-%1").arg(second.row())}));
        QCOMPARE(rows.data(second, TillRowsModel::CardsRole).toList().first().toMap().value("inCart").toInt(), 1);
        QCOMPARE(id, grid.productAt(grid.firstRowOfCategory("Snacks")).id());

        till.controller.setSearchQuery("item 1");
        QTRY_COMPARE(drawnRows(rows), fresh());
        QVERIFY(!log.take().contains("reset"));

        // Other columns: laid out again.
        rows.setWidth(700);
        QCOMPARE(rows.columns(), 5);
        QCOMPARE(log.take(), QStringList{"reset"});
        QCOMPARE(drawnRows(rows), fresh());
    }

    void stripFollowsSectionsAndHighlight()
    {
        Till till;
        CategoryStripModel strip(&till.controller, &till.products);
        attachTester(&strip);
        ChangeLog log(&strip);
        QCOMPARE(column(strip, "name"), (QStringList{"Snacks", "Bakery", "Uncategorized"}));
        QCOMPARE(column(strip, "productCount"), (QStringList{"10", "5", "5"}));
        // The first picture in each section: a full address as it is, a path after the server.
        QCOMPARE(column(strip, "imageUrl"),
                 (QStringList{ApiService::serverUrl() + "/uploads/p3.jpg", "https://cdn.example/bread.png", ""}));
        // Laying out the sections highlights the first.
        QCOMPARE(column(strip, "highlighted"), (QStringList{"true", "false", "false"}));
        QCOMPARE(till.controller.selectedCategory(), QStringLiteral("Snacks"));

        till.controller.setSelectedCategory("Uncategorized");
        QCOMPARE(log.take(), (QStringList{"change 0-0", "change 2-2"}));
        QCOMPARE(column(strip, "highlighted"), (QStringList{"false", "false", "true"}));

        // New sections come in where they belong.
        await(till.products.fetchProducts());
        QCOMPARE(log.take(), (QStringList{"insert 0-0", "insert 2-2", "change 1-1", "change 3-3"}));
        QCOMPARE(column(strip, "name"), (QStringList{"Drinks", "Snacks", "Apples", "Bakery", "Uncategorized"}));
        QCOMPARE(column(strip, "productCount"), (QStringList{"1", "11", "1", "6", "5"}));

        till.controller.setSearchQuery("zzz");
        QCOMPARE(log.take(), QStringList{"remove 0-4"});
    }
};

QTEST_GUILESS_MAIN(TstListModels)
#include "tst_listmodels.moc"
