#pragma once
// The short list of recent searches, newest first. It stores nothing itself: the caller keeps
// the entries and rebuilds the history from them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

struct SearchHistory {
    static constexpr std::size_t capacity = 10;

    // Newest first; at most `capacity` after any record().
    std::vector<std::string> entries;

    SearchHistory() = default;

    // A history rebuilt from stored entries (newest first) by recording them from the last to
    // the first: normalised, empty ones dropped, repeats collapsed to the one nearest the
    // front, at most `capacity` kept.
    explicit SearchHistory(const std::vector<std::string>& stored);

    // Records one search: whitespace runs become single spaces, ends trimmed; an empty result
    // records nothing; an earlier entry that is the same search goes, and the new text comes
    // first; the oldest entries beyond the capacity are dropped.
    void record(std::string_view text);

    // Whether an entry is the same search as the normalised text.
    bool contains(std::string_view text) const;

    // Removes every entry that is the same search as the text, taken as it is.
    void remove(std::string_view text);

    void clear() { entries.clear(); }

    // The text with its whitespace runs as single spaces and nothing before or after.
    static std::string normalized(std::string_view text);

    // Whether two texts are the same search: equal when letter case and diacritics are
    // ignored (without a locale) and canonically equivalent forms are alike; whitespace counts.
    static bool sameSearch(std::string_view a, std::string_view b);

    bool operator==(const SearchHistory&) const = default;
};

} // namespace ambrel
