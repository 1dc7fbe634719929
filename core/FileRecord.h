#pragma once

// FileRecord: the one description of an indexed file that the whole system passes around. The
// metadata reader builds it from the file system, the index stores it and returns it from reads
// and searches, and every list, inspector and tidy group shows it. A plain value: copying a record
// copies every field.
//
// Paths and names are the file system's raw bytes. Two names that differ only in Unicode
// normalisation are two different files on Linux, so `path` and `name` compare and hash by bytes;
// the other texts compare by canonical equivalence, as any other text does.

#include "core/FileCategory.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

struct FileRecord {
    // Dates are seconds since 1 January 1970 UTC, as the index stores them; sizes are bytes.
    std::string path; // absolute path; the record's identity and the index's unique key
    std::string name; // the file's name including its extension
    std::string fileExtension; // lower case, without the dot; empty when the name has none
    std::optional<std::string> contentType; // MIME name; absent when none was reported
    FileCategory category = FileCategory::other;
    std::int64_t size = 0;
    std::optional<double> createdAt;
    double modifiedAt = 0;
    std::optional<double> addedAt; // when the file arrived in its folder
    bool isScreenshot = false;
    bool isCloudOnly = false;
    std::optional<std::string> sourceURL; // the download origin kept by source resolution
    std::optional<std::string> source; // a known source id or "web"
    std::optional<std::string> sourceHost;
    std::optional<std::int64_t> pixelWidth;
    std::optional<std::int64_t> pixelHeight;
    std::optional<double> duration; // seconds
    std::optional<std::string> deviceMake;
    std::optional<std::string> deviceModel;
    bool hasText = false; // the index holds non-empty extracted text for the file
    std::vector<std::string> tags; // image-classifier labels, in stored order
    std::optional<std::string> snippet; // text around the matched words; full-text search only

    // The identity by which lists and selections key items: the path.
    const std::string& id() const { return path; }

    // `addedAt` when present and not earlier than `modifiedAt`, otherwise `modifiedAt`: the date
    // files are sorted and filtered by.
    double effectiveDate() const;

    // A "file://" URL of the path, with every byte outside the URL-safe set percent-encoded.
    std::string url() const;

    // All 22 fields: `path` and `name` by bytes, the other texts by canonical equivalence
    // (letter case matters), doubles numerically (a duration of 0.0 equals one of -0.0).
    friend bool operator==(const FileRecord&, const FileRecord&);
};

} // namespace ambrel

// Feeds all 22 fields in declaration order, consistent with equality: the texts compared by
// canonical equivalence in their composed form.
template<> struct std::hash<ambrel::FileRecord> {
    std::size_t operator()(const ambrel::FileRecord& record) const noexcept;
};
