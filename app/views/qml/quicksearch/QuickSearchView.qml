// The whole content of the quick-search panel, top to bottom: the search field; example queries
// to try (blank field) or the chips of the query as understood; the recent searches and the
// matching files with one highlighted row; and a footer naming the keys the panel answers to.
//
// It reads the panel's QuickSearchModel (`model`), writes the field's text into it and calls it
// on clicks. It never handles a key: the panel's controller does. It highlights the row at the
// model's selected index, keeps that row scrolled into view, and focuses the field (with the
// caret at the end after a fill) when the model asks.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Rectangle {
    id: view

    required property QtObject model
    readonly property int recentCount: view.model.recentSearches.length

    implicitWidth: 680
    implicitHeight: 540
    color: Theme.background

    // The panel moves when dragged by its background.
    DragHandler {
        target: null
        onActiveChanged: {
            if (active && view.Window.window)
                view.Window.window.startSystemMove()
        }
    }

    Component.onCompleted: field.forceActiveFocus()

    Connections {
        target: view.model
        function onFocusTokenChanged() {
            field.forceActiveFocus()
        }
        function onFillTokenChanged() {
            field.forceActiveFocus()
            Qt.callLater(function () {
                field.cursorPosition = field.text.length
            })
        }
        function onSelectedIndexChanged() {
            view.scrollToSelection()
        }
    }

    // The least scrolling that shows the selected row.
    function scrollToSelection() {
        const index = view.model.selectedIndex
        const item = index < view.recentCount ? recentRepeater.itemAt(index)
                                              : fileRepeater.itemAt(index - view.recentCount)
        if (!item)
            return
        const top = item.mapToItem(list.contentItem, 0, 0).y
        const bottom = top + item.height
        if (top < list.contentY)
            list.contentY = Math.max(0, top - 2)
        else if (bottom > list.contentY + list.height)
            list.contentY = Math.min(list.contentHeight - list.height, bottom - list.height + 6)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The search row.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 16
            Layout.bottomMargin: view.model.suggestions === "" ? 14 : 8
            spacing: 12

            SymbolIcon {
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                symbol: "magnifyingglass"
                color: Theme.secondary
            }
            TextField {
                id: field
                objectName: "quickSearchField"
                Layout.fillWidth: true
                background: null
                leftPadding: 0
                rightPadding: 0
                font: Theme.font("title")
                color: Theme.primary
                placeholderText: qsTr("Describe the file you’re looking for")
                placeholderTextColor: Theme.tertiary
                text: view.model.text
                onTextEdited: view.model.text = text
            }
        }

        // Examples to try under a blank field.
        FlowLayout {
            objectName: "quickSearchExamples"
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.bottomMargin: 12
            visible: view.model.suggestions === "examples"
            spacing: 6
            lineSpacing: 6

            Text {
                text: qsTr("Try")
                rightPadding: 2
                font: Theme.font("callout")
                color: Theme.secondary
            }
            Repeater {
                model: view.model.examples
                ExampleChip {
                    objectName: "exampleChip"
                    text: modelData.text
                    symbol: modelData.symbol
                    onClicked: view.model.fill(modelData.text)
                }
            }
        }

        // The query as understood.
        Flickable {
            objectName: "quickSearchChips"
            Layout.fillWidth: true
            Layout.preferredHeight: chips.implicitHeight
            Layout.bottomMargin: 10
            visible: view.model.suggestions === "chips"
            contentWidth: chips.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Row {
                id: chips
                leftPadding: 18
                rightPadding: 18
                spacing: 6
                Repeater {
                    model: view.model.queryChips
                    Rectangle {
                        objectName: "queryChip"
                        readonly property color tint: Theme.minimal ? Theme.primary : Theme.accent
                        implicitWidth: chipText.implicitWidth + 16
                        implicitHeight: chipText.implicitHeight + 6
                        radius: height / 2
                        color: Theme.withOpacity(tint, Theme.minimal ? 0.08 : 0.14)
                        Text {
                            id: chipText
                            anchors.centerIn: parent
                            text: modelData
                            textFormat: Text.PlainText
                            font: Theme.font("caption")
                            color: parent.tint
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        // The results.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Text {
                objectName: "quickSearchEmpty"
                anchors.centerIn: parent
                visible: view.model.rowCount === 0
                text: view.model.emptyText
                font: Theme.font("body")
                color: Theme.secondary
            }

            Flickable {
                id: list
                objectName: "quickSearchList"
                anchors.fill: parent
                visible: view.model.rowCount > 0
                contentHeight: rows.implicitHeight
                boundsBehavior: contentHeight > height ? Flickable.DragOverBounds
                                                       : Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: rows
                    width: list.width
                    leftPadding: 8
                    rightPadding: 8
                    bottomPadding: 6
                    spacing: 2

                    // Recent searches.
                    Item {
                        width: rows.width - 16
                        height: recentHeader.implicitHeight
                        visible: view.recentCount > 0
                        RowLayout {
                            id: recentHeader
                            anchors.left: parent.left
                            anchors.right: parent.right
                            SectionTitle {
                                text: qsTr("Recent Searches")
                            }
                            Item {
                                Layout.fillWidth: true
                            }
                            Button {
                                objectName: "clearRecentSearches"
                                Layout.rightMargin: 10
                                Layout.topMargin: 6
                                flat: true
                                padding: 2
                                text: qsTr("Clear")
                                font: Theme.font("caption")
                                onClicked: view.model.clearHistoryFromView()
                                ToolTip.visible: hovered
                                ToolTip.delay: 800
                                ToolTip.text: qsTr("Forget recent searches")
                            }
                        }
                    }
                    Repeater {
                        id: recentRepeater
                        model: view.model.recentSearches
                        RecentSearchRow {
                            objectName: "recentSearchRow"
                            width: rows.width - 16
                            text: modelData
                            isSelected: index === view.model.selectedIndex
                            onFill: view.model.fill(modelData)
                            onRemove: view.model.forget(modelData)
                        }
                    }

                    // Files.
                    SectionTitle {
                        objectName: "fileSectionTitle"
                        visible: fileRepeater.count > 0
                        text: view.model.fileSectionTitle
                    }
                    Repeater {
                        id: fileRepeater
                        model: view.model.results
                        QuickSearchRow {
                            id: fileRow
                            objectName: "quickSearchRow"
                            width: rows.width - 16
                            name: model.name
                            details: model.details
                            url: model.url
                            modifiedAt: model.modifiedAt
                            contentType: model.contentType
                            category: model.category
                            isScreenshot: model.isScreenshot
                            isSelected: view.recentCount + index === view.model.selectedIndex

                            Drag.dragType: Drag.Automatic
                            Drag.supportedActions: Qt.CopyAction
                            Drag.mimeData: ({"text/uri-list": model.url + "\r\n"})
                            Drag.active: dragHandler.active

                            TapHandler {
                                onTapped: view.model.openResult(index)
                            }
                            DragHandler {
                                id: dragHandler
                                target: null
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        // The keys the panel answers to.
        RowLayout {
            objectName: "quickSearchFooter"
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 9
            Layout.bottomMargin: 9
            spacing: 16

            Repeater {
                model: view.model.footerHints.slice(0, -1)
                KeyHint {
                    keys: modelData.key
                    label: modelData.label
                }
            }
            Item {
                Layout.fillWidth: true
            }
            KeyHint {
                readonly property var hint: view.model.footerHints[view.model.footerHints.length - 1]
                keys: hint.key
                label: hint.label
            }
        }
    }

    // A section title of the list.
    component SectionTitle: Text {
        leftPadding: 12
        rightPadding: 12
        topPadding: 8
        bottomPadding: 2
        font: Theme.font("caption", Font.DemiBold)
        color: Theme.secondary
    }

    // A key and what it does, in the footer.
    component KeyHint: Row {
        property string keys
        property string label
        objectName: "keyHint"
        spacing: 5
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: keyText.implicitWidth + 10
            height: keyText.implicitHeight + 2
            radius: 4
            color: Theme.quaternary
            Text {
                id: keyText
                anchors.centerIn: parent
                text: keys
                font.family: "monospace"
                font.pointSize: Theme.font("caption").pointSize
                color: Theme.secondary
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: label
            font: Theme.font("caption")
            color: Theme.secondary
        }
    }
}
