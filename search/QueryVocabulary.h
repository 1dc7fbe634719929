#pragma once
// The fixed English and Polish words of the query language: glue words that are dropped, and
// the phrases naming kinds of files, relative periods, months, size comparisons, download
// sources and capture devices. The unit words of time and size are in UnitWords.h.
//
// Every word is in vocabulary form (text::foldedForVocabulary: lower case, no diacritics, "ł"
// as "l") and is compared with a token's folded form. Each table is built once, on first use
// (safe for concurrent first use), and is read-only afterwards.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/FileKind.h"
#include "search/DeviceFilter.h"
#include "search/QueryPattern.h"
#include "search/RelativePeriod.h"
#include "search/SourceFilter.h"

namespace ambrel {

// Words dropped when no rule takes them ("show", "files", "moje", "pliki" ...): 129 words.
const std::unordered_set<std::string>& queryStopWords();

struct KindPhrase {
    FileKind kind;
    std::vector<QueryPattern> patterns;
};

// The words naming a kind of file, one row per kind in matching order.
const std::vector<KindPhrase>& kindPhrases();

struct RelativeDatePhrase {
    QueryPattern pattern;
    RelativePeriod period;
};

// "today", "last week", "zeszly miesiac", "recent", "old" ...
const std::vector<RelativeDatePhrase>& relativeDatePhrases();

// Month words (English names and short forms, Polish nominative, genitive and locative) to
// their month number 1 to 12. "jan" is not among them; "may" is 5.
const std::unordered_map<std::string, int>& monthNumbers();

// Phrases that make the size after them a lower or an upper bound ("over", "more than",
// "co najmniej"; "under", "less than", "at most").
const std::vector<QueryPattern>& atLeastPhrases();
const std::vector<QueryPattern>& atMostPhrases();

// The words that may introduce a download source: from, via, z, ze.
const std::vector<std::string>& sourceFromWords();

struct SourcePhrase {
    SourceFilter filter;
    // Phrases that name the source on their own ("gmail").
    std::vector<QueryPattern> standalone;
    // Phrases that name it only after a from-word ("from gemini"); alone they are too common.
    std::vector<QueryPattern> afterFromWord;
};

const std::vector<SourcePhrase>& sourcePhrases();

struct DevicePhrase {
    DeviceFilter device;
    std::vector<QueryPattern> patterns;
};

const std::vector<DevicePhrase>& devicePhrases();

// The plural and case endings that extensionWord strips, in the order tried.
const std::vector<std::string>& extensionSuffixes();

// The file extension a folded word names: the word itself when it is a known extension
// ("docx"), else the word without one of the endings, when what remains has more than one
// character and is a known extension ("pdfs", "pdfow" → "pdf"; "move" → "mov"). None for
// anything else ("doc", "ms").
std::optional<std::string> extensionWord(std::string_view folded);

} // namespace ambrel
