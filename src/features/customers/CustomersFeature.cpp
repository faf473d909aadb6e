#include "CustomerDetailModel.h"
#include "CustomerListScreenModel.h"
#include "lists/DisplayRowsModel.h"
#include "AppState.h"
#include "shell/Pages.h"
#include "platform/DesktopPlatform.h"

QUIVO_FEATURE(customers)
{
    features.page(Page::CustomerList, QStringLiteral("customers/CustomerListScreen.qml"));
    features.page(Page::CustomerDetail, QStringLiteral("customers/CustomerDetailScreen.qml"));
    features.dialog(QStringLiteral("customerEditor"), QStringLiteral("customers/CustomerEditorDialog.qml"));
    features.dialog(QStringLiteral("transactionDetails"), QStringLiteral("customers/TransactionDetailsDialog.qml"));
    features.dialog(QStringLiteral("orderBreakdown"), QStringLiteral("customers/OrderBreakdownDialog.qml"));
    features.model<CustomerListScreenModel>([](CustomerListScreenModel &m, AppState &app) {
        m.setCustomers(app.customers());
        m.setAuth(app.auth());
    });
    features.model<CustomerDetailModel>([](CustomerDetailModel &m, AppState &app) {
        m.setCustomers(app.customers());
    });
}
