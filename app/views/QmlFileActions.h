#pragma once

// QmlFileActions: what a screen asks of the desktop for a set of files, as QML's FileActions
// singleton — open them, show them in the file manager, copy them as files, copy their paths.
// The paths are absolute, as text (the model's selection). The views only call it; the
// desktop's side (the platform's FileActions, or a recorder in tests) fills it in and is handed
// over with Views::setServices. Main thread only.
//
//   FileActions.openFiles([row.path])
//   FileActions.showInFileManager(controller.selectedPaths())

#include <QObject>
#include <QStringList>

namespace ambrel {

class QmlFileActions : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE virtual void openFiles(const QStringList& paths) = 0;
    Q_INVOKABLE virtual void showInFileManager(const QStringList& paths) = 0;
    // On the application's clipboard.
    Q_INVOKABLE virtual void copyFiles(const QStringList& paths) = 0;
    Q_INVOKABLE virtual void copyPaths(const QStringList& paths) = 0;
};

} // namespace ambrel
