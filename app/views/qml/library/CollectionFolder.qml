// One collection as a folder tile tinted with its colour: the title, a rule, the sample
// thumbnails and, on the right, the file count over the size. The folder is one button that
// takes clicks only inside its outline; its tooltip names the collection.
import QtQuick
import QtQuick.Controls
import Ambrel

Item {
    id: folder
    objectName: "collectionFolder"

    // A row of CollectionsSectionModel.folders (a CollectionFolder)
    required property var item
    required property QtObject shapes
    // The pointer is over the folder's outline (not merely its box).
    readonly property bool hovered: pointer.containsMouse
                                    && pointer.inside(pointer.mouseX, pointer.mouseY)

    // The title's face: the first installed rounded face (or a desktop's own sans), else the
    // interface font; never whatever a missing family falls back to.
    readonly property string titleFamily: {
        const installed = Qt.fontFamilies()
        for (const family of ["Nunito", "Varela Round", "M PLUS Rounded 1c", "Comfortaa",
                              "Quicksand", "Cantarell", "Ubuntu"]) {
            if (installed.indexOf(family) >= 0)
                return family
        }
        return Theme.font("body").family
    }

    signal clicked()

    implicitWidth: 260
    implicitHeight: label.implicitHeight + 43 + 14

    Accessible.role: Accessible.Button
    Accessible.name: item.accessibleName
    Accessible.onPressAction: folder.clicked()

    FolderBackground {
        anchors.fill: parent
        shapes: folder.shapes
        tint: {
            // Theme.tint follows the look; read again when it changes.
            void (Theme.minimal, Theme.dark)
            return Theme.tint(folder.item.tint)
        }
        hovered: folder.hovered
    }

    Column {
        id: label
        x: 18
        y: 43
        width: folder.width - 36
        spacing: 0
        Accessible.ignored: true

        Text {
            objectName: "folderTitle"
            width: parent.width
            text: folder.item.title
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.primary
            font.family: folder.titleFamily
            font.pixelSize: 14
            font.weight: Font.Medium
        }

        Item {
            width: parent.width
            height: 25
            Rectangle {
                y: 12
                width: parent.width
                height: 1
                color: Theme.withOpacity(Theme.primary, 0.09)
            }
        }

        Item {
            width: parent.width
            height: Math.max(stack.height, totals.implicitHeight)

            ThumbnailStack {
                id: stack
                objectName: "folderSamples"
                anchors.verticalCenter: parent.verticalCenter
                files: folder.item.samples
                moreText: folder.item.moreText
                side: 26
            }

            Column {
                id: totals
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(Math.max(countText.implicitWidth, sizeText.implicitWidth),
                                parent.width - stack.width - 4)
                spacing: 1

                Text {
                    id: countText
                    objectName: "folderCount"
                    width: parent.width
                    text: folder.item.countText
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    color: Theme.primary
                    font: Theme.font("callout", Font.DemiBold)
                }
                Text {
                    id: sizeText
                    objectName: "folderSize"
                    width: parent.width
                    text: folder.item.sizeText
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    color: Theme.secondary
                    font: Theme.font("caption")
                }
            }
        }
    }

    MouseArea {
        id: pointer
        objectName: "folderButton"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: folder.hovered ? Qt.PointingHandCursor : Qt.ArrowCursor

        function inside(x, y) {
            return folder.shapes.folderContains(folder.width, folder.height, x, y)
        }

        onPressed: (mouse) => mouse.accepted = inside(mouse.x, mouse.y)
        onClicked: folder.clicked()
    }

    ToolTip.visible: folder.hovered
    ToolTip.delay: 800
    ToolTip.text: folder.item.help
}
