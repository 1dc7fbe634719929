// The tray's list of recent downloads, 360 wide: the header (with a button that opens the
// Downloads folder when there is one), the newest arrivals in Downloads — each opened by a
// click, dragged out as a file, and, while the pointer is over it, shown in Ambrel or in the
// file manager — or a note when nothing has arrived, then the footer's ways into Ambrel.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Rectangle {
    id: list
    objectName: "recentDownloadsMenu"

    // RecentDownloadsMenu: downloads, downloadsFolder, words, caption(row), openFile(row),
    // showInAmbrel(row), showInFileManager(row), openDownloadsFolder(), openAmbrel(),
    // quickSearch(), openSettings(), quit().
    required property QtObject menu
    readonly property var words: menu.words

    implicitWidth: 360
    implicitHeight: column.implicitHeight
    width: 360
    color: Theme.background

    component MenuRow: Rectangle {
        id: menuRow
        property string title
        property string symbol
        signal triggered()

        Layout.fillWidth: true
        implicitHeight: label.implicitHeight + 10
        radius: 6
        color: hover.hovered ? Theme.withOpacity(Theme.primary, 0.08) : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: title
        Accessible.onPressAction: menuRow.triggered()

        RowLayout {
            id: label
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 8
            SymbolIcon {
                symbol: menuRow.symbol
                color: Theme.primary
            }
            Text {
                Layout.fillWidth: true
                text: menuRow.title
                color: Theme.primary
                font: Theme.font("body")
            }
        }
        HoverHandler { id: hover }
        TapHandler { onTapped: menuRow.triggered() }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            // As tall with or without the folder button.
            Layout.minimumHeight: 28
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 12
            Layout.bottomMargin: 8
            Text {
                text: list.words.header
                color: Theme.primary
                font: Theme.font("headline")
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "openDownloadsFolderButton"
                visible: list.menu.downloadsFolder.length > 0
                display: AbstractButton.IconOnly
                icon.source: "image://symbol/folder/" + Theme.primary.toString().substring(1)
                ToolTip.visible: hovered
                ToolTip.delay: 800
                ToolTip.text: list.words.openFolderHelp
                Accessible.name: list.words.openFolderHelp
                onClicked: list.menu.openDownloadsFolder()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        Text {
            objectName: "recentDownloadsEmpty"
            visible: downloadRows.count === 0
            Layout.fillWidth: true
            Layout.topMargin: 28
            Layout.bottomMargin: 28
            horizontalAlignment: Text.AlignHCenter
            text: list.words.empty
            color: Theme.secondary
            font: Theme.font("body")
        }

        ColumnLayout {
            visible: downloadRows.count > 0
            Layout.fillWidth: true
            Layout.margins: 6
            spacing: 2

            Repeater {
                id: downloadRows
                model: list.menu.downloads
                delegate: Rectangle {
                    id: row
                    objectName: "downloadRow"
                    required property int index
                    required property string name
                    required property string path
                    required property url url
                    required property real modifiedAt
                    required property var contentType
                    required property string category
                    required property bool isScreenshot
                    readonly property bool hovered: rowHover.hovered
                    readonly property string caption: {
                        // Read again whenever the row changes.
                        row.path;
                        row.modifiedAt;
                        return list.menu.caption(row.index);
                    }

                    Layout.fillWidth: true
                    implicitHeight: Math.max(32, texts.implicitHeight) + 10
                    radius: 6
                    color: hovered ? Theme.withOpacity(Theme.primary, 0.08) : "transparent"

                    Accessible.role: Accessible.Button
                    Accessible.name: row.name + ", " + row.caption
                    Accessible.onPressAction: list.menu.openFile(row.index)

                    ToolTip.visible: rowHover.hovered && !dragHandler.active
                    ToolTip.delay: 1200
                    ToolTip.text: row.path

                    Drag.dragType: Drag.Automatic
                    Drag.supportedActions: Qt.CopyAction
                    Drag.mimeData: ({"text/uri-list": row.url + "\r\n"})
                    Drag.active: dragHandler.active

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 10

                        Rectangle {
                            Layout.preferredWidth: 32
                            Layout.preferredHeight: 32
                            radius: 6
                            clip: true
                            color: "transparent"
                            ThumbnailView {
                                anchors.fill: parent
                                url: row.url
                                modifiedAt: row.modifiedAt
                                contentType: row.contentType
                                category: row.category
                                isScreenshot: row.isScreenshot
                            }
                        }

                        ColumnLayout {
                            id: texts
                            Layout.fillWidth: true
                            spacing: 1
                            Text {
                                objectName: "downloadName"
                                Layout.fillWidth: true
                                text: FileDisplay.oneLine(row.name)
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                color: Theme.primary
                                font: Theme.font("body")
                            }
                            Text {
                                objectName: "downloadCaption"
                                Layout.fillWidth: true
                                text: row.caption
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Theme.secondary
                                font: Theme.font("caption")
                            }
                        }

                        ToolButton {
                            objectName: "showInAmbrelButton"
                            visible: row.hovered
                            display: AbstractButton.IconOnly
                            icon.source: "image://symbol/sparkle.magnifyingglass/"
                                         + Theme.primary.toString().substring(1)
                            ToolTip.visible: hovered
                            ToolTip.delay: 800
                            ToolTip.text: list.words.showInAmbrel
                            Accessible.name: list.words.showInAmbrel
                            onClicked: list.menu.showInAmbrel(row.index)
                        }
                        ToolButton {
                            objectName: "showInFileManagerButton"
                            visible: row.hovered
                            display: AbstractButton.IconOnly
                            icon.source: "image://symbol/folder/" + Theme.primary.toString().substring(1)
                            ToolTip.visible: hovered
                            ToolTip.delay: 800
                            ToolTip.text: list.words.showInFileManager
                            Accessible.name: list.words.showInFileManager
                            onClicked: list.menu.showInFileManager(row.index)
                        }
                    }

                    HoverHandler { id: rowHover }
                    TapHandler { onTapped: list.menu.openFile(row.index) }
                    DragHandler {
                        id: dragHandler
                        target: null
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        ColumnLayout {
            objectName: "recentDownloadsFooter"
            Layout.fillWidth: true
            Layout.margins: 6
            spacing: 0
            MenuRow {
                objectName: "openAmbrelRow"
                title: list.words.openAmbrel
                symbol: "macwindow"
                onTriggered: list.menu.openAmbrel()
            }
            MenuRow {
                objectName: "quickSearchRow"
                title: list.words.quickSearch
                symbol: "magnifyingglass"
                onTriggered: list.menu.quickSearch()
            }
            MenuRow {
                objectName: "settingsRow"
                title: list.words.settings
                symbol: "gearshape"
                onTriggered: list.menu.openSettings()
            }
            MenuRow {
                objectName: "quitRow"
                title: list.words.quit
                symbol: "power"
                onTriggered: list.menu.quit()
            }
        }
    }
}
