#include "CashierScreenModel.h"
#include "AppState.h"
#include "shell/Pages.h"

QUIVO_FEATURE(admin)
{
    features.page(Page::CashierManagement, QStringLiteral("admin/CashierManagementScreen.qml"));
    features.dialog(QStringLiteral("cashierForm"), QStringLiteral("admin/CashierFormDialog.qml"));
    features.dialog(QStringLiteral("cashierPassword"), QStringLiteral("admin/CashierPasswordDialog.qml"));
    features.model<CashierManagementScreenModel>([](CashierManagementScreenModel &m, AppState &app) {
        m.setCashiers(app.cashiers());
        m.setAuth(app.auth());
    });
}
