#include "DashboardDrawerModel.h"
#include "DashboardScreenModel.h"
#include "SalesSummaryModel.h"
#include "AppState.h"
#include "core/store/SaleQueue.h"
#include "shell/Pages.h"
#include "core/services/AppUpdateService.h"

QUIVO_FEATURE(dashboard)
{
    features.page(Page::Dashboard, QStringLiteral("dashboard/DashboardScreen.qml"));
    features.model<DashboardScreenModel>([](DashboardScreenModel &m, AppState &app) {
        m.setNotifications(app.notifications());
        m.setAnalytics(app.analytics());
        m.setProducts(app.products());
        m.setAuth(app.auth());
        // The update check at start (and after pull-to-refresh); the model is its screen.
        m.setUpdateCheck([&app, screen = QPointer<DashboardScreenModel>(&m)](bool forcePrompt) {
            return app.updates()->checkForAvailableUpdate(screen.data(), app.auth(), forcePrompt);
        });
    });
    features.model<DashboardDrawerModel>([](DashboardDrawerModel &m, AppState &app) {
        m.setNotifications(app.notifications());
        m.setAuth(app.auth());
        m.setSaleQueue(app.saleQueue());
    });
    features.model<SalesSummaryModel>([](SalesSummaryModel &, AppState &) {});
}
