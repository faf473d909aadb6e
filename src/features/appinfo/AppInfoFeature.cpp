/*
 * Registers the app information page, its three update dialogs and the screen model, whose setup
 * hands it the package info and the app's update service.
 */
#include "AppInfoScreenModel.h"
#include "services/AppUpdateService.h"
#include "shell/ConnectionStatus.h"
#include "shell/UpdateDialogHost.h"
#include "AppState.h"
#include "shell/Pages.h"
#include "core/platform/DesktopPlatform.h"

QUIVO_FEATURE(appinfo)
{
    features.page(Page::AppInfo, QStringLiteral("appinfo/AppInfoScreen.qml"));
    features.dialog(QStringLiteral("updateOffer"), QStringLiteral("appinfo/UpdateOfferDialog.qml"));
    features.dialog(QStringLiteral("updateProgress"), QStringLiteral("appinfo/UpdateProgressDialog.qml"));
    features.dialog(QStringLiteral("updateFailed"), QStringLiteral("appinfo/UpdateFailedDialog.qml"));
    features.model<AppInfoScreenModel>([](AppInfoScreenModel &m, AppState &app) {
        // Static because the model keeps only a raw pointer to it, which must stay valid as long
        // as a model uses it.
        static DesktopPackageInfo package;
        m.setPackageInfo(&package);
        m.setUpdates(app.updates());
    });
}
