// The file browser: one list of files (search results or a destination's list) under its
// header, as a grid of cards or a table as the model's layout says, or, with no files, the
// header above an empty state that says why the list is empty.
//   FileBrowserView { title: "Documents"; chips: null }      // a destination's list
//   FileBrowserView { title: "Results"; chips: ["PDF files"] } // search results
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

FocusScope {
    id: root
    objectName: "FileBrowserView"

    property string title
    // The labels of the search's chips; null (or undefined) for a destination's list. An
    // empty list still counts as search results.
    property var chips: null
    property var files: AppModel.files
    readonly property bool showsChips: chips !== null && chips !== undefined
    readonly property bool empty: files.count === 0
    readonly property bool listLayout: AppModel.layout === "list"
    readonly property alias browser: browserModel
    // The header stands alone at the top while there are no files, and while the grid that will
    // carry it is still being made, so that the screen never shows without it.
    readonly property bool headerOnTop: empty
                                        || !listLayout && !(gridLoader.item
                                                            && gridLoader.item.headerPlace)

    FileBrowserModel {
        id: browserModel
        model: AppModel
        showsChips: root.showsChips
    }

    // One header for the screen's life, moved to where the list shows: above the empty state,
    // above the table or at the top of the grid. A list empties while its next load runs and
    // fills when it lands; the header, with its collections and menus, made anew at each turn was
    // the biggest part of the events that began and ended a destination's load.
    Loader {
        id: headerHost
        objectName: "headerLoader"
        parent: root.headerOnTop ? emptyHeaderPlace
                                 : root.listLayout ? listHeaderPlace : gridLoader.item.headerPlace
        width: parent ? parent.width : 0
        sourceComponent: headerBlock
    }
    Component {
        id: headerBlock
        FileBrowserHeader {
            browser: browserModel
            title: root.title
            chips: root.showsChips ? root.chips : []
        }
    }

    // No files: the header above the empty state.
    ColumnLayout {
        visible: root.headerOnTop
        anchors.fill: parent
        spacing: 0
        Item {
            id: emptyHeaderPlace
            Layout.fillWidth: true
            implicitHeight: headerHost.parent === emptyHeaderPlace ? headerHost.implicitHeight : 0
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ColumnLayout {
                objectName: "emptyState"
                // Typed text whose results are still to come, or a destination whose list is
                // still loading, has nothing to say yet.
                visible: root.empty && browserModel.showsEmptyState
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 8
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    symbol: browserModel.emptyState.symbol || ""
                    color: Theme.secondary
                    width: 40
                    height: 40
                }
                Text {
                    objectName: "emptyTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: browserModel.emptyState.title || ""
                    textFormat: Text.PlainText
                    color: Theme.primary
                    font: Theme.font("title2", Font.DemiBold)
                }
                Text {
                    objectName: "emptyDescription"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: browserModel.emptyState.description || ""
                    textFormat: Text.PlainText
                    color: Theme.secondary
                    font: Theme.font("body")
                }
                Button {
                    objectName: "emptyClearFilters"
                    visible: (browserModel.emptyState.actionTitle || "").length > 0
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 6
                    text: browserModel.emptyState.actionTitle || ""
                    onClicked: browserModel.clearListFilters()
                }
            }
        }
    }

    // The table under a fixed header.
    ColumnLayout {
        visible: !root.empty && root.listLayout
        anchors.fill: parent
        spacing: 0
        Item {
            id: listHeaderPlace
            Layout.fillWidth: true
            implicitHeight: headerHost.parent === listHeaderPlace ? headerHost.implicitHeight : 0
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.separator
        }
        Loader {
            objectName: "listLoader"
            Layout.fillWidth: true
            Layout.fillHeight: true
            focus: root.listLayout
            sourceComponent: !root.empty && root.listLayout ? listComponent : null
        }
    }
    Component {
        id: listComponent
        FileListView {
            objectName: "fileListView"
            files: root.files
            focus: true
        }
    }

    // The grid, the header scrolling with it. It is made a slice at a time between events: the
    // header, its collections and a screenful of cards made at once held the window up for a
    // quarter of a second and more on a busy machine.
    Loader {
        id: gridLoader
        objectName: "gridLoader"
        visible: !root.empty && !root.listLayout
        anchors.fill: parent
        asynchronous: true
        focus: !root.listLayout
        sourceComponent: !root.empty && !root.listLayout ? gridComponent : null
        onLoaded: item.showTop()
    }
    Component {
        id: gridComponent
        FileGridView {
            objectName: "fileGridView"
            files: root.files
            spacing: 16
            padding: 24
            focus: true
        }
    }
}
