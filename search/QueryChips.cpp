// The chips of a query, in their fixed order, and the removal of one facet.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Hasher.h"
#include "search/ByteSize.h"
#include "search/QueryChip.h"
#include "search/QueryFacet.h"
#include "search/SearchQuery.h"
#include "search/Text.h"

namespace ambrel {

namespace {

// Whole minutes, truncated toward zero: 150 seconds gives "≥ 2 min", 59 gives "≥ 0 min". Only
// counts well inside the signed 64-bit range take the integer path; larger or non-finite counts
// are printed as a double, so they are never cast.
std::string minutesLabel(double seconds)
{
    const double minutes = std::trunc(seconds / 60.0);
    if (std::isfinite(minutes) && std::fabs(minutes) < 9.0e18)
        return "\u2265 " + std::to_string(static_cast<std::int64_t>(minutes)) + " min";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "\u2265 %.0f min", minutes);
    return buffer;
}

} // namespace

// Facets of the other cases carry no value, so the same case is enough; kinds compare their
// optional values, terms their canonical forms.
bool QueryFacet::operator==(const QueryFacet& other) const
{
    if (which != other.which)
        return false;
    if (which == Case::kind)
        return fileKind == other.fileKind;
    if (which == Case::term)
        return text::canonicallyEqual(text, other.text);
    return true;
}

// Hashes only what operator== compares, so equal facets hash alike; a term hashes its canonical
// form, and a kind facet without a value hashes as its case alone.
std::size_t QueryFacet::hash() const
{
    Hasher hasher;
    hasher.add(static_cast<std::uint64_t>(which));
    if (which == Case::kind && fileKind)
        hasher.add(static_cast<std::uint64_t>(std::hash<FileKind> {}(*fileKind)));
    if (which == Case::term)
        hasher.add(text::canonicalForm(text));
    return hasher.result();
}

bool QueryChip::operator==(const QueryChip& other) const
{
    return facet == other.facet && text::canonicallyEqual(label, other.label);
}

// Combines the facet hash with the label's canonical form, the same parts operator== compares.
std::size_t QueryChip::hash() const
{
    Hasher hasher;
    hasher.add(static_cast<std::uint64_t>(facet.hash()));
    hasher.add(text::canonicalForm(label));
    return hasher.result();
}

// Size chips prefix the formatted size with "≥" or "≤", and term chips wrap the term in curly
// quotes.
std::vector<QueryChip> SearchQuery::chips() const
{
    std::vector<QueryChip> chips;
    for (const FileKind& kind : kinds)
        chips.push_back({QueryFacet::kind(kind), std::string(kind.title())});
    if (date)
        chips.push_back({QueryFacet::date(), date->label});
    if (minSize)
        chips.push_back({QueryFacet::minSize(), "\u2265 " + ByteSize::format(*minSize)});
    if (maxSize)
        chips.push_back({QueryFacet::maxSize(), "\u2264 " + ByteSize::format(*maxSize)});
    if (source)
        chips.push_back({QueryFacet::source(), source->label()});
    if (device)
        chips.push_back({QueryFacet::device(), device->label()});
    if (minDuration)
        chips.push_back({QueryFacet::minDuration(), minutesLabel(*minDuration)});
    for (const std::string& term : terms)
        chips.push_back({QueryFacet::term(term), "\u201C" + term + "\u201D"});
    return chips;
}

// Removes every kind equal to the facet's kind and every term canonically equal to its text, so
// one chip also clears duplicates; the other cases reset their single field. A facet not in the
// query changes nothing.
void SearchQuery::removing(const QueryFacet& facet)
{
    switch (facet.which) {
    case QueryFacet::Case::kind:
        // Compares an optional with a kind, so a kind facet without a value removes nothing.
        std::erase_if(kinds, [&](const FileKind& kind) { return facet.fileKind == kind; });
        break;
    case QueryFacet::Case::term:
        std::erase_if(terms,
            [&](const std::string& term) { return text::canonicallyEqual(term, facet.text); });
        break;
    case QueryFacet::Case::date:
        date.reset();
        break;
    case QueryFacet::Case::minSize:
        minSize.reset();
        break;
    case QueryFacet::Case::maxSize:
        maxSize.reset();
        break;
    case QueryFacet::Case::source:
        source.reset();
        break;
    case QueryFacet::Case::device:
        device.reset();
        break;
    case QueryFacet::Case::minDuration:
        minDuration.reset();
        break;
    }
}

} // namespace ambrel
