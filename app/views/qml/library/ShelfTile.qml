// One screen tile (a category on the home screen, a download source on the downloads screen): a
// symbol on a tinted square, a title and a count-and-size line (and a caption when given) on a
// rounded background of the tint, stronger while the pointer is over it. The whole tile is one
// button, reached with Tab and pressed with Return (the focus ring shows); under the
// minimal look the Theme draws every tint grey.
import QtQuick
import Ambrel

Rectangle {
    id: tile
    objectName: "shelfTile"

    property string title
    property string symbol
    property string tint
    property string detail
    property string caption
    readonly property bool hovered: pointer.containsMouse
    readonly property color tintColor: {
        // Theme.tint follows the look; naming the look here reads the tint again when it changes.
        void (Theme.minimal, Theme.dark)
        return Theme.tint(tint)
    }

    signal clicked()

    implicitWidth: 240
    implicitHeight: Math.max(44, texts.implicitHeight) + 28
    radius: 16
    color: Theme.withOpacity(tintColor, hovered ? 0.12 : 0.06)
    Accessible.role: Accessible.Button
    Accessible.name: title + ", " + detail
    Accessible.onPressAction: tile.clicked()

    Rectangle {
        id: square
        objectName: "tileSymbol"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 11
        color: Theme.withOpacity(tile.tintColor, 0.15)

        SymbolIcon {
            anchors.centerIn: parent
            width: 22
            height: 22
            symbol: tile.symbol
            color: tile.tintColor
        }
    }

    Column {
        id: texts
        anchors.left: square.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            objectName: "tileTitle"
            width: parent.width
            text: tile.title
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.primary
            font: Theme.font("headline")
        }
        Text {
            objectName: "tileDetail"
            width: parent.width
            text: tile.detail
            elide: Text.ElideRight
            color: Theme.secondary
            font: Theme.font("subheadline")
        }
        Text {
            objectName: "tileCaption"
            width: parent.width
            visible: tile.caption.length > 0
            text: tile.caption
            elide: Text.ElideRight
            color: Theme.tertiary
            font: Theme.font("caption")
        }
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.clicked()
    }

    activeFocusOnTab: true
    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()
    FocusRing {
        shown: tile.activeFocus
        radius: tile.radius + 3
    }
}
