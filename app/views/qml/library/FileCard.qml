// One file as a card: its thumbnail (with the running time of a video and, under the pointer,
// a button that copies the file's text), then its name, its size and date with the symbol of
// where it came from, and the search snippet. The grid and the home shelves show it; the
// caller sets the file's fields from its list model's roles and handles clicks.
//   FileCard {
//       side: 177; ratio: 0.8; isSelected: model.selected
//       path: model.path; url: model.url; name: model.name; ...
//   }
import QtQuick
import QtQuick.Controls
import Ambrel

Item {
    id: card

    // The file, as FileListModel's roles give it.
    property string path
    property url url
    property string name
    property string fileExtension
    property var contentType
    property string category
    property real size: 0
    property real modifiedAt: 0
    property var addedAt
    property bool isScreenshot: false
    property var source
    property var sourceHost
    property var deviceMake
    property var deviceModel
    property var duration
    property bool hasText: false
    property var snippet

    property real side: 150
    property real ratio: 0.8
    property bool isSelected: false
    // The keyboard's cursor is on this card while its grid has the focus: the focus ring shows.
    property bool isKeyboardCurrent: false
    // Shows the copy-text button (under the pointer, for files with text); pressing it emits
    // copyText().
    property bool canCopyText: false
    signal copyText()

    readonly property real innerSide: Math.max(1, side - 14)
    readonly property bool hovered: hover.hovered
    readonly property bool hasSnippet: snippet !== undefined && snippet !== null
                                      && String(snippet).length > 0
    readonly property string sizeText: FileDisplay.sizeText(size, category)
    readonly property string dateText: FileDisplay.dateText(modifiedAt, addedAt)
    readonly property string sourceSymbol: FileDisplay.sourceSymbol(source, deviceMake,
                                           deviceModel, isScreenshot, category, name)
    readonly property string durationText: LibraryContent.durationText(duration)
    // What a drag out of the card carries: this file alone.
    readonly property var dragData: ({ "text/uri-list": card.url.toString() + "\r\n" })

    width: side
    implicitHeight: content.implicitHeight + 17

    Accessible.role: Accessible.Button
    Accessible.name: [name, FileDisplay.kindText(isScreenshot, contentType, fileExtension),
                      sizeText, dateText, FileDisplay.sourceText(source, sourceHost)]
                     .filter(part => part.length > 0).join(", ")
    Accessible.description: hasSnippet ? String(snippet) : ""
    Accessible.selected: isSelected

    Rectangle {
        objectName: "cardBackground"
        anchors.fill: parent
        radius: 14
        color: Theme.dark ? Theme.withOpacity("white", card.hovered ? 0.09 : 0.06) : "white"
        border.width: card.isSelected ? 2 : 1
        border.color: card.isSelected ? Theme.accent
                                      : Theme.withOpacity(Theme.primary, Theme.dark ? 0.10 : 0.07)

        FocusRing {
            objectName: "cardFocusRing"
            shown: card.isKeyboardCurrent
            radius: parent.radius + 3
        }
    }

    HoverHandler { id: hover }

    // Made only under the pointer: a grid scrolls through thousands of cards.
    Loader {
        anchors.fill: parent
        active: hover.hovered
        sourceComponent: Item {
            ToolTip.visible: true
            ToolTip.delay: 800
            ToolTip.text: card.path
        }
    }

    Column {
        id: content
        // Above what the caller lays over the card (a MouseArea), for the copy-text button.
        z: 1
        x: 7
        y: 7
        width: card.innerSide
        spacing: 0

        Rectangle {
            id: thumbnailArea
            width: card.innerSide
            height: card.innerSide * card.ratio
            radius: 9
            clip: true
            color: Theme.withOpacity(Theme.primary, Theme.dark ? 0.06 : 0.035)

            ThumbnailView {
                objectName: "cardThumbnail"
                anchors.fill: parent
                side: card.innerSide
                url: card.url
                modifiedAt: card.modifiedAt
                contentType: card.contentType
                category: card.category
                isScreenshot: card.isScreenshot
            }

            Loader {
                active: card.durationText.length > 0
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 6
                sourceComponent: Rectangle {
                    objectName: "durationBadge"
                    width: badgeText.implicitWidth + 10
                    height: badgeText.implicitHeight + 4
                    radius: 5
                    color: Qt.rgba(0, 0, 0, 0.55)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: card.durationText
                        color: "white"
                        font: Theme.font("caption2", Font.DemiBold)
                    }
                }
            }

            Loader {
                active: card.canCopyText && card.hasText && card.hovered
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                sourceComponent: RoundButton {
                    objectName: "copyTextButton"
                    width: 28
                    height: 28
                    padding: 7
                    Accessible.name: qsTr("Copy Text")
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("Copy the text in this file")
                    contentItem: SymbolIcon {
                        symbol: "text.viewfinder"
                        color: Theme.primary
                        width: 14
                        height: 14
                    }
                    onClicked: card.copyText()
                }
            }
        }

        Column {
            width: parent.width - 6
            x: 3
            topPadding: 9
            spacing: 2

            Text {
                objectName: "cardName"
                width: parent.width
                text: FileDisplay.oneLine(card.name)
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: Theme.primary
                font: Theme.font("callout", Font.DemiBold)
            }

            Row {
                width: parent.width
                spacing: 5
                SymbolIcon {
                    visible: card.sourceSymbol.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: card.sourceSymbol
                    color: Theme.secondary
                    width: 11
                    height: 11
                }
                Text {
                    objectName: "cardDetail"
                    width: parent.width - (card.sourceSymbol.length > 0 ? 16 : 0)
                    text: card.sizeText + " \u00B7 " + card.dateText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.secondary
                    font: Theme.font("caption")
                }
            }

            Text {
                objectName: "cardSnippet"
                visible: card.hasSnippet
                width: parent.width
                text: card.hasSnippet ? "\u201C" + String(card.snippet) + "\u201D" : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                color: Theme.secondary
                font.italic: true
                font.pointSize: Theme.font("caption").pointSize
            }
        }
    }
}
