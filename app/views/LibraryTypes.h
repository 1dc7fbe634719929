#pragma once
// The library screens' QML types over the model's classes, registered from here so the model
// stays free of QtQml: FileSelectionController (the grid's and the list's selection and
// cursor), FileBrowserModel (the browser's header, filters and empty state), the
// LibraryContent singleton (the entries of the file context menu, the badges of the cards and
// the list's column widths), and a model of each other screen over the AppModel.
//
//   FileSelectionController { model: AppModel; files: AppModel.files }
//   FileBrowserModel { model: AppModel; showsChips: true }
//   LibraryContent.menuEntries(paths.length)
//   HomeScreenModel { id: home; model: AppModel }
//   DownloadsScreenModel { model: AppModel }
//   CollectionsSectionModel { model: AppModel }

#include "app/model/library/CollectionsSectionModel.h"
#include "app/model/library/DownloadsScreenModel.h"
#include "app/model/library/FileBrowserModel.h"
#include "app/model/library/FileSelectionController.h"
#include "app/model/library/HomeScreenModel.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace ambrel {

// Known to QML as the base of the three, so that a binding that hands one on keeps its type.
struct LibraryScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::LibraryScreenModel)
    QML_ANONYMOUS
};

struct HomeScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::HomeScreenModel)
    QML_NAMED_ELEMENT(HomeScreenModel)
};

struct DownloadsScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::DownloadsScreenModel)
    QML_NAMED_ELEMENT(DownloadsScreenModel)
};

struct CollectionsSectionModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::CollectionsSectionModel)
    QML_NAMED_ELEMENT(CollectionsSectionModel)
};

struct FileSelectionControllerForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::FileSelectionController)
    QML_NAMED_ELEMENT(FileSelectionController)
};

struct FileBrowserModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::FileBrowserModel)
    QML_NAMED_ELEMENT(FileBrowserModel)
};

class QmlLibraryContent : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LibraryContent)
    QML_SINGLETON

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
