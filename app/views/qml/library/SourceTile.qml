// One download source on the downloads screen: the shared tile with the date of the source's
// newest file as its caption.
import QtQuick
import Ambrel

ShelfTile {
    objectName: "sourceTile"
}
