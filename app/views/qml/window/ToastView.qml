// The toast at the bottom of the main window: the model's message with its symbol and, when it
// carries a batch just moved to the Trash, an Undo button. It slides up and fades in, and is
// announced to assistive technology as an alert. The model decides how long it stays.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Item {
    id: toast

    // The last toast's content stays while it fades out.
    property string message
    property string symbol
    property bool canUndo: false
    readonly property bool shown: AppModel.hasToast

    implicitWidth: capsule.width
    implicitHeight: capsule.height
    width: implicitWidth
    height: implicitHeight
    visible: opacity > 0
    opacity: shown ? 1 : 0
    z: 100

    function take() {
        if (AppModel.hasToast) {
            message = AppModel.toastMessage
            symbol = AppModel.toastSymbol
            canUndo = AppModel.toastCanUndo
        }
    }

    Component.onCompleted: take()
    Connections {
        target: AppModel
        function onToastChanged() { toast.take() }
    }

    Accessible.role: Accessible.AlertMessage
    Accessible.name: message
    Accessible.description: canUndo ? qsTr("Undo") : ""

    Behavior on opacity {
        NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
    }

    transform: Translate {
        y: toast.shown ? 0 : 24
        Behavior on y {
            SpringAnimation { spring: 3.5; damping: 0.35; epsilon: 0.25 }
        }
    }

    // A soft shadow beneath the capsule.
    Rectangle {
        anchors.fill: capsule
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: height / 2
        color: "black"
        opacity: 0.18
    }

    Rectangle {
        id: capsule
        objectName: "toastCapsule"
        width: row.implicitWidth + 32
        height: row.implicitHeight + 18
        radius: height / 2
        color: Theme.dark ? Qt.lighter(Theme.background, 1.35) : Theme.contentBackground
        border.color: Theme.separator

        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 12

            SymbolIcon {
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                symbol: toast.symbol
                color: Theme.primary
            }
            Text {
                objectName: "toastMessage"
                text: toast.message
                color: Theme.primary
                font: Theme.font("body")
            }
            Button {
                objectName: "toastUndo"
                visible: toast.canUndo
                enabled: toast.shown
                text: qsTr("Undo")
                highlighted: true
                font: Theme.font("callout")
                onClicked: AppModel.undoToast()
            }
        }
    }
}
