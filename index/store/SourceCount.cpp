/*
 * Gives a group of downloads the filter that selects it and its title, and hashes all five fields
 * that the defaulted equality compares, so that equal groups hash equally.
 */
#include "index/store/SourceCount.h"

#include "core/Hasher.h"
#include "core/KnownSource.h"

namespace ambrel {

SourceFilter SourceCount::key() const
{
    // A host alongside any source other than the web id still selects by the source id alone.
    if (host && source == KnownSource::webSourceID)
        return SourceFilter::website(*host);
    return SourceFilter::known(source);
}

std::string SourceCount::title() const
{
    if (host)
        return *host;
    return std::string(KnownSource::displayName(source));
}

} // namespace ambrel

std::size_t std::hash<ambrel::SourceCount>::operator()(
    const ambrel::SourceCount& count) const noexcept
{
    ambrel::Hasher hasher;
    hasher.add(count.source);
    hasher.add(count.host);
    hasher.add(count.count);
    hasher.add(count.bytes);
    hasher.add(count.latest);
    return hasher.result();
}
