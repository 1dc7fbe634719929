// A text button drawn as a link in the accent colour ("Show All", "Review").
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
}
