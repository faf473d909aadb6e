/*
 * Registers the supplier and purchase order screens: a QML path for each page and dialog, and for
 * each screen model a function that hands it its providers from AppState. The models take only a
 * parent when constructed, so these functions are where they get their data sources.
 */
#include "PurchaseOrderScreenModels.h"
#include "SupplierScreenModels.h"
#include "AppState.h"
#include "shell/Pages.h"
#include "platform/DesktopPlatform.h"

QUIVO_FEATURE(purchasing)
{
    features.page(Page::SupplierList, QStringLiteral("purchasing/SupplierListScreen.qml"));
    features.page(Page::PurchaseOrderList, QStringLiteral("purchasing/PurchaseOrderListScreen.qml"));
    features.page(Page::CreatePurchaseOrder,
                  QStringLiteral("purchasing/CreatePurchaseOrderScreen.qml"));
    features.page(Page::PurchaseOrderDetail,
                  QStringLiteral("purchasing/PurchaseOrderDetailScreen.qml"));
    // The name is the key DialogHost opens the dialog by, so it must match the string in
    // SupplierListScreenModel::editFlow.
    features.dialog(QStringLiteral("supplierEditor"), QStringLiteral("purchasing/SupplierEditorDialog.qml"));
    features.dialog(QStringLiteral("receiveItems"), QStringLiteral("purchasing/ReceiveItemsDialog.qml"));
    features.model<SupplierListScreenModel>([](SupplierListScreenModel &m, AppState &app) {
        m.setSuppliers(app.suppliers());
        m.setAuth(app.auth());
    });
    features.model<PurchaseOrderListScreenModel>([](PurchaseOrderListScreenModel &m, AppState &app) {
        m.setPurchaseOrders(app.purchaseOrders());
    });
    // The model holds these four in QPointers, so it doesn't own them.
    features.model<CreatePurchaseOrderModel>([](CreatePurchaseOrderModel &m, AppState &app) {
        m.setSuppliers(app.suppliers());
        m.setProducts(app.products());
        m.setPurchaseOrders(app.purchaseOrders());
        m.setAuth(app.auth());
    });
    features.model<PurchaseOrderDetailModel>([](PurchaseOrderDetailModel &m, AppState &app) {
        m.setPurchaseOrders(app.purchaseOrders());
    });
}
