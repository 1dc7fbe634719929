#pragma once

// FileActions: the four things every screen does with a set of files — open them, show them in
// the file manager, copy them as files, copy their paths. Paths are absolute, as raw bytes.
//
// Opening never starts a program from a click: a program, script, launcher or AppImage is shown
// in the file manager instead (FileOpening), everything else opens in the desktop's default
// application, each file on its own, failures passed over silently. "Show in File Manager"
// asks the file manager over D-Bus (org.freedesktop.FileManager1.ShowItems) to open one window
// with the files selected, and opens their folders when no file manager answers. The copies
// sort the paths in ascending byte order; the clipboard is cleared first in every case.
//
// QML calls the forms that take the paths as text (AppModel's selection), through the views'
// QmlFileActions. Main thread only.

#include "app/views/QmlFileActions.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

class QClipboard;
class QMimeData;

namespace ambrel {

class FileActions : public QmlFileActions {
    Q_OBJECT

public:
    // The desktop's services, replaced by recorders in tests.
    struct Desktop {
        // Opens a URL in its default application; false when nothing could open it.
        std::function<bool(const QUrl&)> openUrl;
        // Asks the file manager to show the files selected; calls `done` once, on the main
        // thread, with whether a file manager took the request.
        std::function<void(const QList<QUrl>&, std::function<void(bool)> done)> showItems;
    };
    // QDesktopServices and the session bus.
    static Desktop systemDesktop();

    explicit FileActions(Desktop desktop = systemDesktop(), QObject* parent = nullptr);

    void openFiles(const std::vector<std::string>& paths);
    void showInFileManager(const std::vector<std::string>& paths);
    static void copyFiles(const std::vector<std::string>& paths, QClipboard* clipboard);
    static void copyPaths(const std::vector<std::string>& paths, QClipboard* clipboard);

    // The file URLs of the paths, in their order, every byte of a path kept.
    static QList<QUrl> fileUrls(const std::vector<std::string>& paths);
    // Files as the file managers take them from the clipboard or a drag: a URI list and the
    // copy marker of GNOME's file manager; the paths sorted in ascending byte order.
    static QMimeData* filesMimeData(const std::vector<std::string>& paths);

    void openFiles(const QStringList& paths) override;
    void showInFileManager(const QStringList& paths) override;
    // On the application's clipboard.
    void copyFiles(const QStringList& paths) override;
    void copyPaths(const QStringList& paths) override;

private:
    Desktop desktop_;
};

} // namespace ambrel
