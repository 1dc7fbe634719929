// One row of the sidebar: the destination's symbol in its tint (grey in the minimal look), its
// title and its badge; highlighted while it is the current destination. A right click on a
// saved search's row asks for its context menu. While the sidebar has the keyboard, the
// highlighted row wears the focus ring.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Item {
    id: row
    objectName: "sidebarRow"

    required property var modelData
    readonly property string id: modelData.id
    readonly property string title: modelData.title
    readonly property bool selected: modelData.selected
    readonly property string savedSearchId: modelData.savedSearchId
    // The sidebar's list has the keyboard's focus.
    property bool keyboardFocus: false

    signal chosen(int modifiers)
    signal contextMenuRequested()

    implicitHeight: 30
    Accessible.role: Accessible.ListItem
    Accessible.name: modelData.badge.length > 0 ? title + ", " + modelData.badge : title
    Accessible.selected: selected

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 6
        color: row.selected ? Theme.withOpacity(Theme.accent, 0.22)
                            : hover.hovered ? Theme.withOpacity(Theme.primary, 0.06) : "transparent"

        FocusRing {
            objectName: "sidebarFocusRing"
            shown: row.keyboardFocus && row.selected
            inset: 0
            radius: parent.radius
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 8

        SymbolIcon {
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            symbol: row.modelData.symbol
            color: Theme.minimal ? Theme.tint("gray") : Theme.tint(row.modelData.tint)
        }
        Text {
            objectName: "sidebarRowTitle"
            Layout.fillWidth: true
            text: row.title
            elide: Text.ElideRight
            color: Theme.primary
            font: Theme.font("body")
        }
        Text {
            objectName: "sidebarBadge"
            visible: text.length > 0
            text: row.modelData.badge
            color: Theme.secondary
            font: Theme.font("callout")
        }
    }

    HoverHandler {
        id: hover
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: function(mouse) {
            if (mouse.button === Qt.RightButton) {
                if (row.savedSearchId.length > 0)
                    row.contextMenuRequested()
            } else {
                row.chosen(mouse.modifiers)
            }
        }
    }
}
