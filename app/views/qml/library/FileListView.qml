// The browser's table of files: one row per file with its icon and name, kind, size, date and
// where it came from, in the order the list is given (the column headers do not sort). Click,
// Ctrl-click and Shift-click select; Up and Down move (Shift extends); Space toggles the
// preview; Return and double-click open; rows drag out as files; a right click opens the file
// context menu for the clicked row, or the whole selection when the row is part of it; the Menu
// key and Shift+F10 open it for the selection under its cursor row.
//   FileListView { files: AppModel.files }
import QtQuick
import QtQuick.Controls
import Ambrel

FocusScope {
    id: root

    property var files: AppModel.files
    readonly property alias controller: controller
    readonly property var columns: LibraryContent.columns()
    readonly property var widths: LibraryContent.columnWidths(list.width - 24)
    readonly property real rowHeight: 26

    FileSelectionController {
        id: controller
        model: AppModel
        files: root.files
    }

    ListView {
        id: list
        objectName: "fileList"
        anchors.fill: parent
        focus: true
        activeFocusOnTab: true
        clip: true
        model: root.files
        boundsBehavior: Flickable.StopAtBounds
        headerPositioning: ListView.OverlayHeader
        reuseItems: true
        ScrollBar.vertical: ScrollBar {}

        header: Rectangle {
            objectName: "fileListHeader"
            z: 2
            width: list.width
            height: 26
            color: Theme.contentBackground
            Row {
                x: 12
                height: parent.height
                Repeater {
                    model: root.columns
                    // A column title; pressing it sorts nothing, the Sort menu decides.
                    delegate: Item {
                        required property var modelData
                        required property int index
                        objectName: "columnHeader." + modelData.id
                        width: root.widths[index]
                        height: parent.height
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 4
                            width: parent.width - 8
                            text: parent.modelData.title
                            elide: Text.ElideRight
                            color: Theme.secondary
                            font: Theme.font("subheadline", Font.DemiBold)
                        }
                        Rectangle {
                            visible: parent.index > 0
                            width: 1
                            height: 14
                            anchors.verticalCenter: parent.verticalCenter
                            color: Theme.separator
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: list.forceActiveFocus()
                        }
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.separator
            }
        }

        // A click below the rows selects nothing and opens no menu.
        MouseArea {
            objectName: "listBackground"
            parent: list.contentItem
            y: list.originY
            z: -1
            width: list.width
            height: Math.max(list.contentHeight, list.height)
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: mouse => {
                list.forceActiveFocus()
                list.keyboardDriven = false
                if (mouse.button === Qt.LeftButton)
                    controller.clearSelection()
            }
        }

        delegate: Rectangle {
            id: row
            required property int index
            required property string path
            required property url url
            required property string name
            required property string fileExtension
            required property var contentType
            required property string category
            required property real size
            required property real modifiedAt
            required property var addedAt
            required property bool isScreenshot
            required property var source
            required property var sourceHost
            required property bool selected

            objectName: "fileRow"
            width: list.width
            height: root.rowHeight
            color: selected ? Theme.withOpacity(Theme.accent, list.activeFocus ? 0.28 : 0.16)
                            : (index % 2 === 1 ? Theme.withOpacity(Theme.primary, 0.03)
                                               : "transparent")
            readonly property var cells: [
                name,
                FileDisplay.kindText(isScreenshot, contentType, fileExtension),
                FileDisplay.sizeText(size, category),
                FileDisplay.dateText(modifiedAt, addedAt),
                FileDisplay.sourceText(source, sourceHost)
            ]
            readonly property var dragData: ({ "text/uri-list": url.toString() + "\r\n" })

            FocusRing {
                objectName: "rowFocusRing"
                shown: list.activeFocus && list.keyboardDriven && row.index === controller.cursorRow
                inset: 1
                radius: 3
            }

            Drag.dragType: Drag.Automatic
            Drag.supportedActions: Qt.CopyAction
            Drag.mimeData: dragData
            Drag.active: rowDrag.active
            DragHandler { id: rowDrag; target: null }

            Row {
                x: 12
                height: parent.height
                Item {
                    width: root.widths[0]
                    height: parent.height
                    FileIcon {
                        x: 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        contentType: row.contentType
                    }
                    Text {
                        objectName: "cell.name"
                        x: 30
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 34
                        text: FileDisplay.oneLine(row.cells[0])
                        horizontalAlignment: Text.AlignLeft
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        color: Theme.primary
                        font: Theme.font("body")
                    }
                    HoverHandler { id: nameHover }
                    // Made only under the pointer, not for every row.
                    Loader {
                        anchors.fill: parent
                        active: nameHover.hovered
                        sourceComponent: Item {
                            ToolTip.visible: true
                            ToolTip.delay: 800
                            ToolTip.text: row.path
                        }
                    }
                }
                Repeater {
                    model: 4
                    delegate: Text {
                        required property int index
                        objectName: "cell." + root.columns[index + 1].id
                        width: root.widths[index + 1]
                        height: row.height
                        leftPadding: 4
                        rightPadding: 4
                        verticalAlignment: Text.AlignVCenter
                        text: row.cells[index + 1]
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.secondary
                        font: Theme.font("body")
                    }
                }
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: mouse => {
                    list.forceActiveFocus()
                    list.keyboardDriven = false
                    if (mouse.button === Qt.RightButton) {
                        contextMenu.show(controller.menuPaths(row.index), row.path,
                                         controller.cursorPath(), row, mouse.x, mouse.y)
                        return
                    }
                    controller.click(row.index, mouse.modifiers)
                }
                onDoubleClicked: mouse => {
                    if (mouse.button === Qt.LeftButton)
                        FileActions.openFiles([row.path])
                }
            }
        }

        // The focus ring follows the keys: shown once a key moved or acted, hidden by a click.
        property bool keyboardDriven: false
        Keys.onPressed: event => {
            list.keyboardDriven = true
            switch (event.key) {
            case Qt.Key_Space:
                controller.togglePreview()
                event.accepted = true
                return
            case Qt.Key_Return:
            case Qt.Key_Enter:
                FileActions.openFiles(controller.selectedPaths())
                event.accepted = true
                return
            case Qt.Key_Menu:
            case Qt.Key_F10:
                if (event.key === Qt.Key_F10 && event.modifiers !== Qt.ShiftModifier)
                    return
                root.openMenuFromKeyboard()
                event.accepted = true
                return
            case Qt.Key_Up:
            case Qt.Key_Down: {
                const row = controller.move(event.key === Qt.Key_Up ? -1 : 1,
                                            (event.modifiers & Qt.ShiftModifier) !== 0)
                if (row < 0)
                    return
                list.positionViewAtIndex(row, ListView.Contain)
                event.accepted = true
                return
            }
            }
        }
    }

    // The selection's menu under the name of its cursor row (whose text starts 12 + 30 in),
    // scrolled into view, with the keyboard on its first entry.
    function openMenuFromKeyboard() {
        const row = controller.keyboardMenuRow()
        if (row < 0)
            return
        list.positionViewAtIndex(row, ListView.Contain)
        const item = list.itemAtIndex(row)
        if (!item)
            return
        contextMenu.show(controller.menuPaths(row), item.path, controller.cursorPath(), item, 42,
                         item.height)
        contextMenu.focusFirstEntry()
    }

    FileContextMenu {
        id: contextMenu
        objectName: "fileContextMenu"
    }
}
