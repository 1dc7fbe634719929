#pragma once
// The main window's QML singleton ShortcutsCard (registered in QmlTypes.h): the keyboard-
// shortcuts card's rows.
//
//   ShortcutsCard.sections(Shell.hotKey ? Shell.hotKey.text : "")

#include "app/model/window/ShortcutsCard.h"

#include <QList>
#include <QObject>
#include <QVariant>

namespace ambrel {

class QmlShortcutsCard : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString footnote READ footnote CONSTANT)

public:
    using QObject::QObject;

    // The sections, built now, each `title` and `rows` ({title, keys}). `hotKey` is the hot-key
    // facility's text of the recorded shortcut; empty or absent when none is recorded.
    Q_INVOKABLE QList<ambrel::ShortcutSection> sections(const QVariant& hotKey) const;
    QString footnote() const;
};

} // namespace ambrel
