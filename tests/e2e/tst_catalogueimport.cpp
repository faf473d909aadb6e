// Catalogue CSV import and export against the reference backend: a file with a new category,
// the same file again, the exported catalogue imported back, and a cancel halfway.
#include "ReferenceBackend.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "catalogue/CatalogueTransferModel.h"
#include "inventory/AddProductScreenModel.h"
#include "models/ProductRecord.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "shell/MessageBar.h"
#include <QTemporaryDir>
#include <QtTest>

namespace {
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// What the server holds now, read by a client of its own.
QStringList serverProducts(ApiService &api)
{
    ProductProvider reader{api};
    await(reader.fetchAllPages());
    QStringList names;
    for (const PackedRecord &p : reader.products())
        names << ProductRecord::name(p) + " / " + ProductRecord::category(p).value_or("-");
    names.sort();
    return names;
}

QStringList serverCategories(ApiService &api, const QString &userId)
{
    ProductProvider reader{api};
    await(reader.fetchCategories(userId));
    QStringList names;
    for (const QJsonObject &c : reader.categories())
        names << c.value("name").toString();
    return names;
}
} // namespace

class CatalogueImport : public QObject {
    Q_OBJECT
    ReferenceBackend m_backend;
    ReferenceServer &m_server = m_backend.server;
    MemoryStore &m_prefs = m_backend.prefs;
    MemoryCredentialStore &m_credentials = m_backend.credentials;

    struct Flow {
        ProductProvider products;
        ScriptedDialogs dialogs;
        MessageBar messages;
        CatalogueTransferModel model;
        FixedFolders folders;
        Flow(ApiService &api, AuthProvider &auth, const QString &documents) : products(api), folders(documents)
        {
            model.setProducts(&products);
            model.setAuth(&auth);
            model.setContext({.messages = &messages, .dialogs = &dialogs, .folders = &folders, .api = &api});
        }
    };

private slots:
    void initTestCase() { QVERIFY2(m_backend.start(), qPrintable(m_backend.error())); }
    void cleanupTestCase() { m_backend.finish(); }

    void importTwiceThenExportAndImportBack()
    {
        AuthProvider auth(m_backend.client, &m_prefs, nullptr);
        await(auth.registerAccount("Lata General Store", "lata@shop.in", "secret1", "Grocery"));
        const QString userId = *auth.userId();
        QTemporaryDir dir;
        const QString file = write(dir, "new stock.csv",
                                   "\xEF\xBB\xBFname;price;sku;stock;category;sale_unit;gstRate\r\n"
                                   "Toned Milk 1L;56;8901001;20;Dairy;pc;5\r\n"
                                   "\"Paneer; fresh\";90.5;8901002;4;dairy;kg;5\r\n"
                                   "Curd;x;8901003;4;Dairy;pc;5\r\n"
                                   "Butter 100g;58;8901004;10;DAIRY;pc;12\r\n");
        {
            Flow flow(m_backend.client, auth, dir.path());
            flow.dialogs.script << ScriptedDialogs::reply(true);
            await(flow.model.importAsync(file));
            QCOMPARE(flow.messages.text(), QString("Import finished: 3 created, 0 already in the catalogue, 1 refused, 0 failed"));
        }
        const QStringList three = {"Butter 100g / Dairy", "Paneer; fresh / Dairy", "Toned Milk 1L / Dairy"};
        QCOMPARE(serverProducts(m_backend.client), three);
        QCOMPARE(serverCategories(m_backend.client, userId), QStringList{"Dairy"});

        {
            Flow flow(m_backend.client, auth, dir.path());
            flow.dialogs.script << ScriptedDialogs::reply(true); // only the refused line is shown
            await(flow.model.importAsync(file));
            QCOMPARE(flow.messages.text(), QString("Import finished: 0 created, 3 already in the catalogue, 1 refused, 0 failed"));
        }
        QCOMPARE(serverProducts(m_backend.client), three);
        QCOMPARE(serverCategories(m_backend.client, userId), QStringList{"Dairy"});

        // What the export writes comes back as what is already there.
        Flow flow(m_backend.client, auth, dir.path());
        await(flow.model.exportAsync());
        const QString exported = flow.messages.text().section(" to ", 1);
        QVERIFY2(QFileInfo(exported).fileName().startsWith("Products "), qPrintable(flow.messages.text()));
        MessageBar again;
        ScreenContext context = flow.model.context();
        context.messages = &again;
        flow.model.setContext(context);
        await(flow.model.importAsync(exported));
        QCOMPARE(flow.dialogs.opened, QStringList());
        QCOMPARE(again.text(), QString("Import finished: 0 created, 3 already in the catalogue, 0 refused, 0 failed"));
        QCOMPARE(serverProducts(m_backend.client), three);
    }

    // HSN/SAC codes as the backend keeps them: imported (a leading zero kept, a blank cell
    // leaving none), exported in their column, and cleared from the editor.
    void hsnCodesTravelThroughImportExportAndEditor()
    {
        AuthProvider auth(m_backend.client, &m_prefs, nullptr);
        await(auth.registerAccount("Ravi Dairy", "ravi@shop.in", "secret1", "Grocery"));
        QTemporaryDir dir;
        {
            Flow flow(m_backend.client, auth, dir.path());
            flow.dialogs.script << ScriptedDialogs::reply(true);
            await(flow.model.importAsync(write(dir, "dairy.csv",
                                               "name,price,sku,stock,category,sale_unit,HSNCode\r\n"
                                               "Milk Powder 500g,240,HSN-1,5,Dairy,pc,0402\r\n"
                                               "Sugar 1kg,45,HSN-2,9,Dairy,kg,\r\n"
                                               "Ghee 1L,600,HSN-3,2,Dairy,pc,405\r\n")));
            QCOMPARE(flow.messages.text(), QString("Import finished: 2 created, 0 already in the catalogue, 1 refused, 0 failed"));
        }
        const auto codes = [this] {
            ProductProvider reader{m_backend.client};
            await(reader.fetchAllPages());
            QMap<QString, QJsonObject> byName;
            for (const PackedRecord &p : reader.products())
                byName.insert(ProductRecord::name(p), p.toObject());
            return byName;
        };
        QMap<QString, QJsonObject> stored = codes();
        QCOMPARE(ProductRecord::hsnCode(stored.value("Milk Powder 500g")), QString("0402"));
        QCOMPARE(ProductRecord::hsnCode(stored.value("Sugar 1kg")), QString());

        Flow flow(m_backend.client, auth, dir.path());
        await(flow.model.exportAsync());
        QFile exported(flow.messages.text().section(" to ", 1));
        QVERIFY2(exported.open(QIODevice::ReadOnly), qPrintable(flow.messages.text()));
        const QByteArray bytes = exported.readAll();
        QVERIFY(bytes.contains(",trackStock,hsnCode\r\n"));
        QVERIFY2(bytes.contains(",true,0402\r\n"), bytes.constData());

        ProductProvider catalogue{m_backend.client};
        await(catalogue.fetchAllPages()); // the edited record is replaced in place
        AddProductScreenModel editor;
        editor.setProducts(&catalogue);
        editor.setContext({.api = &m_backend.client});
        editor.setProduct(stored.value("Milk Powder 500g").toVariantMap());
        editor.setText("hsnCode", "");
        QVERIFY(await(editor.saveFlow()));
        stored = codes();
        QCOMPARE(ProductRecord::hsnCode(stored.value("Milk Powder 500g")), QString());
        QCOMPARE(ProductRecord::price(stored.value("Milk Powder 500g")), 240.0);
    }

    void cancelHalfwayKeepsWhatWasCreated()
    {
        AuthProvider auth(m_backend.client, &m_prefs, nullptr);
        await(auth.registerAccount("Noor Traders", "noor@shop.in", "secret1", "Grocery"));
        QTemporaryDir dir;
        QByteArray bytes = "name,price,sku,stock,category,sale_unit\n";
        for (int i = 1; i <= 6; ++i)
            bytes += QStringLiteral("Item %1,10,CAN-%1,1,Snacks,pc\n").arg(i).toUtf8();
        Flow flow(m_backend.client, auth, dir.path());
        flow.dialogs.script << ScriptedDialogs::reply(true);
        // The Cancel button pressed once two products are in.
        connect(&flow.model, &CatalogueTransferModel::stateChanged, &flow.model, [&flow] {
            if (flow.model.createdCount() == 2 && flow.model.canCancel())
                flow.model.cancel();
        });
        await(flow.model.importAsync(write(dir, "snacks.csv", bytes)));
        QCOMPARE(flow.messages.text(),
                 QString("Import cancelled: 2 created, 4 not imported, 0 already in the catalogue, 0 refused, 0 failed"));
        QCOMPARE(serverProducts(m_backend.client), (QStringList{"Item 1 / Snacks", "Item 2 / Snacks"}));
    }
};

QTEST_MAIN(CatalogueImport)
#include "tst_catalogueimport.moc"
