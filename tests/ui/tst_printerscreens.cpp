// The printer settings by keyboard, from the profile, for the owner and a cashier; then the
// till using what was saved: F9 opens the drawer through the (fake) network printer. Not one
// QML warning.
#include "UiHarness.h"
#include "EscPosReader.h"
#include "FakeNetworkPrinter.h"
#include "pos/PosScreenModel.h"
#include "printing/PrinterSettingsScreenModel.h"
#include "print/PrinterSettings.h"
#include "providers/AuthProvider.h"

using namespace UiHarness;

namespace {
QQuickItem *fieldInput(const RunningApp &app, const QString &field)
{
    return qvariant_cast<QQuickItem *>(app.item(field)->property("input"));
}
} // namespace

class PrinterSettingsScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { WarningLog::start(); }
    void cleanup() { WarningLog::stop(); }

    void ownerSetsUpAThermalPrinterByKeyboard()
    {
        FakeNetworkPrinter printer;
        RunningApp app(Session{"admin", "Asha Patel"});
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        Navigator *nav = app.state().navigator();
        nav->replaceAll("DashboardScreen");
        nav->push("ProfileScreen");
        QTRY_VERIFY(app.item("settingsRow"));
        app.item("settingsRow")->forceActiveFocus();
        app.key(Qt::Key_Return);
        QTRY_COMPARE(nav->currentPage(), QString("PrinterSettingsScreen"));
        QTRY_COMPARE(app.focused(), QString("printerKindCombo"));
        QVERIFY(!app.item("paperWidthCombo")->isVisible()); // the system printer has no columns

        // Down picks the network printer; Tab goes to its address.
        app.key(Qt::Key_Down);
        QTRY_VERIFY(app.item("paperWidthCombo")->isVisible());
        app.key(Qt::Key_Tab);
        QTRY_COMPARE(app.focused(), QString("printerTargetField"));
        app.type("http://x");
        app.key(Qt::Key_Return); // refused: stays, with the reason
        QTRY_COMPARE(app.item("printerTargetField")->property("errorText").toString(),
                     QString("Enter the address as host:port, such as 192.168.1.50:9100"));
        QCOMPARE(nav->currentPage(), QString("PrinterSettingsScreen"));
        fieldInput(app, "printerTargetField")->setProperty("text", QString());
        app.type(printer.address());
        QTRY_COMPARE(app.item("printerTargetField")->property("errorText").toString(), QString());

        // Tab through width (Up: 58 mm), rupee sign, drawer (Space turns it on), test page.
        app.key(Qt::Key_Tab);
        QTRY_COMPARE(app.focused(), QString("paperWidthCombo"));
        app.key(Qt::Key_Up);
        app.key(Qt::Key_Tab);
        QTRY_COMPARE(app.focused(), QString("rupeeCodePageSwitch"));
        app.key(Qt::Key_Tab);
        QTRY_COMPARE(app.focused(), QString("cashDrawerSwitch"));
        app.key(Qt::Key_Space);
        app.key(Qt::Key_Tab);
        QTRY_COMPARE(app.focused(), QString("testPrintButton"));
        app.key(Qt::Key_Return);
        QTRY_COMPARE(printer.jobs().size(), 1);
        QVERIFY(readEscPos(printer.jobs().first()).find("Test Print"));

        app.key(Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(nav->currentPage(), QString("ProfileScreen"));
        const PrinterSettings saved = PrinterSettings::load(*app.state().dependencies().prefs);
        QCOMPARE(saved.kind, PrinterSettings::Kind::Network);
        QCOMPARE(saved.networkAddress, printer.address());
        QCOMPARE(saved.columns, 32);
        QVERIFY(saved.opensDrawer());

        // The till opened now uses them: the drawer button shows, F9 opens the drawer.
        nav->push("PosScreen");
        QTRY_VERIFY(app.item("openDrawerButton") && app.item("openDrawerButton")->isVisible());
        QTRY_COMPARE(app.focused(), QString("posSearch"));
        app.key(Qt::Key_F9);
        QTRY_COMPARE(printer.jobs().size(), 2);
        QCOMPARE(readEscPos(printer.jobs().last()).drawerPulses, 1);
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    // The installed printers sit between the name and the paper in the Tab order; picking one
    // with the arrow keys fills in the name, and it is what is saved.
    void ownerPicksAnInstalledPrinterByKeyboard()
    {
        RunningApp app(Session{"admin", "Asha Patel"});
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        Navigator *nav = app.state().navigator();
        nav->replaceAll("DashboardScreen");
        nav->push("PrinterSettingsScreen");
        QTRY_VERIFY(app.item("PrinterSettingsScreen"));
        auto *model = app.item("PrinterSettingsScreen")->property("model").value<PrinterSettingsScreenModel *>();
        QVERIFY(model);
        model->setPrinterLister([] { return QStringList{"EPSON TM-T82", "Office A4"}; });
        QTRY_VERIFY(app.item("installedPrinterCombo")->isVisible());

        fieldInput(app, "printerTargetField")->forceActiveFocus();
        app.key(Qt::Key_Tab);
        QTRY_COMPARE(app.focused(), QString("installedPrinterCombo"));
        app.key(Qt::Key_Down);
        QTRY_COMPARE(app.item("printerTargetField")->property("text").toString(), QString("EPSON TM-T82"));
        app.key(Qt::Key_Down);
        QTRY_COMPARE(app.item("printerTargetField")->property("text").toString(), QString("Office A4"));
        app.key(Qt::Key_Tab);
        QTRY_COMPARE(app.focused(), QString("systemPaperCombo"));
        app.key(Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(nav->currentPage(), QString("DashboardScreen"));
        QCOMPARE(app.state().dependencies().prefs->string("pos/printer"), QString("Office A4"));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    void cashierSeesTheSettingsReadOnly()
    {
        RunningApp app(Session{"cashier", "Ravi"});
        QTRY_VERIFY(app.state().auth()->sessionRestoreFinished());
        KeyValueStore *prefs = app.state().dependencies().prefs;
        prefs->setValue("pos/printerKind", "device");
        prefs->setValue("pos/devicePrinter", "/dev/usb/lp0");
        Navigator *nav = app.state().navigator();
        nav->replaceAll("DashboardScreen");
        nav->push("PrinterSettingsScreen");
        QTRY_VERIFY(app.item("printerTargetField"));
        QCOMPARE(app.item("printerTargetField")->property("text").toString(), QString("/dev/usb/lp0"));
        QVERIFY(app.item("printerTargetField")->property("readOnly").toBool());
        QVERIFY(!app.item("printerKindCombo")->isEnabled());
        QVERIFY(!app.item("savePrinterButton")->isVisible());
        QCOMPARE(app.item("printerNote")->property("text").toString(), QString("Set by the shop owner."));
        fieldInput(app, "printerTargetField")->forceActiveFocus();
        app.type("x");
        QCOMPARE(app.item("printerTargetField")->property("text").toString(), QString("/dev/usb/lp0"));
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(nav->currentPage(), QString("DashboardScreen"));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }
};

QTEST_MAIN(PrinterSettingsScreens)
#include "tst_printerscreens.moc"
