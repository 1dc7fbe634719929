// Where the keyboard is: a ring in the accent colour just outside its parent's edge, shown while
// `shown` holds (a control's visual focus, a list's current row while the list has the focus).
//
//   FocusRing { shown: list.activeFocus && row.current; radius: 8 }
import QtQuick
import Ambrel

Rectangle {
    property bool shown: false
    property real inset: -3

    anchors.fill: parent
    anchors.margins: inset
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
}
