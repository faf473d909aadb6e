#include "ProfileFeature.h"
#include "AppState.h"
#include "core/providers/AuthProvider.h"

QUIVO_FEATURE(profile)
{
    features.page(QStringLiteral("ProfileScreen"), QStringLiteral("profile/ProfileScreen.qml"));
    features.page(QStringLiteral("EditProfileScreen"), QStringLiteral("profile/EditProfileScreen.qml"));
    features.dialog(QStringLiteral("themeSheet"), QStringLiteral("profile/ThemeSheet.qml"));
    features.model<ProfileScreenModel>([](ProfileScreenModel &m, AppState &app) {
        m.setTheme(app.theme());
        m.setAuth(app.auth());
    });
    features.model<EditProfileScreenModel>([](EditProfileScreenModel &m, AppState &app) {
        m.setAuth(app.auth());
    });
}
