/*
 * Gives date filters their window test, intersection, equality and hash. Equality and hash both
 * read the label through its canonical form, so two filters that compare equal also hash alike;
 * the meaning enters the hash as its case position followed by whatever values that case carries.
 */
#include "search/DateFilter.h"

#include <algorithm>

#include "core/Hasher.h"
#include "search/Text.h"

namespace ambrel {

namespace {

// An absent start means no lower bound, so the other start wins; with both present the larger one
// is the tighter bound: 100 and 250 give 250.
template<typename T> std::optional<T> laterOf(std::optional<T> a, std::optional<T> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::max(*a, *b);
}

// An absent end means no upper bound, so the other end wins; with both present the smaller one is
// the tighter bound: 100 and 250 give 100.
template<typename T> std::optional<T> earlierOf(std::optional<T> a, std::optional<T> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

// The case position counted from 0, then the carried values in order.
void addMeaning(Hasher& hasher, const DateFilter::Meaning& meaning)
{
    // The case position keeps apart cases that carry equal or no values, such as Today and
    // Yesterday, or Last {3, day} and Ago {3, day}.
    hasher.add(static_cast<std::uint64_t>(meaning.index()));
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, DateFilter::Year>) {
                hasher.add(static_cast<std::int64_t>(value.year));
            } else if constexpr (std::is_same_v<T, DateFilter::Month>) {
                hasher.add(static_cast<std::int64_t>(value.month));
                hasher.add(static_cast<std::int64_t>(value.year));
            } else if constexpr (requires { value.count; }) {
                hasher.add(value.count);
                hasher.add(static_cast<std::uint64_t>(value.unit));
            }
        },
        meaning);
}

} // namespace

bool DateFilter::contains(double instant) const
{
    // An absent bound leaves that side open. With start 100 and end 200, the instant 100 is inside
    // and 200 is outside.
    return (!start || *start <= instant) && (!end || instant < *end);
}

DateFilter DateFilter::intersection(const DateFilter& other) const
{
    // The combined window no longer matches any single case, so its meaning becomes Custom.
    return DateFilter {laterOf(start, other.start), earlierOf(end, other.end),
        label + " and " + other.label, Custom {}};
}

bool DateFilter::operator==(const DateFilter& other) const
{
    return start == other.start && end == other.end && meaning == other.meaning
        && text::canonicallyEqual(label, other.label);
}

std::size_t DateFilter::hash() const
{
    Hasher hasher;
    hasher.add(start);
    hasher.add(end);
    hasher.add(text::canonicalForm(label));
    addMeaning(hasher, meaning);
    return hasher.result();
}

} // namespace ambrel
