#pragma once
#include <QRect>

class QQuickWindow;

// The main window: "QUIVO", its outer edge (frame included) at (10, 10) and 1280 × 720 logical
// pixels, and nothing on screen until the application has drawn its first frame.
namespace HostWindow {

inline constexpr QRect outerGeometry{10, 10, 1280, 720};

// Title and geometry; call before the application logic fills the window.
void prepare(QQuickWindow &window);
// Shows the window transparent and makes it opaque once its first frame is drawn (a window
// that is not shown draws nothing, so "hidden" is transparency), fitting the frame again then:
// some window managers only tell the frame's size once the window is mapped.
void showWhenDrawn(QQuickWindow &window);

} // namespace HostWindow
