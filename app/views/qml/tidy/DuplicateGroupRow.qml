// One group of copies: the suggested copy's name with the number of copies and what the group
// frees with its kept copy, and a strip of copy cards. Clicking a card keeps that copy. A row of
// the duplicates screen's list: the roles of DuplicateGroupListModel; the cards of the strip are
// made as they scroll into view.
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

    objectName: "groupRow"
    implicitHeight: column.implicitHeight + 28
    height: implicitHeight

    Rectangle {
        x: row.inset
        width: row.width - 2 * row.inset
        height: row.height
        radius: 14
        color: Theme.withOpacity(Theme.quaternary, 0.35)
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

        ListView {
            id: strip
            objectName: "copyStrip"
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.bottomMargin: 2
            Layout.preferredHeight: row.cardHeight
            orientation: ListView.Horizontal
            spacing: 12
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: row.copies
            delegate: CopyCard {
                required property var modelData
                required property int index
                objectName: "copyCard"
                file: modelData
                isKept: row.keptPath === modelData.path
                badge: isKept ? row.screenModel.keepBadge : row.screenModel.trashBadge
                onKeepRequested: row.screenModel.keep(row.groupId, index)
                onOpenRequested: FileActions.openFiles([modelData.path])
                onQuickLookRequested: row.screenModel.quickLook(modelData.url)
                onShowRequested: FileActions.showInFileManager([modelData.path])
            }
        }
    }
}
