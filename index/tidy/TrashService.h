#pragma once
// The one part of the application that moves the user's files: to the Trash, in logged batches
// that can be put back. It records each moved file in the index's trashLog table, removes moved
// files from the index and re-indexes what it puts back. It never deletes a file.
//
// Every operation is synchronous (file system and database work; run it off the main thread)
// and reports no errors: per-file failures come back as lists of paths, database failures are
// dropped after their transaction rolled back.

#include "core/FileRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

class IndexStore;

class TrashService {
public:
    struct Item {
        std::string originalPath; // where the file was indexed, and where it goes back to
        std::string trashedPath; // where it lies in the Trash, under the name it got there
        std::int64_t size = 0; // the indexed size at the time of the move

        friend bool operator==(const Item&, const Item&) = default;
    };

    struct Batch {
        std::string id; // an upper-case UUID
        std::vector<Item> items; // in the order the files were given
        double date = 0; // Unix seconds, taken after the last move

        const std::string& identifier() const { return id; }
        std::int64_t totalBytes() const;

        friend bool operator==(const Batch&, const Batch&) = default;
    };

    struct MoveResult {
        std::optional<Batch> batch; // none when nothing moved
        std::vector<std::string> failed; // paths whose move failed, in the given order
    };

    // Moves one item to the Trash and returns its path there, or none on failure.
    using Trash = std::function<std::optional<std::string>(const std::string& path)>;

    // The user's freedesktop Trash ($XDG_DATA_HOME/Trash, created when missing; an item on
    // another file system goes to that file system's Trash).
    static std::optional<std::string> defaultTrash(const std::string& path);

    explicit TrashService(IndexStore& store, Trash trash = &TrashService::defaultTrash);

    // Moves each file, logs the moved ones as one batch and removes them from the index.
    MoveResult moveToTrash(const std::vector<FileRecord>& files) const;

    // The newest logged batch, or none (also when the log cannot be read).
    std::optional<Batch> lastBatch() const;

    // Puts each item back at its original path: never over a file that appeared there since,
    // never an item whose Trash record names another path, recreating missing folders.
    // Re-indexes what came back and forgets the batch. Returns the original paths of the items
    // that were not restored; they stay in the Trash.
    std::vector<std::string> putBack(const Batch& batch) const;

private:
    IndexStore& store_;
    Trash trash_;
};

} // namespace ambrel

template<> struct std::hash<ambrel::TrashService::Item> {
    std::size_t operator()(const ambrel::TrashService::Item& item) const noexcept;
};
template<> struct std::hash<ambrel::TrashService::Batch> {
    std::size_t operator()(const ambrel::TrashService::Batch& batch) const noexcept;
};
