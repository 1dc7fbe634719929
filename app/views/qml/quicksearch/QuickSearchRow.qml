// One matching file in the quick-search list: its thumbnail, its name (cut in the middle, so the
// extension stays) and the details line under it (its excerpt, or its folder, size, date and
// source). The row draws the panel's highlight when selected; the list adds the click and the
// drag.
import QtQuick
import Ambrel

Rectangle {
    id: row

    property string name
    property string details
    property url url
    property real modifiedAt: 0
    property var contentType
    property string category
    property bool isScreenshot: false
    property bool isSelected: false

    readonly property color foreground: isSelected ? "white" : Theme.primary
    readonly property color secondaryForeground: isSelected ? Theme.withOpacity("white", 0.85)
                                                            : Theme.secondary

    implicitHeight: Math.max(34, texts.implicitHeight) + 10
    radius: 8
    color: isSelected ? Theme.accent : "transparent"

    Accessible.role: Accessible.Button
    Accessible.name: row.name + ", " + row.details
    Accessible.selected: row.isSelected

    Row {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Rectangle {
            width: 34
            height: 34
            radius: 7
            clip: true
            color: "transparent"
            anchors.verticalCenter: parent.verticalCenter
            ThumbnailView {
                anchors.fill: parent
                url: row.url
                modifiedAt: row.modifiedAt
                contentType: row.contentType
                category: row.category
                isScreenshot: row.isScreenshot
            }
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 34 - 12
            spacing: 2

            Text {
                objectName: "fileName"
                width: parent.width
                text: FileDisplay.oneLine(row.name)
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font: Theme.font("body", Font.Medium)
                color: row.foreground
            }
            Text {
                objectName: "fileDetails"
                width: parent.width
                text: row.details
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font: Theme.font("caption")
                color: row.secondaryForeground
            }
        }
    }
}
