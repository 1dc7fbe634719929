/*
 * Holds pure functions for grid layout, card sizing, duration text and selection changes. The
 * selection functions take a GridSelection by value and return the changed copy, leaving the
 * caller to store it. indexOfPath links paths to list positions for the cursor and range logic.
 */
#include "app/model/library/FileGrid.h"

#include <algorithm>
#include <cmath>

namespace ambrel {

GridGeometry gridGeometry(double width, double padding, double spacing, double cardSize)
{
    GridGeometry geometry;
    const double room = width - 2 * padding;
    // Each card needs its size plus one spacing, and the last card needs no trailing spacing. For
    // example, width 500, padding 10, spacing 8 and card 150 give a room of 480 and trunc(488 /
    // 158) = 3 columns.
    const double columns = std::trunc((room + spacing) / (cardSize + spacing));
    // Not a number (a card size of 0 and no room) counts as one column.
    geometry.columns = columns >= 1 ? static_cast<int>(std::min(columns, 10000.0)) : 1;
    if (width > 0)
        geometry.side = std::floor((room - spacing * (geometry.columns - 1)) / geometry.columns);
    else
        geometry.side = cardSize;
    // The negated test also turns NaN into 1, along with any side below 1.
    if (!(geometry.side >= 1))
        geometry.side = 1;
    return geometry;
}

double cardRatio(const std::vector<FileRecord>& files)
{
    const bool allVideos = !files.empty()
        && std::all_of(files.begin(), files.end(),
            [](const FileRecord& file) { return file.category == FileCategory::videos; });
    // 0.5625 is 9/16. An empty list is not all videos.
    return allVideos ? 0.5625 : 0.8;
}

double cardInnerSide(double side)
{
    return std::max(1.0, side - 14);
}

QString cardDurationText(std::optional<double> seconds)
{
    // The negated comparison rejects NaN, and isfinite rejects infinity.
    if (!seconds || !(*seconds >= 1) || !std::isfinite(*seconds))
        return {};
    // Capping at 1e12 keeps the cast in range. std::round rounds halves away from zero.
    const auto whole = static_cast<long long>(std::round(std::min(*seconds, 1e12)));
    const long long hours = whole / 3600;
    const long long minutes = whole / 60 % 60;
    const long long rest = whole % 60;
    const auto twoDigits
        = [](long long value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    // The hour form is chosen on the unrounded seconds. For example, 3725.4 rounds to 3725 and
    // prints as 1:02:05.
    if (*seconds >= 3600)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(twoDigits(minutes), twoDigits(rest));
    // Minutes are not wrapped at 60 here. For example, 125 prints as 2:05.
    return QStringLiteral("%1:%2").arg(whole / 60).arg(twoDigits(rest));
}

std::optional<std::size_t> indexOfPath(
    const std::vector<FileRecord>& files, const std::optional<std::string>& path)
{
    if (!path)
        return std::nullopt;
    // A linear scan that returns the first match.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].path == *path)
            return i;
    }
    return std::nullopt;
}

namespace {

std::optional<std::string> urlOf(const std::string& path)
{
    // A record holding only the path is built so that FileRecord::url does the path-to-URL
    // conversion.
    FileRecord record;
    record.path = path;
    return record.url();
}

} // namespace

GridSelection selectOnClick(const std::vector<FileRecord>& files, GridSelection state,
    const std::string& path, bool control, bool shift)
{
    // Without a cursor (the selection came from elsewhere), the first selected listed file.
    std::optional<std::string> anchor = state.cursor;
    // The anchor must be read before the cursor is overwritten below.
    if (!anchor) {
        for (const auto& file : files) {
            if (state.selection.count(file.path) != 0) {
                anchor = file.path;
                break;
            }
        }
    }
    state.cursor = path;
    if (control) {
        // erase returns the number of paths removed. If none was removed, the path was unselected
        // and is added, so the click toggles it.
        if (!state.selection.erase(path))
            state.selection.insert(path);
    } else {
        // Example: files a, b, c, d with cursor b; a Shift-click on d selects {b, c, d}.
        const auto from
            = shift && !state.selection.empty() ? indexOfPath(files, anchor) : std::nullopt;
        const auto to = indexOfPath(files, path);
        if (from && to) {
            state.selection.clear();
            for (std::size_t i = std::min(*from, *to); i <= std::max(*from, *to); ++i)
                state.selection.insert(files[i].path);
        } else {
            state.selection = {path};
        }
    }
    // The preview URL is rewritten only while a preview is open.
    if (state.previewURL)
        state.previewURL = urlOf(path);
    return state;
}

std::optional<CursorMove> moveCursor(
    const std::vector<FileRecord>& files, GridSelection state, long step, bool extend)
{
    if (files.empty())
        return std::nullopt;
    const auto from = indexOfPath(files, state.cursor);
    // If the cursor is missing or no longer listed, the target stays at index 0 whatever the step.
    std::size_t to = 0;
    if (from) {
        const long last = static_cast<long>(files.size()) - 1;
        // The cast to long lets a negative step clamp at 0. For example, with five files, cursor
        // index 3 and step +10, the target is index 4.
        to = static_cast<std::size_t>(std::clamp(static_cast<long>(*from) + step, 0L, last));
    }
    // Extending only adds paths, so files selected earlier stay selected.
    if (extend && from) {
        for (std::size_t i = std::min(*from, to); i <= std::max(*from, to); ++i)
            state.selection.insert(files[i].path);
    } else {
        state.selection = {files[to].path};
    }
    state.cursor = files[to].path;
    if (state.previewURL)
        state.previewURL = urlOf(files[to].path);
    return CursorMove {std::move(state), files[to].path};
}

std::optional<std::string> previewTarget(const std::vector<FileRecord>& files,
    const std::set<std::string>& selection, const std::optional<std::string>& cursor)
{
    // Candidates are tried in order: the selected cursor, then the first selected file in list
    // order.
    if (cursor && selection.count(*cursor) != 0)
        return cursor;
    for (const auto& file : files) {
        if (selection.count(file.path) != 0)
            return file.path;
    }
    // The selection may hold only unlisted paths. Then the smallest path in the set is used.
    if (!selection.empty())
        return *selection.begin();
    if (!files.empty())
        return files.front().path;
    return std::nullopt;
}

std::optional<std::size_t> keyboardMenuIndex(const std::vector<FileRecord>& files,
    const std::set<std::string>& selection, const std::optional<std::string>& cursor)
{
    // The cursor must also be listed; otherwise the first selected listed file is used.
    if (cursor && selection.count(*cursor) != 0) {
        if (const auto index = indexOfPath(files, cursor))
            return index;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (selection.count(files[i].path) != 0)
            return i;
    }
    return std::nullopt;
}

std::set<std::string> menuPaths(const std::set<std::string>& selection, const std::string& path)
{
    // Returns the whole selection when it holds the clicked path, otherwise a set of only the
    // clicked path.
    if (selection.count(path) != 0)
        return selection;
    return {path};
}

} // namespace ambrel
