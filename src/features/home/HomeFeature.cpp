/*
 * Registers the app's home page with its QML screen.
 */
#include "AppState.h"
#include "shell/Pages.h"

QUIVO_FEATURE(home)
{
    features.page(Page::AppHome, QStringLiteral("home/AppHomeScreen.qml"));
}
