#pragma once

// LibraryStats: how many files the index holds and how many bytes they take, per category and
// for three smart groups (screenshots, large files, downloads). The statistics read of the index
// fills it; the sidebar and the home screen show it.

#include "core/FileCategory.h"

#include <cstdint>
#include <map>

namespace ambrel {

struct LibraryStats {
    struct Bucket {
        std::int64_t count = 0; // number of files
        std::int64_t bytes = 0; // sum of their sizes

        friend bool operator==(const Bucket&, const Bucket&) = default;
    };

    // Files of at least this many bytes (100 MB, decimal) are large files.
    static constexpr std::int64_t largeFileThreshold = 100'000'000;

    // One bucket per category that has files; a category without files may be missing.
    std::map<FileCategory, Bucket> categories;
    Bucket screenshots;
    Bucket largeFiles;
    Bucket downloads; // files that have a download source

    // No categories and three empty buckets: what the application shows before the first read.
    static LibraryStats empty() { return {}; }

    // The category's bucket, or an empty one when it is missing.
    Bucket bucket(FileCategory category) const;
    // The sum over the browsable categories; files in `other` are not part of it.
    Bucket total() const;

    friend bool operator==(const LibraryStats&, const LibraryStats&) = default;
};

} // namespace ambrel
