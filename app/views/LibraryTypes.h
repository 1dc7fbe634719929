#pragma once
// The library screens' QML singleton LibraryContent (registered in QmlTypes.h): the entries of
// the file context menu, the path "Quick Look" shows, the badges of the cards and the list's
// column widths.
//
//   LibraryContent.menuEntries(paths.length)

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

namespace ambrel {

class QmlLibraryContent : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // [{id, title, enabled, destructive, separatorBefore}] for a menu acting on `count` files.
    Q_INVOKABLE QVariantList menuEntries(int count) const;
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
    // [{id, title}] of the list's columns.
    Q_INVOKABLE QVariantList columns() const;
};

} // namespace ambrel
