// The preview window (Quick Look): a window of its own over the main window showing the file
// of AppModel.previewUrl — images, a PDF's first page and a video's frame as a large picture
// made like thumbnails (PDFs and videos decoded in the extraction helper), text files as their
// beginning, every other file as its icon. Left and Right step through the listed files;
// Space, Escape or closing the window end the preview.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Ambrel

Window {
    id: preview

    required property var window
    readonly property var file: window.previewFile
    readonly property bool previewing: file.url !== ""

    title: file.name ? FileDisplay.oneLine(file.name) : qsTr("Quick Look")
    width: 720
    height: 560
    minimumWidth: 320
    minimumHeight: 240
    color: Theme.background
    visible: previewing
    flags: Qt.Dialog

    onClosing: preview.window.closePreview()
    // Closing the preview hands the keys back to the main window (Space opens it again).
    onVisibleChanged: {
        if (visible)
            requestActivate()
        else if (transientParent)
            transientParent.requestActivate()
    }

    Item {
        id: keys
        anchors.fill: parent
        focus: true
        Keys.onLeftPressed: preview.window.stepPreview(-1)
        Keys.onRightPressed: preview.window.stepPreview(1)
        Keys.onUpPressed: preview.window.stepPreview(-1)
        Keys.onDownPressed: preview.window.stepPreview(1)
        Keys.onEscapePressed: preview.window.closePreview()
        Keys.onSpacePressed: preview.window.closePreview()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ThumbnailView {
                objectName: "previewPicture"
                visible: preview.file.kind === "picture"
                anchors.fill: parent
                side: Math.min(1024, Math.max(width, height))
                fill: false
                url: visible ? preview.file.url : ""
                modifiedAt: preview.file.modifiedAt || 0
                contentType: preview.file.contentType
                category: preview.file.category || ""
                isScreenshot: preview.file.isScreenshot || false
            }

            ScrollView {
                visible: preview.file.kind === "text"
                anchors.fill: parent
                clip: true
                contentWidth: availableWidth

                TextEdit {
                    objectName: "previewText"
                    width: parent.width
                    text: preview.window.previewText
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: Theme.primary
                    selectionColor: Theme.accent
                    selectedTextColor: Theme.selectedText
                    font.family: "monospace"
                    font.pointSize: Theme.font("body").pointSize
                }
            }

            FileIcon {
                objectName: "previewIcon"
                visible: preview.file.kind === "icon"
                anchors.centerIn: parent
                width: 128
                height: 128
                contentType: preview.file.contentType
            }
        }

        Text {
            objectName: "previewName"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: FileDisplay.oneLine(preview.file.name || "")
            elide: Text.ElideMiddle
            color: Theme.primary
            font: Theme.font("headline")
        }
        Text {
            objectName: "previewDetail"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: preview.file.detail || ""
            color: Theme.secondary
            font: Theme.font("callout")
        }
    }
}
