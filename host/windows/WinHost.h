#pragma once
// The Windows-only side of the host as plain Win32 calls (no Qt), so that it cross-compiles
// with MinGW and its tests run under Wine. The portable decisions are available everywhere.
#include <cstdint>
#include <optional>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace quivo::win {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

// A rectangle in logical units (96 per inch) in device pixels for a monitor of the given DPI,
// truncated to whole pixels: 144 DPI turns (10, 10) 1280 x 720 into (15, 15) 1920 x 1080.
Rect scaledToDpi(Rect logical, unsigned dpi);

enum class TitleBar { Unchanged, Light, Dark };

// The title bar for a reading of "AppsUseLightTheme": 0 is dark, any other number light, and
// no reading (missing value, other type) leaves the title bar as the system draws it.
TitleBar titleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

#ifdef _WIN32

inline constexpr const wchar_t *kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr const wchar_t *kLightThemeValue = L"AppsUseLightTheme";

// Output shows in the terminal the program was started from. Without one, a console is
// created only while a debugger is attached. Streams that already lead somewhere (redirected
// to a file or pipe) are left alone.
void attachParentConsole();

// COM as a single-threaded apartment for the lifetime of the object (the run).
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;
    bool initialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};

// A DWORD value of the registry; nothing when the key or value is missing or of another type.
std::optional<std::uint32_t> readDword(HKEY root, const wchar_t *subKey, const wchar_t *name);

// Reads the user's app theme (from the given key, the user's personalisation by default) and
// switches the window's immersive dark-mode attribute to match. Returns what it decided.
TitleBar applyTitleBarTheme(HWND window, HKEY root = HKEY_CURRENT_USER, const wchar_t *subKey = kPersonalizeKey);

// Messages after which the title bar must follow the theme again: the colorisation change,
// and the settings broadcast that switching between light and dark app mode sends.
bool isThemeChangeMessage(UINT message, WPARAM wParam, LPARAM lParam);

// The effective DPI of the monitor nearest to a point given in device pixels (96 when unknown).
unsigned dpiOfMonitorNearest(POINT point);

// Places a window at a logical rectangle (outer edge) scaled by the DPI of the monitor nearest
// its origin, without activating it or changing its z-order. Returns the pixel rectangle used.
Rect placeWindow(HWND window, Rect logical);

#endif

} // namespace quivo::win
