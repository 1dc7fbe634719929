// A file's thumbnail: the file's icon until the picture has loaded (or when none can be made),
// then the picture, filling the square for photos and videos and fitting inside it otherwise.
// Hidden from accessibility. Give it a size; `side` defaults to the smaller of width and height.
//   ThumbnailView {
//       width: 136; height: 109
//       url: model.url; modifiedAt: model.modifiedAt; contentType: model.contentType
//       category: model.category; isScreenshot: model.isScreenshot
//   }
import QtQuick
import Ambrel

Item {
    id: view

    property url url
    property real modifiedAt: 0
    property var contentType
    property string category
    property bool isScreenshot: false
    property real side: Math.min(width, height)
    // true fills, false fits; left undefined it follows the file (FileDisplay.fillsByDefault).
    property var fill: undefined
    // Drawn inside the circle of its square (filling it).
    property bool circular: false
    readonly property bool fills: fill === undefined || fill === null
                                  ? FileDisplay.fillsByDefault(category, isScreenshot)
                                  : fill
    readonly property bool hasImage: picture.hasImage

    Accessible.ignored: true

    FileIcon {
        objectName: "thumbnailIcon"
        anchors.fill: parent
        anchors.margins: view.side * 0.18
        contentType: view.contentType
        visible: !picture.hasImage
    }

    ThumbnailImage {
        id: picture
        objectName: "thumbnailImage"
        anchors.fill: parent
        anchors.margins: view.fills ? 0 : view.side * 0.08
        url: view.url
        modifiedAt: view.modifiedAt
        contentType: view.contentType === undefined || view.contentType === null
                     ? "" : view.contentType
        side: view.side
        fill: view.fills
        circular: view.circular
    }
}
