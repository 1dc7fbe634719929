#pragma once
// Ready-made smart folders (the photos taken with an iPhone, the large archives, the long
// videos): each is nothing but a fixed query, run like any typed search, and belongs to one
// category. Titles, symbols and colours belong to the application.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/FileCategory.h"
#include "search/SearchQuery.h"

namespace ambrel {

class QueryParser;

class ShelfCollection {
public:
    // Declaration order is the order of allCases(); raw values are the case names.
    enum Value : std::uint8_t {
        screenshots,
        iphonePhotos,
        downloadedImages,
        largeImages,
        screenRecordings,
        iphoneVideos,
        downloadedVideos,
        longVideos,
        downloadedMusic,
        longAudio,
        oldMusic,
        pdfs,
        presentations,
        spreadsheets,
        downloadedDocuments,
        installers,
        downloadedArchives,
        largeArchives,
        oldArchives,
    };

    static constexpr double longVideoDuration = 600.0; // seconds
    static constexpr double longAudioDuration = 1'200.0; // seconds
    static constexpr std::int64_t largeImageSize = 10'000'000; // bytes
    static constexpr std::int64_t largeArchiveSize = 100'000'000; // bytes

    constexpr ShelfCollection(Value value)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    std::string_view rawValue() const;
    // Exact, case-sensitive match against the raw values; anything else gives nothing.
    static std::optional<ShelfCollection> fromRawValue(std::string_view raw);

    static std::span<const ShelfCollection> allCases();
    // The collections of a category in declaration order; none for apps and other.
    static std::vector<ShelfCollection> collections(FileCategory category);

    FileCategory category() const;

    // The collection's query. The parser only supplies the calendar and the clock, which the
    // old-music and old-archives windows (older than 1 year) read once; the other queries do
    // not depend on it.
    SearchQuery query(const QueryParser& parser) const;

private:
    Value value_;
};

} // namespace ambrel

template<> struct std::hash<ambrel::ShelfCollection> {
    std::size_t operator()(ambrel::ShelfCollection collection) const noexcept
    {
        return std::hash<std::string_view> {}(collection.rawValue());
    }
};
