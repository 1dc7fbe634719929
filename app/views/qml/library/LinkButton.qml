// A text button drawn as a link in the accent colour ("Show All", "Review"); Tab reaches it and
// Return presses it, with the focus ring around it.
import QtQuick
import Ambrel

Text {
    id: link

    signal clicked()

    color: Theme.accent
    font: Theme.font("body")
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: link.clicked()

    MouseArea {
        anchors.fill: parent
        anchors.margins: -4
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }

    activeFocusOnTab: true
    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()
    FocusRing {
        shown: link.activeFocus
        inset: -4
        radius: 4
    }
}
