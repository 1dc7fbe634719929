// One group of copies: the suggested copy's name with the number of copies and what the group
// frees with its kept copy, and a strip of copy cards. Clicking a card keeps that copy. A row of
// the duplicates screen's list: the roles of DuplicateGroupListModel; the cards of the strip are
// made as they scroll into view. The copy the keyboard is on wears the focus ring, scrolled into
// the strip's view, and its group's background takes the accent.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Item {
    id: row

    required property string groupId
    required property string sectionKind
    required property string name
    // DuplicateCopy values: a file with its details, accessibleLabel and nameShown.
    required property var copies
    required property string keptPath
    // "2 copies · 1 MB to free"
    required property string detail
    // The screen's DuplicatesScreenModel.
    property var screenModel
    // Space left and right of the row's background.
    property real inset: 0
    // The height of every copy card, whatever its texts take.
    property real cardHeight: 92
    // The copy the keyboard is on, by its place among the copies; -1 when it is on none of them.
    property int focusedCopy: -1

    // A click on the row (copy -1) or on the card of its copy `copy`, before what the click does.
    signal chosen(int copy)

    objectName: "groupRow"
    implicitHeight: column.implicitHeight + 28
    height: implicitHeight

    Rectangle {
        objectName: "groupBackground"
        x: row.inset
        width: row.width - 2 * row.inset
        height: row.height
        radius: 14
        color: row.focusedCopy >= 0 ? Theme.withOpacity(Theme.accent, 0.14)
                                    : Theme.withOpacity(Theme.quaternary, 0.35)

        MouseArea {
            anchors.fill: parent
            onClicked: row.chosen(-1)
        }
    }

    // Once the row and its strip are laid out: the row may be in the making.
    onFocusedCopyChanged: Qt.callLater(showFocusedCopy)
    Component.onCompleted: if (focusedCopy >= 0) Qt.callLater(showFocusedCopy)
    // Scrolls the strip to show the focused card whole with its ring.
    function showFocusedCopy() {
        if (focusedCopy < 0 || focusedCopy >= strip.count)
            return
        strip.positionViewAtIndex(focusedCopy, ListView.Contain)
        const card = strip.itemAtIndex(focusedCopy)
        if (!card)
            return
        const left = card.x - strip.ringRoom
        const right = card.x + card.width + strip.ringRoom
        if (left < strip.contentX)
            strip.contentX = left
        else if (right > strip.contentX + strip.width)
            strip.contentX = right - strip.width
    }

    ColumnLayout {
        id: column
        x: row.inset + 14
        y: 14
        width: row.width - 2 * row.inset - 28
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "groupName"
                Layout.maximumWidth: column.width * 0.6
                text: row.name
                elide: Text.ElideMiddle
                color: Theme.primary
                font: Theme.font("headline")
            }
            Text {
                objectName: "groupDetail"
                text: row.detail
                color: Theme.secondary
                font: Theme.font("body")
            }
            Item { Layout.fillWidth: true }
        }

        // The strip reaches past the column by the room the focus ring takes around a card, so
        // that its clip leaves the ring whole; the cards stand where they would without it.
        ListView {
            id: strip
            readonly property real ringRoom: 3
            objectName: "copyStrip"
            Layout.fillWidth: true
            Layout.leftMargin: -ringRoom
            Layout.rightMargin: -ringRoom
            Layout.topMargin: 2 - ringRoom
            Layout.bottomMargin: 2 - ringRoom
            Layout.preferredHeight: row.cardHeight + 2 * ringRoom
            leftMargin: ringRoom
            rightMargin: ringRoom
            orientation: ListView.Horizontal
            spacing: 12
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: row.copies
            delegate: CopyCard {
                required property var modelData
                required property int index
                objectName: "copyCard"
                y: strip.ringRoom
                height: row.cardHeight
                file: modelData
                isKept: row.keptPath === modelData.path
                badge: isKept ? row.screenModel.keepBadge : row.screenModel.trashBadge
                showsFocus: index === row.focusedCopy
                onClicked: row.chosen(index)
                onKeepRequested: row.screenModel.keep(row.groupId, index)
                onOpenRequested: FileActions.openFiles([modelData.path])
                onQuickLookRequested: row.screenModel.quickLook(modelData.url)
                onShowRequested: FileActions.showInFileManager([modelData.path])
            }
        }
    }
}
