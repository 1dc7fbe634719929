// The downloads screen: how many files came from how many sources, a tile per source (every
// website together as the last tile) with its count, size and newest date, or an empty state
// when nothing downloaded is indexed, and a shelf of the newest downloads. Everything shown
// comes from the model (DownloadsScreenModel and its files); a click navigates, selects or opens.
import QtQuick
import QtQuick.Controls
import Ambrel

FocusScope {
    id: screen
    objectName: "DownloadsView"

    // Held as a plain object: the tile grid reads it untyped.
    readonly property QtObject downloadsModel: DownloadsScreenModel {
        id: downloads
        model: AppModel
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 56
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 28
            y: 28
            width: scroll.width - 56
            spacing: 28

            Column {
                spacing: 4

                Text {
                    objectName: "downloadsTitle"
                    text: downloads.title
                    color: Theme.primary
                    font: Theme.font("largeTitle", Font.Bold)
                }
                Text {
                    objectName: "downloadsHeader"
                    text: downloads.headerText
                    color: Theme.secondary
                    font: Theme.font("body")
                }
            }

            Column {
                objectName: "downloadsEmpty"
                visible: downloads.empty
                width: column.width
                topPadding: 40
                bottomPadding: 40
                spacing: 8

                SymbolIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 44
                    height: 44
                    symbol: downloads.emptyState.symbol
                    color: Theme.secondary
                }
                Text {
                    objectName: "downloadsEmptyTitle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: downloads.emptyState.title
                    color: Theme.primary
                    font: Theme.font("title2", Font.Bold)
                }
                Text {
                    objectName: "downloadsEmptyDescription"
                    width: Math.min(parent.width, 420)
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: downloads.emptyState.description
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: Theme.secondary
                    font: Theme.font("body")
                }
            }

            TileGrid {
                id: sourceGrid
                objectName: "sourceGrid"
                visible: !downloads.empty
                width: column.width
                screenModel: screen.downloadsModel
                minimum: 200
                maximum: 320
                model: downloads.tiles
                delegate: SourceTile {
                    required property int index
                    required property var modelData
                    implicitWidth: sourceGrid.tileWidth
                    title: modelData.title
                    symbol: modelData.symbol
                    tint: modelData.tint
                    detail: modelData.detail
                    caption: modelData.caption
                    onClicked: downloads.openTile(index)
                }
            }

            ShelfRow {
                objectName: "downloadedShelf"
                width: column.width
                title: downloads.shelfTitle
                showAllTitle: downloads.showAllTitle
                files: AppModel.files
                onShowAll: downloads.showAll()
            }
        }
    }
}
