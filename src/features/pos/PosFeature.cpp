#include "PosFeature.h"
#include "AppState.h"
#include "shell/Pages.h"
#include "pos/TillDialogs.h"

QUIVO_FEATURE(pos)
{
    features.page(Page::Pos, QStringLiteral("pos/PosScreen.qml"));
    features.dialog(QString::fromLatin1(TillDialogKind::Checkout), QStringLiteral("pos/PosCheckoutDialog.qml"));
    features.dialog(QString::fromLatin1(TillDialogKind::Receipt), QStringLiteral("pos/PosReceiptDialog.qml"));
    features.dialog(QString::fromLatin1(TillDialogKind::CustomerSearch), QStringLiteral("pos/PosCustomerSearchDialog.qml"));
    features.dialog(QString::fromLatin1(TillDialogKind::AddCustomer), QStringLiteral("pos/PosAddCustomerDialog.qml"));
    features.dialog(QString::fromLatin1(TillDialogKind::Hold), QStringLiteral("pos/PosHoldOrderDialog.qml"));
    features.dialog(QString::fromLatin1(TillDialogKind::HeldOrders), QStringLiteral("pos/PosHeldOrdersDialog.qml"));
    features.dialog(QString::fromLatin1(TillDialogKind::PhonePrompt), QStringLiteral("pos/PosPhonePromptDialog.qml"));
    features.dialog(QString::fromLatin1(TillDialogKind::Discount), QStringLiteral("pos/PosDiscountDialog.qml"));
    features.model<PosScreenModel>([](PosScreenModel &m, AppState &app) {
        m.setProducts(app.products());
        m.setCustomers(app.customers());
        m.setOrders(app.orders());
        m.setAuth(app.auth());
        m.setSaleQueue(app.saleQueue());
        m.setConnection(app.connection());
        if (KeyValueStore *prefs = app.dependencies().prefs) {
            m.setPrinting(ReceiptPrinter::Settings::fromPreferences(*prefs));
            m.setInvoiceSeries(prefs);
        }
    });
}
