// The main window's content: the toolbar with the search field and the browser's controls, the
// sidebar, the detail area and, while it is asked for, the inspector column; the toast at the
// bottom and the preview window. It keeps no state of its own: everything comes from the
// AppModel, through the window's model for the rules.
//
//   ApplicationWindow { title: content.windowTitle; ContentView { id: content; anchors.fill: parent } }
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Item {
    id: content
    objectName: "contentView"

    // What the window's title should read: "Ambrel" at home, else the shown destination, or the
    // results with their count and chips, before " — Ambrel".
    readonly property string windowTitle: windowModel.windowTitle
    // The least size that keeps the sidebar, the detail area and, while it shows, the inspector
    // at their minimum (with the one-point handles between them): nothing is ever clipped.
    readonly property int minimumWidth: 200 + 1 + 480 + (AppModel.showsInspector ? 1 + 260 : 0)
    readonly property int minimumHeight: 360 + toolbar.height
    property alias searchField: searchField
    // The detail area shows no screen while this holds (DetailView.held).
    property bool screenHeld: false
    readonly property bool screenMade: detail.screenMade

    // Held as a plain object: the window's parts read it untyped.
    readonly property QtObject windowModel: MainWindowModel {
        objectName: "mainWindowModel"
        model: AppModel
    }

    Rectangle {
        id: toolbar
        objectName: "toolbar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 48
        color: Theme.background

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 10

            Text {
                objectName: "toolbarTitle"
                Layout.fillWidth: true
                text: content.windowModel.screenTitle
                elide: Text.ElideRight
                color: Theme.primary
                font: Theme.font("headline")
            }

            TextField {
                id: searchField
                objectName: "searchField"
                Layout.preferredWidth: 320
                placeholderText: content.windowModel.searchPrompt
                text: AppModel.searchText
                selectByMouse: true
                Accessible.name: qsTr("Search")
                // Every edit hands the whole text to the model, which waits for a pause.
                onTextEdited: AppModel.searchText = text
                Keys.onEscapePressed: {
                    AppModel.searchText = ""
                    detail.forceActiveFocus()
                }
            }

            BrowserToolbar {
                window: content.windowModel
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.separator
        }
    }

    SplitView {
        id: split
        objectName: "splitView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        anchors.bottom: parent.bottom
        orientation: Qt.Horizontal

        // The split view gives the side columns their preferred widths and the detail area the
        // rest, but never less than its least width: in a window narrower than the columns'
        // wishes they would run past its right edge. They give way instead, the inspector
        // first, down to their own least widths (the window is never narrower than those).
        function fitColumns() {
            let over = sidebar.SplitView.preferredWidth + 1 + detail.SplitView.minimumWidth
                + (inspector.visible ? 1 + inspector.SplitView.preferredWidth : 0) - width
            if (over <= 0 || width <= 0)
                return
            if (inspector.visible) {
                const given = Math.max(0, Math.min(over,
                    inspector.SplitView.preferredWidth - inspector.SplitView.minimumWidth))
                inspector.SplitView.preferredWidth -= given
                over -= given
            }
            if (over > 0) {
                sidebar.SplitView.preferredWidth -= Math.max(0, Math.min(over,
                    sidebar.SplitView.preferredWidth - sidebar.SplitView.minimumWidth))
            }
        }
        onWidthChanged: fitColumns()

        handle: Rectangle {
            implicitWidth: 1
            implicitHeight: 1
            color: Theme.separator
            // A wider grip than the line it draws.
            containmentMask: Item {
                x: -3
                width: 7
                height: parent ? parent.height : 0
            }
        }

        SidebarView {
            id: sidebar
            objectName: "sidebarView"
            window: content.windowModel
            SplitView.minimumWidth: 200
            SplitView.preferredWidth: 220
            SplitView.maximumWidth: 300
        }

        DetailView {
            id: detail
            objectName: "detailView"
            window: content.windowModel
            held: content.screenHeld
            focus: true
            SplitView.minimumWidth: 480
            SplitView.fillWidth: true
        }

        InspectorView {
            id: inspector
            objectName: "inspectorView"
            visible: AppModel.showsInspector
            onVisibleChanged: split.fitColumns()
            SplitView.minimumWidth: 260
            SplitView.preferredWidth: 300
            SplitView.maximumWidth: 420
        }
    }

    ToastView {
        objectName: "toast"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }

    // Made the first time a preview opens and kept afterwards: a window of its own with its
    // pictures is no part of the first frame.
    readonly property bool previewing: windowModel.previewFile.url !== ""
    onPreviewingChanged: {
        if (previewing)
            previewLoader.active = true
    }
    Component.onCompleted: previewLoader.active = previewing

    Loader {
        id: previewLoader
        active: false
        sourceComponent: PreviewWindow {
            objectName: "previewWindow"
            window: content.windowModel
            transientParent: content.Window.window
        }
    }

    Shortcut {
        sequence: WindowKeys.search
        onActivated: {
            searchField.forceActiveFocus()
            searchField.selectAll()
        }
    }

    // Space opens and closes the preview of the selection, except while typing a search.
    Shortcut {
        sequence: "Space"
        enabled: !searchField.activeFocus
        onActivated: AppModel.togglePreview()
    }
}
