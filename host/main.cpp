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

int main(int argc, char *argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Quivo"));
    QApplication::setApplicationName(QStringLiteral("Quivo"));
    QApplication app(argc, argv);

    QuivoHostContext context;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i)
        context.arguments << args[i].toUtf8();

    const QString logicPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so"));
    QLibrary logic(logicPath);
    if (!logic.load()) {
        std::fprintf(stderr, "quivo: cannot load the application logic %s: %s\n", qPrintable(logicPath),
                     qPrintable(logic.errorString()));
        return 1;
    }
    auto entry = reinterpret_cast<QuivoAppMain>(logic.resolve(QUIVO_APP_MAIN_SYMBOL));
    if (!entry) {
        std::fprintf(stderr, "quivo: %s has no entry point %s\n", qPrintable(logicPath), QUIVO_APP_MAIN_SYMBOL);
        return 1;
    }

    QQuickView window;
    HostWindow::prepare(window); // logical units; Qt scales for the screen
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    context.window = &window;

    DesktopServices services(&window);
    context.services = &services.registry;

    if (entry(&context) != 0) {
        std::fprintf(stderr, "quivo: the application could not create its window\n");
        return 1;
    }
    HostWindow::showWhenDrawn(window);
    return app.exec();
}
