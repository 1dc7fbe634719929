// The sidebar: the places to go in sections (Library, Smart Folders, Tidy Up and, while there
// are any, Saved Searches) with their count badges, the current destination highlighted, and
// the index status line pinned to the bottom. A click makes a row's destination current;
// Ctrl+click on the highlighted row takes the selection away (home shows). Saved searches are
// removed from their row's context menu. The list is a stop of the Tab chain: there Up and Down
// move the current destination row by row, Home and End to the first and last rows, and the
// highlighted row wears the focus ring.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Rectangle {
    id: sidebar

    required property var window

    color: Theme.background
    implicitWidth: 220

    ListView {
        id: list
        objectName: "sidebarList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: status.top
        clip: true
        topMargin: 8
        bottomMargin: 8
        boundsBehavior: Flickable.StopAtBounds
        model: sidebar.window.sidebarSections
        ScrollBar.vertical: ScrollBar {}
        activeFocusOnTab: true
        keyNavigationEnabled: false
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Sidebar")

        Keys.onPressed: event => {
            const steps = {[Qt.Key_Up]: -1, [Qt.Key_Down]: 1, [Qt.Key_Home]: -100000,
                           [Qt.Key_End]: 100000}
            const step = steps[event.key]
            if (step === undefined || event.modifiers !== Qt.NoModifier)
                return
            sidebar.window.navigateBy(step)
            event.accepted = true
        }

        delegate: Column {
            id: section
            required property var modelData
            required property int index
            width: ListView.view.width
            topPadding: index === 0 ? 0 : 10

            Text {
                objectName: "sidebarSectionTitle"
                leftPadding: 16
                bottomPadding: 4
                text: section.modelData.title
                color: Theme.secondary
                font: Theme.font("subheadline", Font.DemiBold)
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Repeater {
                model: section.modelData.rows
                delegate: SidebarRow {
                    id: row
                    width: section.width
                    keyboardFocus: list.activeFocus
                    // A row that comes in highlighted is made while the list lays itself out,
                    // and positioning the list from inside that breaks it: the list is
                    // positioned once it has placed its rows.
                    onSelectedChanged: if (selected)
                        Qt.callLater(list.positionViewAtIndex, section.index, ListView.Contain)
                    onChosen: function(modifiers) {
                        if ((modifiers & Qt.ControlModifier) && row.selected)
                            sidebar.window.clearDestination()
                        else
                            sidebar.window.navigate(row.id)
                    }
                    onContextMenuRequested: {
                        savedSearchMenu.active = true
                        savedSearchMenu.item.searchId = row.savedSearchId
                        savedSearchMenu.item.popup()
                    }
                }
            }
        }
    }

    // The context menu of a saved search's row, made when first asked for.
    Loader {
        id: savedSearchMenu
        active: false
        sourceComponent: Menu {
            id: menu
            objectName: "savedSearchMenu"
            property string searchId
            MenuItem {
                objectName: "removeFromSidebar"
                text: qsTr("Remove from Sidebar")
                onTriggered: AppModel.deleteSavedSearchById(menu.searchId)
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: status.top
        height: 1
        color: Theme.separator
    }

    IndexStatusView {
        id: status
        objectName: "indexStatus"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        window: sidebar.window
    }
}
