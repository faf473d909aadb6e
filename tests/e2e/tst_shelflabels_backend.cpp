// Shelf labels against the reference backend: products without a SKU get in-store codes that
// the server keeps (and nothing else of theirs changes, stock moved meanwhile included), and
// the PDF written carries exactly those codes as EAN-13.
#include "ReferenceBackend.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "inventory/LabelPrintModel.h"
#include "inventory/ProductListScreenModel.h"
#include "models/ProductRecord.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Products are created through one provider, labelled through the product list screen with a
// second, and read back through a third. Keeping them apart lets the test change a product behind
// the screen's back, and makes the final checks rest on what the server stored.
class ShelfLabelsBackend : public QObject {
    Q_OBJECT
    ReferenceBackend m_backend;

    // Only name, SKU and stock vary; the fixed price and category are compared again after
    // labelling to show that they survived. An empty SKU marks a product that still needs a code.
    static OrderedJson fields(const QString &name, const QString &sku, int stock)
    {
        return OrderedJson()
            .add("name", name)
            .add("price", 85.5)
            .add("costPrice", 60)
            .add("sku", sku)
            .add("stock", stock)
            .add("category", "Loose")
            .add("sale_unit", "Piece (pc)")
            .add("gstRate", 5);
    }

private slots:
    void initTestCase() { QVERIFY2(m_backend.start(), qPrintable(m_backend.error())); }
    void cleanupTestCase() { m_backend.finish(); }

    void inStoreCodesKeptByTheServer()
    {
        AuthProvider auth(m_backend.client, &m_backend.prefs, nullptr);
        await(auth.registerAccount("Lata General Store", "lata.labels@shop.in", "secret1", "Grocery"));
        ProductProvider setup(m_backend.client);
        await(setup.addProduct(fields("Loose Jaggery 1kg", "", 12)));
        await(setup.addProduct(fields("Homemade Pickle", "", 7)));
        // This code is already taken, so new ones must continue after it. The last digit is the
        // EAN-13 check digit: 2 + 4 + 3 × 1 = 9, and 1 brings that to 10.
        await(setup.addProduct(fields("Rock Salt", "2000000000411", 30)));

        ProductProvider products(m_backend.client);
        Navigator navigator;
        MessageBar messages;
        ScriptedDialogs dialogs;
        QTemporaryDir documents;
        FixedFolders folders(documents.path());
        ProductListScreenModel list;
        list.setProducts(&products);
        list.setAuth(&auth);
        list.setContext({.navigator = &navigator, .messages = &messages, .dialogs = &dialogs, .folders = &folders,
                         .api = &m_backend.client});
        list.setWidth(1000);
        list.start();
        QTRY_COMPARE(list.cardCount(), 3);
        // All three products share this category, so the toggle selects the one that already has a
        // code too; its label is printed with the rest.
        list.toggleCategory("Loose");
        QCOMPARE(list.selectedCount(), 3);

        // Sold meanwhile at another till: the jaggery's stock moves on the server.
        const QString jaggery = ProductRecord::id(setup.products().first());
        // Sent through setup, so the screen's list was loaded when the stock was still 12. If
        // labelling wrote whole products back, that 12 would overwrite the 99 checked below.
        await(setup.updateProduct(jaggery, OrderedJson().add("stock", 99)));

        dialogs.script << ScriptedDialogs::reply(int(LabelPrintModel::SavePdf));
        await(list.labelsFlow());
        QVERIFY2(messages.text().startsWith("Labels saved to "), qPrintable(messages.text()));

        ProductProvider reader(m_backend.client);
        await(reader.fetchAllPages());
        QMap<QString, QJsonObject> byName;
        for (const PackedRecord &p : reader.products())
            byName.insert(ProductRecord::name(p), p.toObject());
        // Numbering goes on from 41 to 42 and 43, each with its own check digit: 2 + 4 + 3 × 2 =
        // 12 needs 8, and 2 + 4 + 3 × 3 = 15 needs 5.
        QCOMPARE(ProductRecord::sku(byName["Loose Jaggery 1kg"]), "2000000000428");
        QCOMPARE(ProductRecord::sku(byName["Homemade Pickle"]), "2000000000435");
        QCOMPARE(ProductRecord::sku(byName["Rock Salt"]), "2000000000411");
        QCOMPARE(ProductRecord::stock(byName["Loose Jaggery 1kg"]), 99);
        QCOMPARE(ProductRecord::price(byName["Homemade Pickle"]), 85.5);
        QCOMPARE(ProductRecord::category(byName["Homemade Pickle"]).value_or(""), "Loose");

        const QStringList pdfs = QDir(documents.path()).entryList({"*.pdf"});
        QCOMPARE(pdfs.size(), 1);
        // Placed after the server checks, so these still run on a machine without the tools; only
        // reading the barcodes back is skipped.
        if (QStandardPaths::findExecutable("zbarimg").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("zbarimg (zbar-tools) or pdftoppm (poppler-utils) missing: scripts/setup.sh installs them");
        QProcess raster;
        // With -singlefile, pdftoppm renders just the first page and adds no page number, which is
        // why the next step can count on sheet.png. All three labels must therefore fit on that
        // page.
        raster.start("pdftoppm", {"-r", "300", "-gray", "-png", "-singlefile", QDir(documents.path()).filePath(pdfs.first()),
                                  documents.filePath("sheet")});
        QVERIFY(raster.waitForFinished(60000) && raster.exitCode() == 0);
        QProcess zbar;
        zbar.start("zbarimg", {"-q", documents.filePath("sheet.png")});
        QVERIFY(zbar.waitForFinished(60000));
        QStringList found = QString::fromUtf8(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // The order in which zbarimg reports symbols is not part of the test, so the lines are
        // sorted; a missing, additional or misread code still makes the lists differ.
        found.sort();
        QCOMPARE(found, (QStringList{"EAN-13:2000000000411", "EAN-13:2000000000428", "EAN-13:2000000000435"}));
    }
};

QTEST_MAIN(ShelfLabelsBackend)
#include "tst_shelflabels_backend.moc"
