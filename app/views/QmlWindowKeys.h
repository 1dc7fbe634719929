#pragma once
// The main window's QML singleton WindowKeys (registered in QmlTypes.h): the keys the window
// binds besides its menu commands', from the table the hot-key rules refuse.
//
//   Shortcut { sequence: WindowKeys.search }

#include <QObject>
#include <QString>

namespace ambrel {

class QmlWindowKeys : public QObject {
    Q_OBJECT
    // Puts the cursor in the search field.
    Q_PROPERTY(QString search READ search CONSTANT)
    // Opens the first menu of the menu bar.
    Q_PROPERTY(QString menuBar READ menuBar CONSTANT)

public:
    using QObject::QObject;

    static QString search();
    static QString menuBar();
};

} // namespace ambrel
