// The catalogue transfer's QML in the running application: the import dialog answered from the
// keyboard, the file picker's answer reaching the import, and the progress strip's Cancel.
#include "UiHarness.h"
#include "catalogue/CatalogueCsv.h"
#include "catalogue/CatalogueTransferModel.h"
#include "providers/AuthProvider.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

using namespace UiHarness;

namespace {
// Signed in, with the transfer model wired as a screen wires it.
struct CatalogueApp : RunningApp {
    MemoryStore addressStore;
    CatalogueApp() : RunningApp(Session{}) { view.requestActivate(); }
    // A page that asks the server nothing and keeps the focus where dialogs put it.
    bool quietPage()
    {
        if (!QTest::qWaitFor([this] { return state().auth()->sessionRestoreFinished(); }))
            return false;
        state().navigator()->replaceAll("ServerUrlSetupScreen");
        if (!QTest::qWaitFor([this] { return state().navigator()->currentPage() == "ServerUrlSetupScreen"; }))
            return false;
        // The address the requests of the flows under test go to, as the till's UI tests set it.
        addressStore.setValue("api_server_base_url", server.url());
        QCoro::waitFor(state().api().hydrateFromPrefs(&addressStore));
        return state().api().serverUrl() == server.url();
    }
    // The model as its factory wires it on a screen.
    void wire(CatalogueTransferModel &model) { QVERIFY(state().wire(&model)); }
};

CatalogueCsv::Review reviewOf(const QByteArray &file)
{
    return CatalogueCsv::review(CatalogueCsv::read(file), {}, {});
}
} // namespace

class CatalogueDialogs : public QObject {
    Q_OBJECT
private slots:
    void init() { WarningLog::start(); }
    void cleanup() { WarningLog::stop(); }

    void importDialogByKeys_data();
    void importDialogByKeys();
    void chosenFileIsImported();
    void progressStripCancels();
};

void CatalogueDialogs::importDialogByKeys_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("answer");
    const QByteArray mixed = "name,price,sku,stock,category,sale_unit\nTea,10,T-1,1,Drinks,pc\n,5,T-2,1,Drinks,pc\n"
                             "Coffee,\"1,200\",T-3,1,Drinks,pc\n";
    const QByteArray refusedOnly = "name,price,sku,stock,category,sale_unit\nTea,x,T-1,1,Drinks,pc\n";
    QTest::newRow("Enter imports") << mixed << int(Qt::Key_Return) << QString("importConfirmButton") << true;
    QTest::newRow("Escape backs out") << mixed << int(Qt::Key_Escape) << QString("importConfirmButton") << false;
    QTest::newRow("nothing to import: Enter closes") << refusedOnly << int(Qt::Key_Return) << QString("importCancelButton")
                                                    << false;
}

void CatalogueDialogs::importDialogByKeys()
{
    QFETCH(QByteArray, file);
    QFETCH(int, key);
    QFETCH(QString, focused);
    QFETCH(bool, answer);
    CatalogueApp app;
    QVERIFY(app.quietPage());
    CatalogueTransferModel model;
    const CatalogueCsv::Review review = reviewOf(file);
    model.showReview("products.csv", review);
    std::optional<QVariant> result;
    [](DialogHost *host, QObject *model, std::optional<QVariant> *out) -> QCoro::Task<void> {
        QVariantMap arguments{{"model", QVariant::fromValue(model)}};
        *out = co_await host->open("catalogueImport", arguments);
    }(app.state().dialogs(), &model, &result);
    QTRY_VERIFY(app.object("catalogueImportDialog"));
    QTRY_COMPARE(app.focused(), focused);
    QTRY_COMPARE(app.object("refusalList")->property("count").toInt(), int(review.refused.size()));
    QTest::keyClick(&app.view, Qt::Key(key));
    QTRY_VERIFY(result.has_value());
    QCOMPARE(result->toBool(), answer);
    QVERIFY(!app.state().dialogs()->active());
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

// The picker answers a file address; the import reads that file (and, with the server refusing
// the catalogue, says so).
void CatalogueDialogs::chosenFileIsImported()
{
    CatalogueApp app;
    QVERIFY(app.quietPage());
    app.server.on("GET", "/api/products", FakeHttpServer::Response::json(503, R"({"message":"Down for upkeep"})"));
    QTemporaryDir dir;
    QFile csv(dir.filePath("stock list.csv"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("name,price,sku,stock,category,sale_unit\nTea,10,T-1,1,Drinks,pc\n");
    csv.close();
    CatalogueTransferModel model;
    app.wire(model);
    FixedFolders folders(dir.path());
    ScreenContext context = model.context();
    context.folders = &folders;
    model.setContext(context);
    model.chooseImportFile();
    QTRY_VERIFY(app.object("catalogueFilePicker"));
    // What the picker's accepted signal hands on (the platform's own dialog is not driven here).
    QMetaObject::invokeMethod(app.object("catalogueFilePicker"), "answer",
                              Q_ARG(QVariant, QVariant(QUrl::fromLocalFile(csv.fileName()))));
    QTRY_VERIFY(!app.server.requestsTo("GET", "/api/products").isEmpty());
    QTRY_VERIFY(!model.busy());
    QTRY_COMPARE(app.state().messages()->text(), QString("Error: Down for upkeep"));

    // Backing out of the picker reads nothing.
    app.server.clear();
    model.chooseImportFile();
    QTRY_VERIFY(app.state().dialogs()->active());
    QTRY_VERIFY(app.object("catalogueFilePicker"));
    QMetaObject::invokeMethod(app.object("catalogueFilePicker"), "reject");
    QTRY_VERIFY(!app.state().dialogs()->active());
    QCOMPARE(app.server.requests().size(), 0);
    QVERIFY(!model.busy());
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

// Declared in QML as a screen declares it, the model is wired by its feature; the strip shows
// while an export loads and its Cancel stops it: no file, "Export cancelled".
void CatalogueDialogs::progressStripCancels()
{
    CatalogueApp app;
    QVERIFY(app.quietPage());
    app.server.on("GET", "/api/products", [](const FakeHttpServer::Request &) {
        FakeHttpServer::Response r;
        r.hang = true;
        return r;
    });
    QQmlComponent component(app.view.engine());
    component.setData("import QtQuick\nimport Quivo\nItem {\n property alias model: transfer\n"
                      " CatalogueTransferModel { id: transfer }\n"
                      " CatalogueTransferBar { objectName: 'bar'; width: 600; model: transfer }\n}",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    qobject_cast<QQuickItem *>(object.get())->setParentItem(app.view.rootObject());
    auto *model = object->property("model").value<CatalogueTransferModel *>();
    QVERIFY(model);
    auto *bar = object->findChild<QQuickItem *>("bar");
    QVERIFY(!bar->isVisible());

    model->exportCatalogue();
    QTRY_VERIFY(bar->isVisible());
    QTRY_COMPARE(app.server.hungCount(), 1);
    QCOMPARE(bar->findChild<QObject *>("catalogueTransferText")->property("text").toString(), QString("Loading products…"));
    QVERIFY(bar->findChild<QObject *>("catalogueTransferProgress")->property("indeterminate").toBool());
    QObject *cancel = bar->findChild<QObject *>("catalogueTransferCancel");
    QVERIFY(cancel->property("visible").toBool());
    QMetaObject::invokeMethod(cancel, "clicked");
    QCOMPARE(model->progressText(), QString("Cancelling…"));
    QVERIFY(app.server.answerHung(FakeHttpServer::Response::json(200, R"([{"_id":"p1","name":"Tea"}])")));
    QTRY_VERIFY(!bar->isVisible());
    QTRY_COMPARE(app.state().messages()->text(), QString("Export cancelled"));
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

QTEST_MAIN(CatalogueDialogs)
#include "tst_cataloguedialogs.moc"
