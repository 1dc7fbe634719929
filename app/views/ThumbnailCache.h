#pragma once

// ThumbnailCache: the loader's memory of results, failures included (a null image), keyed by
// ThumbnailKey::cacheKey. Least recently used entries leave first, once there are more than
// `countLimit` entries or their images hold more than `byteLimit` bytes. Safe for concurrent use.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace ambrel {

class ThumbnailCache {
public:
    ThumbnailCache(std::size_t countLimit, std::int64_t byteLimit);

    // Nothing when the key is not remembered; otherwise the image, null for a remembered
    // failure. A found entry becomes the most recently used.
    std::optional<QImage> find(const std::string& key);
    // Remembers the result; an image larger than the whole budget is not kept.
    void insert(const std::string& key, const QImage& image);

    std::size_t count() const;
    std::int64_t bytes() const;

private:
    struct Entry {
        std::string key;
        QImage image;
    };
    void evict();

    mutable std::mutex mutex_;
    std::size_t countLimit_;
    std::int64_t byteLimit_;
    std::int64_t bytes_ = 0;
    std::list<Entry> entries_; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

} // namespace ambrel
