// One example query under the empty search field: the example's symbol and text on a faint
// capsule that darkens under the pointer. A click types the query into the field.
import QtQuick
import QtQuick.Controls
import Ambrel

Rectangle {
    id: chip

    property string text
    property string symbol
    signal clicked

    readonly property bool hovered: hover.hovered

    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 8
    radius: height / 2
    color: Theme.withOpacity(Theme.primary, hovered ? 0.1 : 0.05)

    Accessible.role: Accessible.Button
    Accessible.name: chip.text
    Accessible.description: qsTr("Types this into the search field")
    Accessible.onPressAction: chip.clicked()

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 5

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: label.font.pixelSize > 0 ? label.font.pixelSize : label.implicitHeight * 0.8
            height: width
            symbol: chip.symbol
            color: Theme.minimal ? Theme.tint("gray") : Theme.accent
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font: Theme.font("callout")
            color: chip.hovered ? Theme.primary : Theme.secondary
        }
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: chip.clicked()
    }

    ToolTip.visible: hovered
    ToolTip.delay: 800
    ToolTip.text: qsTr("Search for this")
}
