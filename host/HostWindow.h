#pragma once
#include <QRect>

class QQuickWindow;

// The main window: "QUIVO", its outer edge (frame included) at (10, 10) and 1280 × 720 logical
// pixels, and nothing on screen until the application has drawn its first frame.
namespace HostWindow {

inline constexpr QRect outerGeometry{10, 10, 1280, 720};

// Small pictures (icons, product pictures) share one texture, which Qt sizes after the window:
// 2048 × 1024 pixels (8 MB) for ours, 2048 × 2048 on a full-HD screen, when they fill a small part
// of it. It is kept at 1024 × 512 unless the environment sets QSG_ATLAS_WIDTH/HEIGHT; a picture
// that does not fit gets a texture of its own. Call before the window first draws.
void limitTextureAtlas();
// Title and geometry; call before the application logic fills the window.
void prepare(QQuickWindow &window);
// Shows the window transparent and makes it opaque once its first frame is drawn (a window
// that is not shown draws nothing, so "hidden" is transparency), fitting the frame again then:
// some window managers only tell the frame's size once the window is mapped.
void showWhenDrawn(QQuickWindow &window);

} // namespace HostWindow
