// The application's entry, called by the host with its window and native services.
#include "AppEntry.h"
#include "AppState.h"
#include <QCoreApplication>

namespace {
std::unique_ptr<AppRuntime> g_runtime;
}

extern "C" Q_DECL_EXPORT void quivo_app_prepare()
{
    prepareToolkit();
}

extern "C" Q_DECL_EXPORT int quivo_app_main(QuivoHostContext *context)
{
    if (!context || !context->window)
        return 1;
    AppStartOptions options;
    options.window = context->window;
    options.services = context->services;
    options.arguments = context->arguments;
    g_runtime = startApplication(std::move(options));
    if (!g_runtime)
        return 1;
    // Released before the window and the host's services go away.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { g_runtime.reset(); });
    return 0;
}
