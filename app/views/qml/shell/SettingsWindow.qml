// The settings window: one instance, opened from the File menu (Ctrl+,) and the tray's list;
// fixed at the form's size.
import QtQuick
import QtQuick.Window
import Ambrel

Window {
    id: window
    objectName: "settingsWindow"

    title: qsTr("Settings — Ambrel")
    width: view.implicitWidth
    height: view.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Theme.background
    // Opened again, the update section shows the last check anew.
    onVisibleChanged: if (visible && Shell.updates !== null) Shell.updates.refresh()

    // Escape and Ctrl+W close it, as any such window of the desktop. Escape is a key of the
    // window's content rather than a shortcut, so an open question takes it first.
    Shortcut {
        sequence: "Ctrl+W"
        onActivated: window.close()
    }

    Item {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: window.close()

        SettingsView {
            id: view
            anchors.fill: parent
        }
    }
}
