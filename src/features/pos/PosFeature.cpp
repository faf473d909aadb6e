/*
 * Registers the till with the application: its QML page, a QML file for each dialog kind, and the
 * setup of its screen model. The setup hands PosScreenModel the providers owned by AppState, then
 * the settings read from preferences, so the model itself does not look them up.
 */
#include "PosScreenModel.h"
#include "PosDialogs.h"
#include "pos/CartLinesModel.h"
#include "pos/CartProvider.h"
#include "pos/CategoryStripModel.h"
#include "pos/TillCardsModel.h"
#include "pos/TillCatalogueView.h"
#include "receipts/SaleReceipt.h"
#include "AppState.h"
#include "shell/Pages.h"
#include "pos/TillDialogs.h"
#include "pos/TillShiftWiring.h"
#include "print/RawPrinter.h"
#include "providers/ShiftProvider.h"

QUIVO_FEATURE(pos)
{
    features.page(Page::Pos, QStringLiteral("pos/PosScreen.qml"));
    // Dialogs are keyed by the TillDialogKind constants as QString, so a kind without an entry
    // here has no QML file from this feature.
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
        // The shifts provider is dereferenced without a check, so it must exist before this setup
        // runs.
        TillShiftWiring::connectNoSale(m, *app.shifts());
        // Without a preferences store, the printing settings, direct printer and invoice series
        // are all left as the model has them.
        if (KeyValueStore *prefs = app.dependencies().prefs) {
            m.setPrinting(ReceiptPrinter::Settings::fromPreferences(*prefs));
            // Read as the till opens: what the owner saved in Settings applies from the next till.
            const PrinterSettings printer = PrinterSettings::load(*prefs);
            if (printer.direct()) {
                NativeServices *services = app.dependencies().services;
                // Shared ownership lets a receipt model keep the printer alive while it holds it.
                // Without native services the spooler is null.
                m.setDirectPrinter(std::make_shared<RawPrinter>(printer, services ? services->rawSpooler : nullptr));
            }
            m.setInvoiceSeries(prefs);
        }
    });
}
