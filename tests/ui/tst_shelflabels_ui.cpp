// Shelf labels in the running application, without the mouse: Space chooses cards on the
// product list, Ctrl+P opens the label dialog in its first field, Tab walks it, Enter prints
// and Escape backs out, with no QML warning on the way.
#include "UiHarness.h"
#include "providers/AuthProvider.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include <QApplication>
#include <QPrintDialog>

using namespace UiHarness;

class ShelfLabelsUi : public QObject {
    Q_OBJECT
    // The product list of a small shop, its model once the cards are in.
    static QObject *openList(RunningApp &app)
    {
        app.server.on("GET", "/api/products", FakeHttpServer::Response::json(200, R"([
            {"_id":"p1","name":"Masala Tea","category":"Tea","price":40,"stock":5,"sku":"8901030865275"},
            {"_id":"p2","name":"Green Tea","category":"Tea","price":60,"stock":9,"sku":"GT-100"},
            {"_id":"p3","name":"Glucose Biscuits","category":"Snacks","price":20,"stock":50,"sku":""}])"));
        MemoryStore prefs;
        prefs.setValue("api_server_base_url", app.server.url());
        await(app.state().api().hydrateFromPrefs(&prefs));
        if (!QTest::qWaitFor([&] { return app.state().auth()->sessionRestoreFinished(); }))
            return nullptr;
        app.state().navigator()->replaceAll("ProductListScreen");
        QObject *model = nullptr;
        QTest::qWaitFor([&] {
            QQuickItem *page = app.item("ProductListScreen");
            model = page ? page->property("model").value<QObject *>() : nullptr;
            return model && model->property("cardCount").toInt() == 3 && app.focused() == "productSearchField";
        });
        return model;
    }
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name && child->isVisible())
                out << child;
            collect(child, name, out);
        }
    }
    static void click(RunningApp &app, QQuickItem *item, Qt::KeyboardModifiers modifiers = {})
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&app.view, Qt::LeftButton, modifiers, centre.toPoint());
    }
    static QPrintDialog *printDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
private slots:
    void init() { WarningLog::start(); }
    void cleanup() { WarningLog::stop(); }

    void labelsByMouse();
    void labelsByKeyboard()
    {
        RunningApp app(signedInPrefs("", "admin"), "tok");
        QObject *model = openList(app);

        // Snacks first: Space chooses the biscuits, Shift+Space on the next card all of Tea.
        QTest::keyClick(&app.view, Qt::Key_Down);
        QTRY_COMPARE(app.focused(), QString("productGrid"));
        QTest::keyClick(&app.view, Qt::Key_Space);
        QTRY_COMPARE(model->property("selectedCount").toInt(), 1);
        QVERIFY(app.item("labelSelectionBar")->isVisible());
        QTest::keyClick(&app.view, Qt::Key_Right);
        QTest::keyClick(&app.view, Qt::Key_Space, Qt::ShiftModifier);
        QTRY_COMPARE(model->property("selectedCount").toInt(), 3);

        QTest::keyClick(&app.view, Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(app.state().dialogs()->active());
        QTRY_COMPARE(app.focused(), QString("labelSheetBox"));
        QCOMPARE(app.item("labelSummary")->property("text").toString(), QString("3 labels on 1 sheet"));
        QVERIFY(app.item("assignCodesBox")->isVisible()); // the biscuits have no SKU
        QTest::keyClick(&app.view, Qt::Key_Tab);
        QTRY_VERIFY(app.focused().startsWith("labelCopiesBox"));
        QTest::keyClick(&app.view, Qt::Key_Escape);
        QTRY_VERIFY(!app.state().dialogs()->active());
        QCOMPARE(model->property("selectedCount").toInt(), 3); // backing out keeps the choice

        // Ctrl+S in the dialog saves the PDF (or says why it cannot): the dialog answers and closes.
        QTest::keyClick(&app.view, Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(app.focused(), QString("labelSheetBox"));
        QTest::keyClick(&app.view, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!app.state().dialogs()->active());
        QTRY_VERIFY(app.state().messages()->text().contains("Labels saved to")
                    || app.state().messages()->text().contains("No documents folder"));

        // Enter in a field prints: the system's print dialog opens; cancelled there, nothing prints.
        QTest::keyClick(&app.view, Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(app.focused(), QString("labelSheetBox"));
        QTest::keyClick(&app.view, Qt::Key_Tab);
        QTRY_VERIFY(app.focused().startsWith("labelCopiesBox"));
        const QPointer<QObject> labels = app.object("labelPrintDialog")->property("model").value<QObject *>();
        QTest::keyClick(&app.view, Qt::Key_A, Qt::ControlModifier);
        app.type("4");
        QTest::keyClick(&app.view, Qt::Key_Return);
        QTRY_VERIFY(!app.state().dialogs()->active());
        QVERIFY(labels);
        QCOMPARE(labels->property("copies").toInt(), 4); // the typed number prints, confirmed or not
        QPrintDialog *print = nullptr;
        QTRY_VERIFY((print = printDialog()) != nullptr);
        print->reject();
        QTRY_VERIFY2(app.state().messages()->text().startsWith("Printing cancelled"), qPrintable(app.state().messages()->text()));
        app.view.requestActivate(); // the print dialog was a window of its own
        // The offscreen platform's note on the print dialog's widget window, not a QML warning.
        WarningLog::lines.removeIf([](const QString &l) { return l.contains("propagateSizeHints"); });

        // Escape on the list ends choosing, and forgets it; the page stays.
        QTRY_COMPARE(app.focused(), QString("productGrid"));
        QTest::keyClick(&app.view, Qt::Key_Escape);
        QTRY_COMPARE(model->property("selectedCount").toInt(), 0);
        QVERIFY(!model->property("selecting").toBool());
        QCOMPARE(app.state().navigator()->currentPage(), QString("ProductListScreen"));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }
};

// With the mouse: Ctrl+click chooses without opening; in choosing mode a click chooses and a
// second click unchooses; the labels button ends choosing.
void ShelfLabelsUi::labelsByMouse()
{
    RunningApp app(signedInPrefs("", "admin"), "tok", QSize(1280, 1400)); // both rows of cards in sight
    QObject *model = openList(app);
    QVERIFY(model);
    // Cards are drawn anew when the choice changes: found by name at each click.
    const auto card = [&](const QString &name) -> QQuickItem * {
        QList<QQuickItem *> cards;
        collect(app.item("productGrid"), "productCard", cards);
        for (QQuickItem *c : cards)
            if (c->property("card").toMap().value("name").toString() == name)
                return c;
        return nullptr;
    };
    QTRY_VERIFY(card("Glucose Biscuits") && card("Green Tea"));
    click(app, card("Glucose Biscuits"), Qt::ControlModifier);
    QTRY_COMPARE(model->property("selectedCount").toInt(), 1);
    QCOMPARE(app.state().navigator()->currentPage(), QString("ProductListScreen"));
    QTest::qWait(400); // not a double click
    click(app, card("Green Tea"));
    QTRY_COMPARE(model->property("selectedCount").toInt(), 2);
    QTest::qWait(400);
    click(app, card("Green Tea"));
    QTRY_COMPARE(model->property("selectedCount").toInt(), 1);
    click(app, app.item("labelsButton"));
    QTRY_VERIFY(!model->property("selecting").toBool());
    QCOMPARE(model->property("selectedCount").toInt(), 0);
    // Out of choosing, a click opens the product again.
    QTest::qWait(400);
    click(app, card("Green Tea"));
    QTRY_COMPARE(app.state().navigator()->currentPage(), QString("ProductDetailScreen"));
    QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
}

QTEST_MAIN(ShelfLabelsUi)
#include "tst_shelflabels_ui.moc"
