#pragma once
// The main window's QML singleton ShortcutsCard (registered in QmlTypes.h): the keyboard-
// shortcuts card's rows.
//
//   ShortcutsCard.sections(Shell.hotKey ? Shell.hotKey.text : "")

#include <QObject>
#include <QVariantList>

namespace ambrel {

class QmlShortcutsCard : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString footnote READ footnote CONSTANT)

public:
    using QObject::QObject;

    // [{title, rows: [{title, keys}]}], built now. `hotKey` is the hot-key facility's text of
    // the recorded shortcut; empty or absent when none is recorded.
    Q_INVOKABLE QVariantList sections(const QVariant& hotKey) const;
    QString footnote() const;
};

} // namespace ambrel
