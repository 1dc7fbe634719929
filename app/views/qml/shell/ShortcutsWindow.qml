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

    ShortcutsView {
        id: card
        anchors.fill: parent
        hotKey: Shell.hotKey
    }
}
