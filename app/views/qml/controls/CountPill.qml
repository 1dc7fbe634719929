// The small count capsule of the browser's sub-heading and the collections section: the count
// with the locale's digit grouping on a faint capsule, at least 26 wide and 24 high.
import QtQuick
import Ambrel

Rectangle {
    id: pill

    property real count: 0

    implicitWidth: Math.max(26, label.implicitWidth + 18)
    implicitHeight: 24
    radius: height / 2
    color: Theme.withOpacity(Theme.primary, 0.06)

    Text {
        id: label
        objectName: "countPillText"
        anchors.centerIn: parent
        text: FileDisplay.countText(pill.count)
        color: Theme.primary
        font: Theme.font("callout", Font.DemiBold)
    }
}
