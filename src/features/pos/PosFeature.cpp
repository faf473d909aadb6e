#include "PosFeature.h"
#include "AppState.h"

QUIVO_FEATURE(pos)
{
    features.page(QStringLiteral("PosScreen"), QStringLiteral("pos/PosScreen.qml"));
    features.dialog(QStringLiteral("posCheckout"), QStringLiteral("pos/PosCheckoutDialog.qml"));
    features.dialog(QStringLiteral("posReceipt"), QStringLiteral("pos/PosReceiptDialog.qml"));
    features.dialog(QStringLiteral("posCustomerSearch"), QStringLiteral("pos/PosCustomerSearchDialog.qml"));
    features.dialog(QStringLiteral("posAddCustomer"), QStringLiteral("pos/PosAddCustomerDialog.qml"));
    features.dialog(QStringLiteral("posHold"), QStringLiteral("pos/PosHoldOrderDialog.qml"));
    features.dialog(QStringLiteral("posHeldOrders"), QStringLiteral("pos/PosHeldOrdersDialog.qml"));
    features.dialog(QStringLiteral("posPhonePrompt"), QStringLiteral("pos/PosPhonePromptDialog.qml"));
    features.dialog(QStringLiteral("posDiscount"), QStringLiteral("pos/PosDiscountDialog.qml"));
    features.model<PosScreenModel>([](PosScreenModel &m, AppState &app) {
        m.setProducts(app.products());
        m.setCustomers(app.customers());
        m.setOrders(app.orders());
        m.setAuth(app.auth());
        m.setDialogs(app.dialogs());
        m.setMessages(app.messages());
        m.setNavigator(app.navigator());
        m.setUrlLauncher(app.urlLauncher());
        m.setClock(app.clock());
        if (KeyValueStore *prefs = app.dependencies().prefs) {
            m.setPrinting(ReceiptPrinter::Settings::fromPreferences(*prefs));
        }
    });
}
