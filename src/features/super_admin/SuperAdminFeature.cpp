#include "AppState.h"

QUIVO_FEATURE(super_admin)
{
    features.page(QStringLiteral("SuperAdminDashboardScreen"),
                  QStringLiteral("super_admin/SuperAdminDashboardScreen.qml"));
}
