#pragma once
// The rules of the query parser (internal to the query language): each a pattern over tokens
// and a function that turns the tokens its slots captured into changes of the query, or
// declines. QueryParser tries them at every position and applies the longest that matches.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/FileKind.h"
#include "search/DateFilter.h"
#include "search/ParseContext.h"
#include "search/SearchQuery.h"
#include "search/Token.h"

namespace ambrel {

// What a token must be to fill a slot of a pattern.
enum class QuerySlot {
    number, // "#num": the token has a number
    timeUnit, // "#time": a time-unit word
    sizeUnit, // "#size": a size-unit word
    month, // "#month": a month word
    extension, // "#ext": a word naming a known file extension
    year, // "#year": four characters, a whole number from 1970 to 2100
};

// Which slots a token fills, worked out once per token of a parse.
struct TokenSlots {
    explicit TokenSlots(const Token& token);

    bool fills(QuerySlot slot) const;

    bool number = false;
    bool timeUnit = false;
    bool sizeUnit = false;
    bool month = false;
    bool extension = false;
    bool year = false;
};

// One word of a rule's pattern.
struct RuleWord {
    enum class Form { exact, prefix, slot };

    Form form = Form::exact;
    std::string text; // the word, or the prefix without its "*"
    QuerySlot slot = QuerySlot::number;

    // Reads a vocabulary word: "gmail*" is a prefix, "#num" a slot, anything else exact.
    static RuleWord parse(const std::string& word);

    bool matches(const Token& token, const TokenSlots& slots) const;
};

struct MinSizeEffect {
    std::int64_t bytes = 0;
};

struct MaxSizeEffect {
    std::int64_t bytes = 0;
};

// What a matched rule does to the query.
using QueryEffect
    = std::variant<FileKind, DateFilter, MinSizeEffect, MaxSizeEffect, SourceFilter, DeviceFilter>;

struct QueryRule {
    enum class Group { kind, date, size, source, device };

    // The tokens that filled the pattern's slots, in order.
    using Captures = std::vector<const Token*>;
    // The rule's effects, or none when it declines.
    using Build = std::function<std::optional<std::vector<QueryEffect>>(
        const Captures&, const ParseContext&)>;

    Group group;
    std::vector<std::vector<RuleWord>> positions;
    Build build;
};

// Every rule in the order ties are broken: kinds, dates, sizes, sources, devices.
const std::vector<QueryRule>& queryRules();

// The count and unit of a date amount ("3 weeks"; "year" alone counts 1): none when the last
// token names no unit or the count, truncated, is not a whole number from 1 to 9,999.
std::optional<std::pair<std::int64_t, DateUnit>> amountAndUnit(const QueryRule::Captures& tokens);

// The byte count of a size ("1.5 kb" → 1,500, rounding halves away from zero): none when the
// first token has no number, the last names no size unit, or the bytes do not fit a signed
// 64-bit integer.
std::optional<std::int64_t> sizeBound(const QueryRule::Captures& tokens);

} // namespace ambrel
