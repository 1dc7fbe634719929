#pragma once
// CollectionFolders: what a category's collection folders show — per collection its title,
// file count, size, tint, tooltip, accessible name, up to three sample files and the "+N"
// badge of the files beyond them — and the collection destination a click opens.

#include "app/model/CollectionSummary.h"
#include "app/model/Destination.h"
#include "core/FileRecord.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ambrel {

struct CollectionFolder {
    ShelfCollection collection;
    QString title;
    QString countText; // "12 files"
    QString sizeText; // "3.4 MB"
    QString tint;
    QString help; // "Show the files in Downloaded"
    QString accessibleName; // "Downloaded, 12 files, 3.4 MB"
    std::vector<FileRecord> samples;
    QString moreText; // "+9" for the files beyond the samples, at most "+99"; empty for none
    Destination destination;

    bool operator==(const CollectionFolder&) const = default;
};

CollectionFolder collectionFolder(const CollectionSummary& summary);
std::vector<CollectionFolder> collectionFolders(const std::vector<CollectionSummary>& summaries);

// The badge after the sample thumbnails: "+" and the count, at most 99; empty for none.
QString moreFilesBadge(std::int64_t more);

} // namespace ambrel
