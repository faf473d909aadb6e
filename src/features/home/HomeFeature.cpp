#include "AppState.h"

QUIVO_FEATURE(home)
{
    features.page(QStringLiteral("AppHomeScreen"), QStringLiteral("home/AppHomeScreen.qml"));
}
