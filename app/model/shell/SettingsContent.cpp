/*
 * Builds the settings window's texts, translating them on each call to make, and copies the
 * indexed roots into the folder list unchanged and in the order they are given.
 */
#include "app/model/shell/SettingsContent.h"

#include "app/model/text/DisplayText.h"

namespace ambrel {

SettingsContent SettingsContent::make(const std::vector<std::string>& roots)
{
    SettingsContent content;
    content.foldersHeader = localized("Indexed folders");
    // Paths are shown exactly as stored, neither abbreviated to "~" nor translated.
    for (const std::string& root : roots)
        content.folders << QString::fromStdString(root);
    content.lookHeader = localized("Look");
    content.styleLabel = localized("Style");
    content.lookCaption = localized("Colorful tints the shelves and cards. Minimal keeps "
                                    "everything black, white and grey. Both follow light and "
                                    "dark mode.");
    content.menuBarHeader = localized("Menu bar");
    content.menuBarToggle = localized("Show recent downloads in the menu bar");
    content.menuBarCaption = localized(
        "The last ten files that arrived in Downloads, ready to drag into another app.");
    content.quickSearchHeader = localized("Quick Search");
    content.shortcutLabel = localized("Shortcut:");
    content.quickSearchCaption
        = localized("Opens a search panel from any app. Press Return to open a file, "
                    "Ctrl+Return to show it in Ambrel, Alt+Return to show it in File Manager.");
    content.recorderPrompt = localized("Type the shortcut…");
    content.recorderNone = localized("None");
    content.recorderClear = localized("Clear");
    // The quoted command contains the same option text as toggleQuickSearchOption, which
    // activationFor looks for; if one of them changes, the other has to change too.
    content.shortcutUnavailable
        = localized("This desktop lets no app take keys for itself. In your desktop's keyboard "
                    "settings, bind keys to the command “ambrel --toggle-quick-search”.");
    content.indexLabel = localized("Index");
    content.rebuildTitle = localized("Rebuild Index");
    content.rebuildCaption
        = localized("Rebuilding reads every folder again. Your files are not changed.");
    return content;
}

} // namespace ambrel
