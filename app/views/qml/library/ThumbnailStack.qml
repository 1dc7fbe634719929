// A collection's sample files as overlapping circular thumbnails (each 8 points over the one
// before), ringed in white (dark grey in the dark scheme), and a last circle with "+N" for the
// files beyond them. Hidden from accessibility.
import QtQuick
import Ambrel

Row {
    id: stack

    property var files: []
    property string moreText
    property real side: 26
    readonly property color ringColor: Theme.dark ? Qt.rgba(0.2, 0.2, 0.2, 1) : "white"

    spacing: -8
    Accessible.ignored: true

    // By number, not by the list: a collection's samples come anew with every load of its
    // category, mostly the same files, and a thumbnail kept reads its file again only when the
    // file at its place changed.
    Repeater {
        model: stack.files.length
        delegate: Item {
            required property int index
            // A place the list no longer has reads as no file until it goes.
            readonly property var modelData: stack.files[index] || ({url: "", modifiedAt: 0,
                contentType: "", category: "", isScreenshot: false})
            objectName: "stackThumbnail"
            width: stack.side
            height: stack.side

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Theme.background
            }
            ThumbnailView {
                objectName: "stackPicture"
                anchors.fill: parent
                url: parent.modelData.url
                modifiedAt: parent.modelData.modifiedAt
                contentType: parent.modelData.contentType
                category: parent.modelData.category
                isScreenshot: parent.modelData.isScreenshot
                side: stack.side
                fill: true
                circular: true
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: stack.ringColor
            }
        }
    }

    Rectangle {
        objectName: "stackMore"
        visible: stack.moreText.length > 0
        width: stack.side
        height: stack.side
        radius: width / 2
        color: stack.ringColor
        border.width: 1
        border.color: Theme.withOpacity(Theme.primary, 0.08)

        Text {
            objectName: "stackMoreText"
            anchors.centerIn: parent
            text: stack.moreText
            color: Theme.secondary
            font: Theme.font("caption2", Font.DemiBold)
        }
    }
}
