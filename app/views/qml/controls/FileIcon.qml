// A file's icon from the icon theme by its MIME type, falling back to the generic icons
// (32 × 32 unless given).
//   FileIcon { contentType: model.contentType; width: 18; height: 18 }
import QtQuick
import Ambrel

Item {
    id: icon

    property var contentType

    implicitWidth: 32
    implicitHeight: 32

    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        smooth: true
        sourceSize: Qt.size(Math.max(1, Math.ceil(icon.width * Screen.devicePixelRatio)),
                            Math.max(1, Math.ceil(icon.height * Screen.devicePixelRatio)))
        source: "image://fileicon/" + FileDisplay.iconNames(icon.contentType).join(",")
    }
}
