/*
 * Keeps thumbnails in a list ordered by last use, with a hash map from each key to its list node,
 * so find and insert reach an entry without a scan. Every public call takes the mutex; evict runs
 * under the lock insert already holds.
 */
#include "app/views/ThumbnailCache.h"

namespace ambrel {

ThumbnailCache::ThumbnailCache(std::size_t countLimit, std::int64_t byteLimit)
    : countLimit_(countLimit)
    , byteLimit_(byteLimit)
{
}

std::optional<QImage> ThumbnailCache::find(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const auto found = index_.find(key);
    if (found == index_.end())
        return std::nullopt;
    // splice relinks the node at the front without copying it, so the iterator stored in index_
    // stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->image;
}

void ThumbnailCache::insert(const std::string& key, const QImage& image)
{
    const std::int64_t size = image.sizeInBytes();
    std::lock_guard lock(mutex_);
    if (const auto found = index_.find(key); found != index_.end()) {
        // The old entry leaves before the size check, so an oversized replacement also drops the
        // previous image.
        bytes_ -= found->second->image.sizeInBytes();
        entries_.erase(found->second);
        index_.erase(found);
    }
    if (size > byteLimit_)
        return;
    entries_.push_front({key, image});
    index_.emplace(key, entries_.begin());
    bytes_ += size;
    evict();
}

void ThumbnailCache::evict()
{
    while (!entries_.empty() && (entries_.size() > countLimit_ || bytes_ > byteLimit_)) {
        bytes_ -= entries_.back().image.sizeInBytes();
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
}

std::size_t ThumbnailCache::count() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::int64_t ThumbnailCache::bytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

} // namespace ambrel
