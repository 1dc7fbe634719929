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
    // The least height the parts want, but no taller than the screen leaves for the window.
    minimumHeight: content.windowModel.leastHeight(
        content.minimumHeight + (menuBar ? menuBar.implicitHeight : 0),
        Screen.desktopAvailableHeight)
    color: Theme.background

    // The application holds the first screen back until the window's first frame is shown; the
    // screen asked for is then made and shows as `screenMade`.
    property bool screenHeld: false
    readonly property bool screenMade: content.screenMade

    menuBar: AppMenuBar {}

    // The first size fits the screen with room for the window's frame, at any scale factor;
    // the least size still wins on a screen too small for it. The frame opens centred, its
    // title bar on the screen.
    Component.onCompleted: WindowPlacement.placeFirst(window)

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
        screenHeld: window.screenHeld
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
