// The main window's content until the window's own screens land: the current destination and
// the newest files of the home screen.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Rectangle {
    id: content
    objectName: "placeholderContent"

    color: Theme.contentBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Text {
            text: AppModel.destinationTitle
            color: Theme.primary
            font: Theme.font("largeTitle", Font.Bold)
        }
        ListView {
            objectName: "placeholderRecents"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: AppModel.homeRecents
            delegate: Text {
                text: model.name
                color: Theme.primary
                font: Theme.font("body")
            }
        }
    }
}
