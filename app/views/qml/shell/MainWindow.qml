// The main window: the menu bar with its keys, the window's content, the welcome sheet and the
// question before an index rebuild. The application opens it at launch and brings it forward;
// closing it only hides it (the application decides whether to quit).
import QtQuick
import QtQuick.Controls
import QtQuick.Window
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

    // The first size fits the screen with room for the window's frame, at any scale factor;
    // the least size still wins on a screen too small for it. It opens centred, and at the top
    // where it takes the screen's height (the window manager puts the frame there, the title
    // bar above the content), so that the frame fits too.
    Component.onCompleted: {
        width = Math.max(minimumWidth, Math.min(width, Screen.desktopAvailableWidth - 16))
        height = Math.max(minimumHeight, Math.min(height, Screen.desktopAvailableHeight - 48))
        x = Screen.virtualX + Math.max(0, (Screen.desktopAvailableWidth - width) / 2)
        y = Screen.virtualY + Math.max(0, (Screen.desktopAvailableHeight - height - 48) / 2)
    }

    // The inspector's column widens the least size: a window too narrow for it grows, and where
    // the screen has no room for that the inspector is refused rather than cut at the edge.
    onMinimumWidthChanged: {
        if (width >= minimumWidth)
            return
        if (minimumWidth <= Screen.desktopAvailableWidth)
            width = minimumWidth
        else if (AppModel.showsInspector)
            AppModel.showsInspector = false
    }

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
