#include "InventoryFeature.h"
#include "AppState.h"
#include "shell/Pages.h"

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
        m.setLabelWiring([prefs](LabelPrintModel &labels) { labels.setPreferences(prefs); });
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
