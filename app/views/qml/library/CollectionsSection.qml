// The collections of the shown category, under the file browser's header: "Collections" with
// their number, then one folder per collection in columns between 190 and 360 points wide,
// from the leading edge. A folder opens its collection. Takes no room while there are none, or
// while its host says it should not show (the browser showing search results).
import QtQuick
import Ambrel

Column {
    id: section
    objectName: "CollectionsSection"

    // The host shows it: false while the browser shows search results.
    property bool shown: true

    // Whether it shows; for a host that makes it in a Loader of its own.
    readonly property bool wanted: shown && collections.count > 0
    visible: wanted
    spacing: 14

    // Held as a plain object: the grid and the folders read it untyped.
    readonly property QtObject collectionsModel: CollectionsSectionModel {
        id: collections
        model: AppModel
    }

    Row {
        spacing: 10

        Text {
            objectName: "collectionsTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: collections.title
            color: Theme.primary
            font: Theme.font("title2", Font.Medium)
        }
        CountPill {
            objectName: "collectionsCount"
            anchors.verticalCenter: parent.verticalCenter
            count: collections.count
        }
    }

    TileGrid {
        id: folderGrid
        objectName: "collectionGrid"
        width: section.width
        screenModel: section.collectionsModel
        minimum: 190
        maximum: 360
        spacing: 16
        centred: false
        model: collections.folders
        delegate: CollectionFolder {
            required property int index
            required property var modelData
            implicitWidth: folderGrid.tileWidth
            item: modelData
            shapes: section.collectionsModel
            onClicked: collections.open(index)
        }
    }
}
