// quivo: opens the main window, loads the application logic from data/app.so beside the
// program, registers the native services and runs the event loop.
#include "AppEntry.h"
#include "DesktopServices.h"
#include "HostWindow.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QQuickView>
#include <cstdio>
#include <future>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifdef Q_OS_WIN
#include "windows/PinnedInstallerRunner.h"
#include "windows/WindowsRawSpooler.h"
#include "windows/WinHost.h"
#endif

int main(int argc, char *argv[])
{
#if defined(__GLIBC__)
    // glibc gives threads that allocate heaps of their own, up to eight per core, and each keeps
    // what was freed in it apart from the others. One window needs two: the GUI thread's, and
    // one for the render thread and the graphics driver's workers.
    mallopt(M_ARENA_MAX, 2);
#endif
#ifdef Q_OS_WIN
    // Before Qt decides, on its first message, whether a console takes its log.
    quivo::win::attachParentConsole();
    const quivo::win::ComApartment com; // outlives the application object
#endif
    QApplication::setOrganizationName(QStringLiteral("Quivo"));
    QApplication::setApplicationName(QStringLiteral("Quivo"));
#ifdef Q_OS_WIN
    // Qt 6.4 changes the application palette with the user's light/dark setting only when
    // asked to; the system theme mode follows that palette.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:darkmode=2");
#endif
    QApplication app(argc, argv);

    QuivoHostContext context;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i)
        context.arguments << args[i].toUtf8();

    // The logic loads, and reads what it can without the window, on a second thread while this
    // one makes the window: both take a while, and neither needs the other.
    const QString logicPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so"));
    QLibrary logic(logicPath);
    std::future<bool> loading = std::async(std::launch::async, [&logic] {
        if (!logic.load())
            return false;
        if (auto prepare = reinterpret_cast<QuivoAppPrepare>(logic.resolve(QUIVO_APP_PREPARE_SYMBOL)))
            prepare();
        return true;
    });

    HostWindow::limitTextureAtlas();
    QQuickView window;
    HostWindow::prepare(window); // logical units; Qt scales for the screen

    if (!loading.get()) {
        std::fprintf(stderr, "quivo: cannot load the application logic %s: %s\n", qPrintable(logicPath),
                     qPrintable(logic.errorString()));
        return 1;
    }
    auto entry = reinterpret_cast<QuivoAppMain>(logic.resolve(QUIVO_APP_MAIN_SYMBOL));
    if (!entry) {
        std::fprintf(stderr, "quivo: %s has no entry point %s\n", qPrintable(logicPath), QUIVO_APP_MAIN_SYMBOL);
        return 1;
    }
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    context.window = &window;

    DesktopServices services(&window);
    context.services = &services.registry;
#ifdef Q_OS_WIN
    quivo::win::WindowsInstallerSystem installerSystem;
    PinnedInstallerRunner installer(installerSystem, QUIVO_INSTALLER_PUBLISHER);
    services.registry.installer = &installer;
    WindowsRawSpooler spooler; // receipts to a thermal printer by its Windows name
    services.registry.rawSpooler = &spooler;
#endif

    if (entry(&context) != 0) {
        std::fprintf(stderr, "quivo: the application could not create its window\n");
        return 1;
    }
    HostWindow::showWhenDrawn(window);
    // For the start-up timing tool (bench/startup_ratio): report the first frame and quit.
    if (qEnvironmentVariableIsSet("QUIVO_EXIT_AFTER_FIRST_FRAME")) {
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &app,
            [] {
                std::printf("first-frame\n");
                std::fflush(stdout);
                QCoreApplication::quit();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    return app.exec();
}
