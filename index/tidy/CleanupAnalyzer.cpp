#include "index/tidy/CleanupAnalyzer.h"

#include "core/CanonicalText.h"
#include "index/platform/PathText.h"
#include "index/tidy/BundleIdentifier.h"
#include "index/tidy/LastUsedDate.h"
#include "search/Text.h"

#include <unicode/utf8.h>

namespace ambrel::CleanupAnalyzer {
std::optional<double> Environment::defaultLastUsed(const std::string& path)
{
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

std::vector<std::string_view> letterWords(std::string_view input)
{
    // Letters are whole characters (grapheme clusters), judged by their first code point, so an
    // accent written as a combining mark or an Indic vowel sign stays inside its word. Bytes
    // that are not UTF-8 separate words.
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    const auto flush = [&](std::size_t end) {
        if (start != std::string_view::npos)
            words.push_back(input.substr(start, end - start));
        start = std::string_view::npos;
    };
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
    const auto length = std::int32_t(input.size());
    std::int32_t at = 0;
    while (at < length) {
        // The next run of valid UTF-8.
        const std::int32_t runStart = at;
        std::int32_t runEnd = at;
        while (at < length) {
            UChar32 c = 0;
            U8_NEXT(bytes, at, length, c);
            if (c < 0)
                break;
            runEnd = at;
        }
        std::size_t offset = std::size_t(runStart);
        for (const text::Grapheme& character :
            text::graphemes(input.substr(offset, std::size_t(runEnd - runStart)))) {
            if (character.isLetter() && start == std::string_view::npos)
                start = offset;
            else if (!character.isLetter())
                flush(offset);
            offset += character.text.size();
        }
        flush(offset);
    }
    return words;
}

namespace {

// A name as the installers rule compares it: lower-cased, then composed (NFC), so that a name
// whose accents are stored decomposed matches one stored composed.
std::string comparableName(std::string_view name)
{
    return CanonicalText::composed(PathText::lowerCased(name));
}

// Whether `text` begins with `word` as whole characters: "cafe" does not begin "cafe\u0301 x"
// (an accent no composed letter holds), as "cafe" does not begin "café".
bool beginsWithWord(std::string_view text, std::string_view word)
{
    return text.starts_with(word)
        && text::graphemePrefix(text, text::graphemeCount(word)).size() == word.size();
}

} // namespace

std::optional<std::string> installedAppName(
    const FileRecord& installer, const std::vector<FileRecord>& applications)
{
    const std::string base = comparableName(PathText::withoutExtension(installer.name));
    const auto words = letterWords(base);
    if (words.empty())
        return std::nullopt;
    const std::string_view word = words.front();
    if (text::graphemeCount(word) < 3)
        return std::nullopt;
    for (const FileRecord& application : applications) {
        const std::string_view name = PathText::withoutExtension(application.name);
        if (beginsWithWord(comparableName(name), word))
            return std::string(name);
    }
    return std::nullopt;
}

void appendCard(CleanupCard::Kind kind, const std::vector<CleanupItem>& items,
    std::unordered_set<std::string>& seen, std::vector<CleanupCard>& cards)
{
    CleanupCard card {kind, {}};
    for (const CleanupItem& item : items) {
        if (seen.insert(item.file.path).second)
            card.items.push_back(item);
    }
    if (!card.items.empty())
        cards.push_back(std::move(card));
}

} // namespace ambrel::CleanupAnalyzer
