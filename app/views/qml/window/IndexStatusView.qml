// The index's one-line status under the sidebar: scanning with its count, not started yet,
// reading text (or waiting to spare the battery) with the files left, or the library's size.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Item {
    id: status

    required property var window
    readonly property var line: window.statusLine

    implicitHeight: 20 + 20

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 8

        // A small spinning ring of dots. The controls' busy indicator runs its animation on the
        // render thread, which left the window on its first frame when indexing started at
        // launch; this one is animated on the interface thread.
        Item {
            id: spinner
            objectName: "statusProgress"
            visible: status.line.indicator === "progress"
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14

            Repeater {
                model: 8
                delegate: Rectangle {
                    required property int index
                    width: 3
                    height: 3
                    radius: 1.5
                    color: Theme.secondary
                    opacity: 0.2 + 0.8 * index / 7
                    x: 5.5 + 5.5 * Math.cos(index * Math.PI / 4)
                    y: 5.5 + 5.5 * Math.sin(index * Math.PI / 4)
                }
            }

            NumberAnimation on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: spinner.visible
            }
        }
        SymbolIcon {
            objectName: "statusSymbol"
            visible: status.line.indicator !== "progress"
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            symbol: status.line.symbol
            color: status.line.indicator === "done" ? Theme.tint("green") : Theme.secondary
        }
        Text {
            objectName: "statusText"
            Layout.fillWidth: true
            text: status.line.text
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Theme.secondary
            font: Theme.font("caption")

            HoverHandler {
                id: hover
            }
            ToolTip.visible: hover.hovered && status.line.help.length > 0
            ToolTip.delay: 600
            ToolTip.text: status.line.help
        }
    }
}
