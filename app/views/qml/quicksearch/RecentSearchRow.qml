// One recent search in the quick-search list: a clock symbol, the search as it was remembered
// (cut at its end when too long), and, while the row is hovered or selected, a button that
// forgets it. A click anywhere else on the row puts the search into the field.
import QtQuick
import QtQuick.Controls
import Ambrel

Rectangle {
    id: row

    property string text
    property bool isSelected: false
    signal fill
    signal remove

    readonly property bool hovered: hover.hovered
    readonly property color foreground: isSelected ? "white" : Theme.primary
    readonly property color secondaryForeground: isSelected ? Theme.withOpacity("white", 0.85)
                                                            : Theme.secondary

    implicitHeight: Math.max(content.implicitHeight, 20) + 8
    radius: 8
    color: isSelected ? Theme.accent : "transparent"

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Recent search: %1").arg(row.text)
    Accessible.selected: row.isSelected
    Accessible.onPressAction: row.fill()

    HoverHandler {
        id: hover
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.fill()
    }

    Row {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Item {
            width: 34
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            SymbolIcon {
                anchors.centerIn: parent
                width: 15
                height: 15
                symbol: "clock.arrow.circlepath"
                color: row.secondaryForeground
            }
        }
        Text {
            objectName: "recentSearchText"
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - 34 - 12 - (removeButton.visible ? 20 + 12 : 0)
            text: row.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.font("body")
            color: row.foreground
        }
        Item {
            id: removeButton
            objectName: "removeRecentSearch"
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            visible: row.hovered || row.isSelected

            SymbolIcon {
                anchors.centerIn: parent
                width: 10
                height: 10
                symbol: "xmark"
                color: row.secondaryForeground
            }
            MouseArea {
                id: removeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: row.remove()
            }
            ToolTip.visible: removeArea.containsMouse
            ToolTip.delay: 800
            ToolTip.text: qsTr("Remove from recent searches")
        }
    }
}
