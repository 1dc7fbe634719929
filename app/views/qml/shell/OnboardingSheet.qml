// The welcome sheet over the main window while the model shows onboarding: modal, and closed
// only by starting indexing (Escape and clicks outside do nothing).
import QtQuick
import QtQuick.Controls
import Ambrel

Popup {
    id: sheet
    objectName: "onboardingSheet"

    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    padding: 0
    visible: AppModel.showsOnboarding

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.color: Theme.separator
    }

    contentItem: OnboardingView {
        focus: true
    }
}
