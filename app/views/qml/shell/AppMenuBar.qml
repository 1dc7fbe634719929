// The main window's menu bar, built once from the commands' menus (File, Edit, View, Go, Help);
// the items then follow the commands' states as the model changes.
import QtQuick
import QtQuick.Controls
import Ambrel

MenuBar {
    id: bar
    objectName: "menuBar"

    property QtObject commands: Shell.commands

    Component {
        id: menuComponent
        Menu {}
    }
    Component {
        id: itemComponent
        ShellMenuItem {}
    }
    Component {
        id: separatorComponent
        MenuSeparator {}
    }

    // Items are made in the bar (an item) and moved into their menu by addItem.
    Component.onCompleted: {
        for (const menu of commands.menus) {
            const shown = menuComponent.createObject(bar, {
                title: menu.title, objectName: "menu." + menu.title })
            for (const entry of menu.entries) {
                if (entry.separator) {
                    shown.addItem(separatorComponent.createObject(bar))
                    continue
                }
                shown.addItem(itemComponent.createObject(bar, {
                    commands: bar.commands, commandId: entry.id,
                    shortcutText: entry.shortcut, checkable: entry.checkable }))
            }
            // As wide as its widest item: the menu does not measure them itself.
            let width = 0
            for (let index = 0; index < shown.count; ++index)
                width = Math.max(width, shown.itemAt(index).implicitWidth)
            shown.width = width + shown.leftPadding + shown.rightPadding
            bar.addMenu(shown)
        }
    }
}
