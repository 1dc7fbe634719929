// The home screen: the library's totals, a tile per browsable category, the clean-up banner
// while a clean-up report finds something to free, and the shelves of recent, downloaded and
// screenshot files. Everything shown comes from the model (HomeScreenModel and the home lists);
// a click navigates, selects or opens.
import QtQuick
import QtQuick.Controls
import Ambrel

FocusScope {
    id: screen
    objectName: "HomeView"

    // Held as a plain object: the tile grid reads it untyped.
    readonly property QtObject homeModel: HomeScreenModel {
        id: home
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
            spacing: 30

            Column {
                spacing: 4

                Text {
                    objectName: "homeTitle"
                    text: home.title
                    color: Theme.primary
                    font: Theme.font("largeTitle", Font.Bold)
                }
                Text {
                    objectName: "homeTotals"
                    text: home.totalsText
                    color: Theme.secondary
                    font: Theme.font("body")
                }
            }

            TileGrid {
                id: categoryGrid
                objectName: "categoryGrid"
                width: column.width
                screenModel: screen.homeModel
                minimum: 180
                maximum: 320
                model: home.tiles
                delegate: ShelfTile {
                    required property int index
                    required property var modelData
                    objectName: "categoryTile"
                    implicitWidth: categoryGrid.tileWidth
                    title: modelData.title
                    symbol: modelData.symbol
                    tint: modelData.tint
                    detail: modelData.detail
                    onClicked: home.openTile(index)
                }
            }

            CleanupBanner {
                width: column.width
                visible: home.showsBanner
                content: home.banner
                chips: home.chips
                onReview: home.review()
                onOpenChip: (index) => home.openChip(index)
            }

            Repeater {
                model: home.shelves
                delegate: ShelfRow {
                    required property int index
                    required property var modelData
                    objectName: ["recentShelf", "downloadedShelf", "screenshotShelf"][index]
                    width: column.width
                    title: modelData.title
                    showAllTitle: home.showAllTitle
                    files: [AppModel.homeRecents, AppModel.homeDownloads,
                            AppModel.homeScreenshots][index]
                    onShowAll: home.showAll(index)
                }
            }
        }
    }
}
