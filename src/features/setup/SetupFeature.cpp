#include "ServerUrlSetupModel.h"
#include "AppState.h"
#include "shell/Pages.h"

QUIVO_FEATURE(setup)
{
    features.page(Page::ServerUrlSetup, QStringLiteral("setup/ServerUrlSetupScreen.qml"));
    features.model<ServerUrlSetupModel>([](ServerUrlSetupModel &, AppState &) {});
}
