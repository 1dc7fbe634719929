// One copy of a duplicate group: its picture with the Keep or Trash badge (a green border and
// full opacity for the kept copy), its folder, its name when another copy shares the folder, and
// its details, and the focus ring while the keyboard is on it. The row attaches what a click, a
// double click and the context menu do; the menu is made on its first use.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Item {
    id: card

    // path, url, name, contentType, category, isScreenshot, modifiedAt, folder, sizeText,
    // details, accessibleLabel, nameShown, picturesFill
    required property var file
    property bool isKept: false
    // "Keep" or "Trash".
    property string badge
    // The keyboard is on this copy: the ring is drawn around the card.
    property bool showsFocus: false
    // Read again when the appearance or the look changes.
    readonly property color keepColor: {
        Theme.dark
        return Theme.minimal ? Theme.tint("gray") : Theme.tint("green")
    }

    // Any click on the card, before what it does.
    signal clicked()
    signal keepRequested()
    signal openRequested()
    signal quickLookRequested()
    signal showRequested()

    width: 120
    implicitHeight: column.implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: file.accessibleLabel
    Accessible.description: badge
    Accessible.selectable: true
    Accessible.selected: isKept
    Accessible.onPressAction: card.keepRequested()

    ToolTip.visible: hover.hovered
    ToolTip.delay: 800
    ToolTip.text: file.path

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 5

        Item {
            objectName: "copyPicture"
            Layout.preferredWidth: 120
            Layout.preferredHeight: 92
            opacity: card.isKept ? 1.0 : 0.75

            Rectangle {
                anchors.fill: parent
                radius: 10
                clip: true
                color: Theme.withOpacity(Theme.quaternary, 0.5)
                ThumbnailView {
                    anchors.centerIn: parent
                    width: 120
                    height: 92
                    side: 120
                    fill: card.file.picturesFill
                    url: card.file.url
                    modifiedAt: card.file.modifiedAt
                    contentType: card.file.contentType
                    category: card.file.category
                    isScreenshot: card.file.isScreenshot
                }
            }
            Rectangle {
                objectName: "copyBorder"
                anchors.fill: parent
                radius: 10
                color: "transparent"
                border.width: 2.5
                border.color: card.isKept ? card.keepColor : "transparent"
            }
            Rectangle {
                objectName: "copyBadge"
                x: 6
                y: 6
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 4
                radius: height / 2
                color: card.isKept ? card.keepColor : Theme.withOpacity(Theme.secondary, 0.6)
                Text {
                    id: badgeText
                    objectName: "copyBadgeText"
                    anchors.centerIn: parent
                    text: card.badge
                    color: "white"
                    font: Theme.font("caption2", Font.Bold)
                }
            }
        }

        Text {
            objectName: "copyFolder"
            Layout.fillWidth: true
            text: card.file.folder
            elide: Text.ElideLeft
            color: Theme.secondary
            font: Theme.font("caption")
        }
        Text {
            objectName: "copyName"
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.file.nameShown || ""
            elide: Text.ElideMiddle
            color: Theme.primary
            font: Theme.font("caption")
        }
        Text {
            objectName: "copyDetails"
            Layout.fillWidth: true
            text: card.file.details
            // The parts keep their words together, so lines break only between them.
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: Theme.tertiary
            font: Theme.font("caption2")
        }
    }

    FocusRing {
        objectName: "copyFocusRing"
        shown: card.showsFocus
        radius: 13
    }

    HoverHandler { id: hover }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: function(mouse) {
            card.clicked()
            if (mouse.button === Qt.RightButton)
                card.openMenu()
            else
                card.keepRequested()
        }
        onDoubleClicked: function(mouse) {
            if (mouse.button === Qt.LeftButton)
                card.openRequested()
        }
    }

    // Made on the first right click: thousands of cards would otherwise each hold a menu.
    property Menu menu: null
    function openMenu() {
        if (!menu)
            menu = menuComponent.createObject(card)
        menu.popup()
    }

    Component {
        id: menuComponent
        Menu {
            objectName: "copyMenu"
            MenuItem {
                objectName: "copyMenu.keep"
                text: qsTr("Keep This Copy")
                onTriggered: card.keepRequested()
            }
            MenuItem {
                objectName: "copyMenu.quickLook"
                text: qsTr("Quick Look")
                onTriggered: card.quickLookRequested()
            }
            MenuItem {
                objectName: "copyMenu.show"
                text: qsTr("Show in File Manager")
                onTriggered: card.showRequested()
            }
        }
    }
}
