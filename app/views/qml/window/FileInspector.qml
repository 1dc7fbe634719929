// The details of one file: a large thumbnail, its name, kind and size, Open and Show in File
// Manager, then Information, Details, Text, Downloaded From and Where. Details gain the file's
// own metadata and the Text section appears once their reads (off the main thread) land.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

ScrollView {
    id: view

    required property var inspector
    readonly property var file: inspector.file

    contentWidth: availableWidth
    clip: true

    ColumnLayout {
        width: view.availableWidth
        spacing: 16

        Item { Layout.preferredHeight: 0 }

        Rectangle {
            objectName: "inspectorThumbnailFrame"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 190
            radius: 12
            clip: true
            color: Theme.withOpacity(Theme.quaternary, 0.5)

            ThumbnailView {
                objectName: "inspectorThumbnail"
                anchors.fill: parent
                side: 256
                url: view.file.url || ""
                modifiedAt: view.file.modifiedAt || 0
                contentType: view.file.contentType
                category: view.file.category || ""
                isScreenshot: view.file.isScreenshot || false
                fill: view.file.fillsThumbnail
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 4

            TextEdit {
                objectName: "inspectorName"
                Layout.fillWidth: true
                text: view.file.name || ""
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                color: Theme.primary
                selectionColor: Theme.accent
                selectedTextColor: Theme.selectedText
                font: Theme.font("headline")
            }
            Text {
                objectName: "inspectorTitleLine"
                Layout.fillWidth: true
                text: view.file.titleLine || ""
                elide: Text.ElideRight
                color: Theme.secondary
                font: Theme.font("body")
            }
        }

        RowLayout {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8

            Button {
                objectName: "inspectorOpen"
                text: qsTr("Open")
                font: Theme.font("callout")
                onClicked: FileActions.openFiles([view.file.path])
            }
            Button {
                objectName: "inspectorShowInFileManager"
                text: qsTr("Show in File Manager")
                font: Theme.font("callout")
                onClicked: FileActions.showInFileManager([view.file.path])
            }
        }

        InspectorSection {
            objectName: "informationSection"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            title: qsTr("Information")
            rows: view.inspector.informationRows
        }

        InspectorSection {
            objectName: "detailsSection"
            visible: view.inspector.detailRows.count > 0
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            title: qsTr("Details")
            rows: view.inspector.detailRows
        }

        ColumnLayout {
            objectName: "textSection"
            visible: view.inspector.hasText
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: qsTr("Text")
                    color: Theme.primary
                    font: Theme.font("subheadline", Font.DemiBold)
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "inspectorCopyText"
                    text: qsTr("Copy Text")
                    font: Theme.font("callout")
                    onClicked: view.inspector.copyText()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(180, storedText.implicitHeight + 16)
                radius: 8
                color: Theme.withOpacity(Theme.quaternary, 0.4)

                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 8
                    clip: true
                    contentWidth: availableWidth

                    TextEdit {
                        id: storedText
                        objectName: "inspectorText"
                        width: parent.width
                        text: view.inspector.text
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        color: Theme.primary
                        selectionColor: Theme.accent
                        selectedTextColor: Theme.selectedText
                        font: Theme.font("callout")
                    }
                }
            }
        }

        InspectorSection {
            objectName: "downloadSection"
            visible: view.file.hasDownload || false
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            title: qsTr("Downloaded From")
            rows: [{ label: qsTr("Source"), value: view.file.source || "" }]

            Text {
                Layout.row: 1
                Layout.column: 0
                Layout.alignment: Qt.AlignRight
                visible: view.file.address.url !== ""
                text: qsTr("Address")
                color: Theme.secondary
                font: Theme.font("callout")
            }
            Text {
                objectName: "inspectorAddress"
                Layout.row: 1
                Layout.column: 1
                Layout.fillWidth: true
                visible: view.file.address.url !== ""
                text: view.file.address.text
                elide: Text.ElideMiddle
                color: Theme.accent
                font: Theme.font("callout")
                Accessible.role: Accessible.Link
                Accessible.name: text
                HoverHandler {
                    id: linkHover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: Qt.openUrlExternally(view.file.address.url)
                }
                ToolTip.visible: linkHover.hovered
                ToolTip.delay: 600
                ToolTip.text: view.file.address.help
            }
        }

        InspectorSection {
            objectName: "whereSection"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            title: qsTr("Where")

            Text {
                Layout.row: 0
                Layout.column: 0
                Layout.alignment: Qt.AlignRight | Qt.AlignTop
                text: qsTr("Folder")
                color: Theme.secondary
                font: Theme.font("callout")
            }
            Text {
                objectName: "inspectorFolder"
                Layout.row: 0
                Layout.column: 1
                Layout.fillWidth: true
                text: view.file.folder || ""
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 3
                elide: Text.ElideRight
                color: Theme.accent
                font: Theme.font("callout")
                Accessible.role: Accessible.Button
                Accessible.name: text
                HoverHandler {
                    id: folderHover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: FileActions.showInFileManager([view.file.path])
                }
                ToolTip.visible: folderHover.hovered
                ToolTip.delay: 600
                ToolTip.text: view.file.path || ""
            }
        }

        Item { Layout.preferredHeight: 0 }
    }
}
