// The main window: the menu bar with its keys, the window's content, the welcome sheet and the
// question before an index rebuild. The application opens it at launch and brings it forward;
// closing it only hides it (the application decides whether to quit).
import QtQuick
import QtQuick.Controls
import Ambrel

ApplicationWindow {
    id: window
    objectName: "mainWindow"

    title: content.windowTitle
    width: 1180
    height: 760
    minimumWidth: content.minimumWidth
    minimumHeight: content.minimumHeight + (menuBar ? menuBar.implicitHeight : 0)
    color: Theme.background

    menuBar: AppMenuBar {}

    ContentView {
        id: content
        anchors.fill: parent
    }

    WindowCommands {}

    // Made only while the model shows onboarding, so later launches do not pay for it.
    Loader {
        active: AppModel.showsOnboarding
        sourceComponent: Item {
            OnboardingSheet {}
        }
    }
}
