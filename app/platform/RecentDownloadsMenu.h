#pragma once

// RecentDownloadsMenu: what the tray's list of recent downloads does — the model's ten newest
// arrivals in the Downloads folder, each opened, shown in the main window or shown in the file
// manager, and the footer's ways into the application. QML (RecentDownloadsMenu.qml) lays it
// out and reaches it as its `menu`. Main thread only.

#include "app/model/shell/RecentDownloadsContent.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace ambrel {

class AppModel;
class FileActions;
struct FileRecord;

class RecentDownloadsMenu : public QObject {
    Q_OBJECT
    // The model's list (FileListModel), in the model's order.
    Q_PROPERTY(QObject* downloads READ downloads CONSTANT)
    // The Downloads folder of the index configuration; empty when there is none.
    Q_PROPERTY(QString downloadsFolder READ downloadsFolder CONSTANT)
    Q_PROPERTY(ambrel::RecentDownloadsWords words READ words CONSTANT)

public:
    struct Hooks {
        std::function<void()> openMainWindow; // brings the application and its window forward
        std::function<void()> quickSearch; // the quick-search panel, empty
        std::function<void()> openSettings;
        std::function<void()> quit;
        // After any row or footer action: the popup closes.
        std::function<void()> done;
    };

    RecentDownloadsMenu(
        AppModel& model, FileActions& files, Hooks hooks, QObject* parent = nullptr);

    QObject* downloads() const;
    QString downloadsFolder() const;
    static RecentDownloadsWords words();

    // The row's caption, from the list's roles of that row.
    Q_INVOKABLE QString caption(int row) const;

    Q_INVOKABLE void openFile(int row);
    Q_INVOKABLE void showInAmbrel(int row);
    Q_INVOKABLE void showInFileManager(int row);
    Q_INVOKABLE void openDownloadsFolder();
    Q_INVOKABLE void openAmbrel();
    Q_INVOKABLE void quickSearch();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void quit();

private:
    std::optional<FileRecord> record(int row) const;
    void finish();

    AppModel& model_;
    FileActions& files_;
    Hooks hooks_;
};

} // namespace ambrel
