#include "ProfileScreenModel.h"
#include "TillSettingsModel.h"
#include "AppState.h"
#include "core/store/SaleQueue.h"
#include "shell/Pages.h"
#include "core/providers/AuthProvider.h"

QUIVO_FEATURE(profile)
{
    features.page(Page::Profile, QStringLiteral("profile/ProfileScreen.qml"));
    features.page(Page::EditProfile, QStringLiteral("profile/EditProfileScreen.qml"));
    features.dialog(QStringLiteral("themeSheet"), QStringLiteral("profile/ThemeSheet.qml"));
    features.dialog(QStringLiteral("tillSettings"), QStringLiteral("profile/TillSettingsDialog.qml"));
    features.model<ProfileScreenModel>([](ProfileScreenModel &m, AppState &app) {
        m.setTill(app.dependencies().prefs, app.orders());
        m.setTheme(app.theme());
        m.setAuth(app.auth());
        m.setSaleQueue(app.saleQueue());
    });
    features.model<EditProfileScreenModel>([](EditProfileScreenModel &m, AppState &app) {
        m.setAuth(app.auth());
    });
}
