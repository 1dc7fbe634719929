// The one context menu for a set of files, used by the grid, the list and the home shelves:
// open, Quick Look, show in the file manager, copy the files, their paths or their text, and
// move them to the Trash (no question asked; the toast offers Undo).
//   FileContextMenu { id: menu }
//   menu.show(paths, clickedPath, cursorPath, item, x, y)   // opens at (x, y) in item
//   menu.focusFirstEntry()                                  // after show, from the keyboard
import QtQuick
import QtQuick.Controls
import Ambrel

Menu {
    id: menu

    // The paths the menu acts on, as AppModel.selection gives them.
    property var paths: []
    // The file the menu was opened on and the view's cursor: "Quick Look" shows the cursor's
    // file when the menu acts on it, else the clicked one.
    property string clickedPath
    property string cursorPath
    readonly property var entries: LibraryContent.menuEntries(paths.length)

    function show(paths, clickedPath, cursorPath, item, x, y) {
        menu.paths = paths
        menu.clickedPath = clickedPath || ""
        menu.cursorPath = cursorPath || ""
        if (item)
            menu.popup(item, x, y)
        else
            menu.popup()
    }

    // Puts the keyboard on the first entry that can be chosen, as a menu opened from the
    // keyboard does; the arrows move on from there.
    function focusFirstEntry() {
        for (let i = 0; i < menu.count; ++i) {
            const item = menu.itemAt(i)
            if (item && item.enabled && item.entryId !== undefined) {
                menu.currentIndex = i
                return
            }
        }
    }

    function entry(id) {
        for (let i = 0; i < entries.length; ++i) {
            if (entries[i].id === id)
                return entries[i]
        }
        return { title: "", enabled: false }
    }

    function run(id) {
        const paths = menu.paths
        switch (id) {
        case "open": FileActions.openFiles(paths); break
        case "quickLook": {
            const shown = LibraryContent.previewPath(paths, menu.cursorPath, menu.clickedPath)
            if (shown.length > 0)
                AppModel.previewUrl = LibraryContent.fileUrl(shown)
            break
        }
        case "showInFileManager": FileActions.showInFileManager(paths); break
        case "copy": FileActions.copyFiles(paths); break
        case "copyPaths": FileActions.copyPaths(paths); break
        case "copyText": AppModel.copyRecognizedTextOf(paths); break
        case "moveToTrash": AppModel.moveToTrashFromView(paths); break
        }
    }

    component Entry: MenuItem {
        required property string entryId
        objectName: "menu." + entryId
        text: menu.entry(entryId).title
        enabled: menu.entry(entryId).enabled
        onTriggered: menu.run(entryId)
    }

    Entry { entryId: "open" }
    Entry { entryId: "quickLook" }
    Entry { entryId: "showInFileManager" }
    MenuSeparator {}
    Entry { entryId: "copy" }
    Entry { entryId: "copyPaths" }
    Entry { entryId: "copyText" }
    MenuSeparator {}
    Entry {
        entryId: "moveToTrash"
        palette.windowText: Theme.tint("red")
        palette.buttonText: Theme.tint("red")
    }
}
