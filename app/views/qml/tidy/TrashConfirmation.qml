// The question in front of every move to the Trash from a tidy screen: open while the screen's
// model holds a list, titled with the count and size of the files it would move. "Move to
// Trash" hands them to the model; "Cancel", Escape or any other dismissal moves nothing.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ambrel

Dialog {
    id: dialog
    objectName: "trashConfirmation"

    // A CleanupReviewModel or DuplicatesScreenModel.
    property QtObject screenModel: null
    // The screen's model may arrive after the first evaluation of these bindings.
    readonly property bool ready: screenModel !== undefined && screenModel !== null

    parent: Overlay.overlay
    modal: true
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 40 : 440)
    title: ready ? screenModel.confirmationTitle : ""
    closePolicy: Popup.CloseOnEscape
    padding: 18
    topPadding: 8

    header: Text {
        objectName: "trashConfirmationTitle"
        text: dialog.title
        padding: 18
        bottomPadding: 0
        color: Theme.primary
        font: Theme.font("headline")
    }

    contentItem: Text {
        objectName: "trashConfirmationMessage"
        text: dialog.ready ? dialog.screenModel.confirmationMessage : ""
        wrapMode: Text.WordWrap
        color: Theme.primary
        font: Theme.font("body")
    }

    footer: DialogButtonBox {
        Button {
            objectName: "trashCancel"
            text: dialog.ready ? dialog.screenModel.cancelTitle : ""
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        DestructiveButton {
            objectName: "trashConfirm"
            text: dialog.ready ? dialog.screenModel.confirmTitle : ""
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            onClicked: dialog.screenModel.confirm()
        }
    }

    function follow() {
        if (!ready)
            return
        if (screenModel.confirming && !visible)
            open()
        else if (!screenModel.confirming && visible)
            close()
    }

    Component.onCompleted: follow()
    Connections {
        target: dialog.ready ? dialog.screenModel : null
        function onConfirmationChanged() { dialog.follow() }
    }
    // Cancel, Escape, or the window going away: nothing is moved.
    onClosed: if (ready) screenModel.cancel()
}
