/*
 * Carries out the host's direct Windows calls: console output, COM set-up, a registry read, the
 * title bar theme and window placement. The two functions outside the Windows block only compute;
 * the theme and placement calls read their input from the system, pass it through these and apply
 * the result.
 */
#include "WinHost.h"

#ifdef _WIN32
#include <dwmapi.h>
#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <shellscalingapi.h>
#include <cstdio>
#include <cwchar>
#include <iostream>
#endif

namespace quivo::win {

Rect scaledToDpi(Rect logical, unsigned dpi)
{
    // Widened before multiplying, so a large coordinate cannot overflow int and a negative one is
    // not turned unsigned by dpi: -10 at 144 DPI gives -1440 / 96 = -15.
    const auto scale = [dpi](int v) { return static_cast<int>(static_cast<long long>(v) * dpi / 96); };
    return {scale(logical.x), scale(logical.y), scale(logical.width), scale(logical.height)};
}

TitleBar titleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return TitleBar::Unchanged;
    return *appsUseLightTheme == 0 ? TitleBar::Dark : TitleBar::Light;
}

#ifdef _WIN32

namespace {
// Windows 10 20H1 and later; older MinGW headers do not name it.
constexpr DWORD kImmersiveDarkMode = 20;

// True when the C stream is connected to a usable OS handle.
bool streamLeadsSomewhere(FILE *stream)
{
    const int fd = _fileno(stream);
    // A stream without a file has a negative descriptor, which must not go on to _get_osfhandle.
    if (fd < 0)
        return false;
    const intptr_t handle = _get_osfhandle(fd);
    return handle != -1 && handle != -2 && handle != 0;
}
} // namespace

void attachParentConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Started from Explorer: nowhere to write, unless someone is debugging.
        if (!IsDebuggerPresent() || !AllocConsole())
            return;
    }
    bool reopened = false;
    if (!streamLeadsSomewhere(stdout) && std::freopen("CONOUT$", "w", stdout))
        reopened = true;
    // Runs after stdout is settled, because stderr borrows stdout's descriptor when the console
    // cannot be opened for it.
    if (!streamLeadsSomewhere(stderr)) {
        if (std::freopen("CONOUT$", "w", stderr))
            reopened = true;
        else if (streamLeadsSomewhere(stdout))
            _dup2(_fileno(stdout), _fileno(stderr));
    }
    if (reopened) {
        // The C++ streams were set up against the old (absent) handles.
        std::ios::sync_with_stdio(true);
        // Output tried earlier may have left error flags set, and a stream with those set drops
        // further writes.
        std::cout.clear();
        std::cerr.clear();
        std::wcout.clear();
        std::wcerr.clear();
    }
}

ComApartment::ComApartment()
{
    // S_FALSE (already a single-threaded apartment here) still needs its CoUninitialize.
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // CoInitializeEx fails when the thread already belongs to another apartment model; that call
    // must not be balanced by CoUninitialize.
    m_initialised = SUCCEEDED(hr);
}

ComApartment::~ComApartment()
{
    if (m_initialised)
        CoUninitialize();
}

std::optional<std::uint32_t> readDword(HKEY root, const wchar_t *subKey, const wchar_t *name)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(root, subKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

TitleBar applyTitleBarTheme(HWND window, HKEY root, const wchar_t *subKey)
{
    const TitleBar bar = titleBarFor(readDword(root, subKey, kLightThemeValue));
    if (bar != TitleBar::Unchanged && window) {
        // The attribute takes a four-byte BOOL, so a one-byte C++ bool would not do.
        const BOOL dark = bar == TitleBar::Dark;
        DwmSetWindowAttribute(window, kImmersiveDarkMode, &dark, sizeof(dark));
    }
    return bar;
}

bool isThemeChangeMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_DWMCOLORIZATIONCOLORCHANGED)
        return true;
    // A settings broadcast may carry no area name, so lParam is tested before it is read as a
    // string.
    if (message == WM_SETTINGCHANGE && lParam) {
        const auto *area = reinterpret_cast<const wchar_t *>(lParam);
        return std::wcscmp(area, L"ImmersiveColorSet") == 0;
    }
    return false;
}

unsigned dpiOfMonitorNearest(POINT point)
{
    UINT dpiX = 96, dpiY = 96;
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    if (!monitor || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0)
        return 96;
    return dpiX;
}

Rect placeWindow(HWND window, Rect logical)
{
    const Rect pixels = scaledToDpi(logical, dpiOfMonitorNearest(POINT{logical.x, logical.y}));
    SetWindowPos(window, nullptr, pixels.x, pixels.y, pixels.width, pixels.height, SWP_NOZORDER | SWP_NOACTIVATE);
    return pixels;
}

#endif

} // namespace quivo::win
