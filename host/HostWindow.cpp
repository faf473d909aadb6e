#include "HostWindow.h"

#include <QQuickWindow>
#include <memory>

#ifdef Q_OS_WIN
#include "windows/WinHost.h"
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#endif

namespace {
// The client area is what Qt positions and sizes; the frame is drawn around it.
void fitOuterGeometry(QQuickWindow &window)
{
    const QMargins frame = window.frameMargins();
    window.setFramePosition(HostWindow::outerGeometry.topLeft());
    window.resize(HostWindow::outerGeometry.size().shrunkBy(frame));
}
#ifdef Q_OS_WIN
// The title bar follows the user's light or dark app mode while the program runs. Qt still
// sees every message (the filter never consumes one).
class TitleBarFollower : public QObject, public QAbstractNativeEventFilter {
public:
    TitleBarFollower(QWindow *window, HWND handle) : QObject(window), m_handle(handle)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->hwnd == m_handle && quivo::win::isThemeChangeMessage(msg->message, msg->wParam, msg->lParam))
            quivo::win::applyTitleBarTheme(m_handle);
        return false;
    }

private:
    HWND m_handle;
};

// The outer edge in logical units scaled by the DPI of the monitor nearest the origin. Later
// moves between monitors of different DPI are Qt's: as a per-monitor (v2) aware program it takes
// the rectangle the system suggests.
void placeNatively(QQuickWindow &window)
{
    const QRect r = HostWindow::outerGeometry;
    const auto handle = reinterpret_cast<HWND>(window.winId());
    quivo::win::placeWindow(handle, {r.x(), r.y(), r.width(), r.height()});
    quivo::win::applyTitleBarTheme(handle);
    new TitleBarFollower(&window, handle);
}
#endif
} // namespace

namespace HostWindow {

void limitTextureAtlas()
{
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH"))
        qputenv("QSG_ATLAS_WIDTH", "1024");
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT"))
        qputenv("QSG_ATLAS_HEIGHT", "512");
}

void prepare(QQuickWindow &window)
{
    window.setTitle(QStringLiteral("QUIVO"));
    window.create(); // the platform window exists now, so its frame can be measured
#ifdef Q_OS_WIN
    placeNatively(window);
#else
    fitOuterGeometry(window);
#endif
}

void showWhenDrawn(QQuickWindow &window)
{
    window.setOpacity(0);
    auto connection = std::make_shared<QMetaObject::Connection>();
    // frameSwapped comes from the render thread: queued, it runs here on the GUI thread.
    *connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window, connection] {
        QObject::disconnect(*connection);
#ifndef Q_OS_WIN // Windows knows the frame from the start
        fitOuterGeometry(window);
#endif
        window.setOpacity(1);
    }, Qt::QueuedConnection);
    window.show();
    // The till is worked from the keyboard: the window takes the focus when it opens. Where
    // nothing hands it over (an X session without a window manager, as kiosk tills run) its
    // shortcuts would otherwise stay dead until the first click.
    window.requestActivate();
}

} // namespace HostWindow
