// The browser's grid of file cards: as many columns as fit the width at the user's card size,
// cards that grow to fill the row, the header scrolling with them. Clicks select (Ctrl
// toggles, Shift selects a range from the file last clicked), the arrow keys move a cursor
// (Shift extends), Space toggles the preview, Return and double-click open, a card drags out as
// its file, and each card has the file context menu, which the Menu key and Shift+F10 open on
// the selection at its cursor card.
//   FileGridView { files: AppModel.files; header: Component { ... } }
//   FileGridView { files: AppModel.files }  // and a kept item's parent: grid.headerPlace
import QtQuick
import QtQuick.Controls
import Ambrel

FocusScope {
    id: root

    property var files: AppModel.files
    // The header scrolling with the grid: made by the grid from `header`, or an item its owner
    // keeps and places at `headerPlace` (its width given) once the grid made its header.
    property Component header
    property Item headerPlace: null
    property real spacing: 16
    property real padding: 24
    readonly property alias controller: controller
    readonly property var geometry: controller.geometry(grid.width, padding, spacing,
                                                        AppModel.cardSize)
    readonly property int columns: geometry.columns
    readonly property real side: geometry.side
    // Room below the detail line for a two-line snippet when any card has one.
    readonly property real cardHeight: {
        const inner = controller.innerSide(side)
        const caption = 9 + nameMetrics.height + 2 + detailMetrics.height
                        + (hasSnippets ? 2 + 2 * detailMetrics.height : 0)
        return 7 + inner * controller.cardRatio + caption + 10
    }
    readonly property bool hasSnippets: controller.hasSnippets

    FileSelectionController {
        id: controller
        model: AppModel
        files: root.files
    }

    FontMetrics { id: nameMetrics; font: Theme.font("callout", Font.DemiBold) }
    FontMetrics { id: detailMetrics; font: Theme.font("caption") }

    GridView {
        id: grid
        objectName: "fileGrid"
        anchors.fill: parent
        focus: true
        activeFocusOnTab: true
        clip: true
        model: root.files
        leftMargin: root.padding
        rightMargin: root.padding - root.spacing
        bottomMargin: root.padding
        cellWidth: root.side + root.spacing
        cellHeight: root.cardHeight + root.spacing
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: 0
        ScrollBar.vertical: ScrollBar { objectName: "fileGridScrollBar" }

        // Whether the grid shows its top, as the user left it. The header grows after the first
        // layout (a category's collections land after its files); the view would keep its
        // position and the grown header would sit above the window. A grid at its top stays
        // there; one scrolled into the files stays where it is.
        property bool showsTop: true
        property bool keepingTop: false
        onContentYChanged: {
            if (!keepingTop && headerItem)
                showsTop = contentY <= headerItem.y + 0.5
        }
        function keepTop() {
            if (!showsTop)
                return
            keepingTop = true
            positionViewAtBeginning()
            keepingTop = false
        }

        header: Item {
            width: grid.width - root.padding
            height: headerLoader.item ? headerLoader.height : place.height
            // Once the change is through: the header may still be in the making.
            onHeightChanged: Qt.callLater(grid.keepTop)
            Loader {
                id: headerLoader
                x: -root.padding
                width: grid.width
                sourceComponent: root.header
            }
            Item {
                id: place
                x: -root.padding
                width: grid.width
                height: childrenRect.height
                Component.onCompleted: root.headerPlace = place
            }
        }

        // A click where there is no card takes the selection away.
        MouseArea {
            objectName: "gridBackground"
            parent: grid.contentItem
            x: grid.originX - root.padding
            y: grid.originY
            z: -1
            width: grid.width
            height: Math.max(grid.contentHeight + grid.bottomMargin, grid.height)
            onClicked: {
                grid.forceActiveFocus()
                grid.keyboardDriven = false
                controller.clearSelection()
            }
        }

        delegate: Item {
            id: cell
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
            required property var deviceMake
            required property var deviceModel
            required property var duration
            required property bool hasText
            required property var snippet
            required property bool selected
            readonly property Item card: card

            width: grid.cellWidth
            height: grid.cellHeight

            FileCard {
                id: card
                objectName: "fileCard"
                side: root.side
                height: root.cardHeight
                ratio: controller.cardRatio
                isSelected: cell.selected
                isKeyboardCurrent: grid.activeFocus && grid.keyboardDriven
                                   && cell.index === controller.cursorRow
                path: cell.path
                url: cell.url
                name: cell.name
                fileExtension: cell.fileExtension
                contentType: cell.contentType
                category: cell.category
                size: cell.size
                modifiedAt: cell.modifiedAt
                addedAt: cell.addedAt
                isScreenshot: cell.isScreenshot
                source: cell.source
                sourceHost: cell.sourceHost
                deviceMake: cell.deviceMake
                deviceModel: cell.deviceModel
                duration: cell.duration
                hasText: cell.hasText
                snippet: cell.snippet
                canCopyText: true
                onCopyText: AppModel.copyRecognizedTextOf([cell.path])

                Drag.dragType: Drag.Automatic
                Drag.supportedActions: Qt.CopyAction
                Drag.mimeData: card.dragData
                Drag.active: dragHandler.active

                DragHandler {
                    id: dragHandler
                    target: null
                }

                // Beneath the card's content (raised in FileCard), so that its copy-text button
                // takes its own clicks.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: mouse => {
                        grid.forceActiveFocus()
                        grid.keyboardDriven = false
                        if (mouse.button === Qt.RightButton) {
                            contextMenu.show(controller.menuPaths(cell.index), cell.path,
                                             controller.cursorPath(), card, mouse.x, mouse.y)
                            return
                        }
                        controller.click(cell.index, mouse.modifiers)
                    }
                    onDoubleClicked: mouse => {
                        if (mouse.button === Qt.LeftButton)
                            FileActions.openFiles([cell.path])
                    }
                }
            }
        }

        // The focus ring follows the keys: shown once a key moved or acted, hidden by a click.
        property bool keyboardDriven: false
        Keys.onPressed: event => {
            grid.keyboardDriven = true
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
            }
            let step = 0
            if (event.key === Qt.Key_Left) step = -1
            else if (event.key === Qt.Key_Right) step = 1
            else if (event.key === Qt.Key_Up) step = -root.columns
            else if (event.key === Qt.Key_Down) step = root.columns
            if (step === 0)
                return
            const row = controller.move(step, (event.modifiers & Qt.ShiftModifier) !== 0)
            if (row < 0)
                return
            grid.positionViewAtIndex(row, GridView.Contain)
            event.accepted = true
        }
    }

    // A grid just made shows its top: made a slice at a time, its header may have grown while
    // the grid was laid out, and the view would have kept the place it had.
    function showTop() {
        grid.showsTop = true
        grid.keepTop()
    }

    // The selection's menu at the middle of its cursor card, scrolled into view, with the
    // keyboard on its first entry.
    function openMenuFromKeyboard() {
        const row = controller.keyboardMenuRow()
        if (row < 0)
            return
        grid.positionViewAtIndex(row, GridView.Contain)
        const cell = grid.itemAtIndex(row)
        if (!cell)
            return
        contextMenu.show(controller.menuPaths(row), cell.path, controller.cursorPath(), cell.card,
                         cell.card.width / 2, cell.card.height / 2)
        contextMenu.focusFirstEntry()
    }

    FileContextMenu {
        id: contextMenu
        objectName: "fileContextMenu"
    }
}
