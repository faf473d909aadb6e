import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quivo

// A dialog a C++ flow waits for: the theme of the app (popups do not inherit it from the
// page), and one answer to the host, whichever way it closes (Escape or closing is null).
Dialog {
    id: dialog
    required property DialogHost host
    property bool answered: false
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.background: AppTheme.surface
    Material.foreground: AppTheme.textMain

    function answer(result: var) {
        if (answered)
            return
        answered = true
        close()
        host.finish(result)
    }
    // Keyboard work goes on where it was: the item focused before the dialog gets the focus
    // back, unless another dialog has followed.
    property Item focusBefore: null
    onAboutToShow: focusBefore = parent && parent.Window.window ? parent.Window.window.activeFocusItem : null
    onClosed: {
        answer(null)
        if (focusBefore && !host.active)
            focusBefore.forceActiveFocus()
    }
}
