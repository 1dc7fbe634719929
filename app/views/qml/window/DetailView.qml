// The detail area: the search results while the search field holds text, otherwise the screen
// of the current destination. A screen is built anew only when the window's model says its
// identity changed (another list, another clean-up card, results to a destination and back);
// a reload of the same list keeps it.
//
// The library and tidy screens are hosted by name; each Component below is the one line that
// places its screen.
//
// While `held` the area shows no screen: at launch the application holds the first one back
// until the window has shown its first frame (made with the window, its tiles, shelves and cards
// were laid out, drawn and their code paged in inside that one frame, which kept the window from
// answering for a tenth of a second). The screen it then asks for is made a slice at a time
// between events and shows once it is whole; a later screen is made at once in place of the one
// it replaces.
import QtQuick
import Ambrel

FocusScope {
    id: detail

    required property var window
    readonly property var route: window.route
    property int builtGeneration: -1
    property bool held: false
    // The screen asked for is made (not held, not still being made).
    readonly property bool screenMade: loader.status === Loader.Ready

    function screenComponent(screen) {
        switch (screen) {
        case "FileBrowserView": return fileBrowserView
        case "HomeView": return homeView
        case "DownloadsView": return downloadsView
        case "CleanupView": return cleanupView
        case "CleanupReviewView": return cleanupReviewView
        case "DuplicatesView": return duplicatesView
        }
        return homeView
    }

    function rebuild(sliced) {
        loader.sourceComponent = undefined
        loader.asynchronous = sliced === true
        loader.sourceComponent = screenComponent(route.screen)
        builtGeneration = window.screenGeneration
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.contentBackground
    }

    Loader {
        id: loader
        objectName: "detailScreen"
        anchors.fill: parent
        focus: true
        // Not drawn while it is being made: the screen appears whole.
        opacity: status === Loader.Loading ? 0 : 1
    }

    Component.onCompleted: {
        if (!held)
            rebuild()
    }
    onHeldChanged: {
        if (!held && builtGeneration < 0)
            rebuild(true)
    }

    Connections {
        target: detail.window
        function onRouteChanged() {
            if (!detail.held && detail.window.screenGeneration !== detail.builtGeneration)
                detail.rebuild()
        }
    }

    // The file browser and the review list have the focus of the area, so that the keys reach
    // the files, and Return the review's "Move Selected to Trash", without a click first.
    Component {
        id: fileBrowserView
        FileBrowserView { title: detail.route.title; chips: detail.route.showsChips ? detail.window.chips : null; focus: true }
    }
    Component {
        id: homeView
        HomeView {}
    }
    Component {
        id: downloadsView
        DownloadsView {}
    }
    Component {
        id: cleanupView
        CleanupView {}
    }
    Component {
        id: cleanupReviewView
        CleanupReviewView { kind: detail.route.cleanupKind; focus: true }
    }
    Component {
        id: duplicatesView
        DuplicatesView {}
    }
}
