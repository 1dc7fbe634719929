/*
 * Keeps a newest-first list of distinct searches, compared through text::foldedForComparison.
 * record normalises whitespace, removes any earlier equal entry, inserts the new one at the front
 * and trims to capacity. The constructor replays stored entries through record, oldest first.
 */
#include "search/SearchHistory.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "search/Text.h"

namespace ambrel {

SearchHistory::SearchHistory(const std::vector<std::string>& stored)
{
    // Reverse iteration records the oldest entry first, so the newest stored entry lands at index
    // 0 and each repeat keeps its newest position.
    for (auto entry = stored.rbegin(); entry != stored.rend(); ++entry)
        record(*entry);
}

void SearchHistory::record(std::string_view text)
{
    std::string entry = normalized(text);
    if (entry.empty())
        return;
    const std::string key = text::foldedForComparison(entry);
    std::erase_if(
        entries, [&](const std::string& old) { return text::foldedForComparison(old) == key; });
    entries.insert(entries.begin(), std::move(entry));
    if (entries.size() > capacity)
        entries.resize(capacity);
}

bool SearchHistory::contains(std::string_view text) const
{
    const std::string key = text::foldedForComparison(normalized(text));
    return std::any_of(entries.begin(), entries.end(),
        [&](const std::string& entry) { return text::foldedForComparison(entry) == key; });
}

void SearchHistory::remove(std::string_view text)
{
    // Unlike contains, this does not normalise the text, so "a  b" leaves the entry "a b" in
    // place.
    const std::string key = text::foldedForComparison(text);
    std::erase_if(
        entries, [&](const std::string& entry) { return text::foldedForComparison(entry) == key; });
}

std::string SearchHistory::normalized(std::string_view text)
{
    const icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString out;
    bool pendingSpace = false;
    for (int32_t i = 0; i < s.length();) {
        const UChar32 c = s.char32At(i);
        i += U16_LENGTH(c);
        if (u_isUWhiteSpace(c)) {
            // Whitespace sets a pending space only once something has been written. Leading runs
            // vanish and a trailing run is never flushed, so "  a \t b " becomes "a b".
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out.append(u' ');
        pendingSpace = false;
        out.append(c);
    }
    std::string result;
    out.toUTF8String(result);
    return result;
}

bool SearchHistory::sameSearch(std::string_view a, std::string_view b)
{
    return text::foldedForComparison(a) == text::foldedForComparison(b);
}

} // namespace ambrel
