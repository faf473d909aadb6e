#include "SetupFeature.h"
#include "AppState.h"

QUIVO_FEATURE(setup)
{
    features.page(QStringLiteral("ServerUrlSetupScreen"), QStringLiteral("setup/ServerUrlSetupScreen.qml"));
    features.model<ServerUrlSetupModel>([](ServerUrlSetupModel &, AppState &) {});
}
