// The tray's list of recent downloads in a window of its own: a frameless popup beside the tray
// icon, as tall as the list; or, for a preview, an ordinary window of a fixed 360 × 520 that can
// only be closed, the list scrolling in it when it is taller.
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Ambrel

Window {
    id: window
    objectName: "recentDownloadsWindow"

    required property QtObject menu
    property bool popup: true

    title: popup ? content.words.header : qsTr("Menu bar preview")
    flags: popup ? (Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint)
                 : (Qt.Window | Qt.CustomizeWindowHint | Qt.WindowTitleHint
                    | Qt.WindowCloseButtonHint)
    width: content.implicitWidth
    height: popup ? content.implicitHeight : 520
    minimumWidth: width
    maximumWidth: width
    minimumHeight: popup ? 0 : height
    maximumHeight: popup ? 16777215 : height
    color: Theme.background

    Flickable {
        id: scroller
        objectName: "recentDownloadsScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        RecentDownloadsMenu {
            id: content
            height: Math.max(implicitHeight, scroller.height)
            menu: window.menu
        }
    }
}
