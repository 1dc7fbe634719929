/*
 * Carries out the file actions for lists of absolute paths held as raw bytes; the QML-facing
 * overloads convert text paths to bytes and delegate. Every path becomes a URL through FileRecord,
 * and every desktop effect goes through the Desktop callbacks, so the logic can run against
 * recorders. Opening sends programs to showInFileManager as one batch. Showing items falls back to
 * opening each distinct parent folder when the D-Bus request fails. The clipboard forms sort the
 * paths and clear the clipboard before setting new content.
 */
#include "app/platform/FileActions.h"

#include "app/model/library/FileOpening.h"
#include "app/model/text/FileDisplay.h"
#include "core/FileRecord.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <memory>

namespace ambrel {

namespace {

// QFile::encodeName turns the text back into file name bytes using the local file name encoding.
std::vector<std::string> bytesOf(const QStringList& paths)
{
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths)
        result.push_back(QFile::encodeName(path).toStdString());
    return result;
}

std::vector<std::string> sorted(std::vector<std::string> paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

QUrl fileUrl(const std::string& path)
{
    FileRecord file;
    file.path = path;
    // StrictMode parsing means a URL text that is not well formed yields an invalid QUrl rather
    // than a guessed one.
    return QUrl::fromEncoded(QByteArray::fromStdString(file.url()), QUrl::StrictMode);
}

void showItemsOverDBus(const QList<QUrl>& urls, std::function<void(bool)> done)
{
    QStringList uris;
    for (const QUrl& url : urls)
        uris << QString::fromLatin1(url.toEncoded());
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the URI list and a second string, which is sent empty here.
    call << uris << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus the callback runs at once with false, so the caller's fallback happens before
    // this function returns.
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    // Times out after 5000 ms; a timeout finishes as an error, so done then gets false. The
    // watcher deletes itself after reporting.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [done = std::move(done)](QDBusPendingCallWatcher* finished) {
            done(!finished->isError());
            finished->deleteLater();
        });
}

} // namespace

FileActions::Desktop FileActions::systemDesktop()
{
    return {[](const QUrl& url) { return QDesktopServices::openUrl(url); }, showItemsOverDBus};
}

FileActions::FileActions(Desktop desktop, QObject* parent)
    : QmlFileActions(parent)
    , desktop_(std::move(desktop))
{
}

QList<QUrl> FileActions::fileUrls(const std::vector<std::string>& paths)
{
    QList<QUrl> urls;
    for (const auto& path : paths)
        urls << fileUrl(path);
    return urls;
}

void FileActions::openFiles(const std::vector<std::string>& paths)
{
    std::vector<std::string> programs;
    for (const auto& path : paths) {
        // Programs are gathered and shown together after the loop, so they share one file manager
        // request. Every other file opens with a call of its own, and its result is ignored.
        if (openActionFor(path) == OpenAction::reveal)
            programs.push_back(path);
        else
            desktop_.openUrl(fileUrl(path));
    }
    if (!programs.empty())
        showInFileManager(programs);
}

void FileActions::showInFileManager(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    // Without a file manager on the bus, each folder opens once, in the order of the files.
    auto folders = std::make_shared<std::vector<std::string>>();
    // Distinct parents are kept in first-seen order: /a/x, /b/y, /a/z give /a, then /b. The list
    // is shared so that the callback, which may run after this returns, keeps it alive.
    for (const auto& path : paths) {
        std::string folder(parentFolder(path));
        if (std::find(folders->begin(), folders->end(), folder) == folders->end())
            folders->push_back(std::move(folder));
    }
    // openUrl is captured by value instead of this, so the callback never reaches into the object
    // if it is destroyed before the reply.
    desktop_.showItems(fileUrls(paths), [openUrl = desktop_.openUrl, folders](bool shown) {
        if (shown)
            return;
        for (const auto& folder : *folders)
            openUrl(fileUrl(folder));
    });
}

QMimeData* FileActions::filesMimeData(const std::vector<std::string>& paths)
{
    auto* data = new QMimeData;
    const QList<QUrl> urls = fileUrls(sorted(paths));
    data->setUrls(urls);
    // The GNOME entry is "copy" followed by one URL per line, in the same sorted order as the URI
    // list.
    QByteArray copied("copy");
    for (const QUrl& url : urls)
        copied += '\n' + url.toEncoded();
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    return data;
}

void FileActions::copyFiles(const std::vector<std::string>& paths, QClipboard* clipboard)
{
    // Clearing first means an empty list leaves the clipboard empty instead of holding its
    // previous content.
    clipboard->clear();
    if (!paths.empty())
        clipboard->setMimeData(filesMimeData(paths));
}

void FileActions::copyPaths(const std::vector<std::string>& paths, QClipboard* clipboard)
{
    clipboard->clear();
    QStringList lines;
    for (const auto& path : sorted(paths))
        lines << QFile::decodeName(QByteArray::fromStdString(path));
    clipboard->setText(lines.join(QLatin1Char('\n')));
}

void FileActions::openFiles(const QStringList& paths)
{
    openFiles(bytesOf(paths));
}

void FileActions::showInFileManager(const QStringList& paths)
{
    showInFileManager(bytesOf(paths));
}

void FileActions::copyFiles(const QStringList& paths)
{
    copyFiles(bytesOf(paths), QGuiApplication::clipboard());
}

void FileActions::copyPaths(const QStringList& paths)
{
    copyPaths(bytesOf(paths), QGuiApplication::clipboard());
}

} // namespace ambrel
