// The tidy screens' "nothing here" view: a large symbol, a title and an optional description,
// centred in the width it is given.
import QtQuick
import QtQuick.Layouts
import Ambrel

ColumnLayout {
    id: state

    property string title
    property string symbol
    property string description

    spacing: 8

    SymbolIcon {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 44
        Layout.preferredHeight: 44
        symbol: state.symbol
        color: Theme.secondary
    }
    Text {
        objectName: "emptyTitle"
        Layout.alignment: Qt.AlignHCenter
        text: state.title
        color: Theme.primary
        font: Theme.font("title2", Font.Bold)
    }
    Text {
        objectName: "emptyDescription"
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        visible: state.description.length > 0
        text: state.description
        wrapMode: Text.WordWrap
        color: Theme.secondary
        font: Theme.font("body")
    }
}
