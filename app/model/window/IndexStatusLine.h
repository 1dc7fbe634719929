#pragma once
// IndexStatusLine: the one line at the bottom of the sidebar that says what indexing is doing —
// scanning (with the files seen so far), not started, reading the text inside files in the
// background (with the files left, and whether that waits to spare the battery), or done, when
// it gives the size of the library (the six browsable categories; other files are not counted).

#include "app/model/AppModel.h"
#include "core/LibraryStats.h"

#include <QString>

namespace ambrel {

struct IndexStatusLine {
    enum class Indicator {
        progress, // a small spinning indicator
        paused, // the symbol pause.circle
        done, // the symbol checkmark.circle, in green
    };

    Indicator indicator = Indicator::paused;
    QString text;
    QString help; // tool tip; empty for none

    // The symbol of the indicator; empty for the spinning one.
    QString symbol() const;

    bool operator==(const IndexStatusLine&) const = default;
};

IndexStatusLine indexStatusLine(const AppModel::IndexState& state,
    const AppModel::TextProgress& progress, const LibraryStats& stats);

} // namespace ambrel
