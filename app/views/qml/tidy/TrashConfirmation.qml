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
    required property var screenModel

    parent: Overlay.overlay
    modal: true
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 40 : 440)
    title: screenModel.confirmationTitle
    closePolicy: Popup.CloseOnEscape
    padding: 18
    topPadding: 8

    header: Text {
        objectName: "trashConfirmationTitle"
        text: dialog.title
        padding: 18
        bottomPadding: 0
        wrapMode: Text.WordWrap
        color: Theme.primary
        font: Theme.font("headline")
    }

    contentItem: Text {
        objectName: "trashConfirmationMessage"
        text: dialog.screenModel.confirmationMessage
        wrapMode: Text.WordWrap
        color: Theme.primary
        font: Theme.font("body")
    }

    footer: DialogButtonBox {
        Button {
            objectName: "trashCancel"
            text: dialog.screenModel.cancelTitle
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "trashConfirm"
            text: dialog.screenModel.confirmTitle
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            onClicked: dialog.screenModel.confirm()
        }
    }

    function follow() {
        if (screenModel.confirming && !visible)
            open()
        else if (!screenModel.confirming && visible)
            close()
    }

    Component.onCompleted: follow()
    Connections {
        target: dialog.screenModel
        function onConfirmationChanged() { dialog.follow() }
    }
    // Cancel, Escape, or the window going away: nothing is moved.
    onClosed: screenModel.cancel()
}
