// The toolbar's controls on every screen: the file browser's grid or list presentation, and the
// button that shows and hides the inspector. Their keys belong to the menu commands.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

RowLayout {
    id: bar
    objectName: "browserToolbar"

    required property var window

    spacing: 8

    Row {
        objectName: "layoutPicker"
        spacing: 0
        Accessible.role: Accessible.PageTabList
        Accessible.name: qsTr("View")

        Repeater {
            model: [
                { value: "grid", title: qsTr("Grid"), symbol: "square.grid.2x2" },
                { value: "list", title: qsTr("List"), symbol: "list.bullet" }
            ]
            delegate: ToolButton {
                required property var modelData
                objectName: "layout." + modelData.value
                checkable: true
                checked: AppModel.layout === modelData.value
                icon.source: "image://symbol/" + modelData.symbol + "/"
                             + Theme.primary.toString().substring(1)
                icon.width: 16
                icon.height: 16
                display: AbstractButton.IconOnly
                text: modelData.title
                Accessible.name: modelData.title
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: bar.window.layoutHelp
                onClicked: AppModel.layout = modelData.value
            }
        }
    }

    ToolButton {
        objectName: "inspectorButton"
        checkable: true
        checked: AppModel.showsInspector
        icon.source: "image://symbol/info.circle/" + Theme.primary.toString().substring(1)
        icon.width: 16
        icon.height: 16
        display: AbstractButton.IconOnly
        text: qsTr("Inspector")
        Accessible.name: text
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: bar.window.inspectorHelp
        onClicked: bar.window.toggleInspector()
    }
}
