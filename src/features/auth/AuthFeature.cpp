/*
 * Registers the login and registration pages and gives each sign-in model the app's auth provider
 * during setup.
 */
#include "AuthScreenModel.h"
#include "AppState.h"
#include "shell/Pages.h"

QUIVO_FEATURE(auth)
{
    features.page(Page::Login, QStringLiteral("auth/LoginScreen.qml"));
    features.page(Page::Register, QStringLiteral("auth/RegisterScreen.qml"));
    features.model<AuthScreenModel>([](AuthScreenModel &m, AppState &app) {
        m.setAuth(app.auth());
    });
}
