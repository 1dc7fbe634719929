// The file browser's header: the breadcrumb trail, the big title, the count line and "Save
// Search"; the chips of the search ("Understood as ..."); the category's collections; then the
// sub-heading with the number of files shown and the filter bar (Clear Filters, Date, Size,
// From, Sort), which moves below the sub-heading when the window is too narrow for both on one
// line.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Item {
    id: header

    required property var browser // FileBrowserModel
    property string title
    property var chips: []

    implicitHeight: column.implicitHeight + 20 + 14

    ColumnLayout {
        id: column
        x: 24
        y: 20
        width: header.width - 48
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                spacing: 4

                Row {
                    objectName: "breadcrumbs"
                    visible: header.browser.breadcrumbs.length > 0
                    spacing: 5
                    Repeater {
                        model: header.browser.breadcrumbs
                        delegate: Row {
                            required property var modelData
                            required property int index
                            spacing: 5
                            Text {
                                objectName: modelData.link ? "breadcrumbLink" : "breadcrumbText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.title
                                color: crumbMouse.containsMouse && modelData.link ? Theme.secondary
                                                                                   : Theme.tertiary
                                font: Theme.font("callout")
                                MouseArea {
                                    id: crumbMouse
                                    anchors.fill: parent
                                    enabled: parent.parent.modelData.link
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: header.browser.openBreadcrumb(parent.parent.index)
                                }
                                ToolTip.visible: crumbMouse.containsMouse
                                ToolTip.delay: 800
                                ToolTip.text: qsTr("Go to ") + modelData.title
                            }
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "chevron.right"
                                color: Theme.tertiary
                                width: 9
                                height: 9
                            }
                        }
                    }
                    Text {
                        text: header.title
                        color: Theme.tertiary
                        font: Theme.font("callout")
                    }
                }

                Text {
                    objectName: "screenTitle"
                    Layout.fillWidth: true
                    text: header.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.primary
                    font.pointSize: Theme.font("body").pointSize * 28 / 13
                    font.weight: Font.DemiBold
                }

                Text {
                    objectName: "countLine"
                    text: header.browser.countText
                    color: Theme.secondary
                    font: Theme.font("body")
                }
            }

            Button {
                objectName: "saveSearch"
                visible: header.browser.showsSaveSearch
                Layout.alignment: Qt.AlignBottom
                text: qsTr("Save Search")
                icon.source: "image://symbol/plus.magnifyingglass/" + Theme.primary.toString().substring(1)
                ToolTip.visible: hovered
                ToolTip.delay: 800
                ToolTip.text: qsTr("Keep this search in the sidebar. It always shows what matches right now.")
                onClicked: AppModel.saveCurrentSearch()
            }
        }

        // The chips of the search, or nothing.
        Flickable {
            objectName: "chipsBar"
            visible: header.browser.showsChips
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.preferredHeight: visible ? chipRow.height : 0
            contentWidth: chipRow.width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: chipRow
                spacing: 6
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "sparkle.magnifyingglass"
                        color: Theme.secondary
                        width: 12
                        height: 12
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Understood as")
                        color: Theme.secondary
                        font: Theme.font("caption")
                    }
                }
                Repeater {
                    model: header.chips
                    delegate: Rectangle {
                        id: chip
                        required property string modelData
                        required property int index
                        readonly property color tint: Theme.minimal ? Theme.primary : Theme.accent
                        objectName: "chip"
                        width: chipContent.implicitWidth + 18
                        height: chipContent.implicitHeight + 8
                        radius: height / 2
                        color: Theme.withOpacity(tint, Theme.minimal ? 0.08 : 0.14)
                        Row {
                            id: chipContent
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                objectName: "chipLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData
                                textFormat: Text.PlainText
                                color: chip.tint
                                font: Theme.font("callout")
                            }
                            AbstractButton {
                                objectName: "removeChip"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 12
                                height: 12
                                Accessible.name: qsTr("Remove filter ") + chip.modelData
                                ToolTip.visible: hovered
                                ToolTip.delay: 800
                                ToolTip.text: qsTr("Remove this filter")
                                contentItem: SymbolIcon {
                                    symbol: "xmark"
                                    color: chip.tint
                                    width: 8
                                    height: 8
                                }
                                onClicked: AppModel.removeChip(chip.index)
                            }
                        }
                    }
                }
            }
        }

        // The category's collections, hidden over search results.
        Loader {
            id: collectionsPart
            objectName: "collectionsPart"
            visible: item !== null && item.wanted
            active: false
            Layout.fillWidth: true
            Layout.topMargin: 22
            sourceComponent: collectionsBlock
        }

        // The sub-heading with the filter bar beside it, or below it when both do not fit.
        Loader {
            id: headingPart
            objectName: "headingPart"
            active: false
            Layout.fillWidth: true
            Layout.topMargin: 26
            sourceComponent: headingBlock
        }
    }

    // The collections and the filter bar come an event after the top and one after the other: the
    // whole header made at once, its menus and collections with it, was the longest single event
    // of opening a destination on a busy machine, and the title, trail and count line show the
    // screen as it will be.
    function makeNextPart() {
        if (!collectionsPart.active) {
            collectionsPart.active = true
            Qt.callLater(header.makeNextPart)
            return
        }
        headingPart.active = true
    }
    Component.onCompleted: Qt.callLater(header.makeNextPart)

    Component {
        id: collectionsBlock
        CollectionsSection {
            shown: !AppModel.searching
        }
    }
    Component {
        id: headingBlock
        GridLayout {
            id: heading
            objectName: "filesHeading"
            readonly property bool fits: headingGroup.implicitWidth + 16 + filterBar.implicitWidth
                                         <= column.width
            columns: fits ? 3 : 1
            rowSpacing: 10
            columnSpacing: 10

            Row {
                id: headingGroup
                spacing: 10
                Text {
                    objectName: "headingTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.browser.headingTitle
                    color: Theme.primary
                    font: Theme.font("title2", Font.Medium)
                }
                CountPill {
                    objectName: "shownCount"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: header.browser.showsCounts
                    count: AppModel.shownCount
                }
            }
            Item {
                visible: heading.fits
                Layout.fillWidth: true
                Layout.minimumWidth: 16
                implicitHeight: 1
            }
            Row {
                id: filterBar
                objectName: "filterBar"
                spacing: 8

                Button {
                    objectName: "clearFilters"
                    visible: header.browser.showsClearFilters
                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    text: qsTr("Clear Filters")
                    rightPadding: 4
                    leftPadding: 0
                    ToolTip.visible: hovered
                    ToolTip.delay: 800
                    ToolTip.text: qsTr("Show the whole list again")
                    contentItem: Text {
                        text: parent.text
                        color: Theme.accent
                        font: Theme.font("callout")
                    }
                    background: Item {}
                    onClicked: header.browser.clearListFilters()
                }
                PillMenu {
                    objectName: "dateMenu"
                    text: header.browser.dateLabel
                    symbol: "calendar"
                    active: header.browser.dateActive
                    items: header.browser.dateChoices
                    current: AppModel.listDateFilter
                    help: qsTr("Show only files from this time")
                    onChosen: (index, value) => AppModel.listDateFilter = value
                }
                PillMenu {
                    objectName: "sizeMenu"
                    text: header.browser.sizeLabel
                    symbol: "internaldrive"
                    active: header.browser.sizeActive
                    items: header.browser.sizeChoices
                    current: AppModel.listSizeFilter
                    help: qsTr("Show only files of this size")
                    onChosen: (index, value) => AppModel.listSizeFilter = value
                }
                PillMenu {
                    objectName: "fromMenu"
                    visible: header.browser.showsFromMenu
                    text: header.browser.fromLabel
                    symbol: "arrow.down.circle"
                    active: header.browser.fromActive
                    items: [{ title: qsTr("All Sources") }].concat(header.browser.fromChoices)
                    separatorAfterFirst: 0
                    help: qsTr("Show only files downloaded from one place")
                    onChosen: (index, value) => header.browser.chooseFrom(index - 1)
                }
                PillMenu {
                    objectName: "sortMenu"
                    text: header.browser.sortLabel
                    symbol: "arrow.up.arrow.down"
                    items: header.browser.sortChoices
                    current: AppModel.sort
                    help: qsTr("Sort files")
                    onChosen: (index, value) => AppModel.sort = value
                }
            }
        }
    }
}
