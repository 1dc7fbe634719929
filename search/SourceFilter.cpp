/*
 * Gives a source filter its label, and keeps equality and hashing in step: both take the kind
 * exactly and the text by canonical equivalence, so filters that compare equal also hash alike.
 */
#include "search/SourceFilter.h"

#include "core/Hasher.h"
#include "core/KnownSource.h"
#include "search/Text.h"

namespace ambrel {

std::string SourceFilter::label() const
{
    switch (kind) {
    case Case::known:
        return "From " + std::string(KnownSource::displayName(value));
    case Case::website:
        return "From " + value;
    // anyDownload leaves the switch and shares the fallback label below.
    case Case::anyDownload:
        break;
    }
    return "Downloaded";
}

bool SourceFilter::operator==(const SourceFilter& other) const
{
    return kind == other.kind && text::canonicallyEqual(value, other.value);
}

std::size_t SourceFilter::hash() const
{
    Hasher hasher;
    hasher.add(static_cast<std::uint64_t>(kind));
    // Hashing the NFC form matches operator==, so canonically equivalent texts give one hash.
    hasher.add(text::canonicalForm(value));
    return hasher.result();
}

} // namespace ambrel
