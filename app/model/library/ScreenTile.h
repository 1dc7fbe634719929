#pragma once
// ScreenTile: one tile of the home screen's category grid or the downloads screen's source
// grid — a symbol on a tinted square, a title, a count-and-size line and, for a source, the date
// of its newest file — and the destination a click leads to.

#include "app/model/Destination.h"

#include <QString>

namespace ambrel {

struct ScreenTile {
    QString title;
    QString symbol;
    QString tint; // a tint name; the views draw every tint grey under the minimal look
    QString detail; // "1,204 · 3.4 GB"
    QString caption; // "Latest Jan 5, 2024"; empty when the tile has none
    Destination destination;

    bool operator==(const ScreenTile&) const = default;
};

} // namespace ambrel
