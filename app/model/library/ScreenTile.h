#pragma once
// ScreenTile: one tile of the home screen's category grid or the downloads screen's source
// grid — a symbol on a tinted square, a title, a count-and-size line and, for a source, the date
// of its newest file — and the destination a click leads to.

#include "app/model/Destination.h"

#include <QObject>
#include <QString>

#include <string>

namespace ambrel {

// QML reads `modelData.title`, `modelData.detail`, ...; a tile's title names it in its grid.
struct ScreenTile {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QString tint MEMBER tint CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
    Q_PROPERTY(QString caption MEMBER caption CONSTANT)

public:
    QString title;
    QString symbol;
    QString tint; // a tint name; the views draw every tint grey under the minimal look
    QString detail; // "1,204 · 3.4 GB"
    QString caption; // "Latest Jan 5, 2024"; empty when the tile has none
    Destination destination;

    std::string key() const { return title.toStdString(); }
    bool operator==(const ScreenTile&) const = default;
};

} // namespace ambrel
