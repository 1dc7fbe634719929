/*
 * Loads the path, modification time and size of every indexed file under one folder into a compact
 * in-memory table. Paths lose their shared prefix and are packed into one string. An
 * open-addressing hash table of 1-based entry numbers finds them. After read builds it, find and
 * erase look paths up, and erase only marks an entry. remaining then gives the full paths never
 * erased.
 */
#include "index/store/FingerprintTable.h"

#include <bit>
#include <functional>

namespace ambrel {

namespace {

std::size_t hashOf(std::string_view text)
{
    return std::hash<std::string_view> {}(text);
}

} // namespace

FingerprintTable FingerprintTable::read(const IndexStore& store, const std::string& folder)
{
    // Each path in the range is taken to begin with `lower`, which is why exactly that many bytes
    // are cut from every path below.
    const auto [lower, upper] = IndexStore::subtreeRange(folder);
    FingerprintTable table;
    table.prefix_ = lower;
    store.pool().read([&, &lower = lower, &upper = upper](DatabaseConnection& db) {
        // Sized first from the index of paths alone, so that neither buffer grows by doubling.
        const auto sizes = db.fetchOne(
            "SELECT COUNT(*) AS files, COALESCE(SUM(LENGTH(CAST(path AS BLOB))), 0) AS bytes "
            "FROM file WHERE path >= ? AND path < ?",
            {lower, upper});
        const auto files = static_cast<std::size_t>(sizes ? sizes->integer("files") : 0);
        table.entries_.reserve(files);
        const auto bytes = static_cast<std::size_t>(sizes ? sizes->integer("bytes") : 0);
        // The prefix bytes are not stored. For example, 3 files of 60 bytes in all under a 10-byte
        // prefix need 30 bytes.
        table.names_.reserve(bytes - files * lower.size());
        db.forEachRowInPlace("SELECT path, modifiedAt, size FROM file WHERE path >= ? AND path < ?",
            {lower, upper}, [&](const SqlCursor& row) {
                const std::string path = row.text("path");
                Entry entry;
                entry.offset = table.names_.size();
                entry.length = static_cast<std::uint32_t>(path.size() - lower.size());
                entry.fingerprint = {row.real("modifiedAt"), row.integer("size")};
                table.names_.append(path, lower.size());
                table.entries_.push_back(entry);
            });
    });
    // The slot count is a power of two at least twice the entries plus two. Probing therefore
    // always meets an empty slot and stops. For example, 5 entries give bit_ceil(12) = 16 slots.
    table.slots_.assign(std::bit_ceil(table.entries_.size() * 2 + 2), 0);
    const std::size_t mask = table.slots_.size() - 1;
    for (std::size_t i = 0; i < table.entries_.size(); ++i) {
        std::size_t slot = hashOf(table.relative(table.entries_[i])) & mask;
        while (table.slots_[slot] != 0)
            slot = (slot + 1) & mask;
        // The entry number is stored plus one, so 0 keeps meaning an empty slot.
        table.slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
    return table;
}

std::string_view FingerprintTable::relative(const Entry& entry) const
{
    return std::string_view(names_).substr(entry.offset, entry.length);
}

std::size_t FingerprintTable::lookUp(std::string_view path) const
{
    // A path outside the folder cannot match, and an empty table returns before probing.
    if (entries_.empty() || !path.starts_with(prefix_))
        return notFound;
    const std::string_view rest = path.substr(prefix_.size());
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hashOf(rest) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
        if (relative(entries_[slots_[slot] - 1]) == rest)
            return slots_[slot] - 1;
    }
    return notFound;
}

std::optional<IndexStore::Fingerprint> FingerprintTable::find(std::string_view path) const
{
    const std::size_t found = lookUp(path);
    // Erased entries read as absent, though they keep their slot.
    if (found == notFound || entries_[found].taken)
        return std::nullopt;
    return entries_[found].fingerprint;
}

void FingerprintTable::erase(std::string_view path)
{
    // Entries are marked, never removed, so the probe chains of later entries stay unbroken.
    if (const std::size_t found = lookUp(path); found != notFound)
        entries_[found].taken = true;
}

std::vector<std::string> FingerprintTable::remaining() const
{
    std::vector<std::string> paths;
    for (const Entry& entry : entries_) {
        if (!entry.taken)
            paths.push_back(prefix_ + std::string(relative(entry)));
    }
    return paths;
}

} // namespace ambrel
