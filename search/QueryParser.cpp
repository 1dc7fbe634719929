/*
 * Each parse tokenizes the text, works out the slots of every token once, then scans left to
 * right, trying every rule of queryRules at each index. The longest rule whose build accepts
 * applies its effects and the scan jumps past its tokens; a token no rule takes is kept as a
 * left-over. Effects fold into the SearchQuery by type: kinds accumulate without duplicates, while
 * every other field keeps the last value applied. The left-overs become terms only after the scan.
 * A ParseContext is made once per call, so every date window of one call shares a single reading
 * of the clock.
 */
#include "search/QueryParser.h"

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <unordered_set>

#include "search/QueryRule.h"
#include "search/QueryVocabulary.h"
#include "search/Text.h"
#include "search/Token.h"

namespace ambrel {

namespace {

// A candidate at one index: how many tokens the rule spans and the effects its build returned.
struct Match {
    size_t length = 0;
    std::vector<QueryEffect> effects;
};

// The effects of `rule` at token `start`, or none when it does not match or declines.
std::optional<std::vector<QueryEffect>> matchRule(const QueryRule& rule,
    const std::vector<Token>& tokens, const std::vector<TokenSlots>& slots, size_t start,
    const ParseContext& context)
{
    // An empty pattern never matches, so a chosen rule always spans at least one token and the
    // scan in parse always advances. The size check keeps start plus offset inside the token list.
    const size_t length = rule.positions.size();
    if (length == 0 || start + length > tokens.size())
        return std::nullopt;
    QueryRule::Captures captures;
    for (size_t offset = 0; offset < length; ++offset) {
        const Token& token = tokens[start + offset];
        const TokenSlots& tokenSlots = slots[start + offset];
        const auto& alternatives = rule.positions[offset];
        // The first alternative that matches decides whether the token is captured.
        const auto deciding = std::find_if(alternatives.begin(), alternatives.end(),
            [&](const RuleWord& word) { return word.matches(token, tokenSlots); });
        if (deciding == alternatives.end())
            return std::nullopt;
        if (deciding->form == RuleWord::Form::slot)
            captures.push_back(&token);
    }
    // The build may still decline, for example when a count is out of range; parse then treats the
    // rule as not matching.
    return rule.build(captures, context);
}

// Compares with Value's operator==, keeps the first occurrence and drops later equal values.
template<typename Value> void appendUnique(std::vector<Value>& list, const Value& value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// A later date, size, source or device effect overwrites an earlier one, so with two lower sizes
// the last one written wins. Kinds add up instead. No branch here sets minDuration.
void apply(const QueryEffect& effect, SearchQuery& query)
{
    std::visit(
        [&](const auto& value) {
            using Effect = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Effect, FileKind>)
                appendUnique(query.kinds, value);
            else if constexpr (std::is_same_v<Effect, DateFilter>)
                query.date = value;
            else if constexpr (std::is_same_v<Effect, MinSizeEffect>)
                query.minSize = value.bytes;
            else if constexpr (std::is_same_v<Effect, MaxSizeEffect>)
                query.maxSize = value.bytes;
            else if constexpr (std::is_same_v<Effect, SourceFilter>)
                query.source = value;
            else if constexpr (std::is_same_v<Effect, DeviceFilter>)
                query.device = value;
        },
        effect);
}

// Appends the left-over words that are worth searching for, each once.
void addTerms(const std::vector<const Token*>& leftOver, SearchQuery& query)
{
    // Canonical forms, so "é" typed precomposed and decomposed count as one word.
    std::unordered_set<std::string> seen;
    // Seeded with the terms already in the query, so none is added twice.
    for (const std::string& term : query.terms)
        seen.insert(text::canonicalForm(term));
    for (const Token* token : leftOver) {
        // Stop words are looked up by the folded form, but the term keeps the spelling the user
        // typed.
        if (queryStopWords().contains(token->folded))
            continue;
        // A lone letter says too little to search for; a lone digit may be a page number.
        if (!token->number && text::graphemeCount(token->original) <= 1)
            continue;
        // The second member of the insert result is true only for a canonical form not seen
        // before, so the first of two canonically equal spellings is kept.
        if (seen.insert(text::canonicalForm(token->original)).second)
            query.terms.push_back(token->original);
    }
}

} // namespace

// Seconds since the system clock's epoch, as a double that keeps the fraction of a second.
double QueryParser::systemNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

QueryParser::QueryParser()
    : QueryParser(Calendar::current(), &QueryParser::systemNow)
{
}

QueryParser::QueryParser(Calendar calendar, Clock now)
    : calendar(std::move(calendar))
    , now(std::move(now))
{
}

SearchQuery QueryParser::parse(std::string_view text) const
{
    const std::vector<Token> tokens = Token::tokenize(text);
    // The clock is read once here, so every date rule of this parse measures from the same instant
    // however long the scan takes.
    const ParseContext context(calendar, now());
    // Slots are worked out before the scan because many rules test the same token at each index;
    // slots[i] belongs to tokens[i].
    std::vector<TokenSlots> slots;
    slots.reserve(tokens.size());
    for (const Token& token : tokens)
        slots.emplace_back(token);

    SearchQuery query;
    std::vector<const Token*> leftOver;
    size_t index = 0;
    while (index < tokens.size()) {
        std::optional<Match> best;
        for (const QueryRule& rule : queryRules()) {
            // Only a longer rule can replace the best so far; on a tie the earlier rule stays.
            if (best && rule.positions.size() <= best->length)
                continue;
            // A rule that matches but declines leaves best unchanged, so a shorter match found
            // earlier still applies.
            if (auto effects = matchRule(rule, tokens, slots, index, context))
                best = Match {rule.positions.size(), std::move(*effects)};
        }
        if (best) {
            for (const QueryEffect& effect : best->effects)
                apply(effect, query);
            // The index jumps past every token the rule spans, so none of those words can become a
            // term.
            index += best->length;
        } else {
            // These pointers point into tokens, which outlives leftOver for the whole call.
            leftOver.push_back(&tokens[index]);
            ++index;
        }
    }
    addTerms(leftOver, query);
    return query;
}

// Uses the same builders as typed phrases: pastWeek is last(1, week), measured from the start of
// the day one week back.
DateFilter QueryParser::dateFilter(ListFilter::DateRange range) const
{
    const ParseContext context(calendar, now());
    switch (range) {
    case ListFilter::DateRange::today:
        return context.dateFilter(RelativePeriod::today);
    case ListFilter::DateRange::pastWeek:
        return context.last(1, DateUnit::week);
    case ListFilter::DateRange::pastMonth:
        return context.last(1, DateUnit::month);
    case ListFilter::DateRange::pastYear:
        return context.last(1, DateUnit::year);
    case ListFilter::DateRange::olderThanAYear:
        return context.olderThan(1, DateUnit::year);
    }
    // Reached only for a value outside the listed enumerators; it falls back to today.
    return context.dateFilter(RelativePeriod::today);
}

} // namespace ambrel
