// The host's main window: nothing on screen before the first frame, and 1280 × 720 at (10, 10)
// measured on the outside of the frame.
#include "HostWindow.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

class HostWindowTest : public QObject {
    Q_OBJECT
private slots:
    void transparentUntilFirstFrame()
    {
        QQuickWindow window;
        HostWindow::prepare(window);
        QCOMPARE(window.title(), QStringLiteral("QUIVO"));
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        HostWindow::showWhenDrawn(window);
        QVERIFY(window.isVisible());
        // Shown, yet nothing of it can be seen until a frame is there.
        QCOMPARE(window.opacity(), 0.0);
        QTRY_COMPARE(window.opacity(), 1.0);
        QVERIFY(frames.count() >= 1);
    }

    void outerGeometryIncludesTheFrame()
    {
        QQuickWindow window;
        HostWindow::prepare(window);
        HostWindow::showWhenDrawn(window);
        QTRY_COMPARE(window.opacity(), 1.0);
        const QMargins frame = window.frameMargins();
        QVERIFY2(!frame.isNull(), "this platform draws a frame around windows");
        QCOMPARE(window.frameGeometry(), HostWindow::outerGeometry);
        QCOMPARE(window.size(), HostWindow::outerGeometry.size().shrunkBy(frame));
    }
};

QTEST_MAIN(HostWindowTest)
#include "tst_hostwindow.moc"
