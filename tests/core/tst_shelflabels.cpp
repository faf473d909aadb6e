// Shelf labels: EAN-13 numbers, the sheet grids, and labels that scan. Rendered sheets are
// decoded with zbarimg, so a label counts only if a scanner reads its code back.
#include "labels/Barcode.h"
#include "labels/Ean13.h"
#include "labels/LabelSheet.h"
#include "labels/ShelfLabels.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(Barcode::Kind)
Q_DECLARE_METATYPE(ShelfLabels::Outcome)

using ShelfLabels::Content;
using ShelfLabels::Outcome;

namespace {
LabelSheet sheet(const QString &id)
{
    const std::optional<LabelSheet> s = LabelSheet::byId(id);
    if (!s)
        qFatal("no sheet %s", qPrintable(id));
    return *s;
}

QList<Content> contents(const QStringList &names, const QStringList &codes)
{
    QList<Content> out;
    for (qsizetype i = 0; i < codes.size(); ++i)
        out.append({names.value(i, QStringLiteral("Product %1").arg(i + 1)), QStringLiteral("₹%1.00").arg(10 * (i + 1)),
                    codes[i]});
    return out;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}
} // namespace

class TestShelfLabels : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_zbarimg;

    // Every code zbarimg finds in the image (one a line), or with `only` just that symbology.
    QStringList decode(const QImage &image, const QString &name, const QString &only = {})
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".png"));
        if (!image.convertToFormat(QImage::Format_Grayscale8).save(path))
            qFatal("cannot write %s", qPrintable(path));
        QStringList args{QStringLiteral("--raw"), QStringLiteral("-q")};
        if (!only.isEmpty())
            args << QStringLiteral("-Sdisable") << QStringLiteral("-S%1.enable").arg(only);
        QProcess p;
        p.start(m_zbarimg, args << path);
        p.waitForFinished(60000);
        // zbarimg exits 4 when it finds nothing: that is an answer too.
        if (p.exitStatus() != QProcess::NormalExit || (p.exitCode() != 0 && p.exitCode() != 4))
            qFatal("zbarimg failed: %s", p.readAllStandardError().constData());
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString tool(const QString &name, const QStringList &args)
    {
        QProcess p;
        p.start(name, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qFatal("%s failed: %s", qPrintable(name), p.readAllStandardError().constData());
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    }

    void checkDigit_data()
    {
        QTest::addColumn<QString>("twelve");
        QTest::addColumn<int>("digit");
        QTest::newRow("German retail") << "400638133393" << 1;
        QTest::newRow("Indian prefix 890") << "890103086527" << 5;
        QTest::newRow("sum already a multiple of ten") << "890123456789" << 0;
        QTest::newRow("ISBN as EAN") << "978030640615" << 7;
        QTest::newRow("all zeros") << "000000000000" << 0;
        QTest::newRow("eleven digits") << "40063813339" << -1;
        QTest::newRow("thirteen digits") << "4006381333931" << -1;
        QTest::newRow("a letter") << "40063813339A" << -1;
        QTest::newRow("a blank inside") << "40063 133393" << -1;
        // Unicode counts these as digits; a barcode cannot carry them.
        QTest::newRow("Devanagari digits") << QStringLiteral("४००६३८१३३३९३") << -1;
    }
    void checkDigit()
    {
        QFETCH(QString, twelve);
        QFETCH(int, digit);
        QCOMPARE(Ean13::checkDigit(twelve), digit);
        if (digit >= 0) {
            QVERIFY(Ean13::isValid(twelve + QString::number(digit)));
            QVERIFY(!Ean13::isValid(twelve + QString::number((digit + 1) % 10)));
        }
    }

    void symbology_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Barcode::Kind>("kind");
        QTest::newRow("valid EAN-13") << "5901234123457" << Barcode::Kind::Ean13;
        QTest::newRow("EAN-13 among blanks") << " 5901234123457 " << Barcode::Kind::Ean13;
        QTest::newRow("wrong check digit") << "5901234123458" << Barcode::Kind::Code128;
        QTest::newRow("twelve digits") << "590123412345" << Barcode::Kind::Code128;
        QTest::newRow("fourteen digits") << "59012341234570" << Barcode::Kind::Code128;
        QTest::newRow("alphanumeric") << "TEA-500G" << Barcode::Kind::Code128;
        QTest::newRow("empty") << "" << Barcode::Kind::None;
        QTest::newRow("blank") << "   " << Barcode::Kind::None;
    }
    void symbology()
    {
        QFETCH(QString, code);
        QFETCH(Barcode::Kind, kind);
        QCOMPARE(Barcode::kindFor(code), kind);
        const Barcode::Symbol s = Barcode::encode(code);
        QCOMPARE(s.kind, kind);
        QCOMPARE(s.isValid(), kind != Barcode::Kind::None);
        if (!s.isValid())
            return;
        // Quiet zones belong to the symbol: 11 and 7 modules for EAN-13, 10 each for Code 128.
        double first = s.width, last = 0;
        for (const Barcode::Bar &b : s.bars) {
            first = std::min(first, b.x);
            last = std::max(last, b.x + b.width);
        }
        QCOMPARE(first, kind == Barcode::Kind::Ean13 ? 11.0 : 10.0);
        QCOMPARE(s.width - last, kind == Barcode::Kind::Ean13 ? 7.0 : 10.0);
        QVERIFY(!s.texts.isEmpty());
    }

    void notEncodable()
    {
        // Code 128 carries Latin-1 only: a SKU in Devanagari has no symbol, and says why.
        const Barcode::Symbol s = Barcode::encode(QStringLiteral("दूध-1"));
        QVERIFY(!s.isValid());
        QVERIFY2(s.error.contains(QLatin1String("character"), Qt::CaseInsensitive), qPrintable(s.error));
    }

    void inStoreCodes_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first codes of a shop") << QStringList{} << 2 << QStringList{"2000000000015", "2000000000022"};
        QTest::newRow("after the highest in use, not in its gaps")
            << QStringList{"2000000000411", "2000000000015"} << 2 << QStringList{"2000000000428", "2000000000435"};
        QTest::newRow("others' barcodes and a wrong check digit do not count")
            << QStringList{"4006381333931", "2000000009999", "TEA-500G", "2100000000508"} << 1
            << QStringList{"2000000000015"};
        QTest::newRow("serials run out: gaps from the start")
            << QStringList{Ean13::inStoreCode(Ean13::kMaxInStoreSerial), "2000000000015"} << 2
            << QStringList{"2000000000022", "2000000000039"};
    }
    void inStoreCodes()
    {
        QFETCH(QStringList, taken);
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        const QStringList codes = Ean13::newInStoreCodes(QSet<QString>(taken.begin(), taken.end()), count);
        QCOMPARE(codes, expected);
        for (const QString &c : codes) {
            QVERIFY(Ean13::isValid(c));
            QVERIFY(c.startsWith(QLatin1String("20")));
        }
        QCOMPARE(Ean13::inStoreCode(0), QString());
        QCOMPARE(Ean13::inStoreCode(Ean13::kMaxInStoreSerial + 1), QString());
    }

    void sheetGrids_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QSizeF>("label");
        QTest::newRow("3 × 7") << "L7160" << 3 << 7 << QSizeF(63.5, 38.1);
        QTest::newRow("3 × 8") << "3474" << 3 << 8 << QSizeF(70, 37);
        QTest::newRow("4 × 10") << "L7654" << 4 << 10 << QSizeF(45.7, 25.4);
        QTest::newRow("5 × 13") << "L7651" << 5 << 13 << QSizeF(38.1, 21.2);
    }
    void sheetGrids()
    {
        QFETCH(QString, id);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QSizeF, label);
        const LabelSheet s = sheet(id);
        QCOMPARE(s.perPage(), columns * rows);
        QCOMPARE(s.slotRect(0).size(), label);
        const QRectF last = s.slotRect(s.perPage() - 1);
        // The grid sits centred on A4 (equal margins), and no two labels overlap.
        QVERIFY(qAbs((LabelSheet::kPaperWidth - last.right()) - s.slotRect(0).left()) < 0.05);
        QVERIFY(qAbs((LabelSheet::kPaperHeight - last.bottom()) - s.slotRect(0).top()) < 0.05);
        QVERIFY(s.pitchX >= label.width() && s.pitchY >= label.height());
        QCOMPARE(s.slotRect(columns).topLeft(), s.slotRect(0).topLeft() + QPointF(0, s.pitchY));
        QCOMPARE(s.slotRect(1).topLeft(), s.slotRect(0).topLeft() + QPointF(s.pitchX, 0));
    }

    void pageBreaks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("onLastPage");
        QTest::addColumn<int>("firstSlot");
        QTest::newRow("100 on 21s") << "L7160" << 100 << 0 << 5 << 16 << 0;
        QTest::newRow("100 on 21s, 5 used") << "L7160" << 100 << 5 << 5 << 21 << 5;
        QTest::newRow("100 on 24s") << "3474" << 100 << 0 << 5 << 4 << 0;
        QTest::newRow("100 on 40s") << "L7654" << 100 << 0 << 3 << 20 << 0;
        QTest::newRow("100 on 65s") << "L7651" << 100 << 0 << 2 << 35 << 0;
        QTest::newRow("a full sheet exactly") << "L7651" << 65 << 0 << 1 << 65 << 0;
        QTest::newRow("last free slot, then a new sheet") << "3474" << 2 << 23 << 2 << 1 << 23;
        QTest::newRow("skip of a whole sheet is none") << "3474" << 3 << 24 << 1 << 3 << 0;
    }
    void pageBreaks()
    {
        QFETCH(QString, id);
        QFETCH(int, count);
        QFETCH(int, skip);
        QFETCH(int, pages);
        QFETCH(int, onLastPage);
        QFETCH(int, firstSlot);
        const LabelSheet s = sheet(id);
        const QList<LabelPlacement::Place> places = LabelPlacement::places(s, count, skip);
        QCOMPARE(places.size(), count);
        QCOMPARE(LabelPlacement::pageCount(s, count, skip), pages);
        QCOMPARE(places.first().slot, firstSlot);
        QCOMPARE(places.last().page, pages - 1);
        QCOMPARE(std::count_if(places.begin(), places.end(), [&](const auto &p) { return p.page == pages - 1; }),
                 onLastPage);
        // In reading order, each label one slot on from the last, the slot's own rectangle.
        for (qsizetype i = 1; i < places.size(); ++i) {
            const int before = places[i - 1].page * s.perPage() + places[i - 1].slot;
            QCOMPARE(places[i].page * s.perPage() + places[i].slot, before + 1);
            QCOMPARE(places[i].rect, s.slotRect(places[i].slot));
        }
    }

    void decodedSheet_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("decoded"); // every code a scanner reads back
        QTest::addColumn<QStringList>("ean13");   // those of them read as EAN-13
        const QString longName = QStringLiteral("Extra Long Basmati Rice Premium Aged Two Years Family Pack With "
                                                "Free Steel Container and Recipe Booklet 25 kg");
        QTest::newRow("valid EAN-13s, 3 × 7")
            << "L7160" << QStringList{}
            << QStringList{"8901030865275", "5901234123457", "4006381333931", "9780306406157"}
            << QStringList{"8901030865275", "5901234123457", "4006381333931", "9780306406157"}
            << QStringList{"8901030865275", "5901234123457", "4006381333931", "9780306406157"};
        // A UPC-A number written as EAN-13 (leading 0) comes back with all 13 digits.
        QTest::newRow("leading zero")
            << "L7160" << QStringList{} << QStringList{"0036000291452"} << QStringList{"0036000291452"}
            << QStringList{"0036000291452"};
        QTest::newRow("wrong check digit goes out as Code 128")
            << "L7160" << QStringList{} << QStringList{"8901030865276", "8901030865275"}
            << QStringList{"8901030865276", "8901030865275"} << QStringList{"8901030865275"};
        QTest::newRow("alphanumeric SKUs, 4 × 10")
            << "L7654" << QStringList{} << QStringList{"TEA-500G", "sku 42", "AB/12-x", "1234"}
            << QStringList{"TEA-500G", "sku 42", "AB/12-x", "1234"} << QStringList{};
        QTest::newRow("long names do not push the code off, 5 × 13")
            << "L7651" << QStringList{longName, longName, longName} << QStringList{"2000000000015", "RICE-25KG", "8901234567890"}
            << QStringList{"2000000000015", "RICE-25KG", "8901234567890"} << QStringList{"2000000000015", "8901234567890"};
        QTest::newRow("long names on large labels, 3 × 8")
            << "3474" << QStringList{longName, longName} << QStringList{"8901234567890", "BASMATI-AGED-25"}
            << QStringList{"8901234567890", "BASMATI-AGED-25"} << QStringList{"8901234567890"};
        // Too wide for the smallest label: printed as text rather than as bars nobody can scan.
        QTest::newRow("code too long for 38.1 mm")
            << "L7651" << QStringList{} << QStringList{"SUPPLIER-ITEM-0000123456-XL", "4006381333931"}
            << QStringList{"4006381333931"} << QStringList{"4006381333931"};
        QTest::newRow("no SKU, no bars") << "L7160" << QStringList{} << QStringList{"", "5901234123457"}
                                         << QStringList{"5901234123457"} << QStringList{"5901234123457"};
        QStringList full;
        for (int i = 1; i <= 65; ++i)
            full.append(Ean13::inStoreCode(i));
        QTest::newRow("a full sheet of 65") << "L7651" << QStringList{} << full << full << full;
    }
    void decodedSheet()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, names);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, decoded);
        QFETCH(QStringList, ean13);
        if (m_zbarimg.isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed: scripts/setup.sh installs it");
        ShelfLabels::Run run{sheet(id), contents(names, codes)};
        QCOMPARE(run.pageCount(), 1);
        const QImage page = ShelfLabels::pageImage(run, 0, 300);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        QCOMPARE(sorted(decode(page, name)), sorted(decoded));
        QCOMPARE(sorted(decode(page, name, QStringLiteral("ean13"))), sorted(ean13));
        const ShelfLabels::Tally t = ShelfLabels::tally(run);
        QCOMPARE(t.barcodes, decoded.size());
        QCOMPARE(t.noCode, int(codes.count(QString())));
    }

    // Whether a label gets bars is the label's and the code's business, not the device's: a
    // 200 dpi preview, a 300 dpi laser and the 600 dpi PDF agree.
    void sameOutcomeAtAnyResolution_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("13 digits as Code 128, smallest label") << "L7651" << "8901234567001" << Outcome::Barcode;
        QTest::newRow("alphanumeric, smallest label") << "L7651" << "TEA-CARD-250" << Outcome::Barcode;
        QTest::newRow("EAN-13, smallest label") << "L7651" << "5901234123457" << Outcome::Barcode;
        QTest::newRow("too long, smallest label") << "L7651" << "SUPPLIER-ITEM-0000123456-XL" << Outcome::NoRoom;
        QTest::newRow("too long fits 70 mm") << "3474" << "SUPPLIER-ITEM-0000123456-XL" << Outcome::Barcode;
        QTest::newRow("Devanagari") << "L7160" << QStringLiteral("दूध-1") << Outcome::NotEncodable;
    }
    void sameOutcomeAtAnyResolution()
    {
        QFETCH(QString, id);
        QFETCH(QString, code);
        QFETCH(Outcome, outcome);
        const LabelSheet s = sheet(id);
        for (const int dpi : {200, 300, 600}) {
            const double dotsPerMm = dpi / 25.4;
            const QRectF label(0, 0, s.labelWidth * dotsPerMm, s.labelHeight * dotsPerMm);
            const ShelfLabels::Layout l = ShelfLabels::layout({"Masala Tea 250g", "₹40.00", code}, label, dotsPerMm);
            QVERIFY2(l.outcome == outcome, qPrintable(QString("at %1 dpi").arg(dpi)));
            if (outcome == Outcome::Barcode)
                QVERIFY(l.modulePx / dotsPerMm >= ShelfLabels::kMinModuleMm - 1e-9);
        }
    }

    void crispBars()
    {
        // Every bar edge on the pixel grid: a row through the bars holds only black and white.
        const LabelSheet s = sheet(QStringLiteral("L7651"));
        const double dotsPerMm = 300 / 25.4;
        const QRectF label(0, 0, s.labelWidth * dotsPerMm, s.labelHeight * dotsPerMm);
        const ShelfLabels::Layout l =
            ShelfLabels::layout({QStringLiteral("Tea"), QStringLiteral("₹10.00"), QStringLiteral("5901234123457")},
                                label, dotsPerMm);
        QCOMPARE(l.outcome, Outcome::Barcode);
        QCOMPARE(l.modulePx, std::floor(l.modulePx));
        QVERIFY(l.modulePx / dotsPerMm >= ShelfLabels::kMinModuleMm);
        QImage image(label.size().toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        ShelfLabels::paint(painter, l);
        painter.end();
        const int y = int(l.symbolAt.y() + l.modulePx * l.symbol.barHeight / 2);
        int blackRuns = 0, firstBlack = -1;
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            QVERIFY2(grey == 0 || grey == 255, qPrintable(QStringLiteral("grey %1 at %2").arg(grey).arg(x)));
            if (grey == 0 && (x == 0 || qGray(image.pixel(x - 1, y)) != 0)) {
                ++blackRuns;
                if (firstBlack < 0)
                    firstBlack = x;
            }
        }
        QCOMPARE(blackRuns, 30); // EAN-13: 3 guards of 2 bars, 12 digits of 2 bars
        // The quiet zone before the first bar lies inside the label.
        QVERIFY(firstBlack - 11 * l.modulePx >= 0);
    }

    void hundredLabelsAsPdf()
    {
        if (m_zbarimg.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("zbarimg (zbar-tools) or pdftoppm/pdfinfo (poppler-utils) missing: scripts/setup.sh installs them");
        QStringList codes;
        for (int i = 1; i <= 100; ++i)
            codes.append(i % 2 ? Ean13::inStoreCode(i) : QStringLiteral("ITEM-%1").arg(i));
        const ShelfLabels::Run run{sheet(QStringLiteral("L7160")), contents({}, codes)};
        QString error;
        const QByteArray bytes = ShelfLabels::pdf(run, &error);
        QCOMPARE(error, QString());
        const QString path = m_dir.filePath(QStringLiteral("hundred.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QString info = tool(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+5\\b")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts")), qPrintable(info));
        // The last sheet, as a printer would rasterise it: its 16 labels, in order of the run.
        tool(QStringLiteral("pdftoppm"), {"-r", "300", "-gray", "-png", "-f", "5", "-l", "5", "-singlefile", path,
                                          m_dir.filePath(QStringLiteral("hundred-5"))});
        QProcess p;
        p.start(m_zbarimg, {"--raw", "-q", m_dir.filePath(QStringLiteral("hundred-5.png"))});
        QVERIFY(p.waitForFinished(60000));
        const QStringList found = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(sorted(found), sorted(codes.mid(84)));
    }
};

QTEST_MAIN(TestShelfLabels)
#include "tst_shelflabels.moc"
