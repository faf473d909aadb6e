/*
 * Checks the cart of the till and the view state of its catalogue, both without a server or a
 * window. Products are built by a small helper and go in through addItem or a restored held order;
 * the tests then read lines, figures and messages back. Two conventions run through the cart
 * tests: an empty message means that nothing was refused, and the changed signal tells real
 * changes from ignored ones. Money is checked against worked sums, in places to the last bit. The
 * catalogue view is covered at the end, by its signals and its highlighted section.
 */
#include <QtTest>
#include "errors/AppException.h"
#include "pos/CartProvider.h"
#include "pos/TillCatalogueView.h"

#include <QJsonDocument>
#include <QSignalSpy>

namespace {
// Text that is not valid JSON gives an empty object and no error, so a typing mistake here shows
// up only as missing fields.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// The defaults matter to the sums: a product without a rate is taxed at 18 %, so a price of 10
// costs 11.80.
PosProduct product(const QString &id, double price, qint64 stock, double rate = 18, const QString &category = "Snacks")
{
    return PosProduct(id, "Name " + id, {}, {}, price, {}, category, stock, rate);
}

} // namespace

class TstCartProvider : public QObject {
    Q_OBJECT
private slots:
    // The cart's tax line names the rate only when there is one rate to name.
    void taxLabel_data()
    {
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<QString>("label");
        // A rate of 0 is still a rate to name, whereas an empty cart has none; two lines sharing
        // one rate count as one.
        QTest::newRow("empty cart") << QList<double>{} << "Tax";
        QTest::newRow("one line at 5 %") << QList<double>{5} << "Tax (5%)";
        QTest::newRow("all at 2.5 %") << QList<double>{2.5, 2.5} << "Tax (2.5%)";
        QTest::newRow("tax-free goods") << QList<double>{0} << "Tax (0%)";
        QTest::newRow("mixed rates") << QList<double>{5, 18} << "Tax";
    }
    void taxLabel()
    {
        QFETCH(QList<double>, rates);
        CartProvider cart;
        // Each rate gets its own product id, since equal ids would merge into a single line.
        for (int i = 0; i < rates.size(); ++i)
            QVERIFY(cart.addItem(product(QString::number(i), 10, 5, rates[i])).isEmpty());
        QTEST(cart.taxLabel(), "label");
    }

    void addItemRespectsCurrentStock()
    {
        CartProvider cart;
        QSignalSpy spy(&cart, &CartProvider::changed);
        const PosProduct p = product("a", 10, 2);
        QCOMPARE(cart.addItem(p), QString());
        QCOMPARE(cart.addItem(p), QString());
        QCOMPARE(cart.addItem(p), QStringLiteral("Out of Stock"));
        // Adding the same id again raises the quantity of its line and makes no second one.
        QCOMPARE(cart.items().size(), 1);
        QCOMPARE(cart.items().first().qty, qint64(2));
        // Two accepted adds, two signals; the refused third one is silent.
        QCOMPARE(spy.count(), 2);

        CartProvider empty;
        QCOMPARE(empty.addItem(product("z", 10, 0)), QStringLiteral("Out of Stock"));
        QVERIFY(empty.items().isEmpty());
        // The limit is the stock of the product passed in, not the one stored in the line.
        QCOMPARE(cart.addItem(product("a", 10, 5)), QString());
        // The line held 2 of a stock of 2, and the product passed last has a stock of 5, so a
        // third unit fits. An id not in the cart counts as 0.
        QCOMPARE(cart.getItemQty("a"), qint64(3));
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
        // An index outside the list is ignored: no message, no signal.
        QCOMPARE(cart.updateQty(5, 1), QString());
        QCOMPARE(cart.updateQty(-1, 1), QString());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(cart.updateQty(1, +1), QString());
        QCOMPARE(cart.items()[1].qty, qint64(2));
        // Going from 1 to 0 removes the line, and the later lines move up, so "b" is now at index
        // 0.
        QCOMPARE(cart.updateQty(0, -1), QString());
        QCOMPARE(cart.items().size(), 2);
        QCOMPARE(cart.items().first().productId, QStringLiteral("b"));
        cart.removeItem(7);
        // The two signals are the raise of "b" and the removal of "a"; removing index 7 adds none.
        QCOMPARE(spy.count(), 2);
        cart.removeItem(1);
        QCOMPARE(cart.items().size(), 1);
        QCOMPARE(spy.count(), 3);
    }

    // Lines stay within what the backend takes, so that the figures stay exact: two lines of
    // ±1e308 once made a total of 0.
    void addItemRefusesPricesBeyondTheBounds_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("message");
        QTest::newRow("huge") << 1e308 << 18.0 << "Invalid price";
        QTest::newRow("negative") << -1e308 << 18.0 << "Invalid price";
        // NaN is false in every comparison, so a check that only asks whether a price is too low
        // or too high would let it through.
        QTest::newRow("not a number") << qQNaN() << 18.0 << "Invalid price";
        // One paisa above the highest accepted price; the row "a crore" holds the limit itself,
        // which passes.
        QTest::newRow("above a crore") << 10000000.01 << 0.0 << "Invalid price";
        // A bad rate is reported with the same message as a bad price. A rate of 100 is still
        // accepted, as the row "free" shows.
        QTest::newRow("huge rate") << 10.0 << 1e308 << "Invalid price";
        QTest::newRow("negative rate") << 10.0 << -5.0 << "Invalid price";
        QTest::newRow("a crore") << 10000000.0 << 0.0 << "";
        QTest::newRow("free") << 0.0 << 100.0 << "";
    }
    void addItemRefusesPricesBeyondTheBounds()
    {
        QFETCH(double, price);
        QFETCH(double, rate);
        QFETCH(QString, message);
        CartProvider cart;
        // A valid line goes in first, so a refusal can be seen to leave the existing cart alone.
        cart.addItem(product("tea", 10, 5));
        QCOMPARE(cart.addItem(product("x", price, 5, rate)), message);
        QCOMPARE(cart.lineCount(), message.isEmpty() ? 2 : 1);
        // The tea costs 10 * 1.18 = 11.8. With the crore added at a rate of 0 the total is
        // 10000011.8; the free item adds nothing.
        QCOMPARE(cart.total(), message.isEmpty() ? 11.8 + price * (1 + rate / 100) : 11.8);
    }

    void quantityStopsAtTheBackendsLimit()
    {
        CartProvider cart;
        // The stock is set far above the limit, so that kMaxQty is what stops the quantity and not
        // the stock.
        const PosProduct plenty = product("rice", 1e7, 1'000'000'000, 0);
        cart.addItem(plenty);
        // A step past the limit is cut down to it without a message, while addItem at the limit
        // refuses. The sum 1 + INT_MAX does not fit an int, so it has to be formed in a wider
        // type.
        QCOMPARE(cart.updateQty(0, std::numeric_limits<int>::max()), QString());
        QCOMPARE(cart.items().first().qty, CartProvider::kMaxQty);
        QCOMPARE(cart.addItem(plenty), QStringLiteral("Maximum quantity reached"));
        QCOMPARE(cart.items().first().qty, CartProvider::kMaxQty);
        // 1e7 times a million units makes 1e13, or 1e15 paise, which is still below 2^53 and so
        // exact in a double.
        QCOMPARE(cart.total(), 1e13);
    }

    void figures_data()
    {
        QTest::addColumn<bool>("isPercentage");
        QTest::addColumn<double>("entered");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("total");
        QTest::newRow("none") << true << 0.0 << 0.0 << 0.0 << 288.5;
        QTest::newRow("10 percent") << true << 10.0 << 10.0 << 28.85 << 259.65;
        // A percentage is limited to 0..100 when it is entered, so the stored value is already
        // 100.
        QTest::newRow("percent capped at 100") << true << 150.0 << 100.0 << 288.5 << 0.0;
        QTest::newRow("negative becomes 0") << true << -5.0 << 0.0 << 0.0 << 288.5;
        // A flat discount is stored as typed and limited only when the amount is worked out: 500
        // stays, but 288.5 is taken off.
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
        // The same product twice makes one line of two units. The goods come to 2 * 100 + 50 = 250
        // and the tax to 36 + 2.5 = 38.5, so a discount of 10 % applies to 288.5 and takes off
        // 28.85.
        cart.addItem(product("a", 100, 9, 18));
        cart.addItem(product("a", 100, 9, 18));
        cart.addItem(product("b", 50, 9, 5));
        cart.applyDiscount(isPercentage, entered);
        QCOMPARE(cart.subtotal(), 250.0);
        QCOMPARE(cart.tax(), 38.5);
        QCOMPARE(cart.totalBeforeDiscount(), 288.5);
        QCOMPARE(cart.discountValue(), stored);
        QCOMPARE(cart.discountType(), isPercentage ? DiscountType::percentage : DiscountType::flat);
        // Compared with a tolerance, as figures such as 28.85 have no exact binary form.
        QVERIFY(qAbs(cart.discountAmount() - discount) < 1e-9);
        QVERIFY(qAbs(cart.total() - total) < 1e-9);
    }

    // Figures in whole paise, so that they add up as the server books them.
    void figuresAreExactPaise_data()
    {
        QTest::addColumn<QList<double>>("prices"); // five units of each
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("total");
        // 5 * 123.46 = 617.30 and 5 * 1689.34 = 8446.70, together 9064.00; adding the plain
        // doubles may end a hair beside it.
        QTest::newRow("adds up to 9,064.00") << QList<double>{123.46, 1689.34} << 0.0 << 9064.0 << 0.0 << 9064.0;
        // 18 % of 617.30 is 111.114, booked as 111.11, and the total is the sum of the rounded
        // figures.
        QTest::newRow("tax rounded to paise") << QList<double>{123.46} << 18.0 << 617.3 << 111.11 << 728.41;
    }
    void figuresAreExactPaise()
    {
        QFETCH(QList<double>, prices);
        QFETCH(double, rate);
        CartProvider cart;
        for (int i = 0; i < prices.size(); ++i)
            for (int unit = 0; unit < 5; ++unit)
                cart.addItem(product(QString::number(i), prices[i], 99, rate));
        // Exact: a double only close to the figure is what lost a rupee at checkout.
        QFETCH(double, subtotal);
        QFETCH(double, tax);
        QFETCH(double, total);
        // Uses == because QCOMPARE treats nearly equal doubles as equal. Seventeen digits are
        // enough to show which double it was.
        QVERIFY2(cart.subtotal() == subtotal, qPrintable(QString::number(cart.subtotal(), 'g', 17)));
        QVERIFY2(cart.tax() == tax, qPrintable(QString::number(cart.tax(), 'g', 17)));
        QVERIFY2(cart.total() == total, qPrintable(QString::number(cart.total(), 'g', 17)));
        // Holds to the last bit, so the parts shown to a customer add up to the total.
        QVERIFY(cart.totalBeforeDiscount() == cart.subtotal() + cart.tax());
    }

    // The sale reference stays while the cart stays, and changes with any change of the cart.
    void saleReferenceFollowsTheCart_data()
    {
        // The word picks the branch in the test; "restore" is the one that falls through to the
        // last else.
        QTest::addColumn<QString>("change");
        QTest::newRow("add") << "add";
        QTest::newRow("quantity") << "qty";
        QTest::newRow("remove") << "remove";
        QTest::newRow("customer") << "customer";
        QTest::newRow("discount") << "discount";
        QTest::newRow("clear") << "clear";
        QTest::newRow("held order resumed") << "restore";
    }
    void saleReferenceFollowsTheCart()
    {
        QFETCH(QString, change);
        CartProvider cart;
        cart.addItem(product("a", 10, 5));
        cart.addItem(product("b", 10, 5));
        const QString reference = cart.saleReference();
        QVERIFY(!reference.isEmpty());
        // Reading the reference must not renew it, or a repeated request for one sale would look
        // like a new sale.
        QCOMPARE(cart.saleReference(), reference);
        if (change == "add")
            cart.addItem(product("a", 10, 5));
        else if (change == "qty")
            cart.updateQty(0, -1);
        else if (change == "remove")
            cart.removeItem(1);
        else if (change == "customer")
            cart.setCustomer(PosCustomer{});
        else if (change == "discount")
            cart.applyDiscount(true, 5);
        else if (change == "clear")
            cart.clearCart();
        else
            cart.restoreHeldOrder(obj(R"({"_id":"h1","orderItems":[]})"), {});
        QVERIFY(cart.saleReference() != reference);
        // A change refused changes nothing.
        const QString now = cart.saleReference();
        // A product without stock and an index outside the list are both refused, so the reference
        // stays.
        cart.addItem(product("z", 10, 0));
        cart.removeItem(42);
        QCOMPARE(cart.saleReference(), now);
    }

    void emptyCartFigures()
    {
        CartProvider cart;
        // The flat discount is limited to what there is to pay, here 0, so the total does not
        // become -100.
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
        // Gives the cart a held order id, which the other calls here do not set; clearCart has to
        // drop it.
        cart.restoreHeldOrder(obj(R"({"_id":"h1","orderItems":[]})"), {});
        QCOMPARE(cart.heldOrderId(), std::optional<QString>("h1"));
        QSignalSpy spy(&cart, &CartProvider::changed);
        cart.clearCart();
        // Lines, customer, discount and held order are reset together under one signal, so a
        // listener does not see a half-cleared cart.
        QCOMPARE(spy.count(), 1);
        QVERIFY(cart.items().isEmpty());
        QVERIFY(!cart.customer());
        QVERIFY(!cart.heldOrderId());
        QCOMPARE(cart.discountValue(), 0.0);
        // The type returns to its default as well, not just the value.
        QCOMPARE(cart.discountType(), DiscountType::percentage);
    }

    void restoreHeldOrder()
    {
        CartProvider cart;
        cart.addItem(product("old", 1, 5));
        cart.applyDiscount(false, 20);
        cart.setCustomer(PosCustomer{});
        // Two entries share the id "p1" on purpose: the first one has to win, with price 120 and
        // not 999.
        const QList<PosProduct> catalogue{product("p1", 120, 7, 5), product("p1", 999, 1)};
        // The order carries a discount of 3 and the cart has a flat one of 20. Neither survives:
        // the discount afterwards is 0. The line "old" is replaced too.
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
        QCOMPARE(cart.discountValue(), 0.0);
        QVERIFY(cart.customer()); // left as it was
    }

    void restoreMalformedHeldOrderChangesNothing_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("message"); // part of the error's text
        QTest::newRow("no item list") << R"({"_id":"h1"})" << "no items";
        // The first item is valid and the second is put in at %1, so the error must name item 2,
        // counting from 1. A restore that added lines as it went would already have taken "p1" by
        // then.
        const QString item = R"({"_id":"h1","orderItems":[{"product":"p1","qty":1},%1]})";
        QTest::newRow("fractional qty") << item.arg(R"({"product":"p2","qty":2.5})") << "item 2 has an invalid quantity: 2.5";
        QTest::newRow("qty 0") << item.arg(R"({"product":"p2","qty":0})") << "item 2 has an invalid quantity: 0";
        QTest::newRow("negative qty") << item.arg(R"({"product":"p2","qty":-3})") << "invalid quantity: -3";
        // Text is refused even when it reads as a number; no conversion is tried.
        QTest::newRow("qty as text") << item.arg(R"({"product":"p2","qty":"3"})") << "invalid quantity: 3";
        QTest::newRow("qty true") << item.arg(R"({"product":"p2","qty":true})") << "invalid quantity: true";
        QTest::newRow("huge qty") << item.arg(R"({"product":"p2","qty":1e300})") << "invalid quantity";
        // 1e19 lies above the largest qint64, about 9.22e18, so it has to be refused as a double
        // before any cast.
        QTest::newRow("qty beyond int64") << item.arg(R"({"product":"p2","qty":1e19})") << "invalid quantity: 10000000000000000000";
        // One above the limit of a million units that quantityStopsAtTheBackendsLimit reaches.
        QTest::newRow("qty above the backend's limit") << item.arg(R"({"product":"p2","qty":1000001})") << "invalid quantity: 1000001";
        QTest::newRow("held price beyond the bounds") << item.arg(R"({"product":"gone","price":1e308})") << "item 2 has an invalid price: 1e+308";
        QTest::newRow("negative held price") << item.arg(R"({"product":"gone","price":-1})") << "invalid price: -1";
        // The item itself carries no price here; the bad figure comes from the catalogue, which is
        // held to the same bounds.
        QTest::newRow("catalogue price beyond the bounds") << item.arg(R"({"product":"dear"})") << "invalid price: 1e+308";
        QTest::newRow("catalogue rate beyond the bounds") << item.arg(R"({"product":"taxed"})") << "invalid GST rate: 150";
        QTest::newRow("entry is text") << item.arg(R"("p2")") << "item 2 is not an item record";
        QTest::newRow("entry is null") << item.arg("null") << "item 2 is not an item record";
    }
    void restoreMalformedHeldOrderChangesNothing()
    {
        QFETCH(QString, order);
        QFETCH(QString, message);
        CartProvider cart;
        cart.addItem(product("a", 10, 5));
        cart.applyDiscount(false, 2);
        QSignalSpy spy(&cart, &CartProvider::changed);
        // Stays empty if nothing is thrown, and then the check for the message fails, so a missing
        // error is noticed.
        QString text;
        try {
            cart.restoreHeldOrder(obj(order.toUtf8()), {product("p1", 10, 5), product("p2", 10, 5), product("dear", 1e308, 5),
                                                        product("taxed", 10, 5, 150)});
        } catch (const PlainError &e) {
            text = e.message();
        }
        QVERIFY2(text.contains(message), qPrintable(text));
        // Everything from before the call must remain: line, discount, no held order id, and no
        // signal.
        QCOMPARE(cart.items().size(), 1);
        QCOMPARE(cart.items().first().productId, QStringLiteral("a"));
        QCOMPARE(cart.discountValue(), 2.0);
        QVERIFY(!cart.heldOrderId());
        QCOMPARE(spy.count(), 0);
    }

    void controllerNotifications()
    {
        TillCatalogueView c;
        QSignalSpy spy(&c, &TillCatalogueView::changed);
        c.setSearchQuery(" tea ");
        c.setSearchQuery(" tea ");
        QCOMPARE(c.searchQuery(), QStringLiteral(" tea "));
        c.setSelectedCategory("Snacks");
        c.setSelectedCategory("Snacks");
        // Four calls give three signals, so the two setters do not treat a repeated value alike.
        // The query is kept with its spaces.
        QCOMPARE(spy.count(), 3);
    }

    // Laid-out sections highlight the first when nothing is, without a notification.
    void firstSectionHighlighted()
    {
        TillCatalogueView c;
        QSignalSpy spy(&c, &TillCatalogueView::changed);
        // Without sections there is nothing to highlight, and the selection stays empty.
        c.highlightFirst({});
        QCOMPARE(c.selectedCategory(), QString());
        c.highlightFirst({"Snacks", "Tea"});
        QCOMPARE(c.selectedCategory(), QStringLiteral("Snacks"));
        QCOMPARE(spy.count(), 0);
        // A selection made by hand is kept even though it is not among the sections laid out.
        c.setSelectedCategory("Other");
        c.highlightFirst({"Snacks", "Tea"});
        QCOMPARE(c.selectedCategory(), QStringLiteral("Other"));
    }
};

QTEST_MAIN(TstCartProvider)
#include "tst_cartprovider.moc"
