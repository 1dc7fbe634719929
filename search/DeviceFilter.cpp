/*
 * Gives device filters their chip text, equality and hash. The hash uses the value's canonical
 * form so that it agrees with the canonical comparison in equality.
 */
#include "search/DeviceFilter.h"

#include "core/Hasher.h"
#include "search/Text.h"

namespace ambrel {

std::string DeviceFilter::label() const
{
    if (kind == Case::named)
        return "Shot on " + value;
    // Every case other than named gets the generic camera text.
    return "From a camera";
}

bool DeviceFilter::operator==(const DeviceFilter& other) const
{
    return kind == other.kind && text::canonicallyEqual(value, other.value);
}

std::size_t DeviceFilter::hash() const
{
    Hasher hasher;
    hasher.add(static_cast<std::uint64_t>(kind));
    hasher.add(text::canonicalForm(value));
    return hasher.result();
}

} // namespace ambrel
