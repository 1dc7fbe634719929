// One tile of the clean-up overview: the icon in its tint, the title with the count of files,
// the size (a spinner while unknown), the explaining sentence and up to four thumbnails. A click
// anywhere runs `activated`, as do Return and Enter when Tab brought the keyboard to it (the
// focus ring shows). Under the minimal look the tints are grey (Theme.tint).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Item {
    id: tile

    property string title
    property string symbol
    property string tint
    property string detail
    property bool hasBytes: false
    property string bytesText
    property string countText
    property var files: []
    readonly property bool isHovered: hover.hovered
    // Read again when the appearance or the look changes.
    readonly property color tintColor: {
        Theme.dark
        return Theme.minimal ? Theme.tint("gray") : Theme.tint(tile.tint)
    }

    signal activated()

    implicitHeight: stack.implicitHeight + 32

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: detail
    Accessible.onPressAction: tile.activated()

    Rectangle {
        objectName: "tileBackground"
        anchors.fill: parent
        radius: 16
        color: Theme.withOpacity(tile.tintColor, tile.isHovered ? 0.12 : 0.06)
    }

    ColumnLayout {
        id: stack
        x: 16
        y: 16
        width: tile.width - 32
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                radius: 10
                color: Theme.withOpacity(tile.tintColor, 0.15)
                SymbolIcon {
                    objectName: "tileIcon"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    symbol: tile.symbol
                    color: tile.tintColor
                }
            }
            // The title takes what the size leaves, on two lines when it must: the size is
            // never pushed past the tile's edge.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    objectName: "tileTitle"
                    Layout.fillWidth: true
                    text: tile.title
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.primary
                    font: Theme.font("headline")
                }
                Text {
                    objectName: "tileCount"
                    Layout.fillWidth: true
                    visible: tile.countText.length > 0
                    text: tile.countText
                    elide: Text.ElideRight
                    color: Theme.secondary
                    font: Theme.font("caption")
                }
            }
            BusyIndicator {
                objectName: "tileSpinner"
                visible: !tile.hasBytes
                running: visible
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
            }
            Text {
                objectName: "tileBytes"
                Layout.minimumWidth: implicitWidth
                visible: tile.hasBytes
                text: tile.bytesText
                color: Theme.primary
                font: Theme.font("title2", Font.DemiBold)
            }
        }

        Text {
            objectName: "tileDetail"
            Layout.fillWidth: true
            text: tile.detail
            wrapMode: Text.WordWrap
            color: Theme.secondary
            font: Theme.font("callout")
        }

        Row {
            visible: tile.files.length > 0
            spacing: 6
            Repeater {
                model: tile.files
                delegate: Rectangle {
                    required property var modelData
                    objectName: "tileThumbnail"
                    width: 44
                    height: 44
                    radius: 8
                    clip: true
                    color: Theme.withOpacity(Theme.quaternary, 0.5)
                    ThumbnailView {
                        anchors.fill: parent
                        side: 44
                        url: parent.modelData.url
                        modifiedAt: parent.modelData.modifiedAt
                        contentType: parent.modelData.contentType
                        category: parent.modelData.category
                        isScreenshot: parent.modelData.isScreenshot
                    }
                }
            }
        }
    }

    HoverHandler { id: hover }
    TapHandler { onTapped: tile.activated() }

    activeFocusOnTab: true
    Keys.onReturnPressed: tile.activated()
    Keys.onEnterPressed: tile.activated()
    FocusRing {
        objectName: "tileFocusRing"
        shown: tile.activeFocus
        radius: 19
    }
}
