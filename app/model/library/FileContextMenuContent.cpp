/*
 * Builds the fixed, ordered entry list of the file context menu, with titles and enabled states.
 * Also picks which file its Quick Look entry previews.
 */
#include "app/model/library/FileContextMenuContent.h"

#include "app/model/text/DisplayText.h"

namespace ambrel {

std::vector<FileMenuEntry> fileContextMenuEntries(std::size_t count)
{
    using Action = FileMenuEntry::Action;
    // One flag sets enabled on every entry: with a count of 0, all seven entries are disabled.
    const bool any = count > 0;
    // Arguments are taken in a different order from the struct's fields. The braces below fill
    // fields in declaration order: action, id, title, enabled, destructive, separatorBefore.
    const auto entry = [any](Action action, const char* id, QString title, bool separatorBefore,
                           bool destructive = false) {
        return FileMenuEntry {
            action, QString::fromLatin1(id), std::move(title), any, destructive, separatorBefore};
    };
    // The separator flags before Copy and Move to Trash split the menu into three groups.
    return {
        entry(Action::open, "open", localized("Open"), false),
        entry(Action::quickLook, "quickLook", localized("Quick Look"), false),
        entry(Action::showInFileManager, "showInFileManager", localized("Show in File Manager"),
            false),
        entry(Action::copy, "copy", localized("Copy"), true),
        entry(Action::copyPaths, "copyPaths",
            count == 1 ? localized("Copy Path") : localized("Copy Paths"), false),
        entry(Action::copyText, "copyText", localized("Copy Text"), false),
        entry(Action::moveToTrash, "moveToTrash", localized("Move to Trash"), true, true),
    };
}

std::optional<std::string> menuPreviewPath(const std::set<std::string>& paths,
    const std::optional<std::string>& cursor, const std::optional<std::string>& clicked)
{
    // Candidates are tried in order: cursor, then clicked file, then the first path. For example,
    // paths {a, b} with cursor c and clicked b give b.
    if (cursor && paths.count(*cursor) != 0)
        return cursor;
    if (clicked && paths.count(*clicked) != 0)
        return clicked;
    if (paths.empty())
        return std::nullopt;
    // std::set is ordered, so this is the lexicographically smallest path.
    return *paths.begin();
}

} // namespace ambrel
