// The duplicates screen: the groups of identical files and of look-alike photos, a keep choice
// in every group, and per section the move of every other copy to the Trash behind the
// confirmation. While the first search runs it shows its progress; a later search keeps the
// previous report on screen. Asks for the search (unforced) when it comes on screen.
//
// The page is one list of group rows under the screen's header, with a header per section: rows
// and their copy cards are made as they scroll into view, so a library with thousands of groups
// shows its first ones at once. The sums and the section buttons cover every group.
//
// The list is a stop of the Tab chain, before the section buttons in it. There the keys move
// between the groups and along a group's copies (DuplicateGroupCursor holds where they go), the
// list scrolls to keep the group the keyboard is on in view, and Space or Return keeps the copy
// it is on, as a click does. A click on a group or a copy gives the list the keys too.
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

    DuplicateGroupCursor {
        id: cursor
        objectName: "groupCursor"
        groups: duplicates.groups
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
        activeFocusOnTab: count > 0
        keyNavigationEnabled: false
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Duplicate groups")

        // The list has the keys, itself or its current row (a list gives its current row its
        // focus; the row takes no key), not a section's button in it, whose keys it sees too.
        readonly property bool hasKeys: activeFocus
            && (Window.activeFocusItem === page || Window.activeFocusItem === currentItem)
        // The focus is drawn once the keys brought the list the focus or moved in it; a click
        // that gave it the focus draws none until a key moves.
        property bool keyboardDriven: false
        readonly property bool showsCursor: hasKeys && keyboardDriven
        property bool clicking: false
        onHasKeysChanged: {
            if (!hasKeys || clicking)
                return
            keyboardDriven = true
            const shown = rowsInView()
            cursor.enter(shown.first, shown.last)
            showCursor()
        }
        // The keys for the list itself, not a button in it.
        function takeFocus(reason) {
            forceActiveFocus(reason)
            const inner = Window.activeFocusItem
            if (inner && inner !== page && inner !== currentItem && holds(inner))
                inner.focus = false
        }
        // A click on the copy `copy` of the group at `row`, or on the group (-1).
        function takeKeys(row, copy) {
            clicking = true
            takeFocus(Qt.MouseFocusReason)
            clicking = false
            keyboardDriven = false
            cursor.place(row, copy)
        }
        function holds(item) {
            for (let each = item; each; each = each.parent) {
                if (each === page)
                    return true
            }
            return false
        }
        // The first and last rows wholly in view, or else those partly in view; -1 for none.
        function rowsInView() {
            const bottom = contentY + height
            let whole = {first: -1, last: -1}
            let partly = {first: -1, last: -1}
            const items = contentItem.children
            for (let i = 0; i < items.length; ++i) {
                const item = items[i]
                if (item.objectName !== "groupRow" || !item.visible || item.y >= bottom
                    || item.y + item.height <= contentY)
                    continue
                const inView = item.y >= contentY - 0.5 && item.y + item.height <= bottom + 0.5
                for (const range of inView ? [whole, partly] : [partly]) {
                    range.first = range.first < 0 ? item.index : Math.min(range.first, item.index)
                    range.last = Math.max(range.last, item.index)
                }
            }
            return whole.first >= 0 ? whole : partly
        }
        // Scrolls the group the keyboard is on into view; above the first group the screen's
        // header shows, below the last one the list's end.
        function showCursor() {
            if (cursor.row < 0)
                return
            if (cursor.row === 0)
                positionViewAtBeginning()
            else if (cursor.row === count - 1)
                positionViewAtEnd()
            positionViewAtIndex(cursor.row, ListView.Contain)
        }
        // Space keeps a copy here, before the window's shortcut for the preview sees it.
        Keys.onShortcutOverride: event => {
            if (hasKeys && cursor.keeps(event.key, event.modifiers))
                event.accepted = true
        }
        Keys.onPressed: event => {
            if (!hasKeys)
                return
            if (cursor.keeps(event.key, event.modifiers)) {
                keyboardDriven = true
                if (cursor.row >= 0)
                    screen.screenModel.keep(cursor.groupId, cursor.copy)
                event.accepted = true
                return
            }
            const shown = itemAtIndex(cursor.row)
            const rows = cursor.rowsPerPage(height, shown ? shown.height : 0, spacing)
            if (!cursor.move(event.key, event.modifiers, rows))
                return
            keyboardDriven = true
            showCursor()
            event.accepted = true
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
                || contentY === filledAt || rowsInView().first >= 0)
                return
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
                        // Shift+Tab comes back to the list, which Qt's focus chain skips on the
                        // way out of it, the button being inside.
                        Keys.onPressed: event => {
                            const back = event.key === Qt.Key_Backtab
                                || (event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier))
                            if (!back || !page.activeFocusOnTab
                                || page.holds(nextItemInFocusChain(false)))
                                return
                            page.takeFocus(Qt.BacktabFocusReason)
                            event.accepted = true
                        }
                        // A button that lost the keys leaves the list's focus to the list, which
                        // would hand the keys it is given back to the button.
                        onActiveFocusChanged: if (!activeFocus) focus = false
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
            required property int index
            width: page.width
            cardHeight: screen.cardHeight
            inset: screen.margin
            screenModel: screen.screenModel
            focusedCopy: page.showsCursor && index === cursor.row ? cursor.copy : -1
            onChosen: copy => page.takeKeys(index, copy)
        }
    }

    TrashConfirmation {
        screenModel: screen.screenModel
    }
}
