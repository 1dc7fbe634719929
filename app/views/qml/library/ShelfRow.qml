// A titled shelf of files: the title with a "Show All" link, and the files side by side in a
// row that scrolls sideways, built as they scroll into view. Shows nothing, and takes no room,
// while the list is empty.
//   ShelfRow { title: "Recent"; files: AppModel.homeRecents; onShowAll: ... }
import QtQuick
import Ambrel

Column {
    id: shelf
    objectName: "shelfRow"

    property string title
    property string showAllTitle
    property var files
    readonly property int count: cards.count

    signal showAll()

    visible: count > 0
    spacing: 12

    Item {
        width: shelf.width
        height: Math.max(titleText.implicitHeight, link.implicitHeight)

        Text {
            id: titleText
            objectName: "shelfTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: shelf.title
            color: Theme.primary
            font: Theme.font("title3", Font.DemiBold)
        }
        LinkButton {
            id: link
            objectName: "shelfShowAll"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: shelf.showAllTitle
            onClicked: shelf.showAll()
        }
    }

    FontMetrics {
        id: nameMetrics
        font: Theme.font("callout", Font.Medium)
    }
    FontMetrics {
        id: sizeMetrics
        font: Theme.font("caption")
    }

    ListView {
        id: cards
        objectName: "shelfCards"
        width: shelf.width
        // A card's height (ShelfCard), with 2 points above and below.
        height: Math.round(128 * 0.8) + 8 + Math.ceil(nameMetrics.height) + 2
                + Math.ceil(sizeMetrics.height) + 4
        topMargin: 2
        orientation: ListView.Horizontal
        spacing: 14
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: shelf.files
        delegate: ShelfCard {
            files: shelf.files
        }
    }
}
