#include "AddProductScreenModel.h"
#include "LabelPrintModel.h"
#include "ProductDetailModel.h"
#include "ProductListScreenModel.h"
#include "AppState.h"
#include "shell/Pages.h"
#include "print/RawPrinter.h"

QUIVO_FEATURE(inventory)
{
    features.page(Page::ProductList, QStringLiteral("inventory/ProductListScreen.qml"));
    features.page(Page::ProductDetail, QStringLiteral("inventory/ProductDetailScreen.qml"));
    features.page(Page::AddProduct, QStringLiteral("inventory/AddProductScreen.qml"));
    features.dialog(QStringLiteral("categoryDialog"), QStringLiteral("inventory/CategoryDialog.qml"));
    features.dialog(QStringLiteral("labelPrint"), QStringLiteral("inventory/LabelPrintDialog.qml"));
    features.model<ProductListScreenModel>([](ProductListScreenModel &m, AppState &app) {
        m.setProducts(app.products());
        m.setAuth(app.auth());
        KeyValueStore *prefs = app.dependencies().prefs;
        NativeServices *services = app.dependencies().services;
        m.setLabelWiring([prefs, services](LabelPrintModel &labels) {
            labels.setPreferences(prefs);
            // The till's printer as its settings say now.
            if (const PrinterSettings printer = prefs ? PrinterSettings::load(*prefs) : PrinterSettings(); printer.direct())
                labels.setThermalPrinter(std::make_shared<RawPrinter>(printer, services ? services->rawSpooler : nullptr));
        });
    });
    features.model<ProductDetailModel>([](ProductDetailModel &m, AppState &app) {
        m.setProducts(app.products());
    });
    features.model<AddProductScreenModel>([](AddProductScreenModel &m, AppState &app) {
        m.setProducts(app.products());
        m.setAuth(app.auth());
        const NativeServices *services = app.dependencies().services;
        m.setImagePicker(services ? services->filePicker : nullptr);
    });
}
