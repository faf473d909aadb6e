#include <QtTest>
#include <limits>
#include "format/Amounts.h"
#include <optional>

class TstAmounts : public QObject {
    Q_OBJECT
private slots:
    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("half up at 0") << 2.5 << 0 << "3";
        QTest::newRow("exact tie at 2") << 0.125 << 2 << "0.13";
        QTest::newRow("354.5") << 354.5 << 0 << "355";
        QTest::newRow("10 with 2") << 10.0 << 2 << "10.00";
        QTest::newRow("negative tie away from zero") << -2.5 << 0 << "-3";
        QTest::newRow("below tie in binary") << 1.005 << 2 << "1.00"; // 1.00499999999999989...
        QTest::newRow("carry through nines") << 9.995 << 2 << "9.99";
        QTest::newRow("carry to new digit") << 99.5 << 0 << "100";
        QTest::newRow("total 259.65") << 259.65 << 2 << "259.65";
        QTest::newRow("amount text 260") << 259.65 << 0 << "260";
        QTest::newRow("no grouping") << 1234567.0 << 0 << "1234567";
        QTest::newRow("zero") << 0.0 << 2 << "0.00";
        QTest::newRow("tiny negative has no sign") << -0.001 << 2 << "0.00";
    }
    void fixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Amounts::fixedAmountText(value, decimals), text);
    }

    void plain_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 120.0 << "120.0";
        QTest::newRow("half") << 99.5 << "99.5";
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("sum keeps its digits") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("negative") << -12.25 << "-12.25";
        QTest::newRow("zero") << 0.0 << "0.0";
    }
    void plain()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Amounts::plainNumberText(value), text);
    }

    void grouped_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("lakhs") << 1234567.5 << "12,34,567.5";
        QTest::newRow("thousand, no decimals") << 1500.0 << "1,500";
        QTest::newRow("fraction only") << 0.5 << "0.5";
        QTest::newRow("three digits") << 999.0 << "999";
        QTest::newRow("crore") << 123456789.0 << "12,34,56,789";
        QTest::newRow("rounds ties away") << 0.125 << "0.13";
        QTest::newRow("trailing zero dropped") << 1234.10 << "1,234.1";
        QTest::newRow("rounds up into grouping") << 99999.999 << "1,00,000";
        QTest::newRow("negative") << -1234567.0 << "-12,34,567";
    }
    void grouped()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Amounts::groupedAmountText(value), text);
    }

    void paise_data()
    {
        QTest::addColumn<double>("rupees");
        QTest::addColumn<qint64>("paise");
        QTest::newRow("sum just below 9,064") << 5 * 123.46 + 5 * 1689.34 << qint64(906400);
        QTest::newRow("617.3000000000001") << 5 * 123.46 << qint64(61730);
        QTest::newRow("decimal tie away from zero") << 1.005 << qint64(101);
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << qint64(30);
        QTest::newRow("negative") << -259.655 << qint64(-25966);
        QTest::newRow("whole") << 500.0 << qint64(50000);
        QTest::newRow("negative zero") << -0.0 << qint64(0);
        QTest::newRow("not a number") << qQNaN() << qint64(0);
        // Written out in full these need hundreds of digits; they are still no paisa.
        QTest::newRow("smallest subnormal") << 5e-324 << qint64(0);
        QTest::newRow("tiny negative") << -1e-300 << qint64(0);
        QTest::newRow("half a paisa") << 0.005 << qint64(1);
        QTest::newRow("below half a paisa") << 0.0049 << qint64(0);
        QTest::newRow("at the cap") << 1e308 << qint64(1'000'000'000'000'000);
        QTest::newRow("negative at the cap") << -9.2e18 << qint64(-1'000'000'000'000'000);
    }
    void paise()
    {
        QFETCH(double, rupees);
        QFETCH(qint64, paise);
        QCOMPARE(Amounts::toPaise(rupees), paise);
    }

    // Figures from a backend can be anything: sums and products stop at ±(2^63 − 1), the same
    // edge either way, and never wrap to the other sign.
    void capped_data()
    {
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("sum");
        QTest::addColumn<qint64>("product");
        QTest::newRow("ordinary") << qint64(-250) << qint64(4) << qint64(-246) << qint64(-1000);
        QTest::newRow("sum at the edge exactly") << top - 1 << qint64(1) << top << top - 1;
        QTest::newRow("past the top") << top << qint64(2) << top << top;
        QTest::newRow("past the bottom") << -top << qint64(-2) << -top << top;
        QTest::newRow("the lowest 64-bit value") << std::numeric_limits<qint64>::min() << qint64(0) << -top << qint64(0);
        QTest::newRow("negative times negative") << -top << qint64(-3) << -top << top;
        QTest::newRow("a large quantity times a price") << qint64(4'000'000'000'000) << qint64(9'000'000) << qint64(4'000'009'000'000)
                                                        << top;
    }
    void capped()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, sum);
        QFETCH(qint64, product);
        QCOMPARE(Amounts::cappedSum(a, b), sum);
        QCOMPARE(Amounts::cappedProduct(a, b), product);
    }

    // The checkout dialog's figures: the cases the till must get right, and the cart whose
    // total adds up to 9,063.999999999998 in binary.
    void checkout_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<std::optional<double>>("credit"); // none: walk-in
        QTest::addColumn<QString>("received");
        QTest::addColumn<bool>("useWallet");
        QTest::addColumn<double>("walletUsed");
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("roundOff");
        QTest::addColumn<bool>("customerNeeded");
        const std::optional<double> walkIn;
        QTest::newRow("260 received for 259.65") << 259.65 << walkIn << "260" << false << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("259 received: round-off") << 259.65 << walkIn << "259" << false << 0.0 << 0.0 << 0.65 << false;
        QTest::newRow("pay later needs a customer") << 500.0 << walkIn << "200" << false << 0.0 << 300.0 << 0.0 << true;
        QTest::newRow("pay later with a customer") << 500.0 << std::optional<double>(0) << "200" << false << 0.0 << 300.0
                                                   << 0.0 << false;
        QTest::newRow("wallet 100 of 500") << 500.0 << std::optional<double>(100) << "400" << true << 100.0 << 0.0 << 0.0
                                           << false;
        QTest::newRow("wallet covers all") << 500.0 << std::optional<double>(800) << "0" << true << 500.0 << 0.0 << 0.0
                                           << false;
        QTest::newRow("debt is no wallet") << 500.0 << std::optional<double>(-250) << "500" << true << 0.0 << 0.0 << 0.0
                                           << false;
        QTest::newRow("not a number received") << 500.0 << std::optional<double>(0) << "abc" << false << 0.0 << 500.0
                                               << 0.0 << false;
        QTest::newRow("5 x 123.46 + 5 x 1,689.34, 4,000 paid")
            << 5 * 123.46 + 5 * 1689.34 << std::optional<double>(0) << "4000" << false << 0.0 << 5064.0 << 0.0 << false;
        QTest::newRow("same, wallet 0.36") << 5 * 123.46 + 5 * 1689.34 << std::optional<double>(0.36) << "4000" << true
                                           << 0.36 << 5063.0 << 0.64 << false;
    }
    void checkout()
    {
        QFETCH(double, total);
        QFETCH(std::optional<double>, credit);
        QFETCH(QString, received);
        QFETCH(bool, useWallet);
        const Amounts::Checkout c = Amounts::Checkout::of(total, credit, received, useWallet);
        // Exact: these are whole paise.
        QFETCH(double, walletUsed);
        QFETCH(double, balance);
        QFETCH(double, roundOff);
        QVERIFY2(c.walletUsed == walletUsed, qPrintable(QString::number(c.walletUsed, 'g', 17)));
        QVERIFY2(c.balance == balance, qPrintable(QString::number(c.balance, 'g', 17)));
        QVERIFY2(c.roundOff == roundOff, qPrintable(QString::number(c.roundOff, 'g', 17)));
        QTEST(c.customerNeeded, "customerNeeded");
    }

    void amountAfterWalletSwitch_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("credit");
        QTest::addColumn<bool>("useWallet");
        QTest::addColumn<QString>("text");
        QTest::newRow("on, credit 100") << 500.0 << 100.0 << true << "400";
        QTest::newRow("off again") << 500.0 << 100.0 << false << "500";
        QTest::newRow("credit above total") << 500.0 << 800.0 << true << "0";
        QTest::newRow("total 259.65, off") << 259.65 << 0.0 << false << "260";
    }
    void amountAfterWalletSwitch()
    {
        QFETCH(double, total);
        QFETCH(double, credit);
        QFETCH(bool, useWallet);
        QTEST(Amounts::Checkout::receivedText(total, credit, useWallet), "text");
    }
};

QTEST_APPLESS_MAIN(TstAmounts)
#include "tst_amounts.moc"
