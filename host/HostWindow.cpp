#include "HostWindow.h"

#include <QQuickWindow>
#include <memory>

namespace {
// The client area is what Qt positions and sizes; the frame is drawn around it.
void fitOuterGeometry(QQuickWindow &window)
{
    const QMargins frame = window.frameMargins();
    window.setFramePosition(HostWindow::outerGeometry.topLeft());
    window.resize(HostWindow::outerGeometry.size().shrunkBy(frame));
}
} // namespace

namespace HostWindow {

void prepare(QQuickWindow &window)
{
    window.setTitle(QStringLiteral("QUIVO"));
    window.create(); // the platform window exists now, so its frame can be measured
    fitOuterGeometry(window);
}

void showWhenDrawn(QQuickWindow &window)
{
    window.setOpacity(0);
    auto connection = std::make_shared<QMetaObject::Connection>();
    // frameSwapped comes from the render thread: queued, it runs here on the GUI thread.
    *connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window, connection] {
        QObject::disconnect(*connection);
        fitOuterGeometry(window);
        window.setOpacity(1);
    }, Qt::QueuedConnection);
    window.show();
}

} // namespace HostWindow
