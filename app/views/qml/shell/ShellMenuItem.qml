// One command of the menu bar: its title, enabled state and check mark follow the commands'
// states; its keys are shown at the right (the window binds them, see MainWindow).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

MenuItem {
    id: item

    property QtObject commands
    property string commandId
    property string shortcutText
    readonly property var state: commands ? commands.states.of(commandId) : undefined

    objectName: "menu." + commandId
    text: state ? state.title : ""
    enabled: state ? state.enabled : false
    checked: state ? state.checked : false
    onTriggered: {
        commands.trigger(commandId)
        // A click flips the check mark on its own; the setting decides it.
        checked = Qt.binding(() => item.state ? item.state.checked : false)
    }

    contentItem: RowLayout {
        spacing: 24
        Text {
            Layout.fillWidth: true
            leftPadding: item.checkable && item.indicator ? item.indicator.width + item.spacing : 0
            text: item.text
            color: item.highlighted ? Theme.selectedText : Theme.primary
            opacity: item.enabled ? 1 : 0.45
            font: item.font
            elide: Text.ElideRight
        }
        Text {
            visible: item.shortcutText.length > 0
            text: item.shortcutText
            color: item.highlighted ? Theme.selectedText : Theme.secondary
            opacity: item.enabled ? 1 : 0.45
            font: item.font
        }
    }
}
