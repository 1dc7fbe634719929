// The painted body of a collection folder: the folder outline filled with the tint (stronger
// while hovered and in the dark scheme), and over it, 27 points down, the pocket — a rounded
// panel, light in the light scheme and dark in the dark one, with a faint rim.
import QtQuick
import Ambrel

Item {
    id: background

    // CollectionsSectionModel: the outline and the fill's strength.
    required property QtObject shapes
    property color tint
    property bool hovered: false
    readonly property real fillOpacity: shapes.folderFillOpacity(Theme.dark, hovered)

    Canvas {
        id: folder
        objectName: "folderShape"
        anchors.fill: parent
        readonly property string outline: background.shapes.folderPath(width, height)
        readonly property color fill: Theme.withOpacity(background.tint, background.fillOpacity)

        onOutlineChanged: requestPaint()
        onFillChanged: requestPaint()
        onPaint: {
            const context = getContext("2d")
            context.reset()
            context.path = outline
            context.fillStyle = fill
            context.fill()
        }
    }

    Rectangle {
        objectName: "folderPocket"
        anchors.fill: parent
        anchors.topMargin: 27
        radius: 15
        color: Theme.dark ? Qt.rgba(0, 0, 0, 0.22) : Qt.rgba(1, 1, 1, 0.5)
        border.width: 1
        border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.8)
    }
}
