// The tray's list of recent downloads in a window of its own: a frameless popup beside the tray
// icon, or, for a preview, an ordinary window.
import QtQuick
import QtQuick.Window
import Ambrel

Window {
    id: window
    objectName: "recentDownloadsWindow"

    required property QtObject menu
    property bool popup: true

    title: content.words.header
    flags: popup ? (Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint) : Qt.Window
    width: content.implicitWidth
    height: content.implicitHeight
    minimumWidth: width
    maximumWidth: width
    color: Theme.background

    RecentDownloadsMenu {
        id: content
        anchors.fill: parent
        menu: window.menu
    }
}
