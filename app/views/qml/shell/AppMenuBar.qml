// The main window's menu bar, made from the commands' menus (File, Edit, View, Go, Help): the
// titles at once, each menu's items when it first opens (a window's start need not pay for
// menus nobody opened); the items then follow the commands' states as the model changes.
import QtQuick
import QtQuick.Controls
import Ambrel

MenuBar {
    id: bar
    objectName: "menuBar"

    property QtObject commands: Shell.commands

    Component {
        id: menuComponent
        Menu {
            id: menu
            property var entries: []
            property bool filled: false
            onAboutToShow: if (!filled) bar.fill(menu)
        }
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
    function fill(menu) {
        menu.filled = true
        for (const entry of menu.entries) {
            if (entry.separator) {
                menu.addItem(separatorComponent.createObject(bar))
                continue
            }
            menu.addItem(itemComponent.createObject(bar, {
                commands: bar.commands, commandId: entry.id,
                shortcutText: entry.shortcut, checkable: entry.checkable }))
        }
        // As wide as its widest item: the menu does not measure them itself.
        let width = 0
        for (let index = 0; index < menu.count; ++index)
            width = Math.max(width, menu.itemAt(index).implicitWidth)
        menu.width = width + menu.leftPadding + menu.rightPadding
    }

    Component.onCompleted: {
        for (const menu of commands.menus) {
            bar.addMenu(menuComponent.createObject(bar, {
                title: menu.title, objectName: "menu." + menu.title, entries: menu.entries }))
        }
    }
}
