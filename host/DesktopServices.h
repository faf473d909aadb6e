#pragma once
#include "core/platform/Platform.h"
#include <memory>

class QWindow;

// The desktop implementations of the native services, registered in the order the
// application expects them: connectivity, browser sign-in, file selection, analytics core,
// URL launcher, bring-window-to-front.
class DesktopServices {
public:
    explicit DesktopServices(QWindow *window);
    ~DesktopServices();
    NativeServices registry;
private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
