// Shelf labels from the product list: choosing products (cards, a whole category, all shown),
// the label dialog's figures, in-store codes saved to the products before they are printed.
#include "TestSupport.h"
#include "EscPosReader.h"
#include "FakeNetworkPrinter.h"
#include "print/RawPrinter.h"
#include "ScriptedDialogs.h"
#include "inventory/LabelPrintModel.h"
#include "inventory/ProductListScreenModel.h"
#include "labels/Ean13.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include <QAbstractItemModelTester>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using Response = FakeHttpServer::Response;

namespace {
// The id, name, price and product code all follow from n, so a test can name a product by its
// number and the PUT handler in Shop can rebuild the same record from the id alone: p16 is Item 16
// at a price of 160. A different id pattern would break the id.mid(1) there.
QJsonObject product(int n, const QString &category, const QString &sku)
{
    return {{"_id", QString("p%1").arg(n)}, {"name", QString("Item %1").arg(n)}, {"price", 10 * n}, {"stock", 30},
            {"sku", sku}, {"category", category}, {"productCode", QString("P-%1").arg(n)}};
}

// 25 products: Tea 1–15 (odd ones without a SKU), Snacks 16–25; product 24 already carries the
// in-store code 41, product 25 sits on the second page only.
QList<QJsonObject> catalogue()
{
    QList<QJsonObject> all;
    for (int n = 1; n <= 25; ++n) {
        // The eight odd numbers from 1 to 15 get an empty SKU; 17, 19 and the later odd numbers
        // keep theirs because of the n <= 15 test.
        QString sku = n % 2 && n <= 15 ? QString() : QString("SKU-%1").arg(n);
        // A complete EAN-13 code: the first twelve digits, 200000000041, weigh 2 + 4 + 3 × 1 = 9,
        // so the check digit is 1. As number 41 is taken, newCodesAreSavedBeforePrinting expects
        // 42 and 43 for the first two new codes.
        if (n == 24)
            sku = "2000000000411";
        all << product(n, n <= 15 ? "Tea" : "Snacks", sku);
    }
    return all;
}

QByteArray json(const QList<QJsonObject> &list)
{
    QJsonArray a;
    for (const QJsonObject &o : list)
        a.append(o);
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

// A signed-in shop with its product list open and the first page loaded. Members are built in the
// order written, so documents has to stay above folders, and api above the providers that take its
// client. The list comes after everything its context points to and is therefore destroyed before
// it. The handlers below capture this, so a Shop must stay where it was built.
struct Shop {
    ApiFixture api;
    Navigator navigator;
    MessageBar messages;
    ScriptedDialogs dialogs;
    QTemporaryDir documents;
    FixedFolders folders{documents.path()};
    AuthProvider auth{api.client, &api.prefs, nullptr};
    ProductProvider products{api.client};
    ProductListScreenModel list;
    // Looked up at each PUT, so a test can fill it after the constructor has run.
    QStringList failingIds;           // PUTs answered 500
    QList<ShelfLabels::Run> printed;  // what the print dialog was given
    Shop()
    {
        navigator.registerPage("ProductListScreen", QUrl("qrc:/ProductListScreen.qml"));
        navigator.replaceAll("ProductListScreen");
        api.server.on("POST", "/api/auth/login",
                      Response::json(200, R"({"_id":"u1","name":"Asha","email":"a@shop.in","token":"t","role":"admin"})"));
        // Signing in comes before list.start(), so the first product request is already made as
        // the admin.
        await(auth.login("a@shop.in", "secret"));
        // A page of 20 first; the whole catalogue in one page of 200.
        api.server.on("GET", "/api/products", [](const FakeHttpServer::Request &r) {
            // Built afresh for each request: a SKU saved by a PUT does not come back from a later
            // GET, and tests see it only through the PUT's answer.
            const QList<QJsonObject> all = catalogue();
            const QUrlQuery q(r.query);
            const int limit = q.queryItemValue("limit").toInt();
            const int page = q.queryItemValue("page").toInt();
            // Pages count from 1: with a limit of 20, page 1 is mid(0, 20), products 1 to 20, and
            // page 2 is mid(20, 20), the remaining five. With a limit of 200, page 1 holds all 25.
            return Response::json(200, json(all.mid((page - 1) * limit, limit)));
        });
        // Takes the requests that match no registered route: product PUTs are handled here, and
        // the rest get a 404.
        api.server.setFallback([this](const FakeHttpServer::Request &r) {
            const QString id = r.path.section('/', -1);
            if (r.method != "PUT" || !r.path.startsWith("/api/products/"))
                return Response::json(404, R"({"message":"Not found"})");
            if (failingIds.contains(id))
                return Response::json(500, R"({"message":"Database is locked"})");
            // The answer is the product rebuilt from its id with the SKU just sent, so "p3" gives
            // Item 3 in Tea. The provider then has a full record to keep, though the request
            // carried a single field.
            QJsonObject p = product(id.mid(1).toInt(), id.mid(1).toInt() <= 15 ? "Tea" : "Snacks", {});
            p.insert("sku", r.json().toObject().value("sku"));
            return Response::json(200, QJsonDocument(p).toJson(QJsonDocument::Compact));
        });
        list.setProducts(&products);
        list.setAuth(&auth);
        list.setContext({.navigator = &navigator, .messages = &messages, .dialogs = &dialogs, .folders = &folders,
                         .api = &api.client});
        // Instead of opening a print dialog, the sheet printer keeps the run in printed and
        // finishes at once. The run is taken by value, so it belongs to the coroutine and not to
        // the caller.
        list.setLabelWiring([this](LabelPrintModel &m) {
            m.setSheetPrinter([this](ShelfLabels::Run run) -> QCoro::Task<std::optional<QString>> {
                printed << run;
                co_return QString();
            });
        });
        list.setWidth(632);
        list.start();
        // Waits in the event loop for the first page. If it never comes, the macro returns from
        // this constructor only: the test is marked as failed, but its body still runs.
        QTRY_COMPARE(list.cardCount(), 20);
    }
    // Kept in the order the requests reached the server, which the tests rely on when they match
    // puts[0] and puts[1] to products.
    QList<FakeHttpServer::Request> puts() const
    {
        QList<FakeHttpServer::Request> out;
        for (const auto &r : api.server.requests())
            if (r.method == "PUT")
                out << r;
        return out;
    }
    // Finds the number that toggleCard() and toggleCategoryOf() take. Only cards in the rows now
    // shown are searched, so a product that is not loaded yet, such as p25 at the start, gives -1.
    int cardNumber(const QString &id) const
    {
        for (int r = 0; r < list.rows()->rowCount(); ++r)
            for (const QVariant &c : list.rows()->index(r).data(SectionRowsModel::CardsRole).toList())
                if (c.toMap().value("id").toString() == id)
                    return c.toMap().value("number").toInt();
        return -1;
    }
    QStringList chosenIds() const
    {
        QStringList ids;
        for (const QJsonObject &p : list.chosenRecords())
            ids << p.value("_id").toString();
        return ids;
    }
};
} // namespace

// Each test builds its own Shop or a bare LabelPrintModel, so choices, saved codes and requests do
// not carry over from one data row to the next.
class TstShelfLabelFlow : public QObject {
    Q_OBJECT
private slots:
    // A card is chosen and unchosen; a category means all of it, pages not scrolled to
    // included; "all shown" follows the search; leaving the mode forgets the choice.
    void choosingProducts()
    {
        Shop s;
        // Checks the model's signals and indexes during the whole test and fails it when they
        // disagree, for example when rows change without being announced.
        QAbstractItemModelTester tester(s.list.rows());
        // The selected mark is part of the card data, so a view repaints it only if the model
        // emits dataChanged.
        QSignalSpy cardsChanged(s.list.rows(), &QAbstractItemModel::dataChanged);
        s.list.toggleCard(s.cardNumber("p2"));
        QVERIFY(s.list.selecting());
        QCOMPARE(s.chosenIds(), QStringList{"p2"});
        QVERIFY(!cardsChanged.isEmpty());
        // Each selected card overwrites the flag, so the last one decides; chosenIds() above has
        // already shown that p2 is the only one chosen.
        bool marked = false;
        for (int r = 0; r < s.list.rows()->rowCount(); ++r)
            for (const QVariant &c : s.list.rows()->index(r).data(SectionRowsModel::CardsRole).toList())
                if (c.toMap().value("selected").toBool())
                    marked = c.toMap().value("id") == "p2";
        QVERIFY(marked);

        // Choosing loads the rest of the catalogue: Snacks has 10 products, one beyond page 1.
        QTRY_COMPARE(s.products.productCount(), 25);
        // p16 is on the first page, so its card can be found. Its category adds ten products to
        // p2, which makes 11.
        s.list.toggleCategoryOf(s.cardNumber("p16"));
        QCOMPARE(s.list.selectedCount(), 11);
        QVERIFY(s.chosenIds().contains("p25"));
        // In list order: Snacks before Tea (sections by name), catalogue order within.
        QCOMPARE(s.chosenIds().first(), "p16");
        QCOMPARE(s.chosenIds().last(), "p2");
        s.list.toggleCategory("Snacks"); // all of it chosen: out again
        QCOMPARE(s.chosenIds(), QStringList{"p2"});

        s.list.setSearchText("item 1");
        s.list.selectAllShown(); // Item 1, 10–19
        // The search finds eleven products (1 and 10 to 19). p2 is not among them but stays
        // chosen, since a search narrows what is shown and not what is chosen: 11 + 1 = 12.
        QCOMPARE(s.list.selectedCount(), 12);
        // "All of …" names the highlighted category only while the search shows it.
        QCOMPARE(s.list.choosableCategory(), "Snacks");
        // Finds Item 3 alone, as the numbers end at 25. It is a Tea product, so no Snacks card is
        // left on screen.
        s.list.setSearchText("item 3");
        QCOMPARE(s.list.choosableCategory(), QString());
        s.list.setSearchText("");
        s.list.setSelecting(false);
        QCOMPARE(s.list.selectedCount(), 0);
        // Numbers that belong to no card are ignored, and -1 is also what cardNumber() returns
        // when it finds nothing.
        s.list.toggleCard(-1);
        s.list.toggleCard(999);
        QCOMPARE(s.list.selectedCount(), 0);
    }

    void dialogFigures_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("summary");
        QTest::newRow("one each on 21s") << 0 << 1 << 0 << "4 labels on 1 sheet";
        // With four products, 6 copies make 24 labels, three more than the 21 slots of sheet 0.
        QTest::newRow("copies spill onto a second sheet") << 0 << 6 << 0 << "24 labels on 2 sheets";
        // Used slots count towards the sheet: 20 labels + 1 used = 21 just fits, while in the next
        // row 20 + 2 = 22 needs a second sheet.
        QTest::newRow("used slots, still one sheet") << 0 << 5 << 1 << "20 labels on 1 sheet";
        QTest::newRow("used slots push the run over") << 0 << 5 << 2 << "20 labels on 2 sheets";
        // 500 copies are cut to 99, and 4 × 99 = 396.
        QTest::newRow("copies limited to 99") << 3 << 500 << 0 << "396 labels on 7 sheets";
        // A skip of 90 is cut to maxSkip(), which still leaves a slot free on the first sheet, but
        // not enough for all four labels.
        QTest::newRow("skip limited to the sheet") << 1 << 1 << 90 << "4 labels on 2 sheets";
    }
    void dialogFigures()
    {
        QFETCH(int, sheet);
        QFETCH(int, copies);
        QFETCH(int, skip);
        QFETCH(QString, summary);
        LabelPrintModel m;
        const QList<QJsonObject> all = catalogue();
        // Products 1 to 4, of which 1 and 3 have an empty SKU.
        m.setRecords(all.mid(0, 4));
        // The sheet goes first because the limit on the skip depends on it.
        m.setSheetIndex(sheet);
        m.setCopies(copies);
        m.setSkip(skip);
        QCOMPARE(m.summary(), summary);
        QVERIFY(m.skip() <= m.maxSkip());
        QCOMPARE(m.missingCount(), 2); // products 3 and 5
        QCOMPARE(m.missingText(), "2 products have no SKU.");
        // A smaller sheet than the used slots: the skip shrinks with it.
        m.setSkip(m.maxSkip());
        m.setSheetIndex(0);
        // One less than the 21 slots, so at least one label can still go on the first sheet.
        QCOMPARE(m.skip(), 20);
    }

    // A SKU too wide for the smallest label is said before printing; a larger sheet takes it.
    void warnsOfCodesThatDoNotFit()
    {
        LabelPrintModel m;
        QJsonObject p = product(1, "Tea", "SUPPLIER-ITEM-0000123456-XL");
        // Each SKU has a different problem, and the warning counts them apart: one is too long,
        // the other has characters the barcode cannot carry.
        m.setRecords({p, product(2, "Tea", "दूध-1")});
        m.setSheetIndex(3); // 38.1 × 21.2 mm
        QVERIFY2(m.warning().contains("1 SKU is too long"), qPrintable(m.warning()));
        QVERIFY2(m.warning().contains("1 SKU has characters"), qPrintable(m.warning()));
        m.setSheetIndex(0); // 63.5 × 38.1 mm
        QVERIFY2(!m.warning().contains("too long"), qPrintable(m.warning()));
    }

    void remembersTheSheet()
    {
        MemoryStore prefs;
        {
            // The inner block destroys the first model, so the second can learn the sheet only
            // from the preferences.
            LabelPrintModel m;
            m.setPreferences(&prefs);
            m.setRecords({product(2, "Tea", "SKU-2")});
            m.setSheetIndex(2);
            QTemporaryDir dir;
            FixedFolders folders(dir.path());
            m.setContext({.folders = &folders});
            await(m.act(LabelPrintModel::SavePdf));
        }
        LabelPrintModel again;
        again.setPreferences(&prefs);
        QCOMPARE(again.sheetIndex(), 2);
        // The sheet is stored by its name and not as index 2, so the name has to stay the same for
        // a saved choice to be found again.
        QCOMPARE(prefs.string(LabelPrintModel::kSheetKey), "L7654");
    }

    // Products without a SKU get new in-store codes, unique in the whole catalogue (page 2's
    // code 41 included), each saved on its own with nothing but the SKU; the labels carry the
    // saved codes. A save that fails leaves that label without a barcode, and says so.
    void newCodesAreSavedBeforePrinting_data()
    {
        QTest::addColumn<LabelPrintModel::Action>("action");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("message");
        // Numbers 42 and 43 follow the 41 already in use. Their check digits come from 2 + 4 + 3 ×
        // 2 = 12, which gives 8, and 2 + 4 + 3 × 3 = 15, which gives 5.
        QTest::newRow("printed") << LabelPrintModel::Print << QStringList{}
                                 << QStringList{"2000000000428", "SKU-2", "2000000000435"} << "3 labels sent to the printer";
        // Number 42 is not handed on when its save fails: p3 still gets 43, and all three labels
        // are printed.
        QTest::newRow("one save fails") << LabelPrintModel::Print << QStringList{"p1"}
                                        << QStringList{"", "SKU-2", "2000000000435"}
                                        << "3 labels sent to the printer · 1 new code was not saved, its label is "
                                           "without a barcode: Database is locked";
        QTest::newRow("saved as a PDF") << LabelPrintModel::SavePdf << QStringList{}
                                        << QStringList{"2000000000428", "SKU-2", "2000000000435"} << "Labels saved to ";
    }
    void newCodesAreSavedBeforePrinting()
    {
        QFETCH(LabelPrintModel::Action, action);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, codes);
        QFETCH(QString, message);
        Shop s;
        s.failingIds = failing;
        // Chosen before the rest of the catalogue is in: the flow loads it before choosing codes.
        s.list.toggleCard(s.cardNumber("p1"));
        s.list.toggleCard(s.cardNumber("p2"));
        s.list.toggleCard(s.cardNumber("p3"));
        QList<QStringList> shown;
        // Runs while labelsFlow() waits for its dialog, so the locals captured by reference are
        // still alive. The value returned is the dialog's answer.
        s.dialogs.script << [&](const QVariantMap &arguments) {
            LabelPrintModel *m = ScriptedDialogs::modelOf<LabelPrintModel>(arguments);
            shown << QStringList{m->summary(), QString::number(m->missingCount())};
            m->setCopies(2);
            // Back to one copy, so the run holds one label for each product.
            m->setCopies(1);
            return QVariant(int(action));
        };
        await(s.list.labelsFlow());
        QCOMPARE(s.dialogs.opened, QStringList{"labelPrint"});
        QCOMPARE(shown, (QList<QStringList>{{"3 labels on 1 sheet", "2"}}));

        const QList<FakeHttpServer::Request> puts = s.puts();
        // p2 has a SKU and is not sent. A failed save of p1 is neither repeated nor does it stop
        // the save of p3.
        QCOMPARE(puts.size(), 2);
        QCOMPARE(puts[0].path, "/api/products/p1");
        QCOMPARE(puts[1].path, "/api/products/p3");
        // With the SKU alone in the body, a save cannot overwrite a price or stock that was
        // changed elsewhere.
        for (const auto &put : puts)
            QCOMPARE(put.json().toObject().keys(), QStringList{"sku"});
        QCOMPARE(puts[1].json().toObject().value("sku").toString(), "2000000000435");

        if (action == LabelPrintModel::Print) {
            QCOMPARE(s.printed.size(), 1);
            QStringList printed;
            for (const ShelfLabels::Content &c : s.printed.first().labels)
                printed << c.code;
            QCOMPARE(printed, codes);
        } else {
            const QStringList files = QDir(s.documents.path()).entryList({"*.pdf"});
            QCOMPARE(files.size(), 1);
            QVERIFY(files.first().startsWith("Shelf labels "));
        }
        // Only the start is compared, since the message for a PDF goes on after "Labels saved to
        // ".
        QVERIFY2(s.messages.text().startsWith(message), qPrintable(s.messages.text()));
        // The catalogue holds the saved codes; the failed one stays without.
        for (const PackedRecord &p : s.products.products())
            if (p.value("_id") == "p1")
                QCOMPARE(p.value("sku").toString(), codes.first());
    }

    // Dismissed, or without the codes wanted: nothing is saved.
    void nothingSavedUnlessAsked_data()
    {
        QTest::addColumn<bool>("dismiss");
        QTest::newRow("dialog dismissed") << true;
        QTest::newRow("codes not wanted") << false;
    }
    void nothingSavedUnlessAsked()
    {
        QFETCH(bool, dismiss);
        Shop s;
        s.list.toggleCard(s.cardNumber("p1"));
        s.dialogs.script << [&](const QVariantMap &arguments) {
            ScriptedDialogs::modelOf<LabelPrintModel>(arguments)->setAssignCodes(false);
            // An invalid QVariant is the answer of a dismissed dialog.
            return dismiss ? QVariant() : QVariant(int(LabelPrintModel::Print));
        };
        await(s.list.labelsFlow());
        QCOMPARE(s.puts().size(), 0);
        QCOMPARE(s.printed.size(), dismiss ? 0 : 1);
        if (!dismiss)
            QCOMPARE(s.printed.first().labels.first().code, QString());
    }

    // On the till's roll printer: one label a product, each cut off; a printer that is off is
    // said in the message, and the codes saved before stay saved.
    void thermalPrinter_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("printer on") << true;
        QTest::newRow("printer off") << false;
    }
    void thermalPrinter()
    {
        QFETCH(bool, on);
        Shop s;
        FakeNetworkPrinter printer;
        PrinterSettings settings;
        settings.kind = PrinterSettings::Kind::Network;
        // The address is read while the printer is still on, so the "printer off" row points to a
        // place where nothing answers any more.
        settings.networkAddress = printer.address();
        settings.columns = 32;
        if (!on)
            printer.switchOff();
        s.list.setLabelWiring([&](LabelPrintModel &m) {
            m.setThermalPrinter(std::make_shared<RawPrinter>(settings, nullptr, PrinterTimeouts{1000, 1000}));
        });
        s.list.toggleCard(s.cardNumber("p1"));
        s.list.toggleCard(s.cardNumber("p2"));
        s.dialogs.script << [](const QVariantMap &arguments) {
            const bool available = ScriptedDialogs::modelOf<LabelPrintModel>(arguments)->thermalAvailable();
            // If the wiring had not reached the model, this would dismiss the dialog, and the
            // count of PUTs below would be 0 instead of 1.
            return available ? QVariant(int(LabelPrintModel::PrintThermal)) : QVariant();
        };
        await(s.list.labelsFlow());
        // Holds in both rows: the code for p1 is saved before the printer is tried, so a failed
        // print does not undo it.
        QCOMPARE(s.puts().size(), 1);
        if (on) {
            // The printer receives its job through the event loop, possibly after the flow has
            // finished.
            QTRY_COMPARE(printer.jobs().size(), 1);
            const EscPosPrint p = readEscPos(printer.jobs().first());
            QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join("; ")));
            QCOMPARE(p.cuts, 2);
            QCOMPARE(p.images.size(), 2);
            QVERIFY(p.find("Item 1") && p.find("Item 2"));
            QCOMPARE(s.messages.text(), "2 labels sent to the thermal printer");
        } else {
            QVERIFY2(s.messages.text().startsWith("Error: "), qPrintable(s.messages.text()));
        }
    }

    void nothingChosen()
    {
        Shop s;
        await(s.list.labelsFlow());
        // The flow stops before the dialog, so no empty run can be set up.
        QVERIFY(s.dialogs.opened.isEmpty());
        QVERIFY(s.messages.text().startsWith("Choose the products"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it; the include
// must carry this file's name.
QTEST_MAIN(TstShelfLabelFlow)
#include "tst_shelflabelflow.moc"
