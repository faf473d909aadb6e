#include "Gstr1ExportModel.h"
#include "OrdersScreenModel.h"
#include "CreditNoteModel.h"
#include "AppState.h"
#include "shell/Pages.h"
#include "platform/DesktopPlatform.h"

QUIVO_FEATURE(orders)
{
    features.page(Page::OrdersList, QStringLiteral("orders/OrdersListScreen.qml"));
    features.dialog(QStringLiteral("orderDetail"), QStringLiteral("orders/OrderDetailSheet.qml"));
    features.dialog(QStringLiteral("creditNote"), QStringLiteral("orders/CreditNoteDialog.qml"));
    features.model<OrdersScreenModel>([](OrdersScreenModel &m, AppState &app) {
        m.setOrders(app.orders());
        m.setAuth(app.auth());
        m.setCustomers(app.customers());
        m.setPreferences(app.dependencies().prefs);
    });
    features.model<Gstr1ExportModel>([](Gstr1ExportModel &m, AppState &app) {
        m.setHolders(app.orders(), app.products(), app.auth());
    });
}
