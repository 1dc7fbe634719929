#pragma once
// IndexStatusLine: the one line at the bottom of the sidebar that says what indexing is doing —
// scanning (with the files seen so far), not started, reading the text inside files in the
// background (with the files left, and whether that waits to spare the battery), or done, when
// it gives the size of the library (the six browsable categories; other files are not counted).

#include "app/model/AppModel.h"
#include "core/LibraryStats.h"

#include <QObject>
#include <QString>

namespace ambrel {

// QML reads `indicator` ("progress", "paused" or "done"), `symbol`, `text` and `help`.
struct IndexStatusLine {
    Q_GADGET
    Q_PROPERTY(QString indicator READ indicatorName CONSTANT)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString help MEMBER help CONSTANT)

public:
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
    QString indicatorName() const;

    bool operator==(const IndexStatusLine&) const = default;
};

IndexStatusLine indexStatusLine(const AppModel::IndexState& state,
    const AppModel::TextProgress& progress, const LibraryStats& stats);

} // namespace ambrel
