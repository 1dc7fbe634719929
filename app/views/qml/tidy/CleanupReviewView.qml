// The review list of one clean-up card: every proposed file with why it is proposed, ticked in
// full the first time the card has items; Select All / Select None; and the move of the ticked
// files to the Trash behind the confirmation (Return presses it). Double-click opens a file; the
// context menu opens, previews or shows it in the file manager. Asks for the clean-up analysis
// (unforced) when it comes on screen.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

FocusScope {
    id: screen
    objectName: "CleanupReviewView"

    // The screen's model, as the confirmation and the group rows reach it.
    readonly property QtObject screenModel: review

    // The card's raw kind ("screenshots").
    property string kind

    CleanupReviewModel {
        id: review
        objectName: "cleanupReviewModel"
        model: AppModel
        kind: screen.kind
    }

    Component.onCompleted: review.appeared()

    Rectangle {
        anchors.fill: parent
        color: Theme.contentBackground
    }

    Keys.onReturnPressed: function(event) {
        if (review.canMove && !review.confirming)
            review.moveSelected()
        event.accepted = true
    }
    Keys.onEnterPressed: function(event) {
        if (review.canMove && !review.confirming)
            review.moveSelected()
        event.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            spacing: 8

            // The back link.
            RowLayout {
                objectName: "backButton"
                spacing: 2
                Accessible.role: Accessible.Link
                Accessible.name: review.backTitle
                Accessible.onPressAction: review.goBack()
                SymbolIcon {
                    symbol: "chevron.left"
                    color: Theme.accent
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                }
                Text {
                    text: review.backTitle
                    color: Theme.accent
                    font: Theme.font("body")
                    TapHandler { onTapped: review.goBack() }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "screenTitle"
                    text: review.title
                    color: Theme.primary
                    font: Theme.font("title2", Font.Bold)
                }
                Text {
                    objectName: "reviewSummary"
                    Layout.alignment: Qt.AlignBaseline
                    text: review.summary
                    color: Theme.secondary
                    font: Theme.font("body")
                }
                Item { Layout.fillWidth: true }
            }

            Text {
                Layout.fillWidth: true
                text: review.detail
                wrapMode: Text.WordWrap
                color: Theme.secondary
                font: Theme.font("body")
            }

            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: "selectionButton"
                    text: review.selectionButtonTitle
                    enabled: review.canChangeSelection
                    onClicked: review.toggleAll()
                }
                TrashMoveProgress {
                    Layout.fillWidth: true
                    screenModel: review
                }
                Item {
                    Layout.fillWidth: true
                    visible: !review.showsMoveProgress
                }
                DestructiveButton {
                    objectName: "moveButton"
                    text: review.moveTitle
                    enabled: review.canMove
                    onClicked: review.moveSelected()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TidyEmptyState {
                objectName: "nothingLeft"
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 400)
                visible: list.count === 0
                title: review.emptyTitle
                symbol: "checkmark.circle"
            }

            ListView {
                id: list
                objectName: "reviewList"
                anchors.fill: parent
                anchors.topMargin: 4
                clip: true
                model: review.items
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                delegate: Item {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "reviewRow"
                    width: ListView.view.width
                    height: 48

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onDoubleClicked: function(mouse) {
                            if (mouse.button === Qt.LeftButton)
                                FileActions.openFiles([row.modelData.path])
                        }
                        onClicked: function(mouse) {
                            if (mouse.button === Qt.RightButton)
                                menu.popup()
                        }
                    }

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 20
                        anchors.rightMargin: 20
                        anchors.topMargin: 2
                        anchors.bottomMargin: 2
                        spacing: 12

                        CheckBox {
                            objectName: "reviewTick"
                            // The model holds the ticks; a click asks it to flip this one.
                            checkable: false
                            checked: row.modelData.ticked
                            Accessible.name: row.modelData.name
                            onClicked: review.setTicked(row.index, !checked)
                        }
                        Rectangle {
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            radius: 6
                            clip: true
                            color: "transparent"
                            ThumbnailView {
                                anchors.fill: parent
                                side: 40
                                url: row.modelData.url
                                modifiedAt: row.modelData.modifiedAt
                                contentType: row.modelData.contentType
                                category: row.modelData.category
                                isScreenshot: row.modelData.isScreenshot
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                objectName: "reviewName"
                                Layout.fillWidth: true
                                text: FileDisplay.oneLine(row.modelData.name)
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideMiddle
                                color: Theme.primary
                                font: Theme.font("body")
                            }
                            Text {
                                objectName: "reviewDetail"
                                Layout.fillWidth: true
                                text: row.modelData.detail
                                elide: Text.ElideMiddle
                                color: Theme.secondary
                                font: Theme.font("caption")
                            }
                        }
                        Text {
                            objectName: "reviewSize"
                            text: row.modelData.sizeText
                            color: Theme.secondary
                            font: Theme.font("body")
                        }
                    }

                    Menu {
                        id: menu
                        objectName: "rowMenu"
                        MenuItem {
                            objectName: "rowMenu.open"
                            text: qsTr("Open")
                            onTriggered: FileActions.openFiles([row.modelData.path])
                        }
                        MenuItem {
                            objectName: "rowMenu.quickLook"
                            text: qsTr("Quick Look")
                            onTriggered: review.quickLook(row.modelData.url)
                        }
                        MenuItem {
                            objectName: "rowMenu.show"
                            text: qsTr("Show in File Manager")
                            onTriggered: FileActions.showInFileManager([row.modelData.path])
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
