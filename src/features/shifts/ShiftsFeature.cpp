#include "ShiftsFeature.h"
#include "AppState.h"
#include "shell/Pages.h"

QUIVO_FEATURE(shifts)
{
    features.page(Page::Shift, QStringLiteral("shifts/ShiftScreen.qml"));
    features.page(Page::ShiftList, QStringLiteral("shifts/ShiftListScreen.qml"));
    features.page(Page::ShiftReport, QStringLiteral("shifts/ShiftReportScreen.qml"));
    features.model<ShiftScreenModel>([](ShiftScreenModel &m, AppState &app) {
        m.setPreferences(app.dependencies().prefs);
        m.setShifts(app.shifts());
    });
    features.model<ShiftListScreenModel>([](ShiftListScreenModel &m, AppState &app) { m.setShifts(app.shifts()); });
    features.model<ShiftReportModel>([](ShiftReportModel &m, AppState &app) {
        m.setPreferences(app.dependencies().prefs);
        m.setAuth(app.auth());
    });
}
