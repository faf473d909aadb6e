#include "SuperAdminConsoleModel.h"
#include "AppState.h"
#include "shell/Pages.h"

QUIVO_FEATURE(super_admin)
{
    features.page(Page::SuperAdminDashboard,
                  QStringLiteral("super_admin/SuperAdminDashboardScreen.qml"));
    features.model<SuperAdminConsoleModel>([](SuperAdminConsoleModel &m, AppState &app) {
        m.setSuperAdmin(app.superAdmin());
        m.setAuth(app.auth());
        m.setNotifications(app.notifications());
    });
}
