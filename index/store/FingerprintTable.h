#pragma once
// FingerprintTable: the stored fingerprint (modification time and size) of every file beneath
// one folder, read in one snapshot, for the full scan to compare the files it meets with. The
// same rows as IndexStore::fingerprints, kept for a million of them: the paths relative to the
// folder, back to back in one buffer, found through an open-addressing table of row numbers,
// in well under half the memory of a map of path strings. A path the scan meets is taken out;
// the paths left at the end have vanished.

#include "index/store/IndexStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

class FingerprintTable {
public:
    // The rows beneath `folder` (not the folder itself; "/a" and "/a/" alike, "" for every
    // absolute path). Throws the store's DatabaseError.
    static FingerprintTable read(const IndexStore& store, const std::string& folder);

    // The fingerprint of `path` while it is stored and not taken out.
    std::optional<IndexStore::Fingerprint> find(std::string_view path) const;
    // Takes `path` out; nothing happens when it is not in the table.
    void erase(std::string_view path);
    // The full paths not taken out, in no particular order.
    std::vector<std::string> remaining() const;
    // Rows read, taken out or not.
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::uint64_t offset = 0; // of the relative path in names_
        std::uint32_t length = 0;
        bool taken = false;
        IndexStore::Fingerprint fingerprint;
    };

    std::string_view relative(const Entry& entry) const;
    static constexpr std::size_t notFound = std::size_t(-1);
    // The number of the entry of `path`, or notFound.
    std::size_t lookUp(std::string_view path) const;

    std::string prefix_; // the folder and "/": what every stored path starts with
    std::string names_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_; // entry number + 1; 0 is free
};

} // namespace ambrel
