/*
 * Gives SearchQuery value semantics in which canonically equivalent term texts count as equal.
 * Equality compares terms pairwise with text::canonicallyEqual and the other fields directly. hash
 * feeds the same fields in the same order, hashing each term's canonical form so that equal
 * queries hash alike.
 */
#include "search/SearchQuery.h"

#include <algorithm>

#include "core/Hasher.h"
#include "search/Text.h"

namespace ambrel {

namespace {

bool sameTerms(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const std::string& x, const std::string& y) { return text::canonicallyEqual(x, y); });
}

template<typename T> void addHashed(Hasher& hasher, const std::optional<T>& value)
{
    // The presence flag is added before the value, so an absent field and a present value whose
    // hash is zero feed different inputs.
    hasher.add(value.has_value());
    if (value)
        hasher.add(static_cast<std::uint64_t>(std::hash<T> {}(*value)));
}

} // namespace

bool SearchQuery::isEmpty() const
{
    return terms.empty() && kinds.empty() && !date && !minSize && !maxSize && !source && !device
        && !minDuration;
}

bool SearchQuery::operator==(const SearchQuery& other) const
{
    return sameTerms(terms, other.terms) && kinds == other.kinds && date == other.date
        && minSize == other.minSize && maxSize == other.maxSize && source == other.source
        && device == other.device && minDuration == other.minDuration;
}

std::size_t SearchQuery::hash() const
{
    Hasher hasher;
    // Each list's length is added before its items, so the boundary between the terms and the
    // kinds cannot shift.
    hasher.add(static_cast<std::uint64_t>(terms.size()));
    for (const std::string& term : terms)
        hasher.add(text::canonicalForm(term));
    hasher.add(static_cast<std::uint64_t>(kinds.size()));
    for (const FileKind& kind : kinds)
        hasher.add(static_cast<std::uint64_t>(std::hash<FileKind> {}(kind)));
    addHashed(hasher, date);
    hasher.add(minSize);
    hasher.add(maxSize);
    addHashed(hasher, source);
    addHashed(hasher, device);
    hasher.add(minDuration);
    return hasher.result();
}

} // namespace ambrel
