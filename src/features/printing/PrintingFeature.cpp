#include "PrinterSettingsScreenModel.h"
#include "AppState.h"
#include "shell/Pages.h"

QUIVO_FEATURE(printing)
{
    features.page(Page::PrinterSettings, QStringLiteral("printing/PrinterSettingsScreen.qml"));
    features.model<PrinterSettingsScreenModel>([](PrinterSettingsScreenModel &m, AppState &app) {
        NativeServices *services = app.dependencies().services;
        m.setAuth(app.auth());
        m.setPreferences(app.dependencies().prefs, services ? services->rawSpooler : nullptr);
    });
}
