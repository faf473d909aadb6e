#include "SplashFeature.h"
#include "AppState.h"

QUIVO_FEATURE(splash)
{
    features.page(QStringLiteral("SplashScreen"), QStringLiteral("splash/SplashScreen.qml"));
    features.model<SplashModel>([](SplashModel &m, AppState &app) {
        m.setAuth(app.auth());
        m.setStoredAuthenticated(app.storedAuthenticated());
    });
}
