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
        // Read on Qt's image threads: a large card's icon comes from the theme's biggest PNGs,
        // milliseconds each, and a screen of cards would otherwise hold back its first frame.
        asynchronous: true
        sourceSize: Qt.size(Math.ceil(icon.width * Screen.devicePixelRatio),
                            Math.ceil(icon.height * Screen.devicePixelRatio))
        // Nothing is read before the icon has its size, only to be read again at that size.
        source: icon.width > 0 && icon.height > 0
                ? "image://fileicon/" + FileDisplay.iconNames(icon.contentType).join(",") : ""
    }
}
