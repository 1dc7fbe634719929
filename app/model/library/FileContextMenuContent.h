#pragma once
// FileContextMenuContent: the entries of the one context menu for a set of files (grid cards,
// list rows, home shelves), top to bottom, with their titles and states, and the file its
// "Quick Look" entry shows.

#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ambrel {

// QML reads `entry.id`, `entry.title`, `entry.enabled`, ...
struct FileMenuEntry {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(bool enabled MEMBER enabled CONSTANT)
    Q_PROPERTY(bool destructive MEMBER destructive CONSTANT)
    Q_PROPERTY(bool separatorBefore MEMBER separatorBefore CONSTANT)

public:
    enum class Action {
        open,
        quickLook,
        showInFileManager,
        copy,
        copyPaths,
        copyText,
        moveToTrash
    };

    Action action = Action::open;
    QString id; // stable name for the views: "open", "quickLook", ...
    QString title; // localized
    bool enabled = true;
    bool destructive = false;
    bool separatorBefore = false;

    bool operator==(const FileMenuEntry&) const = default;
};

// "Open", "Quick Look", "Show in File Manager" | "Copy", "Copy Path" (one file) or "Copy Paths",
// "Copy Text" | "Move to Trash". Every entry acts on all `count` files and is enabled while
// there is any.
std::vector<FileMenuEntry> fileContextMenuEntries(std::size_t count);

// The file "Quick Look" shows: the cursor (the file last clicked or moved to) when the menu
// acts on it, else the file the menu was opened on when it is among them, else the first path.
std::optional<std::string> menuPreviewPath(const std::set<std::string>& paths,
    const std::optional<std::string>& cursor, const std::optional<std::string>& clicked);

} // namespace ambrel
