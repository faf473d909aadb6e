#include <QtTest>
#include "format/Amounts.h"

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
};

QTEST_APPLESS_MAIN(TstAmounts)
#include "tst_amounts.moc"
