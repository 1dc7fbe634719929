// A button that moves files to the Trash: the desktop's destructive style, white text on a red
// fill, lighter under the pointer, darker while pressed, faded while off, with the focus ring
// while the keyboard is on it. Every such button of the screens is one of these.
//
//   DestructiveButton { text: qsTr("Move to Trash"); onClicked: ... }
import QtQuick
import QtQuick.Controls
import Ambrel

Button {
    id: button

    // The desktops' destructive red, deeper in the dark; white text reads on both.
    readonly property color fill: Theme.dark ? "#c01c28" : "#e01b24"

    contentItem: Text {
        text: button.text
        font: button.font
        color: "white"
        opacity: button.enabled ? 1 : 0.7
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 80
        implicitHeight: 24
        radius: 4
        color: !button.enabled ? Theme.withOpacity(button.fill, 0.45)
               : button.down ? Qt.darker(button.fill, 1.18)
               : button.hovered ? Qt.lighter(button.fill, 1.1)
               : button.fill

        FocusRing {
            shown: button.visualFocus
            radius: 6
        }
    }
}
