#include "AuthFeature.h"
#include "AppState.h"

QUIVO_FEATURE(auth)
{
    features.page(QStringLiteral("LoginScreen"), QStringLiteral("auth/LoginScreen.qml"));
    features.page(QStringLiteral("RegisterScreen"), QStringLiteral("auth/RegisterScreen.qml"));
    features.model<AuthScreenModel>([](AuthScreenModel &m, AppState &app) {
        m.setAuth(app.auth());
    });
}
