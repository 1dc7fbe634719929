// The tiles of a screen in adaptive columns, each between `minimum` and `maximum` wide with 14
// points between columns and rows, centred in the width. `screenModel` is the screen's face of
// the model (it computes the columns); the delegate is given the column width as `tileWidth`.
import QtQuick
import Ambrel

Item {
    id: grid

    required property QtObject screenModel
    property real minimum: 180
    property real maximum: 320
    property real spacing: 14
    property bool centred: true
    property alias model: repeater.model
    property alias delegate: repeater.delegate
    readonly property var columns: screenModel
                                   ? screenModel.grid(width, minimum, maximum, spacing)
                                   : ({columns: 1, columnWidth: 0, width: 0, inset: 0})
    readonly property real tileWidth: columns.columnWidth

    implicitHeight: flow.height

    FlowLayout {
        id: flow
        x: grid.centred ? grid.columns.inset : 0
        width: grid.columns.width
        spacing: grid.spacing
        lineSpacing: grid.spacing

        Repeater {
            id: repeater
        }
    }
}
