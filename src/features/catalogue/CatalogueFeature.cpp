#include "CatalogueTransferModel.h"
#include "AppState.h"
#include "platform/DesktopPlatform.h"

QUIVO_FEATURE(catalogue)
{
    features.dialog(QStringLiteral("catalogueImport"), QStringLiteral("catalogue/CatalogueImportDialog.qml"));
    features.dialog(QStringLiteral("catalogueImportFile"), QStringLiteral("catalogue/CatalogueFilePicker.qml"));
    features.model<CatalogueTransferModel>([](CatalogueTransferModel &m, AppState &app) {
        m.setProducts(app.products());
        m.setAuth(app.auth());
    });
}
