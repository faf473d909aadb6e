#include "WaitingSalesModel.h"
#include "store/SaleQueue.h"
#include "AppState.h"
#include "shell/Pages.h"

QUIVO_FEATURE(waitingsales)
{
    features.page(Page::WaitingSales, QStringLiteral("waitingsales/WaitingSalesScreen.qml"));
    features.model<WaitingSalesModel>([](WaitingSalesModel &m, AppState &app) { m.setQueue(app.saleQueue()); });
}
