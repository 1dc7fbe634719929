#pragma once
// PreviewContent: what the preview window (the application's Quick Look) shows of one file and
// how it steps through the list. Images, PDFs (their first page) and videos (a frame) are shown
// as a large picture made the way thumbnails are, so PDFs and videos are decoded in the
// extraction helper, never in the application; text files as their first 64 KB of text; every
// other file as its icon with its name, kind and size.

#include "core/FileRecord.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

enum class PreviewKind { picture, text, icon };

PreviewKind previewKind(const FileRecord& file);

// The item `delta` places after `current` in `urls` (before it for a negative delta), held at
// the first and last items; none when `current` is not in the list or there is nothing to move
// to.
std::optional<std::string> previewStep(
    const std::vector<std::string>& urls, const std::string& current, int delta);

// The first `limit` bytes of a text file as text (invalid UTF-8 replaced), read without moving
// its access time; none when it cannot be read or is no regular file.
inline constexpr std::size_t previewTextLimit = 64 * 1024;
std::optional<QString> readPreviewText(
    const std::string& path, std::size_t limit = previewTextLimit);

// The record shown for a preview URL: the first with that URL among `lists`, else one made
// from the URL's path alone (name and extension).
FileRecord previewRecord(
    const std::string& url, const std::vector<const std::vector<FileRecord>*>& lists);

} // namespace ambrel
