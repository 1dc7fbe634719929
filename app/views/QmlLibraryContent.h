#pragma once
// The library screens' QML singleton LibraryContent (registered in QmlTypes.h): the entries of
// the file context menu, the path "Quick Look" shows, the badges of the cards and the list's
// columns with their widths.
//
//   LibraryContent.menuEntries(paths.length)

#include "app/model/library/FileBrowserContent.h"
#include "app/model/library/FileContextMenuContent.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace ambrel {

class QmlLibraryContent : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The entries of a menu acting on `count` files.
    Q_INVOKABLE QList<ambrel::FileMenuEntry> menuEntries(int count) const;
    // The path "Quick Look" shows: the cursor's when among `paths`, else the clicked one's, else
    // the first; empty for no paths.
    Q_INVOKABLE QString previewPath(
        const QStringList& paths, const QString& cursor, const QString& clicked) const;
    // The file URL of a path, for AppModel.previewUrl.
    Q_INVOKABLE QUrl fileUrl(const QString& path) const;
    // "2:05" for a video's running time; empty without one.
    Q_INVOKABLE QString durationText(const QVariant& seconds) const;
    // The widths of the list's five columns for the list's width.
    Q_INVOKABLE QList<qreal> columnWidths(qreal width) const;
    // The list's columns, left to right.
    Q_INVOKABLE QList<ambrel::FileListColumn> columns() const;
};

} // namespace ambrel
