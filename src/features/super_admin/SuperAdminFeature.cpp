#include "SuperAdminFeature.h"
#include "AppState.h"

QUIVO_FEATURE(super_admin)
{
    features.page(QStringLiteral("SuperAdminDashboardScreen"),
                  QStringLiteral("super_admin/SuperAdminDashboardScreen.qml"));
    features.model<SuperAdminConsoleModel>([](SuperAdminConsoleModel &m, AppState &app) {
        m.setSuperAdmin(app.superAdmin());
        m.setAuth(app.auth());
        m.setNotifications(app.notifications());
    });
}
