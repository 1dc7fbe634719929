/*
 * Drives the tray's list of recent downloads. Each row action looks up the record by index, and
 * only when that row exists does it call finish() (the done hook) and then act, so a stale index
 * does nothing. Footer actions call finish() first without a check, except openDownloadsFolder,
 * which does nothing when no folder is configured. Any hook left empty is skipped.
 */
#include "app/platform/RecentDownloadsMenu.h"

#include "app/model/AppModel.h"
#include "app/platform/FileActions.h"
#include "search/QueryParser.h"

namespace ambrel {

RecentDownloadsMenu::RecentDownloadsMenu(
    AppModel& model, FileActions& files, Hooks hooks, QObject* parent)
    : QObject(parent)
    , model_(model)
    , files_(files)
    , hooks_(std::move(hooks))
{
}

QObject* RecentDownloadsMenu::downloads() const
{
    return model_.recentDownloadList();
}

QString RecentDownloadsMenu::downloadsFolder() const
{
    const auto folder = model_.indexer().configuration().downloadsFolder();
    // With no configured folder this yields an empty string.
    return folder ? QString::fromStdString(*folder) : QString();
}

RecentDownloadsWords RecentDownloadsMenu::words()
{
    return RecentDownloadsContent::words();
}

std::optional<FileRecord> RecentDownloadsMenu::record(int row) const
{
    const auto& downloads = model_.recentDownloads();
    // Rejects negatives and indexes past the end: with 10 downloads only rows 0 to 9 give a
    // record.
    if (row < 0 || std::size_t(row) >= downloads.size())
        return std::nullopt;
    // The optional holds its own copy of the record, independent of the list.
    return downloads[std::size_t(row)];
}

QString RecentDownloadsMenu::caption(int row) const
{
    const auto file = record(row);
    // An out-of-range row gives an empty caption.
    return file
        ? RecentDownloadsContent::caption(*file, model_.environment().clock(), Calendar::current())
        : QString();
}

void RecentDownloadsMenu::finish()
{
    if (hooks_.done)
        hooks_.done();
}

void RecentDownloadsMenu::openFile(int row)
{
    if (const auto file = record(row)) {
        // finish() runs before the file action, so the done hook fires first.
        finish();
        files_.openFiles(std::vector<std::string> {file->path});
    }
}

void RecentDownloadsMenu::showInAmbrel(int row)
{
    if (const auto file = record(row)) {
        finish();
        // The file is revealed in the model before the main window is brought forward.
        model_.revealFile(*file);
        if (hooks_.openMainWindow)
            hooks_.openMainWindow();
    }
}

void RecentDownloadsMenu::showInFileManager(int row)
{
    if (const auto file = record(row)) {
        finish();
        files_.showInFileManager(std::vector<std::string> {file->path});
    }
}

void RecentDownloadsMenu::openDownloadsFolder()
{
    const auto folder = model_.indexer().configuration().downloadsFolder();
    // With no folder, finish() is skipped too, so the done hook does not fire.
    if (!folder)
        return;
    finish();
    files_.openFiles(std::vector<std::string> {*folder});
}

void RecentDownloadsMenu::openAmbrel()
{
    finish();
    if (hooks_.openMainWindow)
        hooks_.openMainWindow();
}

void RecentDownloadsMenu::quickSearch()
{
    finish();
    if (hooks_.quickSearch)
        hooks_.quickSearch();
}

void RecentDownloadsMenu::openSettings()
{
    finish();
    if (hooks_.openSettings)
        hooks_.openSettings();
}

void RecentDownloadsMenu::quit()
{
    finish();
    if (hooks_.quit)
        hooks_.quit();
}

} // namespace ambrel
