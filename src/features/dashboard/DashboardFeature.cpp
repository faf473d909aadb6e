#include "AppState.h"

QUIVO_FEATURE(dashboard)
{
    features.page(QStringLiteral("DashboardScreen"), QStringLiteral("dashboard/DashboardScreen.qml"));
}
