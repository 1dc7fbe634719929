// Stands in the detail area for a library or tidy screen that is not built yet, named after
// it: its title, the chips of a search, and for a file browser the category's collections
// (except over search results) and the listed files, which a click selects.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

FocusScope {
    id: screen
    objectName: screenName

    property string screenName
    property string title
    property var chips: []
    property bool listsFiles: false

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Text {
            objectName: "screenTitle"
            text: screen.title
            color: Theme.primary
            font: Theme.font("largeTitle", Font.Bold)
        }

        Flow {
            objectName: "chips"
            Layout.fillWidth: true
            visible: screen.chips.length > 0
            spacing: 6
            Repeater {
                model: screen.chips
                delegate: Rectangle {
                    required property string modelData
                    objectName: "chip"
                    width: chipText.implicitWidth + 20
                    height: 24
                    radius: 12
                    color: Theme.withOpacity(Theme.accent, 0.15)
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: parent.modelData
                        color: Theme.primary
                        font: Theme.font("callout")
                    }
                }
            }
        }

        CollectionsSection {
            Layout.fillWidth: true
            shown: screen.listsFiles && !AppModel.searching
        }

        ListView {
            objectName: "placeholderFiles"
            visible: screen.listsFiles
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: screen.listsFiles ? AppModel.files : null
            delegate: Rectangle {
                required property int index
                required property string name
                required property string path
                required property bool selected
                objectName: "placeholderFileRow"
                width: ListView.view.width
                height: 26
                radius: 4
                color: selected ? Theme.withOpacity(Theme.accent, 0.22) : "transparent"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 8
                    text: parent.name
                    color: Theme.primary
                    font: Theme.font("body")
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: AppModel.files.select([parent.index])
                }
            }
        }

        Item {
            visible: !screen.listsFiles
            Layout.fillHeight: true
        }
    }
}
