// A filter-bar menu drawn as a pill: its label with a symbol and a menu indicator, tinted while
// its filter is set. The items have a value and a title (the From menu's a title and a symbol
// instead: FileBrowserModel's MenuChoice values); choosing one emits chosen(index, value).
import QtQuick
import QtQuick.Controls
import Ambrel

Button {
    id: pill

    property string symbol
    property bool active: false
    property var items: []
    // The value of the item shown checked; undefined: none.
    property var current
    property string help
    // Items before which a separator stands (the From menu's "All Sources" row).
    property int separatorAfterFirst: -1
    signal chosen(int index, var value)

    readonly property color tint: Theme.minimal ? Theme.tint("gray") : Theme.accent

    implicitHeight: 28
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    ToolTip.visible: hovered && help.length > 0 && !menu.visible
    ToolTip.delay: 800
    ToolTip.text: help

    contentItem: Row {
        spacing: 5
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: pill.symbol
            color: pill.active ? pill.tint : Theme.primary
            width: 14
            height: 14
        }
        Text {
            objectName: "pillLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            color: pill.active ? pill.tint : Theme.primary
            font: Theme.font("callout")
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "\u25BE"
            color: Theme.secondary
            font: Theme.font("caption")
        }
    }

    background: Rectangle {
        radius: 8
        color: pill.active ? Theme.withOpacity(pill.tint, 0.12) : Theme.background
        border.width: 1
        border.color: pill.active ? Theme.withOpacity(pill.tint, 0.45)
                                  : Theme.withOpacity(Theme.primary, 0.12)
    }

    onClicked: menu.visible ? menu.close() : menu.popup(pill, 0, pill.height + 4)

    Menu {
        id: menu
        objectName: pill.objectName + ".items"
        // The entries exist only while the menu shows: the bar's choices change with every
        // reload (the From menu's counts as the index grows), and building every entry of every
        // menu again each time held up the window while a screen filled.
        Instantiator {
            active: menu.visible
            model: pill.items
            delegate: MenuItem {
                required property var modelData
                required property int index
                objectName: pill.objectName + ".item." + index
                text: modelData.title
                icon.source: modelData.symbol
                             ? "image://symbol/" + modelData.symbol + "/"
                               + Theme.primary.toString().substring(1)
                             : ""
                checkable: modelData.value !== undefined
                checked: modelData.value !== undefined && modelData.value === pill.current
                // The menu closes first: a choice may hand the bar new choices, and entries built
                // again meanwhile would leave it open. Closing takes this entry away, so what the
                // choice needs is read before.
                onTriggered: {
                    const owner = pill
                    const value = modelData.value
                    const at = index
                    menu.close()
                    owner.chosen(at, value)
                }
            }
            onObjectAdded: (index, object) => menu.insertItem(
                               index + (pill.separatorAfterFirst >= 0 && index > 0 ? 1 : 0), object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
        MenuSeparator { visible: pill.separatorAfterFirst >= 0; height: visible ? implicitHeight : 0 }
    }
}
