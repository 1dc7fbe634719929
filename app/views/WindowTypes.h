#pragma once
// The main window's QML types over the model's classes, registered from here so the model stays
// free of QtQml: MainWindowModel and FileInspectorModel (made by the window's QML over the
// AppModel), and the ShortcutsCard singleton, the keyboard-shortcuts card's rows.
//
//   MainWindowModel { id: window; model: AppModel }
//   FileInspectorModel { model: AppModel }
//   ShortcutsCard.sections(Shell.hotKey ? Shell.hotKey.text : "")

#include "app/model/window/FileInspectorModel.h"
#include "app/model/window/MainWindowModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace ambrel {

struct MainWindowModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::MainWindowModel)
    QML_NAMED_ELEMENT(MainWindowModel)
};

struct FileInspectorModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::FileInspectorModel)
    QML_NAMED_ELEMENT(FileInspectorModel)
};

class QmlShortcutsCard : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ShortcutsCard)
    QML_SINGLETON
    Q_PROPERTY(QString footnote READ footnote CONSTANT)

public:
    using QObject::QObject;

    // [{title, rows: [{title, keys}]}], built now. `hotKey` is the hot-key facility's text of
    // the recorded shortcut; empty or absent when none is recorded.
    Q_INVOKABLE QVariantList sections(const QVariant& hotKey) const;
    QString footnote() const;
};

} // namespace ambrel
