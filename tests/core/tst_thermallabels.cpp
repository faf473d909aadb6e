// Shelf labels on the till's roll printer: read back from the ESC/POS bytes as the printer
// would print them, the barcode images decoded with zbarimg.
#include "EscPosReader.h"
#include "labels/ThermalLabels.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestThermalLabels : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString decode(const QImage &image, const QString &name)
    {
        // A quiet margin around the strip, as the paper around a printed label.
        QImage framed(image.width() + 40, image.height() + 40, QImage::Format_Grayscale8);
        framed.fill(255);
        for (int y = 0; y < image.height(); ++y)
            std::copy_n(image.constScanLine(y), image.width(), framed.scanLine(y + 20) + 20);
        const QString path = m_dir.filePath(name + ".png");
        framed.save(path);
        QProcess p;
        p.start(QStandardPaths::findExecutable("zbarimg"), {"--raw", "-q", path});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

private slots:
    void labelsOnTheRoll_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("drawn"); // as bars; else the code as a line of text
        QTest::newRow("EAN-13 on 58 mm") << 32 << "8901030865275" << true;
        QTest::newRow("EAN-13 on 80 mm") << 48 << "5901234123457" << true;
        QTest::newRow("wrong check digit, Code 128") << 32 << "8901030865276" << true;
        QTest::newRow("alphanumeric on 58 mm") << 32 << "SKU-ABC-12345" << true;
        QTest::newRow("too wide for 58 mm: text") << 32 << "SKU-ABCDEFG-12345" << false;
        QTest::newRow("the same fits 80 mm") << 48 << "SKU-ABCDEFG-12345" << true;
        QTest::newRow("too wide for both") << 48 << "SUPPLIER-ITEM-0000123456-XL" << false;
        QTest::newRow("no SKU") << 32 << "" << false;
    }
    void labelsOnTheRoll()
    {
        QFETCH(int, columns);
        QFETCH(QString, code);
        QFETCH(bool, drawn);
        const EscPos::Format format = EscPos::Format::ofColumns(columns, EscPos::RupeeGlyph{28, 0xA8});
        const QList<ShelfLabels::Content> labels{{"Basmati Rice Premium Aged 5 kg", "₹1,299.00", code},
                                                 {"Masala Tea", "₹40.00", "8901234567890"}};
        const EscPosPrint p = readEscPos(ThermalLabels::document(labels, format), std::pair{28, 0xA8});
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join("; ")));
        QCOMPARE(p.initialisations, 1); // nothing resets the printer between labels
        QCOMPARE(p.cuts, 2);
        QVERIFY2(p.widest() <= columns, qPrintable(p.texts().join("|")));
        const EscPosPrint::Line *price = p.find("₹1,299.00");
        QVERIFY(price && price->large && price->align == 1);
        QVERIFY(p.find("Basmati Rice") && p.find("Basmati Rice")->bold);
        QCOMPARE(p.images.size(), drawn ? 2 : 1);
        const bool codeAsText = !drawn && !code.isEmpty();
        QCOMPARE(p.find(code) != nullptr && !code.isEmpty(), codeAsText);
        for (const QImage &image : p.images)
            QCOMPARE(image.width(), format.dots());
        if (QStandardPaths::findExecutable("zbarimg").isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed: scripts/setup.sh installs it");
        if (drawn)
            QCOMPARE(decode(p.images.first(), QString("first-%1").arg(columns)), code);
        QCOMPARE(decode(p.images.last(), QString("last-%1").arg(columns)), QString("8901234567890"));
    }
};

QTEST_MAIN(TestThermalLabels)
#include "tst_thermallabels.moc"
