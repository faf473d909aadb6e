// The catalogue screens without a window: the grid's figures and sections, paging as the list
// scrolls, the detail's badges and the edit round trip, and the editor's checks and saves
// against a recording fake server.
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "inventory/AddProductScreenModel.h"
#include "inventory/ProductDetailModel.h"
#include "inventory/ProductListScreenModel.h"
#include "lists/DisplayRowsModel.h"
#include "lists/DropdownOptionsModel.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using Response = FakeHttpServer::Response;

namespace {
// A catalogue record as the server sends it. The SKU and code are built from the id, so product
// "3" has SKU-3 and P-3, which the search and scan tests rely on.
QJsonObject product(const QString &id, const QString &name, const QString &category = {}, qint64 stock = 30)
{
    QJsonObject p{{"_id", id}, {"name", name}, {"price", 10}, {"stock", stock}, {"sku", "SKU-" + id},
                  {"productCode", "P-" + id}};
    // Without a category the key is left out altogether rather than sent empty. Such products are
    // the ones expected under "Uncategorized".
    if (!category.isEmpty())
        p.insert("category", category);
    return p;
}

// One page of the catalogue as JSON, with ids running on from first: page(21, 3) holds items 21,
// 22 and 23. Pages must not overlap where a test adds up the cards of several.
QByteArray page(int first, int count, const QString &category = "Tea")
{
    QJsonArray list;
    for (int i = first; i < first + count; ++i)
        list.append(product(QString::number(i), QString("Item %1").arg(i), category));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// A catalogue screen against a fake server, with its shell as the app wires it.
struct Shop {
    // Members are built from top to bottom: the providers use api.client, so api must stay above
    // them.
    ApiFixture api;
    Navigator navigator;
    MessageBar messages;
    ScriptedDialogs dialogs;
    AuthProvider auth{api.client, &api.prefs, nullptr};
    ProductProvider products{api.client};
    // Starts on the product list, signed in as an admin. The list page is the bottom of the stack,
    // which is why a closed editor is expected to lead back to it.
    Shop()
    {
        for (const char *p : {"ProductListScreen", "ProductDetailScreen", "AddProductScreen"})
            navigator.registerPage(p, QUrl(QString("qrc:/%1.qml").arg(p)));
        navigator.replaceAll("ProductListScreen");
        api.server.on("POST", "/api/auth/login",
                      Response::json(200, R"({"_id":"u1","name":"Asha","email":"a@shop.in","token":"t","role":"admin"})"));
        await(auth.login("a@shop.in", "secret"));
    }
    // Counts the catalogue requests that have arrived, whatever their query, including those still
    // waiting for an answer.
    int pageRequests() const { return int(api.server.requestsTo("GET", "/api/products").size()); }
};

// The add screen opened on top of the list. The category and next-code replies are only prepared
// here; they are fetched when a test calls startAsync(), so a test can register another reply
// before that.
struct Editor : Shop {
    AddProductScreenModel model;
    Editor()
    {
        model.setProducts(&products);
        model.setAuth(&auth);
        model.setContext({.navigator = &navigator, .messages = &messages, .dialogs = &dialogs, .api = &api.client});
        navigator.push("AddProductScreen");
        api.server.on("GET", "/api/categories", Response::json(200, R"([{"_id":"k1","slug":"tea","name":"Tea"},
                                                                      {"_id":"k2","slug":"snacks","name":"Snacks"}])"));
        api.server.on("GET", "/api/products/next-code", Response::json(200, R"({"nextProductCode":"0042"})"));
    }
    // Takes field names and values in turn and sets them in order, so a later pair replaces an
    // earlier one: a good form followed by "price", "4o" ends with the bad price. A name left over
    // without a value is ignored.
    void fill(const QStringList &pairs)
    {
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            model.setText(pairs[i], pairs[i + 1]);
    }
    // The body of the last request of any kind, so it must be read before anything else is sent.
    QJsonObject sent() const { return api.server.last().json().toObject(); }
};
} // namespace

class TstProductScreens : public QObject {
    Q_OBJECT
private slots:
    // The rows sit on both sides of each limit: 380 changes only the card's shape, 600 changes
    // shape and columns, and 1100 changes only the columns.
    void gridFigures_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("aspect");
        QTest::newRow("379") << 379.0 << 2 << 0.65;
        QTest::newRow("380") << 380.0 << 2 << 0.7;
        QTest::newRow("599") << 599.0 << 2 << 0.7;
        QTest::newRow("600") << 600.0 << 4 << 0.75;
        QTest::newRow("1099") << 1099.0 << 4 << 0.75;
        QTest::newRow("1100") << 1100.0 << 5 << 0.75;
    }
    void gridFigures()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, aspect);
        QCOMPARE(ProductListLayout::columns(width), columns);
        QCOMPARE(ProductListLayout::aspect(width), aspect);
    }

    // Offsets follow the section formula, and the rows the screen's view draws add up to the
    // same offsets (a shortcut lands exactly on its section).
    void sectionOffsetsMatchTheRows()
    {
        const double w = 632; // 4 columns: cards (632 − 62) / 4 = 142.5 wide, 190 high
        // The height follows from the aspect for this width: 142.5 / 0.75 = 190. A section is a
        // title of 1, its card rows with 12 between them, and 24 below. Alpha's five cards take
        // two rows, so Beta starts at 1 + 380 + 12 + 24 = 417; Beta's four take one, so Gamma
        // starts at 417 + 1 + 190 + 24 = 632.
        const QList<double> offsets = ProductListLayout::sectionOffsets(w, {5, 4, 1});
        QCOMPARE(offsets, (QList<double>{0, 1 + 2 * 190 + 12 + 24, 417 + 1 + 190 + 24}));

        QJsonArray all;
        for (int i = 0; i < 5; ++i)
            all << product(QString("a%1").arg(i), "A", "Alpha");
        for (int i = 0; i < 4; ++i)
            all << product(QString("b%1").arg(i), "B", "Beta");
        all << product("c0", "C", "Gamma");
        Shop s;
        // The "&" in the search text keeps page 10 and later from counting as page 1. Further
        // pages are empty, which ends the paging. The array is captured by reference and is
        // declared before the shop, so it outlives the server.
        s.api.server.on("GET", "/api/products", [&all](const FakeHttpServer::Request &r) {
            return Response::json(200, r.query.contains("page=1&") ? QJsonDocument(all).toJson() : QByteArray("[]"));
        });
        ProductListScreenModel model;
        model.setProducts(&s.products);
        model.setWidth(w);
        model.start();
        QTRY_COMPARE(model.cardCount(), 10);
        SectionRowsModel &rows = *model.rows();
        // Checks that the rows model keeps the rules of Qt's item models, now and at each change
        // it signals while the tester lives.
        QAbstractItemModelTester tester(&rows);
        QList<double> starts;
        double y = 0;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QModelIndex i = rows.index(r);
            // A title's start is noted before its own height is added, so the offset is the
            // title's top edge and not the first card's.
            if (i.data(SectionRowsModel::KindRole).toInt() == SectionRowsModel::TitleRow)
                starts << y;
            y += i.data(SectionRowsModel::RowHeightRole).toDouble();
        }
        QCOMPARE(starts, offsets);
        // The same offsets once more, asked by category name, which also covers how the model
        // matches names to sections.
        QCOMPARE(starts, (QList<double>{model.offsetOf("Alpha"), model.offsetOf("Beta"), model.offsetOf("Gamma")}));
        // Cards are counted from 0 across sections, without the titles. Alpha has cards 0 to 4 in
        // rows 1 and 2 under its title in row 0, so card 5 is Beta's first and lies in row 4.
        QCOMPARE(rows.rowOfCard(5), 4); // Beta's marker is row 3
    }

    // A section becomes current 50 before its top: with the second one at 400 that happens at 350,
    // while 349 still belongs to the first.
    void currentSection_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("section");
        QTest::newRow("top") << 0.0 << 0;
        QTest::newRow("50 before the second") << 350.0 << 1;
        QTest::newRow("just before that") << 349.0 << 0;
        QTest::newRow("far down is the last") << 5000.0 << 2;
    }
    void currentSection()
    {
        QFETCH(double, y);
        QFETCH(int, section);
        QCOMPARE(ProductListLayout::sectionAt({0, 400, 800}, y), section);
        // 10 + 50 = 60 does not reach the first section at 100, so no section is named.
        QCOMPARE(ProductListLayout::sectionAt({100, 400}, 10), -1); // above the first: unchanged
    }

    // Uncategorized is a name among the others, sorted by character code; the search looks at
    // name, code and SKU in any case; a section's picture is its first product's that has one.
    void sectionsAndSearch()
    {
        // The picture belongs to the second tea product in catalogue order, as Black Tea comes
        // before it without one. The section must therefore look past its first product.
        QJsonObject pictured = product("2", "Green Tea", "tea");
        pictured.insert("image", "/uploads/green.png");
        const QList<QJsonObject> all{product("1", "Rice", "Zeta"), product("3", "Soap"), product("4", "Black Tea", "tea"),
                                     pictured};
        // Writes each section as "name:count", so that order, names and sizes are compared in one
        // go.
        const auto names = [](const QList<ProductListRules::Section> &s) {
            QStringList out;
            for (const auto &x : s)
                out << x.name + ":" + QString::number(x.products.size());
            return out;
        };
        const QList<ProductListRules::Section> every = ProductListRules::sections(all, {});
        // Capitals come before small letters in character codes, U before Z before t. Sorting by
        // the rules of a language would put "tea" first.
        QCOMPARE(names(every), (QStringList{"Uncategorized:1", "Zeta:1", "tea:2"}));
        QCOMPARE(every[2].image, "/uploads/green.png");
        QCOMPARE(every[2].products.first().value("name").toString(), "Black Tea"); // catalogue order kept
        // The searches use the other case on purpose: "TEA" finds both teas by name, "p-3" finds
        // the code P-3 and "sku-1" the SKU-1. Sections left without a match disappear instead of
        // staying empty.
        QCOMPARE(names(ProductListRules::sections(all, "TEA")), QStringList{"tea:2"});
        QCOMPARE(names(ProductListRules::sections(all, "p-3")), QStringList{"Uncategorized:1"});
        QCOMPARE(names(ProductListRules::sections(all, "sku-1")), QStringList{"Zeta:1"});
        QVERIFY(ProductListRules::sections(all, "coffee").isEmpty());
    }

    // Near the end the next page is asked for once: not again while it loads, never after the
    // last page; a shortcut's scroll does not move the selection.
    void pagingAndSelectionFollowTheScroll()
    {
        Shop s;
        // Page 1 is answered at once with 20 items; later pages are held back until answerHung(),
        // so the test can scroll while a page is loading.
        s.api.server.on("GET", "/api/products", [](const FakeHttpServer::Request &r) {
            if (r.query.contains("page=1&"))
                return Response::json(200, page(1, 20));
            Response hang;
            hang.hang = true;
            return hang;
        });
        ProductListScreenModel model;
        model.setProducts(&s.products);
        model.setContext({.navigator = &s.navigator, .api = &s.api.client});
        model.setWidth(632);
        model.start();
        QTRY_COMPARE(model.cardCount(), 20);
        QCOMPARE(model.selectedCategory(), "Tea");
        // The arguments are the position, the furthest position and whether a shortcut caused the
        // scroll. At 0 of 2000 the end is far off, so only the first page has been asked for.
        model.scrolled(0, 2000, false);
        QCOMPARE(s.pageRequests(), 1);
        model.scrolled(1500, 2000, false);
        // Waits until the request has reached the server, so the next scrolls surely fall within
        // the loading time.
        QTRY_COMPARE(s.api.server.hungCount(), 1);
        model.scrolled(1600, 2000, false);
        model.scrolled(1700, 2000, false);
        // Gives a wrong extra request time to arrive. Comparing the count at once could pass
        // before the server had seen it.
        QTest::qWait(50);
        QCOMPARE(s.pageRequests(), 2);
        // Three items do not fill a page, so the catalogue now counts as complete: 20 + 3 = 23
        // cards and hasMore() is false.
        QVERIFY(s.api.server.answerHung(Response::json(200, page(21, 3, "Biscuits"))));
        QTRY_COMPARE(model.cardCount(), 23);
        QVERIFY(!s.products.hasMore());
        model.scrolled(1900, 2000, false);
        QTest::qWait(50);
        QCOMPARE(s.pageRequests(), 2);

        // Biscuits now come first; the selection moves only when the user scrolls.
        model.selectCategory("Tea");
        // Position 0 lies in Biscuits, but the flag marks a shortcut's scroll, so Tea stays
        // selected. The same position without the flag then selects Biscuits.
        model.scrolled(0, 2000, true);
        QCOMPARE(model.selectedCategory(), "Tea");
        model.scrolled(0, 2000, false);
        QCOMPARE(model.selectedCategory(), "Biscuits");
        // The three biscuits fit in one row of four, so Tea starts at 1 + 190 + 24 = 215. A
        // category without a section gives -1.
        QCOMPARE(model.offsetOf("Tea"), 1 + 190 + 24.0);
        QCOMPARE(model.offsetOf("Coffee"), -1.0);
    }

    // A scan opens the product with that SKU; an unknown code offers a new product with it.
    void scannedCodes_data()
    {
        QTest::addColumn<QString>("code");
        // An invalid value means that no question is expected, so no reply is scripted for that
        // row.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("page");
        // What the opened page must have been given: the product's name for the detail page, the
        // scanned code as SKU for the add page.
        QTest::addColumn<QString>("property");
        QTest::newRow("known SKU") << "SKU-3" << QVariant() << "ProductDetailScreen" << "Item 3";
        QTest::newRow("SKU in another case") << "sku-4" << QVariant() << "ProductDetailScreen" << "Item 4";
        QTest::newRow("unknown, create") << "8901234567890" << QVariant(true) << "AddProductScreen" << "8901234567890";
        QTest::newRow("unknown, cancelled") << "8901234567890" << QVariant(false) << "ProductListScreen" << "";
    }
    void scannedCodes()
    {
        QFETCH(QString, code);
        QFETCH(QVariant, answer);
        QFETCH(QString, page);
        QFETCH(QString, property);
        Shop s;
        // The "::" is needed, as the fetched column above is a local variable that is also named
        // page and hides the function.
        s.api.server.on("GET", "/api/products", Response::json(200, ::page(1, 5)));
        // Loads products 1 to 5 first, so a code counts as known or unknown against a filled
        // catalogue.
        await(s.products.fetchProducts(true));
        ProductListScreenModel model;
        model.setProducts(&s.products);
        model.setContext({.navigator = &s.navigator, .dialogs = &s.dialogs, .api = &s.api.client});
        if (answer.isValid())
            s.dialogs.script << ScriptedDialogs::reply(answer);
        QVariantMap pushed;
        // The current page's name does not tell what was passed to it, so the parameters are taken
        // from the navigator's signal.
        connect(&s.navigator, &Navigator::requested, this,
                [&](Navigator::Operation, const QUrl &, const QVariantMap &p) { pushed = p; });
        await(model.codeFlow(code));
        QCOMPARE(s.navigator.currentPage(), page);
        if (page == "ProductDetailScreen")
            QCOMPARE(pushed.value("product").toMap().value("name").toString(), property);
        if (page == "AddProductScreen")
            QCOMPARE(pushed.value("sku").toString(), property);
    }

    void detailTexts_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<bool>("inStock");
        // The cards' values in their order: SKU, unit, cost price, alert level, and the HSN code
        // when there is one.
        QTest::addColumn<QStringList>("details");
        QTest::newRow("empty record") << QVariantMap{} << "0 in stock" << false
                                      << QStringList{"N/A", "N/A", "₹0.00", "Not set"};
        // An alert level of 0 is a set value and shows "0"; only a missing one shows "Not set".
        QTest::newRow("one in stock") << QVariantMap{{"stock", 1}, {"sku", "B1"}, {"sale_unit", "Piece (pc)"},
                                                     {"costPrice", 12.5}, {"lowStockAlert", 0}}
                                      << "1 in stock" << true << QStringList{"B1", "Piece (pc)", "₹12.50", "0"};
        QTest::newRow("with an HSN code") << QVariantMap{{"stock", 2}, {"hsnCode", "0902"}} << "2 in stock" << true
                                          << QStringList{"N/A", "N/A", "₹0.00", "Not set", "0902"};
        QTest::newRow("empty HSN code: no card") << QVariantMap{{"stock", 2}, {"hsnCode", ""}} << "2 in stock" << true
                                                 << QStringList{"N/A", "N/A", "₹0.00", "Not set"};
    }
    void detailTexts()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, stock);
        QFETCH(bool, inStock);
        QFETCH(QStringList, details);
        ProductDetailModel m;
        m.setProduct(record);
        QCOMPARE(m.stockText(), stock);
        QCOMPARE(m.inStock(), inStock);
        QStringList values;
        for (const QVariant &d : m.details())
            values << d.toMap().value("value").toString();
        // Compares the whole list, so a card too many fails as well. That is how the row with an
        // empty HSN code proves that its card is left out.
        QCOMPARE(values, details);
        if (record.isEmpty()) {
            QCOMPARE(m.name(), "Unknown Product");
            QCOMPARE(m.description(), "No description available for this product.");
        }
    }

    // Back from the editor the page shows the catalogue's record with the same id; without
    // one it keeps what it had.
    void detailShowsTheEditedRecord()
    {
        Shop s;
        s.api.server.on("GET", "/api/products", Response::json(200, page(1, 3)));
        await(s.products.fetchProducts(true));
        ProductDetailModel m;
        m.setProducts(&s.products);
        // The page holds its own record from before the update, so the new name can only come from
        // refresh() looking up id 2 in the provider.
        m.setProduct(product("2", "Item 2").toVariantMap());
        s.api.server.on("PUT", "/api/products/2", Response::json(200, R"({"_id":"2","name":"Renamed","price":99})"));
        OrderedJson fields;
        fields.add("name", QString("Renamed"));
        // The update must be finished before refresh(), which would otherwise find the old record
        // still in the catalogue.
        await(s.products.updateProduct("2", fields));
        m.refresh();
        QCOMPARE(m.name(), "Renamed");
        QCOMPARE(m.priceText(), "₹99.00");
        ProductDetailModel gone;
        gone.setProducts(&s.products);
        // Only ids 1 to 3 are loaded, so refresh() finds no record 77 and must leave the page's
        // own in place.
        gone.setProduct(product("77", "Elsewhere").toVariantMap());
        gone.refresh();
        QCOMPARE(gone.name(), "Elsewhere");
    }

    void fieldChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("trackStock");
        QTest::addColumn<bool>("editMode");
        // An empty text means that the field is accepted.
        QTest::addColumn<QString>("error");
        QTest::newRow("name blank") << "name" << "  " << true << false << "Product name is required";
        QTest::newRow("code empty, add") << "code" << "" << true << false << "";
        // The code may stay empty only while adding; once a product exists it must have one, and
        // blanks do not count.
        QTest::newRow("code empty, edit") << "code" << " " << true << true << "Product code number is required";
        QTest::newRow("price missing") << "price" << "" << true << false << "Selling price is required";
        QTest::newRow("price text") << "price" << "12abc" << true << false << "Enter a valid selling price";
        // Grouped digits are refused rather than read as 1200 or cut off at the comma.
        QTest::newRow("price grouped") << "price" << "1,200" << true << false << "Enter a valid selling price";
        QTest::newRow("price negative") << "price" << "-1" << true << false << "Selling price cannot be negative";
        QTest::newRow("price zero") << "price" << "0" << true << false << "";
        QTest::newRow("price .5") << "price" << ".5" << true << false << "";
        QTest::newRow("price inf") << "price" << "inf" << true << false << "Enter a valid selling price";
        QTest::newRow("cost empty") << "costPrice" << "" << true << false << "";
        QTest::newRow("cost bad") << "costPrice" << "x" << true << false << "Enter a valid cost price";
        QTest::newRow("cost negative") << "costPrice" << "-0.5" << true << false << "Cost price cannot be negative";
        QTest::newRow("tax bad") << "taxRate" << "5%" << true << false << "Enter a valid tax rate";
        QTest::newRow("tax negative") << "taxRate" << "-5" << true << false << "Tax rate cannot be negative";
        QTest::newRow("sku blank") << "sku" << "" << true << false << "SKU / Barcode is required";
        QTest::newRow("stock missing") << "stock" << "" << true << false << "Stock quantity is required";
        // Stock must be a whole number, unlike the price, where ".5" is fine.
        QTest::newRow("stock real") << "stock" << "2.5" << true << false << "Enter a valid stock quantity";
        QTest::newRow("stock negative") << "stock" << "-3" << true << false << "Stock quantity cannot be negative";
        // With stock not tracked, the stock and alert fields are not checked at all: even "ten"
        // passes as an alert level below.
        QTest::newRow("stock untracked") << "stock" << "" << false << false << "";
        QTest::newRow("alert empty") << "alert" << "" << true << false << "";
        QTest::newRow("alert bad") << "alert" << "ten" << true << false << "Enter a valid alert level";
        QTest::newRow("alert negative") << "alert" << "-1" << true << false << "Alert level cannot be negative";
        QTest::newRow("alert untracked") << "alert" << "ten" << false << false << "";
        const QString hsn = "HSN/SAC code must have 4, 6 or 8 digits";
        QTest::newRow("hsn blank") << "hsnCode" << " " << true << false << "";
        // The code has to be handled as text. Read as a number, 0902 would become 902 and have
        // only three digits.
        QTest::newRow("hsn 4 digits, leading zero") << "hsnCode" << "0902" << true << true << "";
        QTest::newRow("hsn 6 digits") << "hsnCode" << "996331" << true << false << "";
        QTest::newRow("hsn 8 digits, blanks around") << "hsnCode" << " 09023020 " << true << false << "";
        QTest::newRow("hsn 3 digits") << "hsnCode" << "090" << true << false << hsn;
        QTest::newRow("hsn 5 digits") << "hsnCode" << "09023" << true << false << hsn;
        QTest::newRow("hsn 9 digits") << "hsnCode" << "090230201" << true << false << hsn;
        QTest::newRow("hsn letters") << "hsnCode" << "09O2" << true << false << hsn;
        // Blanks around the code are dropped before the digits are counted, but a blank inside it
        // is an error, even though six digits remain without it.
        QTest::newRow("hsn spaced") << "hsnCode" << "0902 30" << true << false << hsn;
    }
    void fieldChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, trackStock);
        QFETCH(bool, editMode);
        QFETCH(QString, error);
        QCOMPARE(AddProductScreenModel::fieldError(field, text, trackStock, editMode), error);
    }

    // Edit mode fills the inputs from the record with the fallbacks, and saves what it showed.
    void editFillsFromTheRecord_data()
    {
        QTest::addColumn<QVariantMap>("record");
        // Lists only the inputs a row is about; the others are not compared.
        QTest::addColumn<QVariantMap>("texts");
        // The "P-" prefix is removed in either case and the zeros after it stay. Missing values
        // get their fallbacks: alert level 10, stock 0 and cost price 0.
        QTest::newRow("p-0042 and taxRate") << QVariantMap{{"_id", "x"}, {"productCode", "p-0042"}, {"taxRate", 5}, {"price", 120}}
                                            << QVariantMap{{"code", "0042"}, {"taxRate", "5"}, {"price", "120"}, {"alert", "10"},
                                                           {"stock", "0"}, {"costPrice", "0"}};
        // With both rates present gstRate is used, so 12 is shown and not 5. A code stored as a
        // number is turned into text, and the record's alert level 3 replaces the fallback.
        QTest::newRow("gstRate wins, numeric code") << QVariantMap{{"_id", "x"}, {"productCode", 17}, {"gstRate", 12}, {"taxRate", 5},
                                                                  {"lowStockAlert", 3}, {"costPrice", 99.5}}
                                                    << QVariantMap{{"code", "17"}, {"taxRate", "12"}, {"alert", "3"}, {"costPrice", "99.5"}};
        QTest::newRow("code without prefix kept") << QVariantMap{{"_id", "x"}, {"productCode", " AB-7 "}}
                                                  << QVariantMap{{"code", "AB-7"}, {"hsnCode", ""}};
        QTest::newRow("hsn code as text") << QVariantMap{{"_id", "x"}, {"hsnCode", "0902"}} << QVariantMap{{"hsnCode", "0902"}};
        QTest::newRow("hsn code as a number") << QVariantMap{{"_id", "x"}, {"hsnCode", 996331}}
                                              << QVariantMap{{"hsnCode", "996331"}};
    }
    void editFillsFromTheRecord()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QVariantMap, texts);
        AddProductScreenModel m;
        m.setProduct(record);
        // No mode is set separately: giving the model a record with an id is enough to switch it
        // to editing.
        QVERIFY(m.editMode());
        QCOMPARE(m.title(), "Edit Product");
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            QCOMPARE(m.texts().value(it.key()).toString(), it.value().toString());
    }

    // Saving: the category is required on its own; nothing is sent while a check fails; with
    // stock not tracked an empty stock passes and 0 is sent; a refusal keeps the inputs.
    void saves_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("trackStock");
        QTest::addColumn<int>("status");
        // How many requests must reach the server: 0 when a check on the screen stops the save, 1
        // also when the server itself refuses.
        QTest::addColumn<int>("posts");
        QTest::addColumn<QString>("message");
        const QStringList good{"name", "Masala Tea", "price", "40", "sku", "890123", "stock", "12", "taxRate", "5"};
        QTest::newRow("saved") << good << "Tea" << true << 201 << 1 << "";
        QTest::newRow("no category") << good << "" << true << 201 << 0 << "";
        // The pair added at the end replaces the good price, as fill() sets the inputs in order.
        // The last character is the letter o.
        QTest::newRow("bad price") << (QStringList(good) << "price" << "4o") << "Tea" << true << 201 << 0 << "";
        QTest::newRow("untracked, empty stock") << (QStringList(good) << "stock" << "") << "Tea" << false << 201 << 1 << "";
        QTest::newRow("server refuses") << good << "Tea" << true << 400 << 1 << "Error: SKU already exists";
    }
    void saves()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QString, category);
        QFETCH(bool, trackStock);
        QFETCH(int, status);
        QFETCH(int, posts);
        QFETCH(QString, message);
        Editor e;
        e.api.server.on("POST", "/api/products",
                        Response::json(status, status == 201 ? R"({"_id":"n1","name":"Masala Tea"})" : R"({"message":"SKU already exists"})"));
        QString shown;
        // Keeps the bar's text from its last change, so it can be compared after the flow has
        // ended.
        connect(&e.messages, &MessageBar::changed, this, [&] { shown = e.messages.text(); });
        e.fill(inputs);
        e.model.setUnitType("Piece (pc)");
        e.model.setTrackStock(trackStock);
        if (!category.isEmpty())
            e.model.chooseCategory(category);
        const bool ok = await(e.model.saveFlow());
        QCOMPARE(int(e.api.server.requestsTo("POST", "/api/products").size()), posts);
        QCOMPARE(ok, posts == 1 && status == 201);
        // The category's error appears only in the row without one; a bad price must not raise it.
        QCOMPARE(e.model.categoryError(), category.isEmpty() ? QString("Category is required") : QString());
        // Only a successful save leaves the editor. After a refused one the page stays open with
        // its inputs.
        QCOMPARE(e.navigator.currentPage(), ok ? QString("ProductListScreen") : QString("AddProductScreen"));
        if (!message.isEmpty()) {
            QCOMPARE(shown, message);
            QCOMPARE(e.model.texts().value("name").toString(), "Masala Tea");
        }
        if (ok) {
            const QJsonObject body = e.sent();
            // The twelve keys are sent in each case, including fields left empty. An HSN code
            // would be a thirteenth, and none was entered.
            QCOMPARE(body.keys().size(), 12);
            QCOMPARE(body.value("price").toDouble(), 40.0);
            // The field is called taxRate on the screen but is sent as gstRate.
            QCOMPARE(body.value("gstRate").toDouble(), 5.0);
            // An empty stock that is not tracked goes out as the number 0.
            QCOMPARE(body.value("stock").toDouble(), trackStock ? 12.0 : 0.0);
            // Not among the inputs, so this is the new form's own starting value.
            QCOMPARE(body.value("lowStockAlert").toDouble(), 10.0);
            QCOMPARE(body.value("category").toString(), "Tea");
            QCOMPARE(body.value("trackStock").toBool(), trackStock);
        }
    }

    // The HSN/SAC code goes at the end of the body only when there is one, or when the record's
    // is being cleared: without one the body is byte for byte what a backend without codes
    // always got. A bad code sends nothing.
    void hsnCodeInTheBody_data()
    {
        QTest::addColumn<QVariant>("recordCode"); // invalid: add mode; null: a record without the key
        QTest::addColumn<QVariant>("typed");      // invalid: the field left as it was
        QTest::addColumn<QByteArray>("tail");     // what follows "trackStock":true; empty: no request
        // Three different states of a QVariant are used: invalid for add and untouched, valid but
        // null for noKey, and valid with an empty string for a code that is there but empty.
        // isValid() and isNull() tell them apart in the test.
        const QVariant add, noKey(QMetaType::fromType<std::nullptr_t>()), untouched;
        QTest::newRow("new, none") << add << untouched << QByteArray("}");
        QTest::newRow("new, blanks typed") << add << QVariant("  ") << QByteArray("}");
        QTest::newRow("new, typed") << add << QVariant(" 0902") << QByteArray(R"(,"hsnCode":"0902"})");
        QTest::newRow("new, bad code") << add << QVariant("12345") << QByteArray();
        QTest::newRow("edit, record without the key") << noKey << untouched << QByteArray("}");
        // An empty code that was already empty is left out. Compare the last row, where a code was
        // there before: it must be sent as "", or the server would not learn that it was removed.
        QTest::newRow("edit, the server's empty code") << QVariant("") << untouched << QByteArray("}");
        QTest::newRow("edit, code added") << noKey << QVariant("9963") << QByteArray(R"(,"hsnCode":"9963"})");
        QTest::newRow("edit, code kept") << QVariant("0902") << untouched << QByteArray(R"(,"hsnCode":"0902"})");
        // A code stored as a number is sent back as text, so the body holds one type whatever the
        // record had.
        QTest::newRow("edit, numeric code kept") << QVariant(996331) << untouched << QByteArray(R"(,"hsnCode":"996331"})");
        QTest::newRow("edit, code changed") << QVariant("0902") << QVariant("09023020")
                                            << QByteArray(R"(,"hsnCode":"09023020"})");
        QTest::newRow("edit, code cleared") << QVariant("0902") << QVariant("") << QByteArray(R"(,"hsnCode":""})");
    }
    void hsnCodeInTheBody()
    {
        QFETCH(QVariant, recordCode);
        QFETCH(QVariant, typed);
        QFETCH(QByteArray, tail);
        Editor e;
        const bool editing = recordCode.isValid();
        if (editing) {
            // Chosen to give the same body as the inputs of the add branch: the code P-7 becomes
            // "7", and the missing description, cost price and alert level take their fallbacks.
            // One expected text therefore serves both modes.
            QVariantMap record{{"_id", "p1"},  {"name", "Masala Tea"},      {"productCode", "P-7"}, {"price", 40},
                               {"sku", "890123"}, {"stock", 12},          {"category", "Tea"},
                               {"sale_unit", "Piece (pc)"}, {"gstRate", 5}};
            if (!recordCode.isNull())
                record.insert("hsnCode", recordCode);
            e.model.setProduct(record);
        } else {
            e.fill({"name", "Masala Tea", "code", "7", "price", "40", "sku", "890123", "stock", "12", "taxRate", "5"});
            e.model.setUnitType("Piece (pc)");
            e.model.chooseCategory("Tea");
        }
        // Set after the record, which fills this field too and would overwrite what was typed.
        if (typed.isValid())
            e.model.setText("hsnCode", typed.toString());
        const QByteArray method = editing ? "PUT" : "POST";
        const QString path = editing ? "/api/products/p1" : "/api/products";
        e.api.server.on(method, path, Response::json(200, R"({"_id":"p1","name":"Masala Tea"})"));
        const bool ok = await(e.model.saveFlow());
        QCOMPARE(ok, !tail.isEmpty());
        QCOMPARE(e.model.errors().value("hsnCode").toString(),
                 tail.isEmpty() ? QString("HSN/SAC code must have 4, 6 or 8 digits") : QString());
        const auto sent = e.api.server.requestsTo(method, path);
        // A refused code must keep the request from being sent at all, not just make the save
        // report failure.
        QCOMPARE(sent.size(), tail.isEmpty() ? 0 : 1);
        // Compares the raw bytes, because a parsed QJsonObject sorts its keys and would not show a
        // change in their order. The tail follows directly after the trackStock value and brings
        // the closing brace.
        if (!tail.isEmpty())
            QCOMPARE(sent.first().body,
                     R"x({"name":"Masala Tea","description":"","productCode":"7","price":40,"costPrice":0,"sku":"890123",)x"
                     R"x("stock":12,"category":"Tea","sale_unit":"Piece (pc)","gstRate":5,"lowStockAlert":10,"trackStock":true)x"
                         + tail);
    }

    // The code suggestion fills an untouched field; edit mode checks an emptied code.
    void suggestedCode()
    {
        Editor e;
        await(e.model.startAsync());
        // Polled, as the suggested code may arrive after the awaited start has finished. It is
        // kept as text, so its leading zeros survive.
        QTRY_COMPARE(e.model.texts().value("code").toString(), "0042");
        QVERIFY(!e.model.loadingCode());
        QCOMPARE(e.model.categoryNames(), (QStringList{"Tea", "Snacks"}));
        QVERIFY(!e.model.loadingCategories());
        // Choosing in the drop-down makes the category current and clears its error.
        QVERIFY(!await(e.model.saveFlow()));
        QCOMPARE(e.model.categoryError(), "Category is required");
        // Uses the drop-down the way a user does, focus first and then the entry. Index 1 is the
        // second category, Snacks.
        e.model.categoryOptions()->focusGained();
        QVERIFY(e.model.categoryOptions()->choose(1));
        QCOMPARE(e.model.category(), "Snacks");
        // The error from the failed save goes away with the choice itself, without another save.
        QCOMPARE(e.model.categoryError(), "");
    }

    // A record's category that is not among the loaded ones: the field shows the first one,
    // the record's category stays what is saved.
    void unknownCategoryIsKept()
    {
        Editor e;
        e.model.setProduct({{"_id", "x"}, {"name", "Old"}, {"category", "Retired"}});
        await(e.model.startAsync());
        // Two values are kept apart: what the field shows, which must be one of the loaded
        // categories, and what the product has.
        QCOMPARE(e.model.shownCategory(), "Tea");
        QCOMPARE(e.model.categoryOptions()->selectedLabel(), "Tea");
        QCOMPARE(e.model.category(), "Retired");
        // Reads the fields as they would be sent, so an edit that does not touch the category
        // cannot move the product to Tea.
        QCOMPARE(QJsonDocument::fromJson(e.model.fields().toJson()).object().value("category").toString(), "Retired");
    }

    // New categories: checked against the loaded ones in any case; created ones become current.
    void categories_data()
    {
        // An invalid value stands for a closed dialog: no message is expected and no category is
        // chosen.
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("category");
        // The name is typed with blanks around it, which must be gone in the message, in the
        // request and in the chosen category.
        QTest::newRow("created") << QVariant(" Dairy ") << 201 << "Category \"Dairy\" created successfully!" << "Dairy";
        QTest::newRow("refused") << QVariant("Dairy") << 500 << "Failed to create category" << "";
        QTest::newRow("cancelled") << QVariant() << 201 << "" << "";
    }
    void categories()
    {
        QFETCH(QVariant, typed);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, category);
        Editor e;
        await(e.model.startAsync());
        // The name is trimmed and compared without regard to case, so " tea " clashes with the
        // loaded Tea. This needs the categories loaded, hence the awaited start above.
        QCOMPARE(e.model.categoryNameError(" tea "), "Category already exists");
        QCOMPARE(e.model.categoryNameError("  "), "Category name is required");
        QCOMPARE(e.model.categoryNameError("Dairy"), "");
        // The body is the same in each row, so in the refused row only the status 500 tells the
        // model that nothing was created.
        e.api.server.on("POST", "/api/categories",
                        Response::json(status, R"({"_id":"k3","slug":"dairy","name":"Dairy"})"));
        e.dialogs.script << ScriptedDialogs::reply(typed);
        QString shown;
        connect(&e.messages, &MessageBar::changed, this, [&] { shown = e.messages.text(); });
        await(e.model.addCategoryFlow());
        QCOMPARE(shown, message);
        QCOMPARE(e.model.category(), category);
        if (status == 201 && typed.isValid()) {
            QCOMPARE(e.sent().value("name").toString(), "Dairy");
            // The id of the user signed in by the shop's constructor.
            QCOMPARE(e.sent().value("userId").toString(), "u1");
            // The new category must also join the loaded names, so that the same name would be
            // refused the next time.
            QVERIFY(e.model.categoryNames().contains("Dairy"));
        }
    }

    void categoriesFailToLoad()
    {
        Editor e;
        // Replaces the good reply registered by the editor's constructor, which works because
        // nothing has been fetched yet.
        e.api.server.on("GET", "/api/categories", Response::json(500, R"({"message":"down"})"));
        QString shown;
        connect(&e.messages, &MessageBar::changed, this, [&] { shown = e.messages.text(); });
        await(e.model.startAsync());
        QVERIFY(shown.startsWith("Error loading categories: "));
        // The loading flag must also be cleared after a failure, or the field would go on waiting
        // for categories that do not come.
        QVERIFY(!e.model.loadingCategories());
        QVERIFY(e.model.categoryNames().isEmpty());
    }
};

// Unlike the printer settings test, this one starts with QTEST_MAIN, which creates a GUI
// application object when Qt's GUI module is linked. The .moc include must follow, as the test
// class is defined in this .cpp file.
QTEST_MAIN(TstProductScreens)
#include "tst_productscreens.moc"
