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
