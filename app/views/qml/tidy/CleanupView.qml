// The clean-up overview: how much the clean-up proposals and the extra identical copies would
// free, and one tile per clean-up card plus the duplicates tile; a tile opens its review list or
// the duplicates screen. Asks for both analyses (unforced) each time it comes on screen.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

FocusScope {
    id: screen
    objectName: "CleanupView"

    CleanupOverviewModel {
        id: overview
        objectName: "cleanupOverviewModel"
        model: AppModel
    }

    Component.onCompleted: overview.appeared()

    Rectangle {
        anchors.fill: parent
        color: Theme.contentBackground
    }

    Flickable {
        id: page
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 56
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            x: 28
            y: 28
            width: page.width - 56
            spacing: 24

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "screenTitle"
                    text: qsTr("Clean Up")
                    color: Theme.primary
                    font: Theme.font("largeTitle", Font.Bold)
                }
                Text {
                    objectName: "savingsLine"
                    text: overview.savings
                    color: Theme.secondary
                    font: Theme.font("title3")
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    SymbolIcon {
                        symbol: "arrow.uturn.backward.circle"
                        color: Theme.secondary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Nothing is deleted outright. Files go to the Trash, so you can always put them back.")
                        wrapMode: Text.WordWrap
                        color: Theme.secondary
                        font: Theme.font("callout")
                    }
                }
            }

            TidyNotice {
                objectName: "indexingNotice"
                Layout.fillWidth: true
                Layout.topMargin: 40
                visible: overview.content === "indexing"
                text: qsTr("Ambrel is still indexing. Clean Up starts when it is done.")
            }
            TidyNotice {
                objectName: "lookingNotice"
                Layout.fillWidth: true
                Layout.topMargin: 40
                visible: overview.content === "looking"
                text: qsTr("Looking for files you may not need…")
            }
            TidyEmptyState {
                objectName: "allTidy"
                Layout.fillWidth: true
                Layout.topMargin: 40
                visible: overview.content === "allTidy"
                title: qsTr("All tidy")
                symbol: "sparkles"
                description: qsTr("Nothing to clean up right now.")
            }

            // Adaptive columns of 260 to 400 points, 16 apart, from the left edge like the rest
            // of the screen (a lone tile too).
            Grid {
                id: grid
                objectName: "tileGrid"
                readonly property int columnCount: Math.max(1, Math.floor((column.width + 16) / (260 + 16)))
                readonly property real tileWidth: Math.min(400, (column.width - 16 * (columnCount - 1)) / columnCount)
                Layout.alignment: Qt.AlignLeft
                visible: overview.content === "tiles"
                columns: columnCount
                spacing: 16

                Repeater {
                    model: overview.content === "tiles" ? overview.tiles : []
                    delegate: TidyTile {
                        required property var modelData
                        required property int index
                        objectName: modelData.kind === "duplicates" ? "duplicatesTile" : "tidyTile." + modelData.kind
                        width: grid.tileWidth
                        title: modelData.title
                        symbol: modelData.symbol
                        tint: modelData.tint
                        detail: modelData.detail
                        hasBytes: modelData.hasBytes
                        bytesText: modelData.bytesText
                        countText: modelData.countText
                        files: modelData.files
                        onActivated: overview.openTile(index)
                    }
                }
            }
        }
    }
}
