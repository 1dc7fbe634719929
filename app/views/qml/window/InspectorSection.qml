// A titled section of the file inspector: the title, then a grid of rows, the labels on the
// left aligned to the right in the secondary colour, the values selectable.
import QtQuick
import QtQuick.Layouts
import Ambrel

ColumnLayout {
    id: section

    property string title
    property var rows: []
    default property alias extraRows: grid.data

    spacing: 8

    Text {
        objectName: "inspectorSectionTitle"
        text: section.title
        color: Theme.primary
        font: Theme.font("subheadline", Font.DemiBold)
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    GridLayout {
        id: grid
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 10
        rowSpacing: 6

        Repeater {
            model: section.rows
            delegate: Text {
                required property var modelData
                required property int index
                Layout.row: index
                Layout.column: 0
                Layout.alignment: Qt.AlignRight | Qt.AlignTop
                text: modelData.label
                color: Theme.secondary
                font: Theme.font("callout")
            }
        }
        Repeater {
            model: section.rows
            delegate: TextEdit {
                required property var modelData
                required property int index
                objectName: "inspectorValue"
                Layout.row: index
                Layout.column: 1
                Layout.fillWidth: true
                text: modelData.value
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: Theme.primary
                selectionColor: Theme.accent
                selectedTextColor: Theme.selectedText
                font: Theme.font("callout")
                Accessible.name: modelData.label + ": " + modelData.value
            }
        }
    }
}
