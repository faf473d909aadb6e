#include "DenominationCounter.h"
#include "ShiftListScreenModel.h"
#include "ShiftReportModel.h"
#include "ShiftScreenModel.h"
#include "AppState.h"
#include "print/PrinterSettings.h"
#include "print/RawPrinter.h"
#include "services/KeyValueStore.h"
#include "shell/Pages.h"

QUIVO_FEATURE(shifts)
{
    features.page(Page::Shift, QStringLiteral("shifts/ShiftScreen.qml"));
    features.page(Page::ShiftList, QStringLiteral("shifts/ShiftListScreen.qml"));
    features.page(Page::ShiftReport, QStringLiteral("shifts/ShiftReportScreen.qml"));
    features.model<ShiftScreenModel>([](ShiftScreenModel &m, AppState &app) {
        m.setPreferences(app.dependencies().prefs);
        m.setSaleQueue(app.saleQueue());
        m.setShifts(app.shifts());
    });
    features.model<ShiftListScreenModel>([](ShiftListScreenModel &m, AppState &app) { m.setShifts(app.shifts()); });
    features.model<ShiftReportModel>([](ShiftReportModel &m, AppState &app) {
        m.setPreferences(app.dependencies().prefs);
        m.setAuth(app.auth());
        // Where receipts print, the report prints: a thermal printer takes it as ESC/POS.
        if (KeyValueStore *prefs = app.dependencies().prefs) {
            const PrinterSettings printer = PrinterSettings::load(*prefs);
            if (printer.direct()) {
                NativeServices *services = app.dependencies().services;
                m.setDirectPrinter(std::make_shared<RawPrinter>(printer, services ? services->rawSpooler : nullptr));
            }
        }
    });
}
