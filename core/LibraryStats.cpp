/*
 * Reads per-category buckets, with a missing category counting as empty, and sums them into a
 * total.
 */
#include "core/LibraryStats.h"

namespace ambrel {

LibraryStats::Bucket LibraryStats::bucket(FileCategory category) const
{
    const auto found = categories.find(category);
    return found == categories.end() ? Bucket {} : found->second;
}

LibraryStats::Bucket LibraryStats::total() const
{
    Bucket sum;
    // The three smart-group buckets are not added here.
    for (FileCategory category : FileCategory::browsableCases()) {
        const Bucket part = bucket(category);
        sum.count += part.count;
        sum.bytes += part.bytes;
    }
    return sum;
}

} // namespace ambrel
