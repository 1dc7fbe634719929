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
    // The list's rows, counted from the list model itself so that a hidden shelf shows as soon
    // as rows arrive.
    property int count: 0

    signal showAll()

    // The file context menu of a card, made on the first right click: a menu is costly to make
    // and most shelves never show one.
    function showMenu(path, card, x, y) {
        menuLoader.active = true
        menuLoader.item.show([path], path, path, card, x, y)
    }

    function recount() {
        count = files ? files.rowCount() : 0
    }

    onFilesChanged: recount()
    Component.onCompleted: recount()
    visible: count > 0

    Connections {
        target: shelf.files
        ignoreUnknownSignals: true
        function onRowsInserted() { shelf.recount() }
        function onRowsRemoved() { shelf.recount() }
        function onModelReset() { shelf.recount() }
    }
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
        // Here rather than in the column, where it would take a place and its spacing.
        Loader {
            id: menuLoader
            active: false
            sourceComponent: FileContextMenu {
                objectName: "shelfContextMenu"
            }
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
            id: shelfCard
            files: shelf.files
            onMenuRequested: (x, y) => shelf.showMenu(shelfCard.path, shelfCard, x, y)
        }
    }
}
