#pragma once
// Finds indexed files that are byte-for-byte identical (by SHA-256, computed once per file and
// kept in the index) and photos that look alike (by feature print within a two-hour window, or
// saved under one name with different extensions in one folder), and proposes the copy to keep
// in each group. It never changes, moves or deletes a file.

#include "core/FileRecord.h"
#include "index/extraction/ExtractClient.h"
#include "index/extraction/FeaturePrint.h"
#include "index/tidy/DuplicateGroup.h"
#include "index/tidy/FileHasher.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

class IndexStore;

namespace DuplicateFinder {

// Files smaller than this are never identical-file candidates; the tidy flow passes the same
// value to the look-alike finder.
inline constexpr std::int64_t minimumSize = 10000;

// The candidates the identical-file finder reads and hashes at once. A batch ends with its
// slowest file, so batches are large enough for that wait to be rare, and small enough that the
// run's memory does not grow with the library.
inline constexpr std::int64_t identicalBatchCandidates = 32768;

// How far the identical-file finder has compared, in bytes of the candidates' indexed sizes:
// a file's bytes count as its full digest reads them (so a large file advances the count while
// it is read), and the rest of them once its size group is done. Called as blocks are read and
// after each size group, from the hashing threads and the finder's own, one call at a time;
// each call's `done` is above the last, `total` is the same in every call, and `done` reaches
// it only once every candidate is compared. A run with no candidates makes no call.
using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

// Called on a hashing thread with the path of each distinct member of a size group once stat
// has looked at it, before the file is read or its stored digest taken: where a test changes a
// file in the middle of a run.
using AfterLook = std::function<void(const std::string& path)>;

// The identical groups of the index, largest reclaimable size first. Digests computed on the way
// are written back to the index with the file's status-change time, also when `stop` ends the
// run early; a stored digest is trusted only while the file still has that time, so content
// rewritten behind a restored modification time is read again. A file that vanished, changed,
// or cannot be read since it was indexed takes part in no group, nor does one replaced or
// written while the run looks at it (what stat said of it when it was looked at must still
// hold once it was read, and once its group is made), and paths that name one file (hard
// links, bind mounts) are never each other's extra copy, nor is a file whose row the indexer
// removed or rewrote before the run read its record. Files are hashed on several threads;
// groups come out in one order whatever their timing. Size groups are read and
// hashed in batches, in size order, each batch's digests written before the next starts, the
// next batch's candidates read meanwhile: the run holds the size and id of every candidate, two
// batches of candidates and the groups found; a batch takes whole size groups up to
// `batchCandidates` files (a larger size group is a batch of its own). Throws the store's error
// when a read or a write fails.
std::vector<DuplicateGroup> findIdentical(IndexStore& store,
    const std::optional<std::string>& downloadsFolder, const Progress& progress,
    std::stop_token stop = {}, std::int64_t batchCandidates = identicalBatchCandidates,
    const AfterLook& afterLook = {});

// The look-alike photo groups, largest reclaimable size first; files of `identical` groups are
// left out. Photos are decoded only in the extraction helper (one per run, started with
// `helper`'s options ahead of the first print, and only when the photos outside the identical
// groups ask for one): a photo whose print fails, or that crashes or hangs the helper, gets no
// print and so joins no group by its look. Prints made on the way are written back to the
// index. Once `stop` is asked for no photo is printed and the photos are looked at no further
// than the next few thousand. Throws the store's error when the candidate read or the final
// write fails.
std::vector<DuplicateGroup> findLookAlikes(IndexStore& store,
    const std::vector<DuplicateGroup>& identical, std::int64_t minimumSize,
    std::stop_token stop = {}, const ExtractClient::Options& helper = {});

// What a duplicate search found: the identical groups, and the look-alike groups of the photos
// in none of them.
struct Found {
    std::vector<DuplicateGroup> identical;
    std::vector<DuplicateGroup> lookAlikes;
    // What a finder threw; its list is then empty. The look-alikes of a run whose identical
    // finder threw are those of no identical group.
    std::exception_ptr identicalError;
    std::exception_ptr lookAlikeError;
    // For measurements: the identical finder's time; the look-alike finder's own (in part
    // beside the identical finder); how long the search went on after the identical finder.
    double identicalSeconds = 0;
    double lookAlikeSeconds = 0;
    double lookAlikeAfterIdenticalSeconds = 0;
};

// Both finders as the tidy screen runs them: the identical groups, then the look-alike groups
// (photos of `lookAlikeMinimumSize` bytes and up, printed with `helper`'s options) of the photos
// in no identical group. The same groups, prints and progress as findIdentical followed by
// findLookAlikes, but the photos are read and looked at on disk beside the identical finder.
// Once `stop` is asked for, the look-alikes are neither grouped nor printed.
Found findAll(IndexStore& store, const std::optional<std::string>& downloadsFolder,
    const Progress& progress, std::stop_token stop = {},
    std::int64_t lookAlikeMinimumSize = minimumSize, const ExtractClient::Options& helper = {});

// The member to keep: outside the Downloads folder before inside, not named like a copy before
// copy-named, fewer path components, earlier creation (else modification) date; ties keep the
// earlier member. `files` must not be empty.
const FileRecord& chooseKeep(
    const std::vector<FileRecord>& files, const std::optional<std::string>& downloadsFolder);

// What the keep choice looks at of one member.
struct KeepFacts {
    std::string_view path;
    std::string_view name;
    double date = 0; // the creation date, else the modification date
};

// The number of the member to keep, by the rule above. `files` must not be empty.
std::size_t chooseKeep(
    const std::vector<KeepFacts>& files, const std::optional<std::string>& downloadsFolder);

// Whether a file name reads like a copy ("report copy 2.pdf", "raport kopia.pdf", "kopia
// raport.pdf", "report (1).pdf", "photo_3.jpg").
bool looksLikeCopy(std::string_view name);

// The hex SHA-256 of the file's first 65536 bytes, and of its last 65536 when `size` (the
// indexed size) is over 131072; none when the file cannot be read.
std::optional<std::string> quickHash(const std::string& path, std::int64_t size);

std::string hexDigest(const FileHasher::Digest& digest);

// Stable sort, largest reclaimable size (with the suggested keep) first.
void sortByReclaimableBytes(std::vector<DuplicateGroup>& groups);

// One photo of a look-alike run.
struct LookAlikeCandidate {
    FileRecord record;
    std::optional<std::vector<std::uint8_t>> storedPrint;
    double date = 0; // createdAt, else the effective date
};

// The group of one cluster (candidate numbers ascending): the keep is the member with the most
// pixels, then the largest size, then the earliest modification.
DuplicateGroup makeLookAlikeGroup(
    const std::vector<std::size_t>& cluster, const std::vector<LookAlikeCandidate>& candidates);

// One file on disk, whatever path reaches it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file at the record's path when it is still the file the index describes:
// a readable regular file with the indexed size and modification time, checked with stat
// without opening it. None otherwise; both finders leave such a file out of their run, so
// neither a stale stored digest or print nor a vanished copy can decide a group.
std::optional<FileIdentity> unchangedFile(const FileRecord& record);

// The candidate statements. The identical-file finder reads the size and id of every candidate
// (bound: the minimum size), then the rows of those of shared sizes from a JSON array of ids
// (?1).
std::string identicalCandidatesQuery();
std::string identicalCandidateRowsQuery();
std::string lookAlikeCandidatesQuery();

} // namespace DuplicateFinder
} // namespace ambrel
