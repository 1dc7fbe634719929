// The main window's menu bar, made from the commands' menus (File, Edit, View, Go, Help): the
// titles at once, each menu's items when it first opens (a window's start need not pay for
// menus nobody opened); the items then follow the commands' states as the model changes.
// The titles carry their mnemonics (Alt+F opens File) and F10 opens the first menu, as on every
// desktop.
import QtQuick
import QtQuick.Controls
import Ambrel

MenuBar {
    id: bar
    objectName: "menuBar"

    property QtObject commands: Shell.commands
    // A title was just triggered (clicked, its mnemonic, F10): the menus it closes are closed
    // by the bar itself. Runs before the bar's own handling of the title.
    property bool titleTriggered: false

    delegate: MenuBarItem {
        onTriggered: {
            bar.titleTriggered = true
            Qt.callLater(() => bar.titleTriggered = false)
        }
    }

    Component {
        id: menuComponent
        Menu {
            id: menu
            property var entries: []
            property bool filled: false
            onAboutToShow: if (!filled) bar.fill(menu)
            // Not when a title's click closes it: that is the bar's own doing.
            onAboutToHide: if (!bar.titleTriggered) Qt.callLater(bar.settle)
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

    // A menu closed with Escape (or a click beside it) while the pointer rests on its title
    // leaves the bar in its open state: hovering another title would open that menu and the
    // click there close it again. This puts the bar back at rest, with the keyboard where it
    // was, so that the next click on a title opens its menu.
    function settle() {
        let current = null
        for (let index = 0; index < bar.count; ++index) {
            const item = bar.itemAt(index)
            if (item.menu && item.menu.visible)
                return
            if (item.highlighted)
                current = item
        }
        if (!current)
            return
        const focused = bar.Window.activeFocusItem
        // A title triggered while the bar counts its menu as open closes it, for the bar too.
        current.triggered()
        if (focused)
            focused.forceActiveFocus()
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
                title: menu.title, objectName: "menu." + menu.title.replace("&", ""),
                entries: menu.entries }))
        }
    }

    // As a title's mnemonic does: the bar opens the menu and takes the arrows.
    Shortcut {
        sequence: WindowKeys.menuBar
        onActivated: {
            const first = bar.itemAt(0)
            if (first)
                first.triggered()
        }
    }
}
