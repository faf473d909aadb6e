#include "SplashModel.h"
#include "AppState.h"
#include "shell/Pages.h"

QUIVO_FEATURE(splash)
{
    features.page(Page::Splash, QStringLiteral("splash/SplashScreen.qml"));
    features.model<SplashModel>([](SplashModel &m, AppState &app) {
        m.setAuth(app.auth());
        m.setStoredAuthenticated(app.storedAuthenticated());
    });
}
