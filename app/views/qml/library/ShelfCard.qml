// One file on a shelf: its thumbnail (128 wide, 0.8 as high) with its name and size under it,
// ringed in the accent colour while selected. A click selects the file alone, whatever keys
// are held; a double click opens it; a right click asks for the file's context menu, which
// acts on this file alone and leaves the selection; dragging it out hands the file's URL to
// the drop target. Made by ShelfRow over one of the model's file lists.
import QtQuick
import Ambrel

Item {
    id: card
    objectName: "shelfCard"

    required property int index
    required property string name
    required property string path
    required property string url
    required property real modifiedAt
    required property var contentType
    required property string category
    required property bool isScreenshot
    required property var size
    required property bool selected
    property var files
    readonly property real side: 128

    // (x, y) in the card's coordinates.
    signal menuRequested(real x, real y)

    width: side
    height: frame.height + 8 + nameText.height + 2 + sizeText.height

    Accessible.role: Accessible.ListItem
    Accessible.name: name
    Accessible.selected: selected

    Rectangle {
        id: frame
        objectName: "shelfCardFrame"
        width: card.side
        height: Math.round(card.side * 0.8)
        radius: 10
        color: Theme.withOpacity(Theme.primary, 0.04)
        border.width: card.selected ? 3 : 0
        border.color: Theme.accent

        ThumbnailView {
            anchors.fill: parent
            anchors.margins: card.selected ? 4 : 0
            url: card.url
            modifiedAt: card.modifiedAt
            contentType: card.contentType
            category: card.category
            isScreenshot: card.isScreenshot
        }
    }

    Text {
        id: nameText
        objectName: "shelfCardName"
        anchors.top: frame.bottom
        anchors.topMargin: 8
        width: card.side
        text: FileDisplay.oneLine(card.name)
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideMiddle
        maximumLineCount: 1
        color: Theme.primary
        font: Theme.font("callout", Font.Medium)
    }

    Text {
        id: sizeText
        anchors.top: nameText.bottom
        anchors.topMargin: 2
        width: card.side
        text: FileDisplay.sizeText(card.size, card.category)
        horizontalAlignment: Text.AlignHCenter
        color: Theme.secondary
        font: Theme.font("caption")
    }

    Item {
        id: dragged
        Drag.active: pointer.drag.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction
        Drag.mimeData: ({"text/uri-list": card.url})
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        drag.target: dragged
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: (mouse) => {
            if (mouse.button === Qt.RightButton)
                card.menuRequested(mouse.x, mouse.y)
            else
                card.files.select([card.index])
        }
        onDoubleClicked: FileActions.openFiles([card.path])
    }
}
