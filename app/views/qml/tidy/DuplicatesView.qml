// The duplicates screen: the groups of identical files and of look-alike photos, a keep choice
// in every group, and per section the move of every other copy to the Trash behind the
// confirmation. While the first search runs it shows its progress; a later search keeps the
// previous report on screen. Asks for the search (unforced) when it comes on screen.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

FocusScope {
    id: screen
    objectName: "DuplicatesView"

    // The screen's model, as the confirmation and the group rows reach it.
    readonly property QtObject screenModel: duplicates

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
                    Layout.fillWidth: true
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
                Layout.preferredWidth: Math.min(420, column.width)
                maximumWidth: 420
                visible: duplicates.content === "indexing"
                text: qsTr("Ambrel is still indexing. Duplicates are compared when it is done.")
            }
            TidyNotice {
                objectName: "searchProgress"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(420, column.width)
                maximumWidth: 420
                visible: duplicates.content === "progress"
                value: duplicates.progressValue
                total: duplicates.progressTotal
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

            Repeater {
                model: duplicates.content === "report" ? duplicates.sections : []
                delegate: ColumnLayout {
                    id: section
                    required property var modelData
                    objectName: "section." + modelData.kind
                    Layout.fillWidth: true
                    spacing: 12

                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            objectName: "sectionTitle"
                            text: section.modelData.title
                            color: Theme.primary
                            font: Theme.font("title3", Font.DemiBold)
                        }
                        Item { Layout.fillWidth: true }
                        DestructiveButton {
                            objectName: "moveSection." + section.modelData.kind
                            text: screen.screenModel.buttonTitles[section.modelData.kind] || ""
                            enabled: !screen.screenModel.moving
                            onClicked: screen.screenModel.moveSection(section.modelData.kind)
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: section.modelData.explanation.length > 0
                        text: section.modelData.explanation
                        wrapMode: Text.WordWrap
                        color: Theme.secondary
                        font: Theme.font("callout")
                    }
                    Repeater {
                        model: section.modelData.groups
                        delegate: DuplicateGroupRow {
                            required property var modelData
                            objectName: "groupRow"
                            Layout.fillWidth: true
                            group: modelData
                            screenModel: screen.screenModel
                        }
                    }
                }
            }
        }
    }

    TrashConfirmation {
        screenModel: screen.screenModel
    }
}
