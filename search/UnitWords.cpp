/*
 * Answers the two unit look-ups with linear scans of short literal lists: a size table of five
 * rows, each with a decimal multiplier, its exact words and one prefix, and four fixed word lists
 * for days, weeks, months and years.
 */
#include "search/UnitWords.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace ambrel {

namespace {

struct SizeRow {
    std::int64_t multiplier;
    std::vector<std::string_view> words;
    std::string_view prefix;
};

constexpr std::int64_t kilo = 1'000;
constexpr std::int64_t mega = kilo * 1'000;
constexpr std::int64_t giga = mega * 1'000;
constexpr std::int64_t tera = giga * 1'000;

const std::array<SizeRow, 5>& sizeRows()
{
    // Rows run from bytes to tera, the order in which both passes below try them, and the first
    // row that matches wins.
    static const std::array<SizeRow, 5> rows {{
        {1, {"b", "byte", "bytes"}, "bajt"},
        {kilo, {"kb", "k", "kib"}, "kilo"},
        {mega, {"mb", "m", "mib", "meg", "megs"}, "mega"},
        {giga, {"gb", "g", "gib", "gig", "gigs"}, "giga"},
        {tera, {"tb", "tib"}, "tera"},
    }};
    return rows;
}

template<typename Words> bool containsWord(const Words& words, std::string_view word)
{
    for (std::string_view candidate : words) {
        if (word == candidate)
            return true;
    }
    return false;
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return containsWord(words, word);
}

} // namespace

std::optional<std::int64_t> sizeMultiplier(std::string_view folded)
{
    for (const SizeRow& row : sizeRows()) {
        if (containsWord(row.words, folded))
            return row.multiplier;
    }
    // Prefixes are tried only after no exact word matched, so "m" gives mega from the word list
    // while "kilobajty" is caught by the prefix pass.
    for (const SizeRow& row : sizeRows()) {
        if (folded.starts_with(row.prefix))
            return row.multiplier;
    }
    return std::nullopt;
}

std::optional<DateUnit> timeUnit(std::string_view folded)
{
    // Words arrive in vocabulary form, so the lists hold diacritic-free spellings: "dzień" reaches
    // this point as "dzien".
    if (isOneOf(folded, {"day", "days", "d", "dzien", "dni", "dnia"}))
        return DateUnit::day;
    if (isOneOf(
            folded, {"week", "weeks", "wk", "wks", "tydzien", "tygodnie", "tygodni", "tygodnia"}))
        return DateUnit::week;
    if (isOneOf(folded, {"month", "months", "mo", "miesiac", "miesiace", "miesiecy", "miesiaca"}))
        return DateUnit::month;
    if (isOneOf(folded, {"year", "years", "yr", "yrs", "rok", "roku", "lata", "lat"}))
        return DateUnit::year;
    return std::nullopt;
}

} // namespace ambrel
