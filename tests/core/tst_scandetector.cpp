#include <QtTest>
#include "input/ScanDetector.h"
#include "services/KeyValueStore.h"

class TstScanDetector : public QObject {
    Q_OBJECT
private slots:
    // Each key of `keys` at the matching time; "\n" is Enter. `codes` are the scans reported.
    void recordedTimings_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<int>("maxGapMs");
        QTest::addColumn<QStringList>("codes");

        QTest::newRow("fast burst + Enter") << "8901234\n" << QList<int>{0, 8, 17, 25, 33, 41, 50, 58} << 4 << 50
                                            << QStringList{"8901234"};
        QTest::newRow("human typing") << "milk\n" << QList<int>{0, 120, 250, 370, 480} << 4 << 50 << QStringList{};
        QTest::newRow("burst without Enter is forgotten")
            << "12345ab\n" << QList<int>{0, 10, 20, 30, 40, 400, 410, 420} << 4 << 50 << QStringList{};
        QTest::newRow("3-character burst") << "123\n" << QList<int>{0, 10, 20, 30} << 4 << 50 << QStringList{};
        QTest::newRow("slow then fast: the fast tail counts")
            << "soapABCD\n" << QList<int>{0, 130, 260, 390, 520, 530, 540, 550, 560} << 4 << 50
            << QStringList{"ABCD"};
        QTest::newRow("burst then late Enter") << "12345\n" << QList<int>{0, 10, 20, 30, 40, 120} << 4 << 50
                                              << QStringList{};
        QTest::newRow("gaps at the threshold") << "1234\n" << QList<int>{0, 50, 100, 150, 200} << 4 << 50
                                              << QStringList{"1234"};
        QTest::newRow("one gap over the threshold") << "1234\n" << QList<int>{0, 50, 101, 151, 201} << 4 << 50
                                                   << QStringList{};
        QTest::newRow("Enter over the threshold") << "1234\n" << QList<int>{0, 10, 20, 30, 81} << 4 << 50
                                                 << QStringList{};
        QTest::newRow("two scans in a row")
            << "1111\n2222\n" << QList<int>{0, 5, 10, 15, 20, 300, 305, 310, 315, 320} << 4 << 50
            << QStringList{"1111", "2222"};
        QTest::newRow("Enter alone") << "\n" << QList<int>{0} << 4 << 50 << QStringList{};
        QTest::newRow("Enter twice after a scan")
            << "1234\n\n" << QList<int>{0, 5, 10, 15, 20, 25} << 4 << 50 << QStringList{"1234"};
        QTest::newRow("longer minimum from settings") << "123456\n" << QList<int>{0, 5, 10, 15, 20, 25, 30} << 8 << 50
                                                     << QStringList{};
        QTest::newRow("slower scanner from settings") << "1234\n" << QList<int>{0, 90, 180, 270, 360} << 4 << 100
                                                     << QStringList{"1234"};
    }
    void recordedTimings()
    {
        QFETCH(QString, keys);
        QFETCH(QList<int>, times);
        QFETCH(int, minLength);
        QFETCH(int, maxGapMs);
        QFETCH(QStringList, codes);
        QCOMPARE(times.size(), keys.size());

        ScanBurst burst({minLength, maxGapMs});
        QStringList found;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (keys[i] == u'\n') {
                if (const auto code = burst.enter(times[i]))
                    found << *code;
            } else {
                burst.key(keys[i], times[i]);
            }
        }
        QCOMPARE(found, codes);
    }

    void settingsFromPreferences_data()
    {
        QTest::addColumn<QVariant>("minLength"); // invalid QVariant: key absent
        QTest::addColumn<QVariant>("maxGapMs");
        QTest::addColumn<int>("expectedMinLength");
        QTest::addColumn<int>("expectedMaxGapMs");
        QTest::newRow("absent") << QVariant() << QVariant() << 4 << 50;
        QTest::newRow("numbers") << QVariant(6) << QVariant(80) << 6 << 80;
        QTest::newRow("text from an INI file") << QVariant("8") << QVariant(" 30 ") << 8 << 30;
        QTest::newRow("not numbers") << QVariant("abc") << QVariant("fast") << 4 << 50;
        QTest::newRow("zero and negative") << QVariant(0) << QVariant(-20) << 4 << 50;
        QTest::newRow("fraction") << QVariant("4.5") << QVariant(50) << 4 << 50;
        QTest::newRow("one valid, one not") << QVariant(5) << QVariant("") << 5 << 50;
    }
    void settingsFromPreferences()
    {
        QFETCH(QVariant, minLength);
        QFETCH(QVariant, maxGapMs);
        QFETCH(int, expectedMinLength);
        QFETCH(int, expectedMaxGapMs);
        MemoryStore prefs;
        if (minLength.isValid())
            prefs.setValue(QStringLiteral("scanner/minLength"), minLength);
        if (maxGapMs.isValid())
            prefs.setValue(QStringLiteral("scanner/maxGapMs"), maxGapMs);
        const ScanSettings s = ScanSettings::fromPreferences(prefs);
        QCOMPARE(s.minLength, expectedMinLength);
        QCOMPARE(s.maxGapMs, expectedMaxGapMs);
    }
};

QTEST_MAIN(TstScanDetector)
#include "tst_scandetector.moc"
