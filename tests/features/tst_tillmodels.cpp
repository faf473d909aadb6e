/*
 * Drives the till's list models on a fake server or a plain cart and compares both their contents
 * and the exact change signals they send. A test builds its holders, puts a model on them,
 * attaches a tester and a ChangeLog, then changes catalogue, search or cart. log.take() hands over
 * the events heard since the last take, so an expectation covers just the steps since then. Till
 * serves the catalogue that the grid, strip and drawn-row tests share. Expected row numbers rest
 * on that catalogue's exact order, so altering its helpers shifts many tests.
 */
#include <QtTest>
#include "TestSupport.h"
#include "ModelProbe.h"
#include "pos/CartLinesModel.h"
#include "pos/CartProvider.h"
#include "pos/PosDialogs.h"
#include "pos/CategoryStripModel.h"
#include "pos/TillCatalogueView.h"
#include "pos/TillCardsModel.h"
#include "pos/TillLayout.h"
#include "lists/SectionRowsModel.h"
#include "providers/ProductProvider.h"
#include "services/ApiService.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

using Response = FakeHttpServer::Response;
using Request = FakeHttpServer::Request;

namespace {

QByteArray json(const QJsonArray &array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }
QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
QJsonObject object(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// The till's catalogue: twenty products, Snacks (i % 4 is 0 or 3), Bakery (1) and none (2);
// the server lists Drinks and Snacks.
QJsonObject tillProduct(int i, const QString &category)
{
    // The price is 10 + i, which is why p1 is later expected as ₹11.0. Code and SKU carry a dash
    // that the name lacks, so a search can hit one of the three fields alone.
    QJsonObject p{{"_id", QString("p%1").arg(i)},     {"name", QString("Item %1").arg(i)},
                  {"productCode", QString("P-%1").arg(i)}, {"sku", QString("SKU-%1").arg(i)},
                  {"price", 10 + i},                 {"stock", 5}, {"gstRate", 5}};
    // The key is left out for an empty category, as the grid has to file such products under
    // "Uncategorized" by itself.
    if (!category.isEmpty())
        p.insert("category", category);
    return p;
}

QJsonArray tillFirstPage()
{
    // Remainders 0 and 3 make ten Snacks, 1 and 2 five Bakery and five without a category. The
    // sequence is interleaved, so a grid that only copied the server's order would fail the
    // section tests.
    QJsonArray out;
    for (int i = 0; i < 20; ++i) {
        QJsonObject p = tillProduct(i, i % 4 == 1 ? "Bakery" : i % 4 == 2 ? "" : "Snacks");
        if (i == 0)
            p.insert("stock", 1);
        // One picture has a full address and one a server path. p0 has no picture, so for Snacks
        // the strip has to look further than the section's first product.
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

// The server's order rules the listed categories; the tests expect unlisted ones after them by
// name (Apples, Bakery) and Uncategorized last.
const QByteArray kCategories =
    R"([{"_id":"c1","slug":"drinks","name":"Drinks"},{"_id":"c2","slug":"snacks","name":"Snacks"}])";

// A catalogue on the fake server: the first page, then the second, then nothing.
struct Till {
    ApiFixture api;
    // The route reads this array at each request, so a test can replace a page midway and have the
    // next fetch see it.
    QJsonArray pages[2];
    ProductProvider products{api.client};
    TillCatalogueView controller;
    CartProvider cart;

    explicit Till(QJsonArray firstPage = tillFirstPage()) : pages{firstPage, tillSecondPage()}
    {
        api.server.on("GET", "/api/products", [this](const Request &r) {
            const int page = QUrlQuery(r.query).queryItemValue("page").toInt();
            return Response::json(200, page <= 2 ? json(pages[page - 1]) : QByteArray("[]"));
        });
        api.server.on("GET", "/api/categories", Response::json(200, kCategories));
        // Categories come first, so the sections have the server's order from the first product
        // on. fetchProducts(true) starts again at page 1; a later fetchProducts() brings page 2.
        // Both calls here are awaited, so a log attached afterwards hears nothing of this loading.
        await(products.fetchCategories("u1"));
        await(products.fetchProducts(true));
    }
};

// What a view holds of one role: it reads rows when they arrive or change, and expects every
// row it holds to read the same when it hears that rows are about to change. Faults are what
// the model showed otherwise.
class RoleMirror : public QObject {
public:
    // The about-to signals are sent before a change, so a view may still read its old rows then; a
    // model that already serves new data at that point is caught by these checks. After an
    // insertion, removal or edit the copy is updated from the signal alone, the way a view does
    // it, and compared with the model.
    RoleMirror(QAbstractItemModel *model, const QByteArray &role) : m_model(model), m_role(role)
    {
        m_rows = column(*model, role);
        const auto held = [this](const char *when) { check(when); };
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [held] { held("before insert"); });
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [held] { held("before remove"); });
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [held] { held("before reset"); });
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [held] { held("before layout"); });
        // Rows go in from the lowest up, so each index is valid when its turn comes: for "insert
        // 11-12" first 11, then 12.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int a, int b) {
            for (int r = a; r <= b; ++r)
                m_rows.insert(r, read(r));
            check("insert");
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int a, int b) {
            m_rows.remove(a, b - a + 1);
            check("remove");
        });
        // Only the announced rows are read again; a row that changed without being announced stays
        // old in the copy and turns up as a fault.
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &a, const QModelIndex &b) {
            for (int r = a.row(); r <= b.row(); ++r)
                m_rows[r] = read(r);
            check("change");
        });
        // After a reset or a new layout the old rows mean nothing, so the copy is read afresh and
        // there is nothing to compare.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_rows = column(*m_model, m_role); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_rows = column(*m_model, m_role); });
    }
    // Filled during the signals and compared with an empty list at the end of a test, since a
    // failing check inside a slot could not end the test function.
    QStringList faults;

private:
    QString read(int row) const { return value(*m_model, row, m_role).toString(); }
    void check(const char *when)
    {
        const QStringList now = column(*m_model, m_role);
        if (now != m_rows)
            faults << QString("%1: held %2, reads %3").arg(when, m_rows.join(','), now.join(','));
    }
    QAbstractItemModel *m_model;
    QByteArray m_role;
    QStringList m_rows;
};

// The till's drawn rows as "T:Section" (title), "C:id,id" (cards), "~" (room at the end).
QStringList drawnRows(const SectionRowsModel &rows)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QModelIndex at = rows.index(r);
        switch (rows.data(at, SectionRowsModel::KindRole).toInt()) {
        case SectionRowsModel::TitleRow:
            out << "T:" + rows.data(at, SectionRowsModel::CategoryRole).toString();
            break;
        case SectionRowsModel::CardsRow: {
            QStringList ids;
            for (const QVariant &card : rows.data(at, SectionRowsModel::CardsRole).toList())
                ids << card.toMap().value("productId").toString();
            out << "C:" + ids.join(',');
            break;
        }
        // Whatever is neither title nor cards counts as the end room, so a new kind of row would
        // appear as "~" until it gets a case of its own.
        default:
            out << "~";
        }
    }
    return out;
}

// The grid's rows as "Section:id".
QStringList gridRows(const TillCardsModel &grid)
{
    QStringList out;
    for (int row = 0; row < grid.rowCount(); ++row)
        out << value(grid, row, "category").toString() + ":" + value(grid, row, "productId").toString();
    return out;
}

// The section roles agree with each other, with the sections and with the row lookups.
void verifySections(const TillCardsModel &grid)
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
            // firstRowOfCategory gives one row per category, so a category split into two runs
            // fails here when the second run begins.
            QCOMPARE(grid.firstRowOfCategory(c), row);
        }
        QCOMPARE(value(grid, row, "sectionIndex").toInt(), section);
        QCOMPARE(value(grid, row, "indexInSection").toInt(), inSection);
        QCOMPARE(value(grid, row, "firstInSection").toBool(), inSection == 0);
        QCOMPARE(grid.categoryOfRow(row), c);
        QCOMPARE(grid.sections().value(section), c);
        ++inSection;
    }
    // No section may be listed without rows. For an empty grid section is still -1, and the
    // expected size is 0.
    QCOMPARE(grid.sections().size(), section + 1);
}
PosProduct posProduct(const QString &id, double price, qint64 stock, double gst = 18)
{
    return PosProduct(id, "Item " + id, std::nullopt, std::nullopt, price, std::nullopt, "Snacks", stock, gst);
}

} // namespace

// The till's own lists: the cart's lines, the sectioned grid, the drawn rows and the category strip.
class TstTillModels : public QObject {
    Q_OBJECT
private slots:
    // The checkout's payment lines tell their views exactly what changed: a line added or
    // removed (and the first line's remove button with it), a line edited in place.
    void paymentLinesReportTheirChanges()
    {
        CartProvider cart;
        cart.addItem(PosProduct("p1", "Tea", std::nullopt, std::nullopt, 100, std::nullopt, "Drinks", 5, 18));
        PosCheckoutModel checkout(&cart);
        PosPaymentLinesModel *lines = checkout.lines();
        attachTester(lines);
        ChangeLog log(lines);
        // Joins method, amount and two marks with single spaces. An empty part leaves its space
        // behind, so "Cash 18  x" has two, while trimmed() drops those at the end.
        const auto row = [&](int r) {
            const QModelIndex i = lines->index(r);
            return QStringList{i.data(PosPaymentLinesModel::MethodRole).toString(), i.data(PosPaymentLinesModel::AmountTextRole).toString(),
                               i.data(PosPaymentLinesModel::ReferenceShownRole).toBool() ? "ref" : "",
                               i.data(PosPaymentLinesModel::RemovableRole).toBool() ? "x" : ""}.join(u' ').trimmed();
        };
        // The price of 100 plus 18 percent tax makes the 118 that the first line starts with.
        QCOMPARE(row(0), QString("Cash 118"));
        checkout.setLineAmount(0, "18");
        QCOMPARE(checkout.addLine(), 1);
        QCOMPARE(log.take(), (QStringList{"change 0-0", "insert 1-1", "change 0-0"}));
        QCOMPARE(row(0), QString("Cash 18  x"));
        QCOMPARE(row(1), QString("Online 100 ref x"));
        // Seventy characters go in and 64 stay, so a longer reference is cut and not refused.
        checkout.setLineReference(1, QString(70, u'7'));
        QCOMPARE(lines->lines().at(1).reference.size(), 64);
        checkout.setLineMethod(1, "Cash"); // cash carries no reference
        QVERIFY(lines->lines().at(1).reference.isEmpty());
        QCOMPARE(log.take(), (QStringList{"change 1-1", "change 1-1"}));
        // The line of 100 moves up to row 0 and loses its remove button, which is the change after
        // the removal.
        checkout.removeLine(0);
        QCOMPARE(log.take(), (QStringList{"remove 0-0", "change 0-0"}));
        QCOMPARE(row(0), QString("Cash 100"));
        checkout.removeLine(0); // the only line stays
        QCOMPARE(lines->rowCount(), 1);
        // One line exists already, so kMaxLines - 1 more fill the list. addLine returns the new
        // line's row, and -1 when there is no room.
        for (int i = 1; i < SplitTender::kMaxLines; ++i)
            QVERIFY(checkout.addLine() > 0);
        QCOMPARE(checkout.addLine(), -1);
        QVERIFY(!checkout.canAddLine());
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
        // The first argument is the line, the second a step and not the new quantity: dal goes
        // from 1 to 2, then tea from 2 back to 1.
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

        // tea is found among the products passed in; x is not, so its line has to live on the name
        // and price in the held order. The cart is replaced as a whole, and the model answers with
        // a reset.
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
        // Three units reach the stock of 3, which sets atStockLimit; taking one away clears it.
        for (int i = 0; i < 3; ++i)
            cart.addItem(p);
        QCOMPARE(value(model, 0, "name").toString(), QStringLiteral("Tea"));
        QCOMPARE(value(model, 0, "quantity").toLongLong(), 3);
        // The unit price is shown without tax and with its fraction, the line total with tax and
        // in whole rupees: 99.5 × 3 × 1.18 = 352.23, shown as ₹352.
        QCOMPARE(value(model, 0, "unitPriceText").toString(), QStringLiteral("₹99.5"));
        QCOMPARE(value(model, 0, "lineTotalText").toString(), QStringLiteral("₹352"));
        QCOMPARE(value(model, 0, "gstRate").toDouble(), 18.0);
        // The model is given the cart alone and no client, so a path is completed with the default
        // server's address.
        QCOMPARE(value(model, 0, "imageUrl").toString(), ApiService::defaultServerUrl() + "/uploads/tea.jpg");
        QCOMPARE(value(model, 0, "atStockLimit").toBool(), true);
        cart.updateQty(0, -1);
        QCOMPARE(value(model, 0, "atStockLimit").toBool(), false);
    }

    void holderGoneEmptiesTheList()
    {
        // On the heap, so that the cart can be destroyed while its model lives on.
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
        TillCardsModel grid(&till.controller, &till.products, &till.cart);
        attachTester(&grid);
        QCOMPARE(grid.sections(), (QStringList{"Snacks", "Bakery", "Uncategorized"}));
        QCOMPARE(gridRows(grid),
                 (QStringList{"Snacks:p0", "Snacks:p3", "Snacks:p4", "Snacks:p7", "Snacks:p8", "Snacks:p11", "Snacks:p12",
                              "Snacks:p15", "Snacks:p16", "Snacks:p19", "Bakery:p1", "Bakery:p5", "Bakery:p9", "Bakery:p13",
                              "Bakery:p17", "Uncategorized:p2", "Uncategorized:p6", "Uncategorized:p10",
                              "Uncategorized:p14", "Uncategorized:p18"}));
        verifySections(grid);
        // Ten Snacks fill rows 0 to 9 and five Bakery products rows 10 to 14, which gives the 10
        // and 15 here.
        QCOMPARE(grid.firstRowOfCategory("Bakery"), 10);
        QCOMPARE(grid.firstRowOfCategory("Uncategorized"), 15);
        QCOMPARE(grid.firstRowOfCategory("Drinks"), -1);
        QCOMPARE(grid.categoryOfRow(14), QStringLiteral("Bakery"));
        QCOMPARE(grid.categoryOfRow(20), QString());
        QCOMPARE(grid.sectionRowCount(1), 5);
        QCOMPARE(value(grid, 10, "priceText").toString(), QStringLiteral("₹11.0"));
        QCOMPARE(value(grid, 10, "imageUrl").toString(), till.api.client.serverUrl() + "https://cdn.example/bread.png");
        QCOMPARE(value(grid, 11, "imageUrl").toString(), QString());
        QCOMPARE(value(grid, 10, "gstRate").toDouble(), 5.0);
        QCOMPARE(value(grid, 10, "product").value<PosProduct>().id(), QStringLiteral("p1"));
    }

    void gridInsertsAnAppendedPage()
    {
        Till till;
        TillCardsModel grid(&till.controller, &till.products, &till.cart);
        attachTester(&grid);
        ChangeLog log(&grid);
        QSignalSpy sections(&grid, &TillCardsModel::sectionsChanged);

        // p20 goes in at 0 and moves Snacks to rows 1-10, so p22 and p23 form one range at 11-12.
        // That puts Bakery at 13-17 and p21 at 18. Afterwards rows 1-23 are reported as changed,
        // since the two new sections moved the section indexes: Snacks from 0 to 1, Bakery from 1
        // to 3.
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
        // "item 2" matches p2 alone on the first page and all four products of the second, p20 to
        // p23.
        searched.controller.setSearchQuery("item 2");
        TillCardsModel narrow(&searched.controller, &searched.products);
        attachTester(&narrow);
        ChangeLog narrowLog(&narrow);
        QCOMPARE(gridRows(narrow), QStringList{"Uncategorized:p2"});
        await(searched.products.fetchProducts());
        QVERIFY(!narrowLog.take().contains("reset"));
        QCOMPARE(gridRows(narrow),
                 (QStringList{"Drinks:p20", "Snacks:p22", "Apples:p23", "Bakery:p21", "Uncategorized:p2"}));
        verifySections(narrow);
    }

    // However the catalogue changes, each card a view holds reads as the product it was shown
    // as until the view hears otherwise.
    void gridRowsReadAsViewsHoldThem_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("signals");
        QTest::newRow("page") << "page" << QStringList{"insert 0-0", "insert 11-12", "insert 18-18", "change 1-23"};
        // A refresh empties the catalogue before the first page is back, so the view hears a
        // removal and an insertion of the same twenty rows.
        QTest::newRow("refresh") << "refresh" << QStringList{"remove 0-19", "insert 0-19"};
        // Nothing is expected because the search branch empties the log itself; this row rests on
        // the mirror and the final comparison.
        QTest::newRow("search") << "search" << QStringList{};
        QTest::newRow("categories reordered") << "categories" << QStringList{"reset"};
        QTest::newRow("shorter catalogue swapped in") << "shorter" << QStringList{"reset"};
        // The records are equal to those held, so only the second page is news and the signals are
        // those of "page".
        QTest::newRow("equal records and a page swapped in")
            << "whole" << QStringList{"insert 0-0", "insert 11-12", "insert 18-18", "change 1-23"};
        // Snacks begins p0, p3, p4, so the sale of p4 shows as a change of row 2 before the page
        // moves anything.
        QTest::newRow("a product sold, then a page")
            << "sold" << QStringList{"change 2-2", "insert 0-0", "insert 11-12", "insert 18-18", "change 1-23"};
        QTest::newRow("account cleared") << "clear" << QStringList{"remove 0-19"};
    }
    void gridRowsReadAsViewsHoldThem()
    {
        QFETCH(QString, change);
        Till till;
        TillCardsModel grid(&till.controller, &till.products, &till.cart);
        attachTester(&grid);
        RoleMirror ids(&grid, "productId");
        ChangeLog log(&grid);
        if (change == "page") {
            await(till.products.fetchProducts());
        } else if (change == "refresh") {
            await(till.products.fetchProducts(true));
        } else if (change == "search") {
            till.controller.setSearchQuery("item 1");
            till.controller.setSearchQuery("");
            log.take();
        } else if (change == "categories") {
            till.api.server.on("GET", "/api/categories",
                               Response::json(200, R"([{"_id":"c3","slug":"bakery","name":"Bakery"},{"_id":"c2","slug":"snacks","name":"Snacks"}])"));
            await(till.products.fetchCategories("u1"));
        } else if (change == "shorter") {
            // Half the catalogue, swapped in at once: the index is shorter than the rows held.
            QJsonArray half;
            for (int i = 10; i < 20; ++i)
                half.append(till.pages[0][i]);
            till.pages[0] = half;
            till.pages[1] = QJsonArray();
            await(till.products.fetchAllPages(std::nullopt, true, 20, 1));
        } else if (change == "whole") {
            // The same twenty records read again, with the second page after them.
            await(till.products.fetchAllPages(std::nullopt, true, 20, 1));
        } else if (change == "sold") {
            till.products.recordSold({{"p4", 1}});
            await(till.products.fetchProducts());
        } else if (change == "clear") {
            till.products.clear();
        }
        QTEST(log.take(), "signals");
        QCOMPARE(ids.faults, QStringList{});
        // A grid built from scratch on the same holders is the yardstick: small steps must end in
        // the same rows as one fresh layout.
        QCOMPARE(column(grid, "productId"), column(TillCardsModel(&till.controller, &till.products), "productId"));
        verifySections(grid);
    }

    void gridFollowsSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        // Item 1 itself and items 10 to 19 contain the text, eleven rows, which keep the order of
        // their sections.
        QTest::newRow("name") << "item 1"
                              << QStringList{"Snacks:p11", "Snacks:p12", "Snacks:p15", "Snacks:p16", "Snacks:p19", "Bakery:p1",
                                             "Bakery:p13", "Bakery:p17", "Uncategorized:p10", "Uncategorized:p14",
                                             "Uncategorized:p18"};
        QTest::newRow("any case") << "ITEM 5" << QStringList{"Bakery:p5"};
        // "sku-7" is not part of SKU-17, so one row is left; the dash also keeps the names out of
        // it.
        QTest::newRow("sku") << "sku-7" << QStringList{"Snacks:p7"};
        QTest::newRow("code") << "p-18" << QStringList{"Uncategorized:p18"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void gridFollowsSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        Till till;
        TillCardsModel grid(&till.controller, &till.products);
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
        // The strip is built on the same two holders by itself and must still show the same
        // sections as the grid, in the same order.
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
        TillCardsModel grid(&till.controller, &till.products, &till.cart);
        attachTester(&grid);
        ChangeLog log(&grid);
        QCOMPARE(value(grid, 0, "productId").toString(), QStringLiteral("p0"));
        QCOMPARE(value(grid, 0, "remaining").toLongLong(), 1);
        QCOMPARE(value(grid, 0, "outOfStock").toBool(), false);

        // The last unit of p0 goes into the cart: its card only.
        QCOMPARE(till.cart.addItem(grid.productAt(0)), QString());
        QCOMPARE(log.take(), QStringList{"change 0-0"});
        // remaining is stock minus what is in the cart: 1 - 1 = 0, and that marks the card as both
        // out of stock and low.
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
        // p5 is the second Bakery product: rows 0-9 are Snacks, p1 is 10, p5 is 11.
        QCOMPARE(log.take(), QStringList{"change 11-11"});
        QCOMPARE(value(grid, 11, "stock").toLongLong(), 12);
        QCOMPARE(value(grid, 11, "lowRemaining").toBool(), false);
    }

    void gridFollowsRefreshAndGoneHolders()
    {
        Till till;
        // A second view apart from the one in till, so that it can be deleted while products stays
        // alive.
        auto *controller = new TillCatalogueView;
        TillCardsModel grid(controller, &till.products);
        attachTester(&grid);
        ChangeLog log(&grid);

        // A refresh empties the catalogue first, then brings the first page again.
        await(till.products.fetchProducts(true));
        QCOMPARE(log.take(), (QStringList{"remove 0-19", "insert 0-19"}));
        verifySections(grid);

        delete controller;
        // Although the products are still loaded, the grid gives up its rows and sections together
        // with the controller, and lookups must go on working without it.
        QCOMPARE(log.take(), QStringList{"remove 0-19"});
        QCOMPARE(grid.sections(), QStringList{});
        QCOMPARE(grid.firstRowOfCategory("Snacks"), -1);
    }

    void gridResetsWhenRowsReorderOrScatter()
    {
        Till till;
        TillCardsModel grid(&till.controller, &till.products);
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
        // Even numbers are Tea and odd ones Dal, in one section, so the search for "tea" leaves
        // 100 single rows with gaps between. As separate ranges that would be 100 removals; one
        // reset takes their place, and clearing the search goes the same way back.
        for (int i = 0; i < 200; ++i) {
            QJsonObject p = tillProduct(i, "Snacks");
            p.insert("name", QString(i % 2 ? "Dal %1" : "Tea %1").arg(i));
            alternating.append(p);
            if (i % 2 == 0)
                teas << QString("Snacks:p%1").arg(i);
        }
        Till big(alternating);
        TillCardsModel bigGrid(&big.controller, &big.products);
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
        // The widths lie on both sides of each limit: 359 has 3 columns and 360 has 4, 599 and 600
        // part 4 from 5, 899 and 900 part 5 from 6.
        for (auto [w, c] : {std::pair{359.0, 3}, {360.0, 4}, {599.0, 4}, {600.0, 5}, {899.0, 5}, {900.0, 6}})
            QTest::addRow("%g", w) << w << c;
    }
    void tillLayoutFigures()
    {
        QFETCH(double, width);
        QTEST(TillLayout::columns(width), "columns");
        // isWide begins above 900, unlike the sixth column, which is there at exactly 900.
        QVERIFY(TillLayout::isWide(901));
        QVERIFY(!TillLayout::isWide(900));
        // Sections of 5 and 3 products at 400 wide (4 columns): the second begins after the
        // first's title, two card rows with one gap, and its bottom margin.
        const QList<double> offsets = TillLayout::sectionOffsets(400, {5, 3});
        QCOMPARE(offsets.size(), 2);
        QCOMPARE(offsets[0], 0.0);
        // In numbers: (400 - 16 - 18) / 4 = 91.5, and divided by 0.72 that is 127.08 for one row
        // of cards. Five cards in four columns need two rows, 254.17 + 6 = 260.17; with 40 before
        // and 16 after, the second section starts at 316.17.
        QCOMPARE(offsets[1], 40 + ((400.0 - 16 - 18) / 4 / 0.72 * 2 + 6) + 16);
        QVERIFY(qAbs(offsets[1] - 316.17) < 0.01);
        // A section counts as current from 50 before its start, so 266.17 already belongs to the
        // second and 266.07 still to the first. By the same rule -51 lies before the first section
        // and gives -1; beyond the last start the last section holds.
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
        TillCardsModel grid(&till.controller, &till.products, &till.cart);
        // makeDrawnRows hands over ownership. Being declared after grid, the drawn rows are
        // destroyed before the grid they were made from.
        const std::unique_ptr<SectionRowsModel> drawn(grid.makeDrawnRows());
        SectionRowsModel &rows = *drawn;
        attachTester(&rows);
        rows.setWidth(400); // 4 columns
        const auto fresh = [&] {
            const std::unique_ptr<SectionRowsModel> other(grid.makeDrawnRows());
            other->setWidth(rows.width());
            return drawnRows(*other);
        };
        QCOMPARE(drawnRows(rows).first(), QStringLiteral("T:Snacks"));
        // Snacks' ten cards in rows of four.
        QCOMPARE(drawnRows(rows).mid(1, 4), (QStringList{"C:p0,p3,p4,p7", "C:p8,p11,p12,p15", "C:p16,p19", "T:Bakery"}));
        QCOMPARE(drawnRows(rows).last(), QStringLiteral("~"));
        // The title is row 0 and three rows of cards are 1 to 3, so Bakery's title is row 4.
        QCOMPARE(rows.rowOfCategory("Bakery"), 4);
        QCOMPARE(rows.categoryOfRow(2), QStringLiteral("Snacks"));
        // Row 3 is the last of Snacks and carries the section's bottom margin of 16; row 2 has
        // another row of cards below it and carries the gap of 6.
        QCOMPARE(rows.data(rows.index(3), SectionRowsModel::RowHeightRole).toDouble(), rows.cardHeight() + 16);
        QCOMPARE(rows.data(rows.index(2), SectionRowsModel::RowHeightRole).toDouble(), rows.cardHeight() + 6);

        ChangeLog log(&rows);
        await(till.products.fetchProducts()); // new sections and a card more in others
        QTRY_COMPARE(drawnRows(rows), fresh());
        QVERIFY(!log.take().contains("reset"));

        // Adding to the cart refreshes only the row of that card.
        const QModelIndex second = rows.index(rows.rowOfCategory("Snacks") + 1);
        const QString id = rows.data(second, SectionRowsModel::CardsRole).toList().first().toMap().value("productId").toString();
        QVERIFY(till.cart.addItem(grid.productAt(grid.firstRowOfCategory("Snacks"))).isEmpty());
        // With Drinks now on rows 0 and 1 and the Snacks title on 2, the row that holds p0 is 3,
        // so the log must read "change 3-3".
        QCOMPARE(log.take(), (QStringList{QString("change %1-%1").arg(second.row())}));
        QCOMPARE(rows.data(second, SectionRowsModel::CardsRole).toList().first().toMap().value("inCart").toInt(), 1);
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

    // A card whose product changed where it stands (stock sold at this till, a price changed
    // on a refresh) is drawn again with its new figures.
    void tillRowsShowChangedProducts_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::newRow("sold here") << false;
        QTest::newRow("refreshed catalogue") << true;
    }
    void tillRowsShowChangedProducts()
    {
        QFETCH(bool, refresh);
        Till till;
        TillCardsModel grid(&till.controller, &till.products, &till.cart);
        const std::unique_ptr<SectionRowsModel> drawn(grid.makeDrawnRows());
        SectionRowsModel &rows = *drawn;
        attachTester(&rows);
        rows.setWidth(400); // 4 columns: p0,p3,p4,p7 | p8,p11,p12,p15 | ...
        const QModelIndex first = rows.index(rows.rowOfCategory("Snacks") + 1);
        const auto card = [&](int k) { return rows.data(first, SectionRowsModel::CardsRole).toList().at(k).toMap(); };
        QCOMPARE(card(2).value("productId").toString(), QString("p4"));
        QCOMPARE(card(2).value("remaining").toLongLong(), 5);
        ChangeLog log(&rows);
        if (refresh) {
            QJsonObject p4 = till.pages[0][4].toObject();
            // toObject() gives a copy, so the edited record has to be put back into the page
            // before the fetch.
            p4.insert("stock", 2);
            p4.insert("price", 99);
            till.pages[0][4] = p4;
            await(till.products.fetchProducts(true));
        } else {
            // Three of five sold leaves 2, the same stock the refreshed record has, so both cases
            // share the check at the end.
            till.products.recordSold({{"p4", 3}});
        }
        // The view hears of it: the row changed, or was put in again (a refresh that empties the
        // catalogue first), so it reads the card anew.
        QStringList heard;
        // The retrying check calls this again and again while take() empties the log, so events
        // are gathered in heard and one from an earlier round isn't lost. A removal alone doesn't
        // count, as it gives the view no card to read.
        const auto covered = [&] {
            heard << log.take();
            for (const QString &e : heard) {
                // "change 1-1" is cut into "1" and "1". "reset" has no range, so it must return
                // before range[1] is read.
                const QStringList range = e.section(' ', 1).split('-');
                if (e == "reset")
                    return true;
                if ((e.startsWith("change") || e.startsWith("insert")) && range[0].toInt() <= first.row()
                    && first.row() <= range[1].toInt())
                    return true;
            }
            return false;
        };
        QTRY_VERIFY2(covered(), qPrintable(heard.join(',')));
        QCOMPARE(card(2).value("remaining").toLongLong(), 2);
        if (refresh)
            QCOMPARE(card(2).value("priceText").toString(), QString("₹99.0"));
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
                 (QStringList{till.api.client.serverUrl() + "/uploads/p3.jpg", "https://cdn.example/bread.png", ""}));
        // Laying out the sections highlights the first.
        QCOMPARE(column(strip, "highlighted"), (QStringList{"true", "false", "false"}));
        QCOMPARE(till.controller.selectedCategory(), QStringLiteral("Snacks"));

        till.controller.setSelectedCategory("Uncategorized");
        // Just the row that loses the highlight and the row that gains it are told; Bakery at 1
        // stays silent.
        QCOMPARE(log.take(), (QStringList{"change 0-0", "change 2-2"}));
        QCOMPARE(column(strip, "highlighted"), (QStringList{"false", "false", "true"}));

        // New sections come in where they belong.
        await(till.products.fetchProducts());
        // Drinks goes in at 0 and Apples at 2. Snacks and Bakery then report their counts, 10 to
        // 11 and 5 to 6; Uncategorized keeps 5 and is not reported.
        QCOMPARE(log.take(), (QStringList{"insert 0-0", "insert 2-2", "change 1-1", "change 3-3"}));
        QCOMPARE(column(strip, "name"), (QStringList{"Drinks", "Snacks", "Apples", "Bakery", "Uncategorized"}));
        QCOMPARE(column(strip, "productCount"), (QStringList{"1", "11", "1", "6", "5"}));

        till.controller.setSearchQuery("zzz");
        QCOMPARE(log.take(), QStringList{"remove 0-4"});
    }
};

QTEST_GUILESS_MAIN(TstTillModels)
#include "tst_tillmodels.moc"
