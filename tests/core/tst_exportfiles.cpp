// Files written for the user: CSV fields as spreadsheet programs read them, and names made
// from outside text that stay inside the chosen folder and never overwrite a file.
#include "format/Csv.h"
#include "platform/SaveFolder.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstExportFiles : public QObject {
    Q_OBJECT
private slots:
    void csvFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("plain") << "Masala Tea" << QByteArray("Masala Tea");
        QTest::newRow("comma") << "Tea, large" << QByteArray("\"Tea, large\"");
        QTest::newRow("quote") << "5\" pipe" << QByteArray("\"5\"\" pipe\"");
        QTest::newRow("line break") << "a\nb" << QByteArray("\"a\nb\"");
        QTest::newRow("carriage return") << "a\rb" << QByteArray("\"a\rb\"");
        // The literal is split because a hex escape takes in every hex digit that follows it:
        // unsplit, \xB9100 would be read as one escape. Joined, the pieces are the three UTF-8
        // bytes of the rupee sign and then 100.
        QTest::newRow("rupee sign") << "₹100" << QByteArray("\xE2\x82\xB9" "100");
        QTest::newRow("empty") << "" << QByteArray();
        // Text a spreadsheet would run as a formula is kept as text; numbers stay numbers.
        QTest::newRow("formula") << "=HYPERLINK(\"http://x.in\",\"Tea\")"
                                 << QByteArray("\"'=HYPERLINK(\"\"http://x.in\"\",\"\"Tea\"\")\"");
        // There is no comma, double quote or line break here, so the apostrophe goes in front
        // without outer quotes; the formula above needs both.
        QTest::newRow("plus") << "+cmd|' /C calc'!A0" << QByteArray("'+cmd|' /C calc'!A0");
        // A leading minus alone doesn't decide: -2+3 isn't a plain number and gets the apostrophe,
        // while -3.50 and +12 below pass unchanged.
        QTest::newRow("minus") << "-2+3" << QByteArray("'-2+3");
        QTest::newRow("at") << "@SUM(A1:A9)" << QByteArray("'@SUM(A1:A9)");
        QTest::newRow("tab") << "\t=1" << QByteArray("'\t=1");
        // The carriage return counts twice: as the first character it brings the apostrophe, and
        // as a line break it brings the outer quotes, which the tab above doesn't need.
        QTest::newRow("carriage return first") << "\r=1" << QByteArray("\"'\r=1\"");
        // The text's own apostrophe gets another in front, so it can be told from one that was
        // added.
        QTest::newRow("leading quote") << "'Asha" << QByteArray("''Asha");
        QTest::newRow("negative amount") << "-3.50" << QByteArray("-3.50");
        QTest::newRow("signed whole") << "+12" << QByteArray("+12");
        QTest::newRow("equals inside") << "a=b" << QByteArray("a=b");
    }
    void csvFields()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, field);
        QCOMPARE(Csv::field(text), field);
    }

    void hostileNamesStayInside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("parent") << "../x" << "_x.pdf";
        QTest::newRow("sub folder") << "a/b" << "a_b.pdf";
        // The leading dots go and each backslash becomes an underscore. The inner dots stay,
        // because without a separator they no longer name a parent folder.
        QTest::newRow("backslash") << "..\\..\\evil" << "_.._evil.pdf";
        // Nothing is left once the dots are gone, so a stock name is used.
        QTest::newRow("only dots") << ".." << "file.pdf";
        QTest::newRow("reserved") << "PO:1*?<>|\"" << "PO_1______.pdf";
        QTest::newRow("control") << QString("a\nb") << "a_b.pdf";
        QTest::newRow("absolute") << "/etc/passwd" << "_etc_passwd.pdf";
    }
    void hostileNamesStayInside()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QTemporaryDir dir;
        const auto path = SaveFolder::save(dir.path(), name, ".pdf", "%PDF-1.4");
        QVERIFY(path);
        QCOMPARE(QFileInfo(*path).absolutePath(), QDir(dir.path()).absolutePath());
        QCOMPARE(QFileInfo(*path).fileName(), file);
    }

    void existingFilesAreKept()
    {
        QTemporaryDir dir;
        const auto first = SaveFolder::save(dir.path(), "PO-7", ".pdf", "one");
        const auto second = SaveFolder::save(dir.path(), "PO-7", ".pdf", "two");
        const auto third = SaveFolder::save(dir.path(), "PO-7", ".pdf", "three");
        QVERIFY(first && second && third);
        QCOMPARE(QFileInfo(*second).fileName(), QString("PO-7 (2).pdf"));
        QCOMPARE(QFileInfo(*third).fileName(), QString("PO-7 (3).pdf"));
        // Reading the first file back shows that the later saves didn't change it.
        QFile f(*first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("one"));
    }

    void unwritableFolderSaysWhy()
    {
        QString error;
        QVERIFY(!SaveFolder::save(QString(), "x", ".csv", "a", &error));
        QCOMPARE(error, QString("No folder to save into"));
        QTemporaryDir dir;
        // A plain file stands where a folder is needed, so file/sub can't be created whatever
        // rights the test runs with.
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!SaveFolder::save(dir.filePath("file/sub"), "x", ".csv", "a", &error));
        QVERIFY(error.startsWith("Could not create"));
    }
};

QTEST_MAIN(TstExportFiles)
#include "tst_exportfiles.moc"
