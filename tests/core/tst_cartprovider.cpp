/*
 * Checks the cart's stock limits and money figures, and the product lists the controller derives
 * for the sales screen, all through direct calls without a server. Cart tests count the changed
 * signals as well as reading the state, because a refused or pointless call must stay silent. In
 * the controller tests filterProducts turns JSON records into products, and its result is the
 * input for groupProducts and getSortedCategories.
 */
#include <QtTest>
#include "errors/AppException.h"
#include "providers/CartProvider.h"
#include "providers/PosController.h"

#include <QJsonDocument>
#include <QSignalSpy>

namespace {
// Malformed JSON gives an empty object instead of an error, so a typo in a test shows up only as
// missing fields.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Only the values that the cart and the grouping depend on are parameters. The name follows from
// the id, so "a" becomes "Name a".
PosProduct product(const QString &id, double price, qint64 stock, double rate = 18, const QString &category = "Snacks")
{
    return PosProduct(id, "Name " + id, {}, {}, price, {}, category, stock, rate);
}

QList<QJsonObject> records(std::initializer_list<const char *> json)
{
    QList<QJsonObject> out;
    for (const char *j : json)
        out.append(obj(j));
    return out;
}

QStringList names(const QList<PosProduct> &products)
{
    QStringList out;
    for (const PosProduct &p : products)
        out << p.name();
    return out;
}
} // namespace

// Each test builds its own cart or controller, so no state passes from one test or table row to
// the next.
class TstCartProvider : public QObject {
    Q_OBJECT
private slots:
    void addItemRespectsCurrentStock()
    {
        CartProvider cart;
        QSignalSpy spy(&cart, &CartProvider::changed);
        const PosProduct p = product("a", 10, 2);
        // The returned string is the reason for a refusal, and an empty one means the item was
        // accepted. With a stock of 2 the third unit is refused.
        QCOMPARE(cart.addItem(p), QString());
        QCOMPARE(cart.addItem(p), QString());
        QCOMPARE(cart.addItem(p), QStringLiteral("Out of Stock"));
        QCOMPARE(cart.items().size(), 1);
        QCOMPARE(cart.items().first().qty, qint64(2));
        // Three calls give two signals, since the refused one changes nothing.
        QCOMPARE(spy.count(), 2);

        CartProvider empty;
        // With no stock even the first unit is refused, and no line with quantity 0 is left
        // behind.
        QCOMPARE(empty.addItem(product("z", 10, 0)), QStringLiteral("Out of Stock"));
        QVERIFY(empty.items().isEmpty());
        // The limit is the stock of the product passed in, not the one stored in the line.
        QCOMPARE(cart.addItem(product("a", 10, 5)), QString());
        QCOMPARE(cart.getItemQty("a"), qint64(3));
        // An id that is not in the cart counts as 0, so callers need not check for it first.
        QCOMPARE(cart.getItemQty("missing"), qint64(0));
    }

    void updateQty()
    {
        CartProvider cart;
        cart.addItem(product("a", 10, 1));
        cart.addItem(product("b", 10, 5));
        cart.addItem(product("c", 10, 5));
        QSignalSpy spy(&cart, &CartProvider::changed);
        QCOMPARE(cart.updateQty(0, +1), QStringLiteral("Maximum stock reached"));
        QCOMPARE(cart.updateQty(5, 1), QString());
        QCOMPARE(cart.updateQty(-1, 1), QString());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(cart.updateQty(1, +1), QString());
        QCOMPARE(cart.items()[1].qty, qint64(2));
        // Going from 1 to 0 removes the line, and "b" moves up to index 0. Indexes held from
        // before such a call are no longer valid.
        QCOMPARE(cart.updateQty(0, -1), QString());
        QCOMPARE(cart.items().size(), 2);
        QCOMPARE(cart.items().first().productId, QStringLiteral("b"));
        cart.removeItem(7);
        // The two signals come from the accepted increase and the removal at zero; removing index
        // 7 adds none.
        QCOMPARE(spy.count(), 2);
        cart.removeItem(1);
        QCOMPARE(cart.items().size(), 1);
        QCOMPARE(spy.count(), 3);
    }

    void figures_data()
    {
        QTest::addColumn<bool>("isPercentage");
        QTest::addColumn<double>("entered");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("total");
        // Every row starts from the same cart: 250 plus 38.5 tax makes 288.5. The discount applies
        // to that taxed sum, so 10 percent is 28.85 and leaves 259.65.
        QTest::newRow("none") << true << 0.0 << 0.0 << 0.0 << 288.5;
        QTest::newRow("10 percent") << true << 10.0 << 10.0 << 28.85 << 259.65;
        // Percentages are limited when they are stored, so 150 becomes 100 and -5 becomes 0.
        QTest::newRow("percent capped at 100") << true << 150.0 << 100.0 << 288.5 << 0.0;
        QTest::newRow("negative becomes 0") << true << -5.0 << 0.0 << 0.0 << 288.5;
        // A flat discount is stored as entered and limited only when the amount is worked out: 500
        // is kept, but just 288.5 is taken off. The total stops at 0 instead of going negative.
        QTest::newRow("flat kept above base") << false << 500.0 << 500.0 << 288.5 << 0.0;
        QTest::newRow("flat") << false << 50.0 << 50.0 << 50.0 << 238.5;
    }
    void figures()
    {
        QFETCH(bool, isPercentage);
        QFETCH(double, entered);
        QFETCH(double, stored);
        QFETCH(double, discount);
        QFETCH(double, total);
        CartProvider cart;
        cart.addItem(product("a", 100, 9, 18));
        // The second "a" joins the first line, so the subtotal is 2 x 100 + 50 = 250. Tax goes by
        // each line's own rate: 18 % of 200 is 36 and 5 % of 50 is 2.5, together 38.5.
        cart.addItem(product("a", 100, 9, 18));
        cart.addItem(product("b", 50, 9, 5));
        cart.applyDiscount(isPercentage, entered);
        QCOMPARE(cart.subtotal(), 250.0);
        QCOMPARE(cart.tax(), 38.5);
        QCOMPARE(cart.totalBeforeDiscount(), 288.5);
        QCOMPARE(cart.discountValue(), stored);
        QCOMPARE(cart.discountType(), isPercentage ? DiscountType::percentage : DiscountType::flat);
        // A fixed tolerance is used because QCOMPARE works relative to the size of the values and
        // would reject a tiny rounding remainder where 0 is expected.
        QVERIFY(qAbs(cart.discountAmount() - discount) < 1e-9);
        QVERIFY(qAbs(cart.total() - total) < 1e-9);
    }

    void emptyCartFigures()
    {
        CartProvider cart;
        // The flat discount is limited by a base of 0, so the total is 0 and not -100.
        cart.applyDiscount(false, 100);
        QCOMPARE(cart.subtotal(), 0.0);
        QCOMPARE(cart.discountAmount(), 0.0);
        QCOMPARE(cart.total(), 0.0);
    }

    void clearCart()
    {
        CartProvider cart;
        cart.addItem(product("a", 10, 5));
        cart.setCustomer(PosCustomer::fromMap(obj(R"({"_id":"c1","name":"Asha"})")));
        cart.applyDiscount(false, 5);
        // An empty orderItems list is a valid held order, unlike a missing one. It gives the cart
        // a held order id for clearCart to remove.
        cart.restoreHeldOrder(obj(R"({"_id":"h1","orderItems":[]})"), {});
        QCOMPARE(cart.heldOrderId(), std::optional<QString>("h1"));
        QSignalSpy spy(&cart, &CartProvider::changed);
        cart.clearCart();
        // Items, customer, held order and discount are reset under a single signal, so listeners
        // do not see a half-cleared cart.
        QCOMPARE(spy.count(), 1);
        QVERIFY(cart.items().isEmpty());
        QVERIFY(!cart.customer());
        QVERIFY(!cart.heldOrderId());
        QCOMPARE(cart.discountValue(), 0.0);
        // The discount type goes back to percentage along with the value; otherwise the next
        // amount could be taken in the wrong unit.
        QCOMPARE(cart.discountType(), DiscountType::percentage);
    }

    void restoreHeldOrder()
    {
        CartProvider cart;
        cart.addItem(product("old", 1, 5));
        cart.applyDiscount(false, 20);
        cart.setCustomer(PosCustomer{});
        // The id "p1" appears twice with different prices, so the checks below can tell which
        // entry was used. The cart also holds an old line, which the restore must replace.
        const QList<PosProduct> catalogue{product("p1", 120, 7, 5), product("p1", 999, 1)};
        cart.restoreHeldOrder(obj(R"({"_id":"h9","discountPrice":3,"orderItems":[
            {"product":"p1","name":"Tea","price":100,"qty":3},
            {"product":"gone","name":"Old biscuit","price":45.5}]})"),
                              catalogue);
        const QList<PosCartItem> lines = cart.items();
        QCOMPARE(lines.size(), 2);
        // Still in the catalogue: current price, rate and stock of the first match.
        QCOMPARE(lines[0].price, 120.0);
        QCOMPARE(lines[0].gstRate, 5.0);
        QCOMPARE(lines[0].stock, qint64(7));
        QCOMPARE(lines[0].qty, qint64(3));
        // Gone: the held price, stock 999, 18 % and one unit when no qty is given.
        QCOMPARE(lines[1].name, QStringLiteral("Old biscuit"));
        QCOMPARE(lines[1].price, 45.5);
        QCOMPARE(lines[1].stock, qint64(999));
        QCOMPARE(lines[1].gstRate, 18.0);
        QCOMPARE(lines[1].qty, qint64(1));
        QCOMPARE(cart.heldOrderId(), std::optional<QString>("h9"));
        // The flat discount of 20 set before is dropped, and the discountPrice of 3 in the held
        // order is not taken over either.
        QCOMPARE(cart.discountValue(), 0.0);
        QVERIFY(cart.customer()); // left as it was
    }

    void restoreMalformedHeldOrderChangesNothing()
    {
        CartProvider cart;
        cart.addItem(product("a", 10, 5));
        QSignalSpy spy(&cart, &CartProvider::changed);
        // The missing orderItems must be noticed before anything is changed. If the old line were
        // cleared first, the error would leave the cashier with an empty cart.
        QVERIFY_THROWS_EXCEPTION(PlainError, cart.restoreHeldOrder(obj(R"({"_id":"h1"})"), {}));
        QCOMPARE(cart.items().size(), 1);
        QVERIFY(!cart.heldOrderId());
        QCOMPARE(spy.count(), 0);
    }

    void controllerNotifications()
    {
        PosController c;
        QSignalSpy spy(&c, &PosController::changed);
        c.setSearchQuery(" tea ");
        c.setSearchQuery(" tea ");
        // The query is stored with its blanks, not trimmed.
        QCOMPARE(c.searchQuery(), QStringLiteral(" tea "));
        c.setSelectedCategory("Snacks");
        c.setSelectedCategory("Snacks");
        // Four calls give three signals, so exactly one of the two repeated values goes
        // unannounced.
        QCOMPARE(spy.count(), 3);
    }

    void filterProducts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // The record named "Broken" has a number as its sku. It is skipped on its own and does not
        // make the whole list fail.
        QTest::newRow("empty keeps all, bad record left out") << "" << QStringList{"Tea", "Coffee", "Green tea", "Bun"};
        // The sku is "XABC1", so the match may start anywhere in the field and ignores case.
        QTest::newRow("sku, any case") << "abc" << QStringList{"Tea"};
        QTest::newRow("name only without code or sku") << "bun" << QStringList{"Bun"};
        QTest::newRow("code") << "p-7" << QStringList{"Coffee"};
        // The blank is part of the search text: "n t" is found across the two words of "Green tea"
        // and is not split into separate terms.
        QTest::newRow("blank matches literally") << "n t" << QStringList{"Green tea"};
        QTest::newRow("upper-case query") << "TEA" << QStringList{"Tea", "Green tea"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
        // Guards against joining name, code and sku with a null character and searching the result
        // as one string: "tea" plus that character would then match at the end of a name.
        QTest::newRow("no match across fields") << QString("tea") + QChar(0) << QStringList{};
    }
    void filterProducts()
    {
        QFETCH(QString, query);
        const QList<QJsonObject> catalogue = records({R"({"_id":"1","name":"Tea","sku":"XABC1"})",
                                                      R"({"_id":"2","name":"Coffee","productCode":"P-7"})",
                                                      R"({"_id":"x","name":"Broken","sku":7})",
                                                      R"({"_id":"3","name":"Green tea"})",
                                                      R"({"_id":"4","name":"Bun"})"});
        PosController c;
        c.setSearchQuery(query);
        // QTEST compares with the "found" column of the current row, order included, so matches
        // must keep the order of the catalogue.
        QTEST(names(c.filterProducts(catalogue)), "found");
        // Asked again over the same list (the next layout pass): the same answer.
        QTEST(names(c.filterProducts(catalogue)), "found");
    }

    void derivedListsFollowTheirInputs()
    {
        PosController c;
        // This list is later changed in place, so a result kept from an earlier call must not be
        // reused just because the same variable is passed in.
        QList<QJsonObject> catalogue = records({R"({"_id":"1","name":"Tea","category":"Drinks"})"});
        const QList<QJsonObject> categories = records({R"({"name":"Drinks"})"});
        auto visible = c.filterProducts(catalogue);
        QCOMPARE(c.getSortedCategories(visible, categories), QStringList{"Drinks"});
        // A changed catalogue (a new page, a reload) is converted again.
        catalogue.append(obj(R"({"_id":"2","name":"Bun","category":"Bakery"})"));
        visible = c.filterProducts(catalogue);
        QCOMPARE(names(visible), (QStringList{"Tea", "Bun"}));
        QCOMPARE(c.groupProducts(visible).keys(), (QStringList{"Drinks", "Bakery"}));
        // "Bakery" is not among the category records, so it follows the listed "Drinks".
        QCOMPARE(c.getSortedCategories(visible, categories), (QStringList{"Drinks", "Bakery"}));
        c.setSearchQuery("b");
        visible = c.filterProducts(catalogue);
        QCOMPARE(names(visible), QStringList{"Bun"});
        // "Drinks" is still a listed category, but no visible product belongs to it once the
        // search is "b", so its section disappears.
        QCOMPARE(c.getSortedCategories(visible, categories), QStringList{"Bakery"});
        c.setSearchQuery("");
        // Clearing the search brings back the full list, so filtering must not lose the products
        // it left out.
        QCOMPARE(names(c.filterProducts(catalogue)), (QStringList{"Tea", "Bun"}));
    }

    void groupProducts()
    {
        PosController c;
        const QList<PosProduct> list{product("1", 1, 1, 18, "B"), product("2", 1, 1, 18, "A"),
                                     product("3", 1, 1, 18, "B")};
        const ProductGroups groups = c.groupProducts(list);
        // Groups appear in the order their first product does, not by name: "B" comes before "A".
        // Product 3 still joins product 1 in "B" although "A" lies between them.
        QCOMPARE(groups.keys(), (QStringList{"B", "A"}));
        QCOMPARE(groups.value("B").size(), 2);
        QCOMPARE(groups.value("B")[1].id(), QStringLiteral("3"));
    }

    void sortedCategories_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("productCategories");
        QTest::addColumn<QStringList>("sections");
        // "Drinks" is listed but has no products and is left out. "Snacks" keeps its listed place,
        // and the categories the server did not list follow in code order.
        QTest::newRow("server order, then the rest")
            << QStringList{"Drinks", "Snacks"} << QStringList{"Snacks", "Bakery", "Uncategorized"}
            << QStringList{"Snacks", "Bakery", "Uncategorized"};
        // Sorting goes by character code and not by language: B is 66, Z is 90 and a is 97, so
        // "Zucchini" comes before "apples".
        QTest::newRow("code order puts capitals first")
            << QStringList{} << QStringList{"apples", "Zucchini", "Bread"} << QStringList{"Bread", "Zucchini", "apples"};
        // Duplicates among the listed names are kept, while "Empty" is dropped for having no
        // products.
        QTest::newRow("name listed twice appears twice")
            << QStringList{"Tea", "Tea", "Empty"} << QStringList{"Tea"} << QStringList{"Tea", "Tea"};
        QTest::newRow("no products") << QStringList{"Tea"} << QStringList{} << QStringList{};
    }
    void sortedCategories()
    {
        QFETCH(QStringList, listed);
        QFETCH(QStringList, productCategories);
        QList<QJsonObject> categoryRecords;
        for (const QString &name : listed)
            categoryRecords.append(QJsonObject{{"_id", name}, {"slug", name.toLower()}, {"name", name}});
        QList<PosProduct> products;
        for (const QString &category : productCategories)
            products.append(product(category, 1, 1, 18, category));
        PosController c;
        QSignalSpy spy(&c, &PosController::changed);
        // Reading section 0 with value() gives an empty string when there are none, so the row
        // without products expects nothing to be selected.
        QFETCH(QStringList, sections);
        QCOMPARE(c.getSortedCategories(products, categoryRecords), sections);
        // The first section is highlighted when nothing is, without a notification.
        QCOMPARE(c.selectedCategory(), sections.value(0));
        QCOMPARE(spy.count(), 0);
        // "Other" is not one of the sections, yet it survives the next call: the first section is
        // chosen only when the selection is empty.
        c.setSelectedCategory("Other");
        c.getSortedCategories(products, categoryRecords);
        QCOMPARE(c.selectedCategory(), QStringLiteral("Other"));
    }
};

QTEST_MAIN(TstCartProvider)
#include "tst_cartprovider.moc"
