#include <QtTest>
#include "receipts/SaleReceipt.h"

#include <QJsonDocument>
#include <QMetaEnum>
#include <QUrlQuery>
#include <ctime>

using namespace SaleReceipt;

namespace {
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(text, &error).object();
    Q_ASSERT(error.error == QJsonParseError::NoError);
    return o;
}

// "label: amount" plus the emphasis when it is not normal.
QStringList texts(const QList<Row> &rows)
{
    const QMetaEnum e = QMetaEnum::fromType<RowStyle::Emphasis>();
    QStringList out;
    for (const Row &row : rows)
        out << row.label + QStringLiteral(": ") + row.amountText
                + (row.emphasis == RowStyle::Normal ? QString() : QStringLiteral(" [%1]").arg(e.valueToKey(row.emphasis)));
    return out;
}

const QDateTime kNow(QDate(2025, 3, 10), QTime(18, 45), Qt::LocalTime);
} // namespace

class TstSaleReceipt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Dates are written in local time.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    void rows_data()
    {
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<QStringList>("breakdown");
        QTest::addColumn<QStringList>("payment");
        QTest::addColumn<QString>("settled");

        const QStringList plain1000{"1) Initial Amount (Before Tax): ₹900", "2) Tax: + ₹100",
                                    "3) Amount With Tax: ₹1,000 [Bold]", "6) Order Amount: ₹1,000 [Bold]"};
        QTest::newRow("part paid with credit: due 300")
            << json(R"({"itemsPrice":900,"taxPrice":100,"totalPrice":1000,"payedAmount":600,"creditUsed":100})")
            << plain1000
            << QStringList{"7) Paid Amount: ₹600", "9) Credit Used: ₹100 [Positive]", "10) Debt Added / Due: ₹300 [Error]"}
            << "₹700";
        QTest::newRow("overpaid: extra 200")
            << json(R"({"itemsPrice":900,"taxPrice":100,"totalPrice":1000,"payedAmount":1200})") << plain1000
            << QStringList{"7) Paid Amount: ₹1,200", "8) Extra Paid (Wallet Credit Added): ₹200 [Positive]"}
            << "₹1,000";
        QTest::newRow("no payedAmount: paid is the total")
            << json(R"({"itemsPrice":900,"taxPrice":100,"totalPrice":1000})") << plain1000
            << QStringList{"7) Paid Amount: ₹1,000"} << "₹1,000";
        QTest::newRow("fraction written off, nothing due")
            << json(R"({"itemsPrice":259.65,"totalPrice":259.65,"payedAmount":259})")
            << QStringList{"1) Initial Amount (Before Tax): ₹259.65", "2) Tax: + ₹0",
                           "3) Amount With Tax: ₹259.65 [Bold]", "4) Point Removed (Round Off): - ₹0.65 [Hint]",
                           "6) Order Amount: ₹259.65 [Bold]"}
            << QStringList{"7) Paid Amount: ₹259"} << "₹259";
        QTest::newRow("round-off and whole rupees due, with discount")
            << json(R"({"itemsPrice":520.5,"discountPrice":20,"totalPrice":500.5,"payedAmount":200})")
            << QStringList{"1) Initial Amount (Before Tax): ₹520.5", "2) Tax: + ₹0",
                           "3) Amount With Tax: ₹520.5 [Bold]", "4) Point Removed (Round Off): - ₹0.5 [Hint]",
                           "5) Discount: - ₹20 [Primary]", "6) Order Amount: ₹500.5 [Bold]"}
            << QStringList{"7) Paid Amount: ₹200", "10) Debt Added / Due: ₹300 [Error]"} << "₹200";
        QTest::newRow("lakhs grouping with paise")
            << json(R"({"itemsPrice":123456.1,"taxPrice":0.2,"totalPrice":123456.3,"payedAmount":123456.3})")
            << QStringList{"1) Initial Amount (Before Tax): ₹1,23,456.1", "2) Tax: + ₹0.2",
                           "3) Amount With Tax: ₹1,23,456.3 [Bold]", "6) Order Amount: ₹1,23,456.3 [Bold]"}
            << QStringList{"7) Paid Amount: ₹1,23,456.3"} << "₹1,23,456.3";
        QTest::newRow("paid three ways, change on the cash")
            << json(R"({"itemsPrice":900,"taxPrice":100,"totalPrice":1000,"payedAmount":1000,"payments":[
                 {"method":"Cash","amount":300,"tendered":500,"change":200},{"method":"Online","amount":600.5,"reference":"T2612"},
                 {"method":"Card","amount":99.5}]})")
            << plain1000
            << QStringList{"7) Paid Amount: ₹1,000", "   Cash · tendered ₹500, change ₹200: ₹300 [Hint]",
                           "   Online (UPI) · ref T2612: ₹600.5 [Hint]", "   Card: ₹99.5 [Hint]"}
            << "₹1,000";
        QTest::newRow("one plain line adds nothing")
            << json(R"({"itemsPrice":900,"taxPrice":100,"totalPrice":1000,"payedAmount":1000,"payments":[{"method":"Card","amount":1000}]})")
            << plain1000 << QStringList{"7) Paid Amount: ₹1,000"} << "₹1,000";
        QTest::newRow("empty record")
            << QJsonObject()
            << QStringList{"1) Initial Amount (Before Tax): ₹0", "2) Tax: + ₹0", "3) Amount With Tax: ₹0 [Bold]",
                           "6) Order Amount: ₹0 [Bold]"}
            << QStringList{"7) Paid Amount: ₹0"} << "₹0";
    }
    void rows()
    {
        QFETCH(QJsonObject, order);
        QFETCH(QStringList, breakdown);
        QFETCH(QStringList, payment);
        QFETCH(QString, settled);
        const Receipt r = Receipt::of(order, kNow);
        QCOMPARE(texts(r.breakdown), breakdown);
        QCOMPARE(texts(r.payment), payment);
        QCOMPARE(texts({r.settledLine}), QStringList{"Final Amount Settled For This Bill: " + settled + " [Bold]"});
    }

    void values_data()
    {
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<QStringList>("info"); // id, date, name, phone, method
        QTest::addColumn<QStringList>("items");

        QTest::newRow("complete")
            << json(R"({"_id":"66a1f0c2e4","createdAt":"2025-01-05T09:00:00Z","paymentMethod":"Online",
                        "customerInfo":{"name":"Asha <b>&","phone":"+919876543210"},
                        "orderItems":[{"name":"Basmati Rice 5kg","qty":2,"price":650},{"name":"Dal","qty":1,"price":95.5}]})")
            << QStringList{"66a1f0c2e4", "05 Jan 2025, 02:30 PM", "Asha <b>&", "+919876543210", "Online"}
            << QStringList{"Basmati Rice 5kg x2 = ₹1,300", "Dal x1 = ₹95.5"};
        QTest::newRow("fallbacks")
            << json(R"({"createdAt":"not a date","orderItems":[{"qty":2.9,"price":10},{"name":"50%2 off x%1"},"junk"]})")
            << QStringList{"", "10 Mar 2025, 06:45 PM", "Walk-in", "", "Cash"}
            << QStringList{"Item x2 = ₹20", "50%2 off x%1 x0 = ₹0"};
        QTest::newRow("paid several ways")
            << json(R"({"paymentMethod":"Online","payments":[{"method":"Cash","amount":1},{"method":"Online","amount":2},{"method":"Cash","amount":3}]})")
            << QStringList{"", "10 Mar 2025, 06:45 PM", "Walk-in", "", "Cash + Online (UPI)"} << QStringList{};
        QTest::newRow("offset timestamp shown in local time")
            << json(R"({"createdAt":"2025-07-31T23:59:00+00:00","customerInfo":{}})")
            << QStringList{"", "01 Aug 2025, 05:29 AM", "Walk-in", "", "Cash"} << QStringList{};
    }
    void values()
    {
        QFETCH(QJsonObject, order);
        QFETCH(QStringList, info);
        QFETCH(QStringList, items);
        const Receipt r = Receipt::of(order, kNow);
        QCOMPARE((QStringList{r.orderId, r.dateText, r.customerName, r.phone, r.paymentMethod}), info);
        QStringList itemTexts;
        for (const Item &item : r.items)
            itemTexts << item.text + " = " + item.amountText;
        QCOMPARE(itemTexts, items);
    }

    // What QML reads.
    void gadgetProperties()
    {
        const Receipt r = Receipt::of(
            json(R"({"_id":"o1","totalPrice":1000,"payedAmount":600,"orderItems":[{"name":"Tea","qty":1,"price":1000}]})"),
            kNow);
        const QMetaObject &mo = Receipt::staticMetaObject;
        const auto read = [&](const char *name) { return mo.property(mo.indexOfProperty(name)).readOnGadget(&r); };
        QCOMPARE(read("orderId").toString(), QStringLiteral("o1"));
        QCOMPARE(read("customerName").toString(), QStringLiteral("Walk-in"));
        const QVariantList items = read("items").toList();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].toMap().value("text").toString(), QStringLiteral("Tea x1"));
        QCOMPARE(items[0].toMap().value("amountText").toString(), QStringLiteral("₹1,000"));
        const QVariantList payment = read("paymentRows").toList();
        QCOMPARE(payment.size(), 2);
        QCOMPARE(payment[1].toMap().value("label").toString(), QStringLiteral("10) Debt Added / Due"));
        QCOMPARE(payment[1].toMap().value("amountText").toString(), QStringLiteral("₹400"));
        QCOMPARE(payment[1].toMap().value("emphasis").toInt(), int(RowStyle::Error));
        QCOMPARE(read("breakdownRows").toList().size(), 4);
        QCOMPARE(read("settledRow").toMap().value("amountText").toString(), QStringLiteral("₹600"));
    }

    void summaryFullText()
    {
        const QJsonObject order = json(R"({"_id":"ord123","createdAt":"2025-01-05T09:00:00Z",
            "customerInfo":{"name":"Asha","phone":"+919876543210"},
            "orderItems":[{"name":"Rice","qty":2,"price":60},{"name":"Dal","qty":1,"price":95.5}],
            "itemsPrice":215.5,"taxPrice":10.78,"discountPrice":0,"totalPrice":226.28,
            "payedAmount":300,"creditUsed":0,"paymentMethod":"Online"})");
        QCOMPARE(whatsAppSummary(order, kNow),
                 QStringLiteral("Hello Asha,\n\nThank you for shopping with us. Here is your order summary:\n\n"
                                "Order ID: ord123\nDate: 05 Jan 2025, 02:30 PM\n\n"
                                "- Rice x2 = ₹120\n- Dal x1 = ₹95.5\n\n"
                                "Subtotal: ₹215.5\nTax: ₹10.78\nDiscount: ₹0\nTotal: ₹226.28\nPaid: ₹300\n"
                                "Extra Paid (Wallet Credit): ₹73.72\n\n"
                                "Round Off Deduction: ₹0\nDue: ₹0\nPayment Method: Online\n\nThank you 🙌"));
    }

    // A bill paid in parts lists its lines after the message's own lines.
    void summaryOfASplitBill()
    {
        const QJsonObject order = json(R"({"_id":"ord9","createdAt":"2025-01-05T09:00:00Z","totalPrice":500,"payedAmount":500,
            "paymentMethod":"Online","payments":[{"method":"Cash","amount":100,"tendered":200,"change":100},
            {"method":"Online","amount":300,"reference":"T1"},{"method":"Card","amount":100}]})");
        const QString text = whatsAppSummary(order, kNow);
        QVERIFY2(text.endsWith(QStringLiteral("Payment Method: Online\n\nThank you 🙌\n\nPaid by:\n"
                                              "- Cash · tendered ₹200, change ₹100: ₹100\n"
                                              "- Online (UPI) · ref T1: ₹300\n- Card: ₹100")),
                 qPrintable(text));
    }

    // A registered shop's message keeps every line above and adds the invoice after them.
    void summaryOfATaxInvoice()
    {
        const QJsonObject order = json(R"({"_id":"ord123","createdAt":"2025-01-05T09:00:00Z","invoiceNo":"A/2024-25/00007",
            "customerInfo":{"name":"Asha","phone":"+919876543210"},
            "orderItems":[{"name":"Rice","qty":2,"price":60,"gstRate":5},{"name":"Dal","qty":1,"price":95.5,"gstRate":5}],
            "itemsPrice":215.5,"taxPrice":10.78,"discountPrice":0,"totalPrice":226.28,
            "payedAmount":300,"creditUsed":0,"paymentMethod":"Online"})");
        const auto invoice = TaxInvoice::of(order, TaxInvoice::Seller::fromUser(json(R"({"shopState":"29","gstin":"29AAGCB7383J1Z4"})")));
        const QString plain = whatsAppSummary(order, kNow);
        const QString text = whatsAppSummary(order, kNow, invoice);
        QVERIFY2(text.startsWith(plain), qPrintable(text));
        QCOMPARE(text.mid(plain.size()), QStringLiteral("\n\nTax Invoice: A/2024-25/00007\nGSTIN: 29AAGCB7383J1Z4\n"
                                                        "Taxable at 5%: ₹215.50\nCGST 2.5%: ₹5.39\nSGST 2.5%: ₹5.39\n"
                                                        "Total Tax: ₹10.78"));
    }

    // Lines that differ from the receipt: name and paid fall back differently.
    void summaryFallbacks_data()
    {
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<QStringList>("contains");
        QTest::addColumn<QStringList>("lacks");
        QTest::newRow("no payedAmount: paid 0, all due")
            << json(R"({"totalPrice":259.65,"customerInfo":{"phone":"+919876543210"}})")
            << QStringList{"Hello Customer,\n", "\nPaid: ₹0\n\nRound Off Deduction: ₹0.65\nDue: ₹259\n",
                           "Order ID: \nDate: 10 Mar 2025, 06:45 PM\n\n\n\nSubtotal: ₹0", "Payment Method: Cash\n"}
            << QStringList{"Extra Paid"};
        QTest::newRow("credit and part payment")
            << json(R"({"customerInfo":{"name":"Ravi"},"totalPrice":1000,"payedAmount":600,"creditUsed":100,
                        "discountPrice":50})")
            << QStringList{"Hello Ravi,\n", "\nDiscount: ₹50\nTotal: ₹1,000\nPaid: ₹600\n\nRound Off Deduction: ₹0\nDue: ₹300\n"}
            << QStringList{"Extra Paid"};
    }
    void summaryFallbacks()
    {
        QFETCH(QJsonObject, order);
        QFETCH(QStringList, contains);
        QFETCH(QStringList, lacks);
        const QString text = whatsAppSummary(order, kNow);
        for (const QString &part : contains)
            QVERIFY2(text.contains(part), qPrintable(text));
        for (const QString &part : lacks)
            QVERIFY2(!text.contains(part), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("Thank you 🙌")));
    }

    void whatsAppAddress_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("stored +91 number")
            << "Hello Asha,\nTotal: ₹1,200 🙌" << "+919876543210"
            << "https://wa.me/919876543210?text=Hello%20Asha%2C%0ATotal%3A%20%E2%82%B91%2C200%20%F0%9F%99%8C";
        QTest::newRow("query delimiters and URI-component marks")
            << "a&b=c+d#e?f/g%h - _.!~*'()" << "98765 43210"
            << "https://wa.me/9876543210?text=a%26b%3Dc%2Bd%23e%3Ff%2Fg%25h%20-%20_.!~*'()";
    }
    void whatsAppAddress()
    {
        QFETCH(QString, message);
        QFETCH(QString, phone);
        QFETCH(QString, encoded);
        const QUrl url = whatsAppUrl(message, phone);
        QVERIFY(url.isValid());
        QCOMPARE(url.toString(QUrl::FullyEncoded), encoded);
        QCOMPARE(QString::fromLatin1(url.toEncoded()), encoded);
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), message);
    }

    void timeAgo_data()
    {
        QTest::addColumn<qint64>("secondsBefore");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 s") << qint64(30) << "Just now";
        QTest::newRow("59 s") << qint64(59) << "Just now";
        QTest::newRow("1 min") << qint64(60) << "1 min ago";
        QTest::newRow("59 min 59 s") << qint64(59 * 60 + 59) << "59 min ago";
        QTest::newRow("1 h") << qint64(3600) << "1h ago";
        QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << "23h ago";
        QTest::newRow("24 h") << qint64(24 * 3600) << "1d ago";
        QTest::newRow("49 h") << qint64(49 * 3600) << "2d ago";
        QTest::newRow("future") << qint64(-3 * 3600) << "Just now";
    }
    void timeAgo()
    {
        QFETCH(qint64, secondsBefore);
        QFETCH(QString, text);
        QCOMPARE(SaleReceipt::timeAgo(kNow.addSecs(-secondsBefore), kNow), text);
    }
};

QTEST_MAIN(TstSaleReceipt)
#include "tst_salereceipt.moc"
