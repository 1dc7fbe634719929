// One of the model's symbols ("house", "arrow.down.circle") drawn in one colour at the item's
// size (16 × 16 unless given); the table SymbolIcons maps each to an icon.
//   SymbolIcon { symbol: destination.symbol; color: Theme.tint(destination.tint); width: 20; height: 20 }
import QtQuick
import Ambrel

Item {
    id: icon

    property string symbol
    property color color: Theme.primary

    implicitWidth: 16
    implicitHeight: 16

    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        smooth: true
        sourceSize: Qt.size(Math.max(1, Math.ceil(icon.width * Screen.devicePixelRatio)),
                            Math.max(1, Math.ceil(icon.height * Screen.devicePixelRatio)))
        source: icon.symbol.length > 0
                ? "image://symbol/" + icon.symbol + "/" + icon.color.toString().substring(1)
                : ""
    }
}
