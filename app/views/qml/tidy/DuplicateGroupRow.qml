// One group of copies: the suggested copy's name with the number of copies and what the group
// frees with its kept copy, and a strip of copy cards. Clicking a card keeps that copy.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Rectangle {
    id: row

    // {id, name, copies: [...]}
    required property var group
    // The screen's DuplicatesScreenModel.
    required property var screenModel

    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: Theme.withOpacity(Theme.quaternary, 0.35)

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: row.width - 28
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "groupName"
                Layout.maximumWidth: column.width * 0.6
                text: row.group.name
                elide: Text.ElideMiddle
                color: Theme.primary
                font: Theme.font("headline")
            }
            Text {
                objectName: "groupDetail"
                text: row.screenModel.groupDetails[row.group.id] || ""
                color: Theme.secondary
                font: Theme.font("body")
            }
            Item { Layout.fillWidth: true }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: strip.implicitHeight + 4
            contentWidth: strip.implicitWidth
            contentHeight: strip.implicitHeight + 4
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Row {
                id: strip
                y: 2
                spacing: 12
                Repeater {
                    model: row.group.copies
                    delegate: CopyCard {
                        required property var modelData
                        required property int index
                        objectName: "copyCard"
                        file: modelData
                        isKept: row.screenModel.keptPaths[row.group.id] === modelData.path
                        badge: isKept ? row.screenModel.keepBadge : row.screenModel.trashBadge
                        onKeepRequested: row.screenModel.keep(row.group.id, index)
                        onOpenRequested: FileActions.openFiles([modelData.path])
                        onQuickLookRequested: row.screenModel.quickLook(modelData.url)
                        onShowRequested: FileActions.showInFileManager([modelData.path])
                    }
                }
            }
        }
    }
}
