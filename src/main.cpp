#include "AppEntry.h"
#include <QQuickView>
extern "C" Q_DECL_EXPORT int quivo_app_main(QuivoHostContext *context)
{
    context->window->setSource(QUrl(QStringLiteral("qrc:/Quivo/Main.qml")));
    return context->window->status() == QQuickView::Ready ? 0 : 1;
}
