// The ESC/POS document builder, read back through the test reader as a printer would print it.
#include "EscPosReader.h"
#include "print/EscPos.h"

#include <QtTest>

using EscPos::Align;
using EscPos::Cell;
using EscPos::Document;
using EscPos::Format;
using EscPos::RupeeGlyph;
using EscPos::Style;

Q_DECLARE_METATYPE(std::optional<RupeeGlyph>)

class TstEscPos : public QObject {
    Q_OBJECT

private slots:
    void widths_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("58 mm") << 32;
        QTest::newRow("80 mm") << 48;
        QTest::newRow("set by hand") << 42;
    }
    // Whatever the width: headings large, rows flush to the edge, long texts wrapped inside it.
    void widths()
    {
        QFETCH(int, columns);
        Document doc(Format::ofColumns(columns));
        doc.heading(QStringLiteral("Sharma General Stores"))
            .row(QStringLiteral("Rice x2"), QStringLiteral("₹1,300"))
            .row(QStringLiteral("Organic Unpolished Toor Dal Premium Quality Family Pack 5kg x1"), QStringLiteral("₹1,095.50"))
            .text(QStringLiteral("Thank you for shopping with us, and see you again soon at our store"))
            .rule()
            .feed(2)
            .cut();
        const EscPosPrint p = readEscPos(doc.bytes());
        QCOMPARE(p.errors, QStringList());
        QCOMPARE(p.initialisations, 1);
        QVERIFY2(p.widest() <= columns, qPrintable(p.texts().join(u'\n')));

        const EscPosPrint::Line *heading = p.find(QStringLiteral("Sharma"));
        QVERIFY(heading);
        QVERIFY(heading->bold && heading->large);
        QCOMPARE(heading->align, 1);

        const EscPosPrint::Line *rice = p.find(QStringLiteral("Rice x2"));
        QVERIFY(rice);
        QVERIFY(!rice->bold && !rice->large);
        QCOMPARE(rice->width(), columns);
        QVERIFY(rice->text.endsWith(QStringLiteral(" Rs.1,300")));

        // The long name wraps left of its amount, which ends the name's last line.
        const qsizetype first = p.texts().indexOf(p.find(QStringLiteral("Organic"))->text);
        const EscPosPrint::Line *amount = p.find(QStringLiteral("Rs.1,095.50"));
        QVERIFY(amount);
        QVERIFY(p.texts().indexOf(amount->text) > first);
        QCOMPARE(amount->width(), columns);
        QString joined;
        for (qsizetype i = first; i <= p.texts().indexOf(amount->text); ++i)
            joined += p.lines[i].text.left(columns - 12).trimmed() + u' ';
        QVERIFY2(joined.contains(QStringLiteral("Family Pack 5kg x1")), qPrintable(joined));

        QCOMPARE(p.find(QStringLiteral("----"))->text, QString(columns, u'-'));
        QCOMPARE(p.cuts, 1);
        QCOMPARE(p.events.last(), QStringLiteral("cut"));
    }

    void rupee_data()
    {
        QTest::addColumn<std::optional<RupeeGlyph>>("glyph");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<int>("codePage");
        QTest::newRow("no rupee in the printer") << std::optional<RupeeGlyph>() << QStringLiteral("Rs.95.50") << 0;
        QTest::newRow("code page with the sign")
            << std::optional<RupeeGlyph>(RupeeGlyph{61, 0xa5}) << QStringLiteral("₹95.50") << 61;
        QTest::newRow("a byte outside the upper half is ignored")
            << std::optional<RupeeGlyph>(RupeeGlyph{61, 0x1b}) << QStringLiteral("Rs.95.50") << 0;
    }
    void rupee()
    {
        QFETCH(std::optional<RupeeGlyph>, glyph);
        QFETCH(QString, printed);
        QFETCH(int, codePage);
        Document doc(Format::ofColumns(32, glyph));
        doc.row(QStringLiteral("Dal"), QStringLiteral("₹95.50"));
        const EscPosPrint p = readEscPos(doc.bytes(), std::pair{61, 0xa5});
        QCOMPARE(p.errors, QStringList());
        QCOMPARE(p.codePage, codePage);
        QCOMPARE(p.lines.size(), 1);
        QVERIFY2(p.lines[0].text.endsWith(u' ' + printed), qPrintable(p.lines[0].text));
        QCOMPARE(p.lines[0].width(), 32); // the sign is one column, "Rs." three
    }

    // Outside text (product and customer names) never becomes a printer command.
    void controlCharactersDropped()
    {
        Document doc(Format::ofColumns(32));
        doc.text(QStringLiteral("Rice\x1bp\x00\x19\xfa Dal\x10\x14\x01 Café\t×2"));
        const EscPosPrint p = readEscPos(doc.bytes());
        QCOMPARE(p.errors, QStringList());
        QCOMPARE(p.drawerPulses, 0);
        // ESC p 0 25 250 as characters: the control ones go, "p" and "ú" (250) print as letters.
    QCOMPARE(p.texts(), QStringList{QStringLiteral("Ricepu Dal Cafe x2")});
    }

    void cells_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("58 mm") << 32;
        QTest::newRow("80 mm") << 48;
    }
    // Fixed cells keep their width and alignment, the flexible one wraps in what is left.
    void cells()
    {
        QFETCH(int, columns);
        Document doc(Format::ofColumns(columns));
        doc.columns({Cell{QStringLiteral("Basmati Rice Extra Long Grain 5kg")}, Cell{QStringLiteral("5%"), 4, Align::Right},
                     Cell{QStringLiteral("1,300.00"), 10, Align::Right}});
        const EscPosPrint p = readEscPos(doc.bytes());
        QCOMPARE(p.errors, QStringList());
        QVERIFY(p.lines.size() >= 2);
        QCOMPARE(p.lines[0].width(), columns);
        QVERIFY(p.lines[0].text.endsWith(QStringLiteral("  5%   1,300.00")));
        const int nameWidth = columns - 4 - 10 - 2;
        for (const EscPosPrint::Line &l : p.lines.mid(1))
            QVERIFY2(l.width() <= nameWidth, qPrintable(l.text));
        QString name;
        for (const EscPosPrint::Line &l : p.lines)
            name += l.text.left(nameWidth).trimmed() + u' ';
        QCOMPARE(name.trimmed(), QStringLiteral("Basmati Rice Extra Long Grain 5kg"));

        // More than the paper holds: the cells give way and the row still fits.
        Document narrow(Format::ofColumns(columns));
        narrow.columns({Cell{QStringLiteral("A"), 30}, Cell{QStringLiteral("B"), 30}, Cell{QStringLiteral("C"), 30}});
        QVERIFY(readEscPos(narrow.bytes()).widest() <= columns);
    }

    void barcode_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("printed");
        QTest::newRow("invoice number") << QStringLiteral("A/2026-27/00042") << 32 << true;
        QTest::newRow("digits only, code set C") << QStringLiteral("12345678") << 32 << true;
        QTest::newRow("odd run of digits at the end") << QStringLiteral("INV-1234567") << 48 << true;
        QTest::newRow("pair 16 stays in code set B") << QStringLiteral("001612") << 32 << true;
        QTest::newRow("a brace") << QStringLiteral("{AB}") << 32 << true;
        QTest::newRow("too wide for 58 mm") << QStringLiteral("ORDER-abcdef0123-XYZ-9") << 32 << false;
        QTest::newRow("the same fits 80 mm") << QStringLiteral("ORDER-abcdef0123-XYZ-9") << 48 << true;
        QTest::newRow("outside ASCII") << QStringLiteral("₹100") << 48 << false;
        QTest::newRow("empty") << QString() << 48 << false;
    }
    void barcode()
    {
        QFETCH(QString, data);
        QFETCH(int, columns);
        QFETCH(bool, printed);
        Document doc(Format::ofColumns(columns));
        doc.barcode(data);
        const EscPosPrint p = readEscPos(doc.bytes());
        QCOMPARE(p.errors, QStringList());
        QCOMPARE(p.barcodes.size(), printed ? 1 : 0);
        if (!printed)
            return;
        QCOMPARE(p.barcodes[0].data, data);
        const QByteArray sent = EscPos::code128Data(data);
        QVERIFY2(!sent.contains('\x10'), "a DLE in the barcode data");
        QVERIFY(EscPos::code128Modules(sent) * p.barcodes[0].moduleWidth <= columns * 12);
    }

    void ean13_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("printed"); // empty: no barcode
        QTest::newRow("valid, 13 digits") << "8901030865275" << "8901030865275";
        QTest::newRow("12 digits: check digit added") << "890103086527" << "8901030865275";
        QTest::newRow("in-store code, prefix 2") << "2000000000015" << "2000000000015";
        QTest::newRow("wrong check digit") << "8901030865278" << "";
        QTest::newRow("letters") << "89010308652A8" << "";
        QTest::newRow("too short") << "89010308" << "";
    }
    void ean13()
    {
        QFETCH(QString, data);
        QFETCH(QString, printed);
        for (int columns : {32, 48}) {
            Document doc(Format::ofColumns(columns));
            doc.barcode(data, EscPos::Symbology::Ean13);
            const EscPosPrint p = readEscPos(doc.bytes());
            QCOMPARE(p.errors, QStringList());
            QCOMPARE(p.barcodes.size(), printed.isEmpty() ? 0 : 1);
            if (printed.isEmpty())
                continue;
            QCOMPARE(p.barcodes[0].symbology, QStringLiteral("EAN13"));
            QCOMPARE(p.barcodes[0].data, printed);
            QVERIFY(95 * p.barcodes[0].moduleWidth <= columns * 12);
        }
    }

    // Code set C halves the symbols of a long number.
    void code128Density()
    {
        const int digits = EscPos::code128Modules(EscPos::code128Data(QStringLiteral("12345678")));
        const int letters = EscPos::code128Modules(EscPos::code128Data(QStringLiteral("ABCDEFGH")));
        QCOMPARE(letters, (1 + 8 + 1) * 11 + 2);
        QCOMPARE(digits, (1 + 4 + 1) * 11 + 2);
    }

    void qr_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("stored");
        QTest::newRow("payment link")
            << QStringLiteral("upi://pay?pa=sharma@okaxis&pn=Sharma%20Stores&am=1460.50&cu=INR&tn=A%2F2024-25%2F00042")
            << QStringLiteral("upi://pay?pa=sharma@okaxis&pn=Sharma%20Stores&am=1460.50&cu=INR&tn=A%2F2024-25%2F00042");
        QTest::newRow("control characters removed") << QStringLiteral("upi://pay?\x10\x14\x01pa=a@b") << QStringLiteral("upi://pay?pa=a@b");
        QTest::newRow("empty: no symbol") << QString() << QString();
        QTest::newRow("too long for a QR code") << QString(8000, u'x') << QString();
    }
    void qr()
    {
        QFETCH(QString, payload);
        QFETCH(QString, stored);
        QList<int> modules;
        for (int columns : {32, 48}) {
            Document doc(Format::ofColumns(columns));
            doc.qr(payload);
            const EscPosPrint p = readEscPos(doc.bytes());
            QCOMPARE(p.errors, QStringList());
            QCOMPARE(p.qrCodes.size(), stored.isEmpty() ? 0 : 1);
            if (stored.isEmpty())
                continue;
            QCOMPARE(p.qrCodes[0].payload, stored);
            QCOMPARE(p.qrCodes[0].correction, 49);
            QVERIFY(p.qrCodes[0].moduleSize >= 2 && p.qrCodes[0].moduleSize <= 8);
            modules << p.qrCodes[0].moduleSize;
        }
        // Wider paper, larger modules (easier to scan).
        QVERIFY(modules.isEmpty() || modules[1] > modules[0]);
    }

    void drawerAndOrder()
    {
        Document doc(Format::ofColumns(48));
        doc.openDrawer().heading(QStringLiteral("No Sale")).feed(3).cut();
        const EscPosPrint p = readEscPos(doc.bytes());
        QCOMPARE(p.errors, QStringList());
        QCOMPARE(p.events, (QStringList{QStringLiteral("drawer"), QStringLiteral("text"), QStringLiteral("feed"),
                                        QStringLiteral("cut")}));
        QCOMPARE(p.fedLines, 3);
        // The style of a heading does not leak into what follows.
        Document next(Format::ofColumns(48));
        next.heading(QStringLiteral("A")).text(QStringLiteral("b"));
        const EscPosPrint q = readEscPos(next.bytes());
        QVERIFY(!q.lines[1].bold && !q.lines[1].large);
        QCOMPARE(q.lines[1].align, 0);
    }
};

QTEST_GUILESS_MAIN(TstEscPos)
#include "tst_escpos.moc"
