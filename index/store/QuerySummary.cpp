/*
 * Hashes a QuerySummary by feeding its count, bytes, duration and sample count, then each sample's
 * own hash, into one Hasher.
 */
#include "index/store/QuerySummary.h"

#include "core/Hasher.h"

std::size_t std::hash<ambrel::QuerySummary>::operator()(
    const ambrel::QuerySummary& summary) const noexcept
{
    ambrel::Hasher hasher;
    hasher.add(summary.count);
    hasher.add(summary.bytes);
    hasher.add(summary.duration);
    // The sample count goes in before the samples, so the hash covers how many samples there are
    // as well as what each one is.
    hasher.add(static_cast<std::uint64_t>(summary.samples.size()));
    for (const auto& record : summary.samples)
        hasher.add(static_cast<std::uint64_t>(std::hash<ambrel::FileRecord>()(record)));
    return hasher.result();
}
