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

    SettingsView {
        id: view
        anchors.fill: parent
    }
}
