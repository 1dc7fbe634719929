// One section of the grouped settings form: a header, a rounded group holding the section's
// rows, and captions under it that explain them.
//   SettingsSection { title: "Look"; captions: ["…"]; RowLayout { … } }
import QtQuick
import QtQuick.Layouts
import Ambrel

ColumnLayout {
    id: section

    property string title
    property var captions: []
    default property alias rows: group.data

    spacing: 6
    Layout.fillWidth: true

    Text {
        visible: section.title.length > 0
        text: section.title
        color: Theme.primary
        font: Theme.font("headline")
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: group.implicitHeight + 20
        radius: 8
        color: Theme.contentBackground
        border.color: Theme.separator

        ColumnLayout {
            id: group
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 8
        }
    }

    Repeater {
        model: section.captions
        delegate: Text {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            text: modelData
            wrapMode: Text.WordWrap
            color: Theme.secondary
            font: Theme.font("caption")
        }
    }
}
