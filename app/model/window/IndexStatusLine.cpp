/*
 * Turns the model's index phase, its background text progress and the library totals into the one
 * status line QML shows, and maps the line's indicator to the name and symbol QML reads.
 * indexStatusLine checks in a fixed order: the phase first, then whether any text is left to read,
 * then whether that reading is paused.
 */
#include "app/model/window/IndexStatusLine.h"

#include "app/model/text/DisplayText.h"
#include "search/ByteSize.h"

namespace ambrel {

QString IndexStatusLine::indicatorName() const
{
    switch (indicator) {
    case Indicator::progress:
        return QStringLiteral("progress");
    case Indicator::paused:
        return QStringLiteral("paused");
    case Indicator::done:
        return QStringLiteral("done");
    }
    // Reached only for a value outside the listed cases; it gives an empty name.
    return {};
}

QString IndexStatusLine::symbol() const
{
    switch (indicator) {
    case Indicator::progress:
        return {};
    case Indicator::paused:
        return QStringLiteral("pause.circle");
    case Indicator::done:
        return QStringLiteral("checkmark.circle");
    }
    return {};
}

IndexStatusLine indexStatusLine(const AppModel::IndexState& state,
    const AppModel::TextProgress& progress, const LibraryStats& stats)
{
    using Phase = AppModel::IndexState::Phase;
    using Indicator = IndexStatusLine::Indicator;
    // Scanning and waiting return at once. Only the ready phase falls through to the checks below,
    // so text progress and stats matter only after scanning.
    switch (state.phase) {
    case Phase::scanning:
        // A count of zero or less shows the bare "Indexing…" rather than a count of no files.
        if (state.filesSeen <= 0)
            return {Indicator::progress, localized("Indexing\u2026"), {}};
        return {Indicator::progress,
            localizedWithText("Indexing\u2026 %@", fileCountText(state.filesSeen)), {}};
    case Phase::waiting:
        return {Indicator::paused, localized("Not indexing yet"), {}};
    case Phase::ready:
        break;
    }
    // Zero or negative remaining counts as done. The text is the total file count and formatted
    // byte size joined by " · ", taken from stats.total().
    if (progress.remaining <= 0) {
        const LibraryStats::Bucket total = stats.total();
        return {Indicator::done,
            fileCountText(total.count) + QStringLiteral(" \u00B7 ")
                + QString::fromStdString(ByteSize::format(total.bytes)),
            {}};
    }
    // Paused is looked at only while something is left, so a paused reader with nothing left still
    // shows done.
    if (progress.paused)
        return {Indicator::paused,
            localizedWithCount("Reading text paused \u00B7 %lld left", progress.remaining),
            localized("Ambrel waits while this computer is on a low battery, in Low Power Mode "
                      "or running hot.")};
    return {Indicator::progress,
        localizedWithCount("Reading text \u00B7 %lld left", progress.remaining),
        localized("Ambrel reads the text in screenshots, photos and PDFs so you can search it.")};
}

} // namespace ambrel
