// The keyboard-shortcuts window: one instance, opened from the Help menu (Ctrl+/), as large as
// its card.
import QtQuick
import QtQuick.Window
import Ambrel

Window {
    id: window
    objectName: "shortcutsWindow"

    title: qsTr("Keyboard Shortcuts")
    width: card.implicitWidth
    height: card.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Theme.background

    // Escape and Ctrl+W close it, as any such window of the desktop.
    Shortcut {
        sequence: "Ctrl+W"
        onActivated: window.close()
    }

    Item {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: window.close()

        ShortcutsView {
            id: card
            anchors.fill: parent
            hotKey: Shell.hotKey
        }
    }
}
