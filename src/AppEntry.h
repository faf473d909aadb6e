#pragma once
// The contract between the host program and the application logic in data/app.so.
#include "core/platform/Platform.h"
#include <QByteArrayList>

class QQuickView;

struct QuivoHostContext {
    QQuickView *window = nullptr;   // created by the host, shown once the logic has set it up
    QByteArrayList arguments;       // command line without the program name, UTF-8
    NativeServices *services = nullptr;
};

// Sets up the application inside the host's window. 0 on success.
using QuivoAppMain = int (*)(QuivoHostContext *context);
#define QUIVO_APP_MAIN_SYMBOL "quivo_app_main"

// Optional: work that needs no window and is safe off the GUI thread (reading the typefaces).
// The host calls it on its loading thread, right after loading data/app.so and while it makes
// the window, so the two overlap; quivo_app_main does it then if it was not done.
using QuivoAppPrepare = void (*)();
#define QUIVO_APP_PREPARE_SYMBOL "quivo_app_prepare"
