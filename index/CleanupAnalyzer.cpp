/*
 * Helpers for the cleanup suggestions. Environment::system wires the lookups for a file's
 * last-used date and bundle identifier. letterWords and installedAppName match an installer's file
 * name to an installed application by its first word. appendCard fills cards so that no file shows
 * up in more than one card: callers pass the same seen set to each call, and the first card to
 * claim a path keeps it.
 */
#include "index/CleanupAnalyzer.h"

#include "index/BundleIdentifier.h"
#include "index/LastUsedDate.h"
#include "index/PathText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace ambrel::CleanupAnalyzer {
std::optional<double> Environment::defaultLastUsed(const std::string& path)
{
    // Built once, on the first call, and shared by every later call.
    static RecentlyUsedFiles recent(RecentlyUsedFiles::defaultPath());
    return LastUsedDate::of(path, recent);
}

std::optional<std::string> Environment::defaultBundleIdentifier(const std::string& path)
{
    return BundleIdentifier::of(path);
}

Environment Environment::system(double now)
{
    return Environment {now, &Environment::defaultLastUsed, &Environment::defaultBundleIdentifier};
}

// Splits UTF-8 into runs of alphabetic code points; any other code point, or an invalid byte (c <
// 0), ends a run. Example: "foo-bar2" gives "foo" and "bar". The views point into text, so text
// must outlive them.
std::vector<std::string_view> letterWords(std::string_view text)
{
    std::vector<std::string_view> words;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = std::int32_t(text.size());
    std::int32_t at = 0;
    std::int32_t start = -1;
    while (at < length) {
        const std::int32_t before = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        const bool letter = c >= 0 && u_isalpha(c);
        if (letter && start < 0)
            start = before;
        if (!letter && start >= 0) {
            words.push_back(text.substr(std::size_t(start), std::size_t(before - start)));
            start = -1;
        }
    }
    if (start >= 0)
        words.push_back(text.substr(std::size_t(start)));
    return words;
}

std::optional<std::string> installedAppName(
    const FileRecord& installer, const std::vector<FileRecord>& applications)
{
    const std::string base = PathText::lowerCased(PathText::withoutExtension(installer.name));
    const auto words = letterWords(base);
    if (words.empty())
        return std::nullopt;
    const std::string_view word = words.front();
    std::int32_t letters = 0;
    // Counts code points rather than bytes, so the minimum of three holds for non-ASCII names too.
    for (std::int32_t at = 0; at < std::int32_t(word.size()); ++letters)
        U8_FWD_1(word.data(), at, std::int32_t(word.size()));
    // A first word of one or two letters would match too many applications by prefix.
    if (letters < 3)
        return std::nullopt;
    // The first application, in the given order, whose lower-cased name starts with the word wins;
    // the name is returned in its original case. Example: "zoom_installer" gives "zoom", which
    // matches "Zoom.app", so "Zoom" is returned.
    for (const FileRecord& application : applications) {
        const std::string_view name = PathText::withoutExtension(application.name);
        if (PathText::lowerCased(name).starts_with(word))
            return std::string(name);
    }
    return std::nullopt;
}

void appendCard(CleanupCard::Kind kind, const std::vector<CleanupItem>& items,
    std::unordered_set<std::string>& seen, std::vector<CleanupCard>& cards)
{
    CleanupCard card {kind, {}};
    for (const CleanupItem& item : items) {
        // insert reports false for a path already placed, by this card or by an earlier one.
        if (seen.insert(item.file.path).second)
            card.items.push_back(item);
    }
    // A card whose items all went to earlier cards is dropped.
    if (!card.items.empty())
        cards.push_back(std::move(card));
}

} // namespace ambrel::CleanupAnalyzer
