// The duplicates screen: the groups of identical files and of look-alike photos, a keep choice
// in every group, and per section the move of every other copy to the Trash behind the
// confirmation. While the first search runs it shows its progress; a later search keeps the
// previous report on screen. Asks for the search (unforced) when it comes on screen.
//
// The page is one list of group rows under the screen's header, with a header per section: rows
// and their copy cards are made as they scroll into view, so a library with thousands of groups
// shows its first ones at once. The sums and the section buttons cover every group.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

FocusScope {
    id: screen
    objectName: "DuplicatesView"

    // The screen's model, as the confirmation and the group rows reach it.
    readonly property QtObject screenModel: duplicates
    // Space around the page's content.
    readonly property real margin: 28
    // Every copy card's height: a picture, its folder and name, and three lines of details, the
    // most a card shows (CopyCard). A row is then as tall when it is made as once its cards are,
    // and all rows are alike: the list counts the rows it has not made at the height of those it
    // has, and rows that grew after it placed them left a dragged list short of its end.
    readonly property real cardHeight: 92 + 3 * 5 + 2 * Math.ceil(captionMetrics.height)
        + 3 * Math.ceil(caption2Metrics.height)

    FontMetrics {
        id: captionMetrics
        font: Theme.font("caption")
    }
    FontMetrics {
        id: caption2Metrics
        font: Theme.font("caption2")
    }

    DuplicatesScreenModel {
        id: duplicates
        objectName: "duplicatesScreenModel"
        model: AppModel
    }

    Component.onCompleted: duplicates.appeared()

    Rectangle {
        anchors.fill: parent
        color: Theme.contentBackground
    }

    ListView {
        id: page
        objectName: "duplicateGroups"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        bottomMargin: screen.margin
        spacing: 12
        ScrollBar.vertical: ScrollBar {
            objectName: "groupsScrollBar"
            policy: ScrollBar.AsNeeded
        }

        // Dragged by its bar to the end while groups above it went, the list can stand where its
        // estimate puts no row and make none, an empty page until it moves again. Past the
        // header with no row in view, it moves by a point and back, which makes the rows where
        // it stands; once in a place, so that a view with no row to show cannot go on moving.
        property real filledAt: NaN
        onContentYChanged: Qt.callLater(showRowsWhereItStands)
        onCountChanged: Qt.callLater(showRowsWhereItStands)
        function showRowsWhereItStands() {
            if (count === 0 || !headerItem || contentY < headerItem.y + headerItem.height
                || contentY === filledAt)
                return
            const bottom = contentY + height
            const items = contentItem.children
            for (let i = 0; i < items.length; ++i) {
                const item = items[i]
                if (item.objectName === "groupRow" && item.visible && item.y < bottom
                    && item.y + item.height > contentY)
                    return
            }
            filledAt = contentY
            contentY -= 1
            contentY += 1
        }

        model: duplicates.content === "report" ? duplicates.groups : null

        header: Item {
            width: page.width
            implicitHeight: headerColumn.implicitHeight + screen.margin + 24
            height: implicitHeight

            ColumnLayout {
                id: headerColumn
                x: screen.margin
                y: screen.margin
                width: parent.width - 2 * screen.margin
                spacing: 24

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text {
                        objectName: "screenTitle"
                        text: qsTr("Duplicates")
                        color: Theme.primary
                        font: Theme.font("largeTitle", Font.Bold)
                    }
                    Text {
                        objectName: "duplicatesSummary"
                        text: duplicates.summary
                        color: Theme.secondary
                        font: Theme.font("title3")
                    }
                    Text {
                        objectName: "keepHint"
                        Layout.fillWidth: true
                        visible: duplicates.showsKeepHint
                        text: qsTr("Ambrel keeps the copy marked Keep. Click another copy to keep that one instead. The rest go to the Trash.")
                        wrapMode: Text.WordWrap
                        color: Theme.secondary
                        font: Theme.font("callout")
                    }
                    TrashMoveProgress {
                        Layout.fillWidth: true
                        screenModel: duplicates
                    }
                }

                TidyNotice {
                    objectName: "indexingNotice"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(420, headerColumn.width)
                    maximumWidth: 420
                    visible: duplicates.content === "indexing"
                    text: qsTr("Ambrel is still indexing. Duplicates are compared when it is done.")
                }
                TidyNotice {
                    objectName: "searchProgress"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(420, headerColumn.width)
                    maximumWidth: 420
                    visible: duplicates.content === "progress"
                    value: duplicates.progressValue
                    total: duplicates.progressTotal
                    busy: duplicates.progressBusy
                    text: qsTr("Comparing files…")
                }
                TidyEmptyState {
                    objectName: "noDuplicates"
                    Layout.fillWidth: true
                    visible: duplicates.content === "report" && duplicates.reportEmpty
                    title: qsTr("No duplicates")
                    symbol: "checkmark.circle"
                    description: qsTr("Every file here is one of a kind.")
                }
            }
        }

        section.property: "sectionKind"
        section.criteria: ViewSection.FullString
        section.delegate: Item {
            id: sectionHeader
            required property string section
            readonly property var texts: duplicates.sections[section]
            // Below the previous section's last row, a section starts as far down as the first
            // one starts below the screen's header.
            readonly property real above: section === "lookAlike"
                && duplicates.sections.identical.shown ? 12 : 0

            objectName: "section." + section
            width: page.width
            height: sectionColumn.implicitHeight + above + 12

            ColumnLayout {
                id: sectionColumn
                x: screen.margin
                y: sectionHeader.above
                width: parent.width - 2 * screen.margin
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        objectName: "sectionTitle"
                        text: sectionHeader.texts.title
                        color: Theme.primary
                        font: Theme.font("title3", Font.DemiBold)
                    }
                    Item { Layout.fillWidth: true }
                    DestructiveButton {
                        objectName: "moveSection." + sectionHeader.section
                        text: sectionHeader.texts.buttonTitle
                        enabled: !screen.screenModel.moving
                        onClicked: screen.screenModel.moveSection(sectionHeader.section)
                    }
                }
                Text {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: sectionHeader.texts.explanation
                    wrapMode: Text.WordWrap
                    color: Theme.secondary
                    font: Theme.font("callout")
                }
            }
        }

        delegate: DuplicateGroupRow {
            width: page.width
            cardHeight: screen.cardHeight
            inset: screen.margin
            screenModel: screen.screenModel
        }
    }

    TrashConfirmation {
        screenModel: screen.screenModel
    }
}
