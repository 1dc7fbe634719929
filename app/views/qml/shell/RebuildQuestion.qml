// The question before an index rebuild: it drops all recognised text, which takes long to read
// again. Opened by the File menu's Rebuild Index and the settings window's button; Cancel or
// Escape leaves everything as it is. Asynchronous: nothing waits for the answer.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Dialog {
    id: question
    objectName: "rebuildQuestion"

    // Over the whole window, wherever it is declared.
    parent: Overlay.overlay
    modal: true
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 40 : 420)
    title: Shell.rebuild.question
    closePolicy: Popup.CloseOnEscape
    padding: 18
    topPadding: 8

    header: Text {
        text: question.title
        padding: 18
        bottomPadding: 0
        color: Theme.primary
        font: Theme.font("headline")
    }

    contentItem: Text {
        text: Shell.rebuild.explanation
        wrapMode: Text.WordWrap
        color: Theme.primary
        font: Theme.font("body")
    }

    footer: DialogButtonBox {
        Button {
            objectName: "rebuildCancel"
            text: Shell.rebuild.cancelTitle
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "rebuildConfirm"
            text: Shell.rebuild.confirmTitle
            enabled: Shell.rebuild.available
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    onAccepted: Shell.rebuild.start()
}
