// A row of joined buttons of which one is chosen, like a segmented control.
//   SegmentedPicker { options: [{value: "grid", title: "Grid"}, …]; value: "grid";
//                     onPicked: (value) => model.layout = value }
import QtQuick
import QtQuick.Controls
import Ambrel

Row {
    id: picker

    property var options: []
    property string value
    signal picked(string value)

    spacing: -1

    Repeater {
        model: picker.options
        delegate: Button {
            objectName: picker.objectName + "." + modelData.value
            text: modelData.title
            checkable: true
            checked: modelData.value === picker.value
            // The choice is the bound value's, not the button's own.
            onClicked: {
                checked = Qt.binding(() => modelData.value === picker.value)
                if (modelData.value !== picker.value)
                    picker.picked(modelData.value)
            }
        }
    }
}
