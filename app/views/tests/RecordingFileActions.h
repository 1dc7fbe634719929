#pragma once
// File actions that record what a screen asked of the desktop instead of doing it: each opened
// file's URL, and each set shown in the file manager. Copies land on the application's clipboard
// as the platform's copies put them (the paths in ascending byte order, one a line; the files as
// a URI list), so that a test can read them back. Made QML's FileActions by the screen fixtures.

#include "app/views/QmlFileActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace ambrel::test {

class RecordingFileActions : public QmlFileActions {
public:
    QList<QUrl> opened;
    QList<QList<QUrl>> shown;

    void openFiles(const QStringList& paths) override { opened << urls(paths); }
    void showInFileManager(const QStringList& paths) override { shown << urls(paths); }
    void copyFiles(const QStringList& paths) override
    {
        auto* data = new QMimeData;
        data->setUrls(urls(sorted(paths)));
        QGuiApplication::clipboard()->setMimeData(data);
    }
    void copyPaths(const QStringList& paths) override
    {
        QGuiApplication::clipboard()->setText(sorted(paths).join(QLatin1Char('\n')));
    }

private:
    static QList<QUrl> urls(const QStringList& paths)
    {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        return urls;
    }

    static QStringList sorted(QStringList paths)
    {
        std::sort(paths.begin(), paths.end(),
            [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        return paths;
    }
};

} // namespace ambrel::test
