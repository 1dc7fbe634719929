#pragma once
// The one part of the application that moves the user's files: to the Trash, in logged batches
// that can be put back. It records each moved file in the index's trashLog table, removes moved
// files from the index and re-indexes what it puts back. It never deletes a file.
//
// Every operation is synchronous (file system and database work; run it off the main thread)
// and reports no errors: per-file failures come back as lists of paths, database failures are
// dropped after their transaction rolled back.
//
// A batch is logged before its first file moves, a few files at a time, each row naming the
// place its file takes in the Trash and marked as moved once it has: a batch cut short by a
// crash is found by lastBatch() with exactly the files that went. No file moves without its
// row: when the log cannot be written, the files not yet logged stay where they are. The rows
// stay until a put-back ends, so one cut short is finished by the next.

#include "core/FileRecord.h"
#include "index/platform/FreedesktopTrash.h"
#include "index/sql/DatabaseError.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

class IndexStore;

class TrashService {
public:
    // Which item moved: a rename keeps an item's device and inode, so the item found with them
    // again, of the same kind, is the very one.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint32_t kind = 0; // the file-type bits of its mode (S_IFREG, S_IFDIR, ...)

        friend bool operator==(const Identity&, const Identity&) = default;
    };

    struct Item {
        std::string originalPath; // where the file was indexed, and where it goes back to
        std::string trashedPath; // where it lies in the Trash, under the name it got there
        std::int64_t size = 0; // the indexed size at the time of the move
        // The item as it was right before it moved; none in rows logged by older versions.
        std::optional<Identity> identity {};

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

    // A file to move, and what must still hold on disk, right before it moves, for it to go.
    struct Removal {
        FileRecord file;
        // The file must still be as `file` says: the same kind of item, size and modification
        // time, and the status-change time the index keeps with its digest (which any write
        // changes, also one that sets the modification time back). Otherwise it stays, counted
        // as changed.
        bool verify = true;
        // An extra copy: the digest its group was found by (none for look-alike photos), which
        // the index must still hold for the file and for `keep`...
        std::optional<std::string> digest;
        // ...and the copy kept in its place, which must still be there as the search saw it.
        // When it is not, no removal naming this keep moves.
        std::optional<FileRecord> keep;
    };

    struct MoveResult {
        std::optional<Batch> batch; // none when nothing moved
        std::vector<std::string> failed; // paths whose move failed, in the given order
        // Paths left in place because they, or their group's kept copy, changed since they
        // were listed, in the given order.
        std::vector<std::string> changed;
        // Why the log could not be written; the files not yet logged then (in `failed`) stayed.
        std::optional<FailureCause> logFailure;
    };

    // Called after each file with the files handled so far (moved, failed or left) and their
    // total, on the thread of the move.
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    // Moving one item to the Trash, in the steps of FreedesktopTrash: reserve its place (none
    // when it cannot go), move it there (false leaves it where it was), or give the place back.
    struct Trash {
        std::function<std::optional<FreedesktopTrash::Reservation>(const std::string& path)>
            reserve;
        std::function<bool(const FreedesktopTrash::Reservation&)> move;
        std::function<void(const FreedesktopTrash::Reservation&)> release;
        // Putting one back, in the same steps: move it to its original place (its record
        // stays), then remove its record.
        std::function<FreedesktopTrash::PutBack(
            const std::string& trashedPath, const std::string& originalPath)>
            restore;
        std::function<void(const std::string& trashedPath, const std::string& originalPath)>
            removeRecord;
    };

    // The user's freedesktop Trash ($XDG_DATA_HOME/Trash, created when missing; an item on
    // another file system goes to that file system's Trash).
    static Trash defaultTrash();

    explicit TrashService(IndexStore& store, Trash trash = TrashService::defaultTrash());

    // Moves each file, logs the moved ones as one batch and removes them from the index. Files
    // are not checked; the sizes logged are those the files had when they moved.
    MoveResult moveToTrash(
        const std::vector<FileRecord>& files, const Progress& progress = {}) const;
    // The same, checking each removal right before its move.
    MoveResult moveChecked(
        const std::vector<Removal>& removals, const Progress& progress = {}) const;

    // The newest logged batch, or none (also when the log cannot be read). A batch cut short
    // holds the files that moved before it stopped; one still moving in this process is not
    // offered.
    std::optional<Batch> lastBatch() const;

    // Puts each item back at its original path: never over a file that appeared there since,
    // never an item whose Trash record names another path, recreating missing folders.
    // Re-indexes what came back and forgets the batch, giving back the Trash places a cut-short
    // batch reserved and never used. Returns the original paths of the items that were not
    // restored; they stay in the Trash.
    //
    // A put-back cut short (by a crash) is finished: an item no longer in the Trash that is
    // found at its original path as it went (the same identity, kind and, for a file, size;
    // for a row of an older version without identity, a file of the logged size whose record,
    // if still there, names this path) counts as restored, and its leftover record is removed.
    // Anything else at the original path is left alone, and the item counts as not restored.
    std::vector<std::string> putBack(const Batch& batch) const;

private:
    struct Run;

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
