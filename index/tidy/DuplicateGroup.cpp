/*
 * Totals for duplicate groups: the bytes freed by keeping one member of each group and the number
 * of extra copies, plus a hash built from a group's id, kind, member count, each member's hash and
 * suggested keep.
 */
#include "index/tidy/DuplicateGroup.h"

#include "core/Hasher.h"

namespace ambrel {

std::int64_t DuplicateGroup::reclaimableBytes(const std::optional<std::string>& keptPath) const
{
    // With no path given, the suggested keep is kept; a path that names no member counts every
    // member, so three 10-byte files with a member kept give 20.
    const std::string& kept = keptPath ? *keptPath : suggestedKeep;
    std::int64_t bytes = 0;
    for (const FileRecord& file : files) {
        if (file.path != kept)
            bytes += file.size;
    }
    return bytes;
}

std::int64_t totalReclaimableBytes(const std::vector<DuplicateGroup>& groups)
{
    std::int64_t bytes = 0;
    for (const DuplicateGroup& group : groups)
        bytes += group.reclaimableBytes();
    return bytes;
}

std::int64_t extraCopyCount(const std::vector<DuplicateGroup>& groups)
{
    std::int64_t count = 0;
    // Each group adds its members beyond the first, so a group of three adds 2.
    for (const DuplicateGroup& group : groups)
        count += std::int64_t(group.files.size()) - 1;
    return count;
}

} // namespace ambrel

std::size_t std::hash<ambrel::DuplicateGroup>::operator()(
    const ambrel::DuplicateGroup& group) const noexcept
{
    ambrel::Hasher hasher;
    hasher.add(group.id);
    hasher.add(std::uint64_t(group.kind));
    hasher.add(std::uint64_t(group.files.size()));
    for (const auto& file : group.files)
        hasher.add(std::uint64_t(std::hash<ambrel::FileRecord> {}(file)));
    hasher.add(group.suggestedKeep);
    return hasher.result();
}
