// The inspector column: the details of the one selected file, a count and total size when
// several are selected, or "No Selection".
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Rectangle {
    id: column

    color: Theme.background
    implicitWidth: 300

    // Held as a plain object: the inspector's parts read it untyped.
    readonly property QtObject inspectorModel: FileInspectorModel {
        objectName: "fileInspectorModel"
        model: AppModel
    }

    // The column's parts are made the first time it shows, not with the window: most windows
    // start without it.
    onVisibleChanged: {
        if (visible)
            parts.active = true
    }
    Component.onCompleted: parts.active = visible

    Loader {
        id: parts
        anchors.fill: parent
        active: false
        sourceComponent: Item {
            FileInspector {
                objectName: "fileInspector"
                anchors.fill: parent
                visible: column.inspectorModel.state === "file"
                inspector: column.inspectorModel
            }

            ColumnLayout {
                objectName: "inspectorPlaceholder"
                visible: column.inspectorModel.state !== "file"
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 8

                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    symbol: column.inspectorModel.placeholder.symbol || ""
                    color: Theme.secondary
                }
                Text {
                    objectName: "placeholderTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: column.inspectorModel.placeholder.title || ""
                    wrapMode: Text.WordWrap
                    color: Theme.primary
                    font: Theme.font("title2", Font.DemiBold)
                }
                Text {
                    objectName: "placeholderDescription"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: column.inspectorModel.placeholder.description || ""
                    wrapMode: Text.WordWrap
                    color: Theme.secondary
                    font: Theme.font("body")
                }
            }
        }
    }
}
