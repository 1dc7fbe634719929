/*
 * Builds the parser's rule table once and supplies the pieces that match tokens against it. Each
 * added pattern is compiled into RuleWords (exact, prefix or slot) and paired with a build
 * function; the groups are added kinds first, then dates, sizes, sources and devices, and
 * queryRules keeps that order, which decides ties. TokenSlots records per token which slots it
 * fills, so RuleWord::matches tests a slot by reading a flag instead of looking the word up again.
 * amountAndUnit and sizeBound turn captured tokens into a count and unit or a byte count,
 * declining out-of-range input so the rule does not apply.
 */
#include "search/QueryRule.h"

#include <cmath>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "search/QueryVocabulary.h"
#include "search/Text.h"
#include "search/UnitWords.h"

namespace ambrel {

namespace {

// The years the #year slot accepts, both ends included.
constexpr double firstYear = 1970;
constexpr double lastYear = 2100;
// The largest count a date amount accepts; 10000 declines.
constexpr double largestCount = 9999;
// The lower bounds for "big" and "huge", in bytes: 100 MB and 1 GB in decimal units.
constexpr std::int64_t bigSize = 100'000'000;
constexpr std::int64_t hugeSize = 1'000'000'000;
// 2^63: the first double beyond the signed 64-bit range. Comparing with it before the
// conversion matters: INT64_MAX itself rounds up to it as a double.
constexpr double int64Limit = 9223372036854775808.0;

// Whether `text` has a character boundary at byte `offset`: the code point there does not
// extend the character before it (a spacing mark, a joiner, an emoji modifier).
bool isCharacterBoundary(std::string_view text, size_t offset)
{
    // Past the end nothing can extend the prefix, so the end is a boundary.
    if (offset >= text.size())
        return true;
    int32_t index = static_cast<int32_t>(offset);
    UChar32 codePoint = 0;
    // U8_NEXT reports a malformed sequence as a negative code point, and that case counts as a
    // boundary.
    U8_NEXT(text.data(), index, static_cast<int32_t>(text.size()), codePoint);
    if (codePoint < 0)
        return true;
    // A prefix that ends just before a combining mark or a joiner does not match, so the prefix
    // never splits the last character it covers.
    switch (u_getIntPropertyValue(codePoint, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_SPACING_MARK:
    case U_GCB_ZWJ:
        return false;
    default:
        return true;
    }
}

// An unlisted name is not a slot; RuleWord::parse then reads it as a prefix or an exact word, so
// "#foo" matches only the literal token "#foo".
std::optional<QuerySlot> slotNamed(std::string_view name)
{
    if (name == "#num")
        return QuerySlot::number;
    if (name == "#time")
        return QuerySlot::timeUnit;
    if (name == "#size")
        return QuerySlot::sizeUnit;
    if (name == "#month")
        return QuerySlot::month;
    if (name == "#ext")
        return QuerySlot::extension;
    if (name == "#year")
        return QuerySlot::year;
    return std::nullopt;
}

// Keeps positions and alternatives in pattern order, since matchRule lets the first matching
// alternative decide.
std::vector<std::vector<RuleWord>> compiled(const QueryPattern& pattern)
{
    std::vector<std::vector<RuleWord>> positions;
    for (const auto& alternatives : pattern.positions) {
        std::vector<RuleWord> words;
        for (const std::string& word : alternatives)
            words.push_back(RuleWord::parse(word));
        positions.push_back(std::move(words));
    }
    return positions;
}

using Effects = std::optional<std::vector<QueryEffect>>;

// Adds rules in order, one per pattern, so a table reads like the vocabulary it is built from.
class RuleList {
public:
    void add(QueryRule::Group group, const QueryPattern& pattern, QueryRule::Build build)
    {
        m_rules.push_back({group, compiled(pattern), std::move(build)});
    }

    void add(QueryRule::Group group, std::string_view notation, QueryRule::Build build)
    {
        add(group, QueryPattern::parse(notation), std::move(build));
    }

    std::vector<QueryRule> take() { return std::move(m_rules); }

private:
    std::vector<QueryRule> m_rules;
};

// The build ignores its captures and the context and returns the one effect every time, so the
// rule never declines.
template<typename Effect> QueryRule::Build always(Effect effect)
{
    return [effect](const QueryRule::Captures&, const ParseContext&) -> Effects {
        return std::vector<QueryEffect> {effect};
    };
}

void addKindRules(RuleList& rules)
{
    for (const KindPhrase& row : kindPhrases()) {
        for (const QueryPattern& pattern : row.patterns)
            rules.add(QueryRule::Group::kind, pattern, always(row.kind));
    }
    // A single-token rule added after the kind phrases: a one-word kind phrase that is also an
    // extension wins the tie and gives the phrase's kind.
    rules.add(QueryRule::Group::kind, "[#ext]",
        [](const QueryRule::Captures& tokens, const ParseContext&) -> Effects {
            if (auto extension = extensionWord(tokens.front()->folded))
                return std::vector<QueryEffect> {FileKind::fileExtension(*extension)};
            return std::nullopt;
        });
}

// A date rule of an amount of time, built by one of the context's window builders.
QueryRule::Build amountWindow(DateFilter (ParseContext::*builder)(std::int64_t, DateUnit) const)
{
    // The builder is a member pointer, so one lambda serves last, ago, olderThan and newerThan.
    return [builder](const QueryRule::Captures& tokens, const ParseContext& context) -> Effects {
        const auto amount = amountAndUnit(tokens);
        if (!amount)
            return std::nullopt;
        return std::vector<QueryEffect> {(context.*builder)(amount->first, amount->second)};
    };
}

int monthOf(const Token& token)
{
    // at throws for a missing word; only tokens that filled #month reach here, and that flag was
    // set by contains on the same map.
    return monthNumbers().at(token.folded);
}

void addDateRules(RuleList& rules)
{
    using Group = QueryRule::Group;
    for (const RelativeDatePhrase& row : relativeDatePhrases()) {
        const RelativePeriod period = row.period;
        rules.add(Group::date, row.pattern,
            [period](const QueryRule::Captures&, const ParseContext& context) -> Effects {
                return std::vector<QueryEffect> {context.dateFilter(period)};
            });
    }
    // "last 3 weeks" gives last(3, week).
    rules.add(Group::date,
        "[last / past / ostatnie / ostatnich / ostatni / ostatnia / poprzednie / poprzednich / "
        "minione / minionych] [#num] [#time]",
        amountWindow(&ParseContext::last));
    rules.add(Group::date, "[#num] [#time] [ago / temu]", amountWindow(&ParseContext::ago));
    const auto olderThan = amountWindow(&ParseContext::olderThan);
    rules.add(Group::date, "[older / starsz*] [than / niz / od] [#num] [#time]", olderThan);
    // Without a number the unit counts as one: "older than year" gives olderThan(1, year).
    rules.add(Group::date, "[older / starsz*] [than / niz / od] [#time]", olderThan);
    rules.add(Group::date, "[sprzed] [#num] [#time]", olderThan);
    rules.add(Group::date, "[sprzed] [#time]", olderThan);
    // The trailing word makes this rule four tokens long, so it beats any shorter rule that also
    // starts at "over".
    rules.add(Group::date, "[over / ponad] [#num] [#time] [old / ago / temu]", olderThan);
    rules.add(Group::date, "[more] [than] [#num] [#time] [old / ago]", olderThan);
    // "3 months old" is a cut-off at the exact instant, while "3 months ago" matches ago, the
    // whole month three months back.
    rules.add(Group::date, "[#num] [#time] [old]", olderThan);
    const auto newerThan = amountWindow(&ParseContext::newerThan);
    rules.add(
        Group::date, "[newer / nowsz* / mlodsz*] [than / niz / od] [#num] [#time]", newerThan);
    rules.add(Group::date, "[newer / nowsz* / mlodsz*] [than / niz / od] [#time]", newerThan);
    rules.add(Group::date, "[#month]",
        [](const QueryRule::Captures& tokens, const ParseContext& context) -> Effects {
            return std::vector<QueryEffect> {context.month(monthOf(*tokens.front()), std::nullopt)};
        });
    rules.add(Group::date, "[#month] [#year]",
        [](const QueryRule::Captures& tokens, const ParseContext& context) -> Effects {
            // The number is present and whole, between 1970 and 2100, because only such tokens
            // fill #year, so the int cast stays in range.
            const int year = static_cast<int>(*tokens.back()->number);
            return std::vector<QueryEffect> {context.month(monthOf(*tokens.front()), year)};
        });
    rules.add(Group::date, "[#year]",
        [](const QueryRule::Captures& tokens, const ParseContext& context) -> Effects {
            return std::vector<QueryEffect> {
                context.year(static_cast<int>(*tokens.front()->number))};
        });
}

// Bound is MinSizeEffect or MaxSizeEffect; the rule declines whenever sizeBound does.
template<typename Bound> QueryRule::Build sizeEffect()
{
    return [](const QueryRule::Captures& tokens, const ParseContext&) -> Effects {
        if (const auto bytes = sizeBound(tokens))
            return std::vector<QueryEffect> {Bound {*bytes}};
        return std::nullopt;
    };
}

void addSizeRules(RuleList& rules)
{
    using Group = QueryRule::Group;
    const QueryPattern amount = QueryPattern::parse("[#num] [#size]");
    // Each phrase is joined with "[#num] [#size]", so a phrase rule is longer than the bare
    // two-token amount and wins over it.
    for (const QueryPattern& phrase : atLeastPhrases())
        rules.add(Group::size, phrase.followedBy(amount), sizeEffect<MinSizeEffect>());
    for (const QueryPattern& phrase : atMostPhrases())
        rules.add(Group::size, phrase.followedBy(amount), sizeEffect<MaxSizeEffect>());
    // A bare amount is a lower bound: "5 mb" means files of at least 5 MB.
    rules.add(Group::size, amount, sizeEffect<MinSizeEffect>());
    rules.add(Group::size, "[big / large / duz* / wielk*]", always(MinSizeEffect {bigSize}));
    rules.add(
        Group::size, "[huge / massive / ogromn* / gigantyczn*]", always(MinSizeEffect {hugeSize}));
}

void addSourceRules(RuleList& rules)
{
    // One position that holds every "from" word as an alternative.
    QueryPattern fromWord;
    fromWord.positions.push_back(sourceFromWords());
    for (const SourcePhrase& row : sourcePhrases()) {
        for (const QueryPattern& pattern : row.standalone)
            rules.add(QueryRule::Group::source, pattern, always(row.filter));
        // Standalone patterns are added both alone and after a "from" word; afterFromWord patterns
        // are added only after one, so they need that word in front.
        for (const auto* list : {&row.standalone, &row.afterFromWord}) {
            for (const QueryPattern& pattern : *list)
                rules.add(
                    QueryRule::Group::source, fromWord.followedBy(pattern), always(row.filter));
        }
    }
}

void addDeviceRules(RuleList& rules)
{
    for (const DevicePhrase& row : devicePhrases()) {
        for (const QueryPattern& pattern : row.patterns)
            rules.add(QueryRule::Group::device, pattern, always(row.device));
    }
}

} // namespace

// Each flag comes from the same lookup the builds use later, so the build of a filled slot finds
// its value.
TokenSlots::TokenSlots(const Token& token)
    : number(token.number.has_value())
    , timeUnit(ambrel::timeUnit(token.folded).has_value())
    , sizeUnit(sizeMultiplier(token.folded).has_value())
    , month(monthNumbers().contains(token.folded))
    , extension(extensionWord(token.folded).has_value())
{
    if (token.number) {
        const double value = *token.number;
        // Besides the range, the original text must be exactly four characters: "2024" fills
        // #year, but "02024" and "2024.0" do not.
        year = std::trunc(value) == value && value >= firstYear && value <= lastYear
            && text::graphemeCount(token.original) == 4;
    }
}

bool TokenSlots::fills(QuerySlot slot) const
{
    switch (slot) {
    case QuerySlot::number:
        return number;
    case QuerySlot::timeUnit:
        return timeUnit;
    case QuerySlot::sizeUnit:
        return sizeUnit;
    case QuerySlot::month:
        return month;
    case QuerySlot::extension:
        return extension;
    case QuerySlot::year:
        return year;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

RuleWord RuleWord::parse(const std::string& word)
{
    RuleWord result;
    if (const auto slot = slotNamed(word)) {
        result.form = Form::slot;
        result.slot = *slot;
        result.text = word;
    } else if (word.size() > 1 && word.back() == '*') {
        result.form = Form::prefix;
        result.text = word.substr(0, word.size() - 1);
    } else {
        result.text = word;
    }
    return result;
}

bool RuleWord::matches(const Token& token, const TokenSlots& slots) const
{
    switch (form) {
    case Form::slot:
        return slots.fills(slot);
    case Form::prefix:
        // Compares against the folded token, so "starsz*" matches "starszy" and "starszych" but
        // not "stars".
        return token.folded.starts_with(text) && isCharacterBoundary(token.folded, text.size());
    case Form::exact:
        return token.folded == text;
    }
    return false;
}

const std::vector<QueryRule>& queryRules()
{
    // A function-local static, built on the first call and shared after it; the add order below is
    // the tie order.
    static const std::vector<QueryRule> rules = [] {
        RuleList list;
        addKindRules(list);
        addDateRules(list);
        addSizeRules(list);
        addSourceRules(list);
        addDeviceRules(list);
        return list.take();
    }();
    return rules;
}

// Worked examples: ["3", "weeks"] gives (3, week); ["2.7", "days"] truncates to 2; ["0.5", "days"]
// truncates to 0 and declines.
std::optional<std::pair<std::int64_t, DateUnit>> amountAndUnit(const QueryRule::Captures& tokens)
{
    if (tokens.empty())
        return std::nullopt;
    const auto unit = timeUnit(tokens.back()->folded);
    if (!unit)
        return std::nullopt;
    // A single capture is the unit on its own, so it counts as one.
    if (tokens.size() == 1)
        return std::pair {std::int64_t {1}, *unit};
    if (!tokens.front()->number)
        return std::nullopt;
    // Tested as a double, before any conversion: NaN and infinities fail both comparisons.
    const double count = std::trunc(*tokens.front()->number);
    if (!(count >= 1 && count <= largestCount))
        return std::nullopt;
    return std::pair {static_cast<std::int64_t>(count), *unit};
}

std::optional<std::int64_t> sizeBound(const QueryRule::Captures& tokens)
{
    if (tokens.empty() || !tokens.front()->number)
        return std::nullopt;
    const auto multiplier = sizeMultiplier(tokens.back()->folded);
    if (!multiplier)
        return std::nullopt;
    // The range is checked on the rounded double: -2^63 converts exactly and passes, while 2^63
    // and anything above it, NaN and infinities fail.
    const double bytes = std::round(*tokens.front()->number * static_cast<double>(*multiplier));
    if (!(bytes >= -int64Limit && bytes < int64Limit))
        return std::nullopt;
    return static_cast<std::int64_t>(bytes);
}

} // namespace ambrel
