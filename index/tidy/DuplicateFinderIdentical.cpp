// The identical-file finder: size groups from the index, then for the files of each group a
// pre-key of a few KiB, a quick key from both ends where pre-keys meet, and full SHA-256 digests
// where quick keys or stored digests meet. Files are hashed on several threads; a file read for
// more than one of these is read on from where the last stage stopped.
#include "index/tidy/DuplicateFinder.h"
#include "index/tidy/WorkerPool.h"

#include "index/platform/UsableCpus.h"
#include "index/sql/SmallCacheRead.h"
#include "index/store/FileRecordRow.h"
#include "index/store/IndexStore.h"
#include "index/store/WorkQueueSQL.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace ambrel::DuplicateFinder {
namespace {

// Texts of many candidates kept side by side in blocks, each followed by a NUL, so that a path
// can be handed to the system as it is. A string of each text cost a heap allocation and a
// free per text, and the threads that read the rows left their freed memory in heaps of their
// own. Views of the texts stay valid as long as the store, also when it is moved, and until it
// is cleared; a cleared store fills its blocks again.
class TextStore {
public:
    std::string_view add(std::string_view text)
    {
        while (current_ < blocks_.size() && text.size() + 1 > blocks_[current_].size - used_) {
            ++current_;
            used_ = 0;
        }
        if (current_ == blocks_.size()) {
            const std::size_t size = std::max(blockSize, text.size() + 1);
            blocks_.push_back({std::make_unique_for_overwrite<char[]>(size), size});
        }
        char* const place = blocks_[current_].bytes.get() + used_;
        std::copy(text.begin(), text.end(), place);
        place[text.size()] = '\0';
        used_ += text.size() + 1;
        return {place, text.size()};
    }

    void clear()
    {
        current_ = 0;
        used_ = 0;
    }

private:
    static constexpr std::size_t blockSize = 1 << 20;
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    std::vector<Block> blocks_;
    std::size_t current_ = 0; // the block being filled
    std::size_t used_ = 0; // of that block
};

// What the finder and the keep choice read of a candidate's row. Full records are read for the
// members of the groups found only: in a run that trusts its stored digests, reading them for
// every candidate would be most of the run's work. The texts lie in the batch's TextStore; a
// path is followed by a NUL.
struct CandidateFile {
    std::int64_t id = 0;
    std::string_view path;
    std::string_view name;
    std::int64_t size = 0;
    double modifiedAt = 0;
    std::optional<double> createdAt;
};

struct Candidate {
    std::size_t number = 0; // in row order
    CandidateFile record;
    std::optional<std::string_view> storedDigest;
    // With a stored digest: the rest of the file's record as read with it (see recordImage).
    std::string_view recordImage;
    std::size_t listedAt = 0; // the place in its batch's listing
    std::size_t folderDigest = 0; // of the path's folder, see prepare
    // The file's status-change time when the stored digest was computed.
    std::optional<double> digestStatusChangedAt;
};

struct PendingWrite {
    std::string path;
    std::string digest;
    double modifiedAt;
    std::int64_t size;
    double statusChangedAt;
};

// An identical group as the workers find it: the digest, and the members' candidate numbers
// with the one to keep first. The records are moved into the group once the workers are done.
struct FoundGroup {
    std::string digest;
    std::vector<std::size_t> files;
    // The members' records, made by the worker from what was read with a stored digest; an
    // empty path for a member whose record is read once the workers are done.
    std::vector<FileRecord> records;
};

// The record of a candidate with a stored digest, from what was read with it.
FileRecord recordOf(const Candidate& candidate);

struct SizeGroupResult {
    std::vector<FoundGroup> groups;
    std::vector<PendingWrite> pending;
};

// Hashing is bound by the processor as long as files come from the page cache; beyond a few
// threads a disk would only seek more.
constexpr unsigned maximumHashingThreads = 8;

// How far a run has come, in bytes of the candidates' indexed sizes: a file's bytes count as
// its full digest reads them, and what it did not read once its size group is done (it was
// read no further, its digest was stored, or it vanished). So the count grows while a large
// file is read, and reaches the total only once every size group is done. Any thread adds; the
// counts handed on only grow, one call at a time. A block read does not wait for a call under
// way (the next addition, or the end of the size group, hands its bytes on), so the hashing
// threads never queue behind whoever shows the counts.
class ByteProgress {
public:
    ByteProgress(const Progress& progress, std::int64_t total)
        : progress_(progress)
        , total_(total)
    {
    }

    // From a hashing thread, for each block read.
    void add(std::int64_t bytes)
    {
        counted_.fetch_add(bytes, std::memory_order_relaxed);
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (lock.owns_lock())
            handOn();
    }

    // Adds and hands the count on, after a call under way: the count after each size group is
    // always shown.
    void addAndHandOn(std::int64_t bytes)
    {
        counted_.fetch_add(bytes, std::memory_order_relaxed);
        std::lock_guard lock(mutex_);
        handOn();
    }

private:
    void handOn()
    {
        const std::int64_t now = counted_.load(std::memory_order_relaxed);
        if (now <= shown_)
            return;
        shown_ = now;
        if (progress_)
            progress_(now, total_);
    }

    const Progress& progress_;
    const std::int64_t total_;
    std::atomic<std::int64_t> counted_ = 0;
    std::mutex mutex_;
    std::int64_t shown_ = 0; // guarded by mutex_
};

// Keys in the order they first appear, each with its members in the order given.
template<typename Key, typename Value> class OrderedGroups {
public:
    void add(const Key& key, Value value)
    {
        auto [entry, inserted] = index_.try_emplace(key, groups_.size());
        if (inserted)
            groups_.emplace_back(key, std::vector<Value> {});
        groups_[entry->second].second.push_back(std::move(value));
    }
    std::vector<std::pair<Key, std::vector<Value>>>& groups() { return groups_; }

private:
    std::unordered_map<Key, std::size_t> index_;
    std::vector<std::pair<Key, std::vector<Value>>> groups_;
};

KeepFacts keepFacts(const CandidateFile& file)
{
    return {file.path, file.name, file.createdAt.value_or(file.modifiedAt)};
}

// What stat says of a file the index still describes.
struct FileStatus {
    FileIdentity identity;
    // Any write to the file changes it, and so does setting its modification time back, which
    // is why a stored digest is trusted only while it is unchanged.
    double statusChangedAt = 0;
    // All of it that tells whether the file has changed since this look.
    FileHasher::LookedStatus looked;
};

double seconds(const struct timespec& time)
{
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// The file `name` names relative to `folder` (a descriptor, or AT_FDCWD for a full path).
// `hashedAt` is the status-change time stored with the file's digest (NaN without one): a file
// that was read for that digest and whose status has not changed since is readable still, as
// a change of its mode, owner or access list would have changed that time, and is not asked.
std::optional<FileStatus> unchangedFileStatus(int folder, const char* name, std::int64_t size,
    double modifiedAt, double hashedAt = std::numeric_limits<double>::quiet_NaN())
{
    struct stat status { };
    if (::fstatat(folder, name, &status, 0) != 0 || !S_ISREG(status.st_mode)
        || std::int64_t(status.st_size) != size)
        return std::nullopt;
    if (std::abs(seconds(status.st_mtim) - modifiedAt) > 1e-6)
        return std::nullopt;
    const double statusChangedAt = seconds(status.st_ctim);
    if (hashedAt != statusChangedAt && ::faccessat(folder, name, R_OK, AT_EACCESS) != 0)
        return std::nullopt;
    return FileStatus {{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)},
        statusChangedAt, FileHasher::LookedStatus::of(status)};
}

// Whether the path names the file looked at, unchanged: a member replaced or written after the
// look (after its read, or while its stored digest stood for it) would be shown as a copy of
// bytes it no longer holds.
bool stillAsLooked(std::string_view path, const FileHasher::LookedStatus& looked)
{
    struct stat status { };
    return ::stat(path.data(), &status) == 0 && FileHasher::LookedStatus::of(status) == looked;
}

// Paths looked at one after another that share a folder share one open of it, so that each
// look walks the last component only instead of the whole path.
class FolderCursor {
public:
    FolderCursor() = default;
    FolderCursor(const FolderCursor&) = delete;
    FolderCursor& operator=(const FolderCursor&) = delete;
    ~FolderCursor() { close(); }

    // unchangedFileStatus of the candidate's file.
    std::optional<FileStatus> look(const Candidate& candidate)
    {
        const CandidateFile& record = candidate.record;
        const double hashedAt = candidate.storedDigest
            ? candidate.digestStatusChangedAt.value_or(std::numeric_limits<double>::quiet_NaN())
            : std::numeric_limits<double>::quiet_NaN();
        const std::string_view path = record.path; // followed by a NUL
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return unchangedFileStatus(
                AT_FDCWD, path.data(), record.size, record.modifiedAt, hashedAt);
        const std::string_view folder(path.data(), slash);
        if (fd_ < 0 || folder != folder_) {
            close();
            folder_ = folder;
            fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        if (fd_ < 0)
            return unchangedFileStatus(
                AT_FDCWD, path.data(), record.size, record.modifiedAt, hashedAt);
        return unchangedFileStatus(
            fd_, path.data() + slash + 1, record.size, record.modifiedAt, hashedAt);
    }

private:
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    std::string folder_;
    int fd_ = -1;
};

// What one run learns of a file without a trusted digest, in the order of the stages.
enum class Key {
    unknown,
    unreadable, // no pre-key or quick key could be read: never hashed
    lone, // a pre-key no other member has, so a quick key no other member has either
    quick, // `quickKey` holds the quick key
};

// One distinct file of a size group.
struct Member {
    const Candidate* candidate = nullptr;
    double statusChangedAt = 0;
    FileHasher::LookedStatus looked;
    bool trusted = false; // the stored digest still describes the file
    std::unique_ptr<FileHasher::StagedDigest> hasher;
    std::optional<std::uint64_t> preKey;
    Key key = Key::unknown;
    std::string quickKey;
    std::optional<std::string> digest;
    std::int64_t counted = 0; // bytes of its full read handed to the run's ByteProgress
};

enum class Stage { status, preKey, quick, full, finished };

// One size group on its way through the stages. `statuses` holds what stat said of each
// candidate, from which the status stage (which has no work items) chooses the members;
// `work` lists the member numbers the current stage handles.
struct SizeGroup {
    std::vector<const Candidate*> candidates; // in row order
    std::int64_t size = 0;
    Stage stage = Stage::status;
    std::vector<std::optional<FileStatus>> statuses;
    std::vector<Member> members; // the distinct files, in row order
    std::vector<std::size_t> work;
    std::size_t unlooked = 0; // candidates stat has not looked at yet
    std::size_t handedOut = 0;
    std::size_t unfinished = 0;
    bool started = false;
    std::optional<SizeGroupResult> result;
    // Once finished: the bytes its members' full reads counted (see ByteProgress).
    std::int64_t counted = 0;
};

// Work items handed to a thread at once: a pre-key is quick, a digest is not.
std::size_t batchSize(Stage stage)
{
    switch (stage) {
    case Stage::preKey:
        return 16;
    default:
        return 1;
    }
}

bool withinQuickWindow(std::int64_t size)
{
    return size <= std::int64_t(FileHasher::quickWindow);
}

// Of paths naming one file (hard links, or one file reached twice through a bind mount) only
// the one the keep rule prefers stays, so no path is ever proposed as the extra copy of itself.
// Files that vanished or changed since they were indexed are left out.
std::vector<Member> distinctMembers(
    const SizeGroup& group, const std::optional<std::string>& downloadsFolder)
{
    // Sorted by identity, the paths of one file lie side by side, each file's in row order.
    std::vector<std::pair<FileIdentity, std::size_t>> byIdentity;
    byIdentity.reserve(group.candidates.size());
    for (std::size_t i = 0; i < group.candidates.size(); ++i) {
        if (group.statuses[i])
            byIdentity.emplace_back(group.statuses[i]->identity, i);
    }
    std::sort(byIdentity.begin(), byIdentity.end());
    std::vector<bool> otherPath(group.candidates.size()); // of a file another path keeps
    for (std::size_t start = 0; start < byIdentity.size();) {
        std::size_t end = start + 1;
        while (end < byIdentity.size() && byIdentity[end].first == byIdentity[start].first)
            ++end;
        if (end - start > 1) {
            std::vector<KeepFacts> facts;
            for (std::size_t same = start; same < end; ++same)
                facts.push_back(keepFacts(group.candidates[byIdentity[same].second]->record));
            const std::size_t keep = start + chooseKeep(facts, downloadsFolder);
            for (std::size_t same = start; same < end; ++same)
                otherPath[byIdentity[same].second] = same != keep;
        }
        start = end;
    }
    std::vector<Member> members;
    for (std::size_t i = 0; i < group.candidates.size(); ++i) {
        const auto& status = group.statuses[i];
        if (!status || otherPath[i])
            continue;
        const Candidate& candidate = *group.candidates[i];
        Member member;
        member.candidate = &candidate;
        member.statusChangedAt = status->statusChangedAt;
        member.looked = status->looked;
        member.trusted = candidate.storedDigest && candidate.digestStatusChangedAt
            && *candidate.digestStatusChangedAt == status->statusChangedAt;
        members.push_back(std::move(member));
    }
    return members;
}

// Runs one work item of the group's current stage. A full digest that `stop` cut short is
// none, as for a file that cannot be read.
void runItem(
    SizeGroup& group, std::size_t item, const std::stop_token& stop, ByteProgress& progress)
{
    Member& member = group.members[item];
    if (!member.hasher) {
        member.hasher = std::make_unique<FileHasher::StagedDigest>(
            std::string(member.candidate->record.path), group.size, member.looked);
    }
    switch (group.stage) {
    case Stage::preKey:
        member.preKey = member.hasher->preKey();
        if (!member.preKey)
            member.key = Key::unreadable;
        break;
    case Stage::quick:
        if (const auto quick = member.hasher->quick()) {
            member.key = Key::quick;
            member.quickKey = FileHasher::hex(*quick);
        } else {
            member.key = Key::unreadable;
        }
        break;
    case Stage::full:
        // Where every file will be hashed in full anyway, the quick key is read on the way.
        if (member.key == Key::unknown && !withinQuickWindow(group.size)) {
            if (const auto quick = member.hasher->quick()) {
                member.key = Key::quick;
                member.quickKey = FileHasher::hex(*quick);
            } else {
                member.key = Key::unreadable;
            }
        }
        if (member.key != Key::unreadable) {
            // A file that grew while it was read counts no more than its indexed size.
            const auto full = member.hasher->full(stop, [&](std::int64_t bytes) {
                bytes = std::min(bytes, group.size - member.counted);
                member.counted += bytes;
                progress.add(bytes);
            });
            if (full)
                member.digest = FileHasher::hex(*full);
            // Up to one window the quick key covers the whole file: it is the digest.
            if (withinQuickWindow(group.size)) {
                member.key = full ? Key::quick : Key::unreadable;
                member.quickKey = member.digest.value_or("");
            }
        }
        member.hasher.reset();
        break;
    default:
        break;
    }
}

// The key a member's quick group goes by; a lone or unreadable member's is its own.
std::string quickGroupKey(const Member& member)
{
    switch (member.key) {
    case Key::quick:
        return member.quickKey;
    case Key::lone:
        return "lone:" + std::string(member.candidate->record.path);
    default:
        return "unreadable:" + std::string(member.candidate->record.path);
    }
}

// The identical groups and the new digests of a group whose stages are done. Quick groups of two
// or more are visited first. Once one digest is known (stored, or just computed) the size
// group's lone quick keys count as hashed as well: in this run they can only meet a stored
// digest (another quick key means other content), but their stored digests spare later runs
// from reading them at all. A file of at most one window has had its whole content hashed for
// its quick key already, so its digest is kept in any case. Otherwise a size group whose quick
// keys all differ and which holds no digest gets none: its files were read no further than
// their pre-keys or quick windows. The stages have hashed every member this visits.
SizeGroupResult assemble(SizeGroup& group, const std::optional<std::string>& downloadsFolder)
{
    SizeGroupResult result;
    // Views of the stored digests and of those the members hold.
    std::vector<std::pair<const Member*, std::string_view>> hashed;
    OrderedGroups<std::string, Member*> byQuickKey;
    for (Member& member : group.members) {
        if (member.trusted)
            hashed.emplace_back(&member, *member.candidate->storedDigest);
        else
            byQuickKey.add(quickGroupKey(member), &member);
    }
    auto& quickGroups = byQuickKey.groups();
    std::stable_partition(quickGroups.begin(), quickGroups.end(),
        [](const auto& entry) { return entry.second.size() > 1; });
    for (const auto& [key, quickGroup] : quickGroups) {
        if (key.starts_with("unreadable:"))
            continue;
        if (quickGroup.size() < 2 && hashed.empty() && !withinQuickWindow(group.size))
            continue;
        for (const Member* member : quickGroup) {
            if (!member->digest)
                continue;
            const CandidateFile& record = member->candidate->record;
            hashed.emplace_back(member, *member->digest);
            result.pending.push_back({std::string(record.path), *member->digest, record.modifiedAt,
                record.size, member->statusChangedAt});
        }
    }

    OrderedGroups<std::string_view, const Member*> byDigest;
    for (const auto& [member, digest] : hashed)
        byDigest.add(digest, member);
    for (auto& [digest, members] : byDigest.groups()) {
        if (members.size() < 2)
            continue;
        // Looked at once more as the group is made: a file changed since it was looked at or
        // read is left out (its new bytes are compared in the next run).
        std::vector<const Candidate*> same;
        for (const Member* member : members) {
            if (stillAsLooked(member->candidate->record.path, member->looked))
                same.push_back(member->candidate);
        }
        if (same.size() < 2)
            continue;
        std::vector<KeepFacts> facts;
        facts.reserve(same.size());
        for (const Candidate* candidate : same)
            facts.push_back(keepFacts(candidate->record));
        const auto keep = same.begin() + std::ptrdiff_t(chooseKeep(facts, downloadsFolder));
        std::rotate(same.begin(), keep, keep + 1);
        FoundGroup& found = result.groups.emplace_back();
        found.digest = std::string(digest);
        found.records.reserve(same.size());
        for (const Candidate* candidate : same) {
            found.files.push_back(candidate->number);
            found.records.push_back(
                candidate->recordImage.empty() ? FileRecord {} : recordOf(*candidate));
        }
    }
    return result;
}

// Moves a group whose stage is done on to its next stage, filling `work`, or finishes it.
void advance(
    SizeGroup& group, const std::optional<std::string>& downloadsFolder, const AfterLook& afterLook)
{
    std::vector<std::size_t> next;
    const auto memberNumbers = [&](const auto& wanted) {
        for (std::size_t i = 0; i < group.members.size(); ++i) {
            if (wanted(group.members[i]))
                next.push_back(i);
        }
    };
    switch (group.stage) {
    case Stage::status: {
        group.members = distinctMembers(group, downloadsFolder);
        if (afterLook) {
            for (const Member& member : group.members)
                afterLook(std::string(member.candidate->record.path));
        }
        group.statuses.clear();
        memberNumbers([](const Member& member) { return !member.trusted; });
        const bool anyTrusted = next.size() < group.members.size();
        // Within one window, and wherever a trusted digest makes every file count, each file
        // is hashed in full; otherwise the pre-keys come first.
        group.stage = withinQuickWindow(group.size) || anyTrusted ? Stage::full : Stage::preKey;
        break;
    }
    case Stage::preKey: {
        std::unordered_map<std::uint64_t, std::size_t> count;
        for (const Member& member : group.members) {
            if (member.preKey)
                ++count[*member.preKey];
        }
        for (std::size_t i = 0; i < group.members.size(); ++i) {
            Member& member = group.members[i];
            if (!member.preKey)
                continue;
            if (count[*member.preKey] > 1)
                next.push_back(i);
            else
                member.key = Key::lone;
        }
        group.stage = Stage::quick;
        break;
    }
    case Stage::quick: {
        std::unordered_map<std::string, std::size_t> count;
        bool shared = false;
        for (const Member& member : group.members) {
            if (member.key == Key::quick)
                shared = ++count[member.quickKey] > 1 || shared;
        }
        // Quick keys that meet are hashed in full, and then the lone ones too (see assemble).
        // Should every shared one fail on the way, the lone digests go unused.
        if (shared) {
            memberNumbers([](const Member& member) {
                return member.key == Key::quick || member.key == Key::lone;
            });
        }
        group.stage = Stage::full;
        break;
    }
    default:
        break;
    }
    if (next.empty()) {
        group.counted = 0;
        for (const Member& member : group.members)
            group.counted += member.counted;
        group.result = assemble(group, downloadsFolder);
        group.stage = Stage::finished;
        group.members.clear();
    }
    group.work = std::move(next);
    group.handedOut = 0;
    group.unfinished = group.work.size();
}

// Rows are read in parts on threads of their own, each through a reader of the pool, each
// part of this many rows at least. Two reads run at once (the next batch's candidates, this
// one's records), so that four of the pool's five readers are taken at most: one stays free for
// the interface.
constexpr std::size_t readThreads = 2;
constexpr std::size_t rowsPerReadThread = 4096;

std::size_t partCount(std::size_t count)
{
    return std::clamp<std::size_t>(count / rowsPerReadThread, 1, readThreads);
}

// Runs `part(number, begin, end)` over the items [0, count) in partCount(count) parts, the first
// on this thread and each other on a thread of its own (on this one when none can be started);
// passes a part's error on once all are done.
template<typename Part> void inParts(std::size_t count, const Part& part)
{
    const std::size_t parts = partCount(count);
    std::vector<std::exception_ptr> errors(parts);
    const auto run = [&](std::size_t number) {
        try {
            part(number, count * number / parts, count * (number + 1) / parts);
        } catch (...) {
            errors[number] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t number = 1; number < parts; ++number) {
            try {
                threads.emplace_back(run, number);
            } catch (const std::system_error&) {
                run(number);
            }
        }
        run(0);
    }
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

// A JSON array of the ids.
std::string idList(const std::int64_t* ids, std::size_t count)
{
    std::string list = "[";
    list.reserve(count * 21 + 2); // up to 20 digits and a comma each
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            list += ',';
        list += std::to_string(ids[i]);
    }
    list += ']';
    return list;
}

// The records of the candidates `numbers` names, in that order. None for a candidate whose row
// is gone or no longer describes the file the run looked at (another path, size or
// modification time: the indexer wrote it in the meantime).
void readRecords(IndexStore& store, const std::vector<std::size_t>& numbers,
    const std::vector<Candidate>& candidates, std::vector<std::optional<FileRecord>>& records)
{
    records.assign(numbers.size(), std::nullopt);
    if (numbers.empty())
        return;
    // Rows are visited in id order, where neighbours share their pages, and put in place after.
    std::vector<std::size_t> order(numbers.size());
    for (std::size_t place = 0; place < order.size(); ++place)
        order[place] = place;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return candidates[numbers[a]].record.id < candidates[numbers[b]].record.id;
    });
    std::vector<std::int64_t> idsInOrder(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        idsInOrder[i] = candidates[numbers[order[i]]].record.id;
    // "position" is the place in the list; json_each's own columns (path among them) are why
    // the record's columns are named with their table.
    static const std::string sql = "SELECT j.key AS position, " + searchColumns
        + " FROM json_each(?) AS j CROSS JOIN file ON file.id = j.value";
    inParts(order.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        const std::string ids = idList(idsInOrder.data() + begin, end - begin);
        readThroughSmallCache(store.pool(), [&](DatabaseConnection& db) {
            db.forEachRowInPlace(sql, {ids}, [&](const SqlCursor& row) {
                const std::size_t position = order.at(begin + std::size_t(row.integer("position")));
                FileRecord record = fileRecordFromRow(row);
                const CandidateFile& looked = candidates[numbers.at(position)].record;
                if (record.path == looked.path && record.size == looked.size
                    && record.modifiedAt == looked.modifiedAt)
                    records[position] = std::move(record);
            });
        });
    });
}

// The groups found with their members' records: those the workers made, the others read now in
// one statement, after `beforeRead` (called only then). A member without a record (see
// readRecords) takes no part: a group left with one member is dropped, and one that lost its
// keep chooses again.
template<typename BeforeRead>
std::vector<DuplicateGroup> withRecords(IndexStore& store, std::vector<FoundGroup>& found,
    const std::vector<Candidate>& candidates, const std::optional<std::string>& downloadsFolder,
    const BeforeRead& beforeRead)
{
    std::vector<std::size_t> missingNumbers;
    for (const FoundGroup& group : found) {
        for (std::size_t member = 0; member < group.files.size(); ++member) {
            if (group.records[member].path.empty())
                missingNumbers.push_back(group.files[member]);
        }
    }
    if (!missingNumbers.empty())
        beforeRead();
    std::vector<std::optional<FileRecord>> late;
    readRecords(store, missingNumbers, candidates, late);
    std::vector<DuplicateGroup> groups(found.size());
    std::size_t next = 0;
    for (std::size_t number = 0; number < found.size(); ++number) {
        DuplicateGroup& group = groups[number];
        group.id = std::move(found[number].digest);
        group.kind = DuplicateGroup::Kind::identical;
        group.files = std::move(found[number].records);
        std::size_t kept = 0;
        bool keepRead = false;
        for (std::size_t member = 0; member < group.files.size(); ++member) {
            if (group.files[member].path.empty()) {
                std::optional<FileRecord>& record = late[next++];
                if (!record)
                    continue;
                group.files[member] = std::move(*record);
            }
            keepRead = keepRead || member == 0;
            if (kept != member)
                group.files[kept] = std::move(group.files[member]);
            ++kept;
        }
        group.files.resize(kept);
        if (kept < 2)
            continue;
        if (!keepRead) {
            const auto keep = group.files.begin()
                + (&chooseKeep(group.files, downloadsFolder) - group.files.data());
            std::rotate(group.files.begin(), keep, keep + 1);
        }
        group.suggestedKeep = group.files.front().path;
    }
    std::erase_if(groups, [](const DuplicateGroup& group) { return group.files.size() < 2; });
    return groups;
}

} // namespace

std::optional<FileIdentity> unchangedFile(const FileRecord& record)
{
    const auto status
        = unchangedFileStatus(AT_FDCWD, record.path.c_str(), record.size, record.modifiedAt);
    return status ? std::optional(status->identity) : std::nullopt;
}

std::string identicalCandidatesQuery()
{
    // Read from the candidates' partial index alone (it holds the size and the id), in its
    // order; the condition repeats the index's term by term, or SQLite would not use it.
    // Counting the sizes in SQL took twice as long as reading every entry.
    return "SELECT size, id FROM file WHERE size >= ? AND "
        + WorkQueueSQL::duplicateCandidateCondition() + " ORDER BY size, id";
}

std::string identicalCandidateRowsQuery()
{
    // The rows of the ids listed in ?1 (a JSON array), in the list's order, with their places
    // in it, and the record's columns: a candidate with a stored digest is likely a member of
    // a group, and read again for its record, its row cost about as much as at first.
    // json_each's own columns (path among them) are why the columns are named with their
    // table.
    return "SELECT j.key AS position, file.id AS id, " + searchColumns
        + ", file.contentHash AS contentHash, "
          "file.contentHashStatusChangedAt AS contentHashStatusChangedAt "
          "FROM json_each(?1) AS j CROSS JOIN file ON file.id = j.value";
}

namespace {

// A candidate as the candidates' index lists it.
struct ListedCandidate {
    std::int64_t size = 0;
    std::int64_t id = 0;
};

// The candidates of the sizes that two or more share, in size order and in each size in id
// order.
std::vector<ListedCandidate> listCandidates(IndexStore& store)
{
    return readThroughSmallCache(store.pool(), [](DatabaseConnection& db) {
        std::vector<ListedCandidate> listed;
        std::size_t sizeStart = 0; // where the last size's candidates start
        db.forEachRowInPlace(identicalCandidatesQuery(), {minimumSize}, [&](const SqlCursor& row) {
            const ListedCandidate candidate {row.integer("size"), row.integer("id")};
            if (!listed.empty() && listed.back().size != candidate.size) {
                if (listed.size() - sizeStart < 2)
                    listed.pop_back();
                sizeStart = listed.size();
            }
            listed.push_back(candidate);
        });
        if (listed.size() - sizeStart < 2)
            listed.resize(sizeStart);
        return listed;
    });
}

// The columns of a record besides its path and name, as fileRecordFromRow reads them.
constexpr std::array<std::string_view, 19> recordColumns {"ext", "contentType", "category", "size",
    "createdAt", "modifiedAt", "addedAt", "isScreenshot", "isCloudOnly", "sourceURL", "source",
    "sourceHost", "pixelWidth", "pixelHeight", "duration", "deviceMake", "deviceModel", "tags",
    "hasText"};

// The row's values of recordColumns, in `image`: for each a type, then a number's 8 bytes or a
// text's or blob's length (4 bytes) and bytes. Kept with the candidate, it makes the record of
// a candidate that turns out to be a member of a group without reading its row again.
std::string_view recordImage(const SqlCursor& row, std::string& image)
{
    image.clear();
    const auto append = [&](const auto& value) {
        image.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    for (const std::string_view column : recordColumns) {
        const SqlCursor::Cell cell = row.cell(column);
        image += char(cell.type);
        switch (cell.type) {
        case SqlCursor::Cell::Type::integer:
            append(cell.integer);
            break;
        case SqlCursor::Cell::Type::real:
            append(cell.real);
            break;
        case SqlCursor::Cell::Type::text:
        case SqlCursor::Cell::Type::blob:
            append(std::uint32_t(cell.bytes.size()));
            image += cell.bytes;
            break;
        default:
            break;
        }
    }
    return image;
}

// The record of a candidate with a stored digest, from its path, name and recordImage.
FileRecord recordOf(const Candidate& candidate)
{
    static const auto names = [] {
        auto names = std::make_shared<std::vector<std::string>>();
        names->emplace_back("path");
        names->emplace_back("name");
        for (const std::string_view column : recordColumns)
            names->emplace_back(column);
        return std::shared_ptr<const std::vector<std::string>>(std::move(names));
    }();
    std::vector<SqlValue> values;
    values.reserve(names->size());
    values.emplace_back(candidate.record.path);
    values.emplace_back(candidate.record.name);
    const char* at = candidate.recordImage.data();
    const auto take = [&](auto value) {
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    };
    for (std::size_t column = 0; column < recordColumns.size(); ++column) {
        switch (SqlCursor::Cell::Type(*at++)) {
        case SqlCursor::Cell::Type::integer:
            values.emplace_back(take(std::int64_t {}));
            break;
        case SqlCursor::Cell::Type::real:
            values.emplace_back(take(double {}));
            break;
        case SqlCursor::Cell::Type::text: {
            const auto size = take(std::uint32_t {});
            values.emplace_back(std::string_view(at, size));
            at += size;
            break;
        }
        case SqlCursor::Cell::Type::blob: {
            const auto size = take(std::uint32_t {});
            values.emplace_back(SqlBlob(at, at + size));
            at += size;
            break;
        }
        default:
            values.emplace_back();
            break;
        }
    }
    return fileRecordFromRow(SqlRow(names, std::move(values)));
}

// The rows of `count` listed candidates, in their order, into `rows` (room for `count`) with
// their texts in `texts`; the number read. None for one whose row is gone or has another size
// than listed since (the indexer wrote it in the meantime).
std::size_t readCandidateRows(IndexStore& store, const ListedCandidate* listed,
    const std::size_t* listedAt, std::size_t count, Candidate* rows, TextStore& texts)
{
    static const std::string sql = identicalCandidateRowsQuery();
    std::vector<std::int64_t> ids(count);
    for (std::size_t i = 0; i < count; ++i)
        ids[i] = listed[i].id;
    const std::string list = idList(ids.data(), count);
    return readThroughSmallCache(store.pool(), [&](DatabaseConnection& db) {
        std::size_t read = 0;
        std::string image;
        db.forEachRowInPlace(sql, {list}, [&](const SqlCursor& row) {
            const auto position = std::size_t(row.integer("position"));
            if (read == count || position >= count || row.integer("size") != listed[position].size)
                return;
            Candidate& candidate = rows[read++];
            CandidateFile& file = candidate.record;
            file.id = row.integer("id");
            file.path = texts.add(row.textView("path"));
            candidate.listedAt = listedAt[position];
            // Computed here, on the reading threads, rather than with the size groups.
            candidate.folderDigest = std::hash<std::string_view> {}(
                file.path.substr(0, std::min(file.path.size(), file.path.rfind('/'))));
            file.name = texts.add(row.textView("name"));
            file.size = row.integer("size");
            file.modifiedAt = row.real("modifiedAt");
            file.createdAt = row.optionalReal("createdAt");
            candidate.digestStatusChangedAt = row.optionalReal("contentHashStatusChangedAt");
            if (const auto digest = row.optionalTextView("contentHash")) {
                candidate.storedDigest = texts.add(*digest);
                candidate.recordImage = texts.add(recordImage(row, image));
            }
        });
        return read;
    });
}

// A candidate to look at: its place in the batch's size groups.
struct Look {
    std::size_t folderDigest;
    std::size_t group;
    std::size_t candidate;
    auto operator<=>(const Look&) const = default;
};

// Candidates with their texts.
struct CandidateRows {
    std::vector<Candidate> rows;
    std::vector<TextStore> texts;
};

// The memory of the batches a run is done with, for the batches it reads after them: each page
// of fresh memory costs the thread that first writes to it a page fault, and in fresh memory
// those made a fifth of the reading threads' time.
class BatchMemory {
public:
    std::vector<Candidate> rows() { return take(rows_); }
    std::vector<TextStore> texts() { return take(texts_); }
    std::vector<SizeGroup> groups() { return take(groups_); }
    std::vector<Look> looks() { return take(looks_); }

    void clear()
    {
        std::lock_guard lock(mutex_);
        rows_.clear();
        texts_.clear();
        groups_.clear();
        looks_.clear();
    }

    void keep(std::vector<Candidate> rows, std::vector<TextStore> texts,
        std::vector<SizeGroup> groups, std::vector<Look> looks)
    {
        rows.clear();
        for (TextStore& store : texts)
            store.clear();
        groups.clear();
        looks.clear();
        std::lock_guard lock(mutex_);
        rows_.push_back(std::move(rows));
        texts_.push_back(std::move(texts));
        groups_.push_back(std::move(groups));
        looks_.push_back(std::move(looks));
    }

private:
    template<typename T> T take(std::vector<T>& spare)
    {
        std::lock_guard lock(mutex_);
        if (spare.empty())
            return {};
        T taken = std::move(spare.back());
        spare.pop_back();
        return taken;
    }

    std::mutex mutex_;
    std::vector<std::vector<Candidate>> rows_;
    std::vector<std::vector<TextStore>> texts_;
    std::vector<std::vector<SizeGroup>> groups_;
    std::vector<std::vector<Look>> looks_;
};

// The candidates `listed` names, in id order (in each size, the order of the candidates'
// index), numbered in that order. The rows are visited in id order, so that rows stored side
// by side are read one after another from pages just read, and in parts on several threads:
// visited in size order, each row was a seek to a page of its own, and reading the candidates
// was most of a run whose digests are all stored.
CandidateRows readCandidates(IndexStore& store, const ListedCandidate* listedInSizeOrder,
    std::size_t count, BatchMemory& memory)
{
    std::vector<std::size_t> listedAt(count);
    for (std::size_t place = 0; place < count; ++place)
        listedAt[place] = place;
    std::sort(listedAt.begin(), listedAt.end(), [&](std::size_t a, std::size_t b) {
        return listedInSizeOrder[a].id < listedInSizeOrder[b].id;
    });
    std::vector<ListedCandidate> listed(count);
    for (std::size_t i = 0; i < count; ++i)
        listed[i] = listedInSizeOrder[listedAt[i]];
    // Each part fills its own stretch of the rows and its own texts; the rows a part did not
    // find are closed up after.
    CandidateRows read {memory.rows(), memory.texts()};
    // Batches differ in size by a few rows: with room for some more, one batch's rows fit in
    // the memory of the one before.
    constexpr std::size_t room = 4096;
    if (read.rows.capacity() < listed.size())
        read.rows.reserve((listed.size() / room + 1) * room);
    read.rows.resize(listed.size());
    read.texts.resize(partCount(listed.size()));
    std::vector<std::pair<std::size_t, std::size_t>> filled(read.texts.size()); // begin, count
    inParts(listed.size(), [&](std::size_t part, std::size_t begin, std::size_t end) {
        filled[part] = {begin,
            readCandidateRows(store, listed.data() + begin, listedAt.data() + begin, end - begin,
                read.rows.data() + begin, read.texts[part])};
    });
    std::size_t kept = 0;
    for (const auto& [begin, count] : filled) {
        std::copy(read.rows.begin() + std::ptrdiff_t(begin),
            read.rows.begin() + std::ptrdiff_t(begin + count),
            read.rows.begin() + std::ptrdiff_t(kept));
        kept += count;
    }
    read.rows.resize(kept);
    for (std::size_t number = 0; number < read.rows.size(); ++number)
        read.rows[number].number = number;
    return read;
}

// One batch of candidates, its size groups made ready on the thread that reads it while the
// batch before is looked at and hashed.
struct CandidateBatch {
    std::vector<Candidate> candidates; // never grown once read: the groups point into it
    std::vector<TextStore> texts; // the candidates'
    std::vector<SizeGroup> groups; // those of two candidates or more, in size order
    std::vector<Look> toLookAt; // every candidate of `groups`
};

// The size groups of a batch and the order in which their candidates are looked at.
void prepare(
    CandidateBatch& batch, const ListedCandidate* listed, std::size_t count, BatchMemory& memory)
{
    // Candidates come in id order; their size groups are handled in size order, so that groups
    // come out as the batches do. The listing holds them in size order and in each size in id
    // order: in its order, each size's candidates read are a group.
    std::vector<const Candidate*> inListing(count);
    for (const Candidate& candidate : batch.candidates)
        inListing[candidate.listedAt] = &candidate;
    std::vector<SizeGroup>& groups = batch.groups;
    groups = memory.groups();
    std::size_t total = 0;
    for (std::size_t begin = 0; begin < count;) {
        std::size_t end = begin + 1;
        while (end < count && listed[end].size == listed[begin].size)
            ++end;
        std::vector<const Candidate*> members;
        for (std::size_t place = begin; place < end; ++place) {
            if (inListing[place])
                members.push_back(inListing[place]);
        }
        if (members.size() >= 2) {
            SizeGroup& group = groups.emplace_back();
            group.size = listed[begin].size;
            group.candidates = std::move(members);
            group.statuses.resize(group.candidates.size());
            total += group.candidates.size();
        }
        begin = end;
    }
    // Files of one folder are looked at one after another, so that they share one open of it:
    // sorted by a digest of the folder's path, which costs a fraction of sorting the paths (two
    // folders of one digest only take turns).
    std::vector<Look>& toLookAt = batch.toLookAt;
    toLookAt = memory.looks();
    toLookAt.reserve(total);
    for (std::size_t number = 0; number < groups.size(); ++number) {
        groups[number].unlooked = groups[number].candidates.size();
        for (std::size_t i = 0; i < groups[number].candidates.size(); ++i)
            toLookAt.push_back({groups[number].candidates[i]->folderDigest, number, i});
    }
    std::sort(toLookAt.begin(), toLookAt.end());
}

CandidateBatch readBatch(
    IndexStore& store, const ListedCandidate* listed, std::size_t count, BatchMemory& memory)
{
    CandidateBatch batch;
    CandidateRows read = readCandidates(store, listed, count, memory);
    batch.candidates = std::move(read.rows);
    batch.texts = std::move(read.texts);
    prepare(batch, listed, count, memory);
    return batch;
}

// Hands the batch's memory on to the batches after it.
void keepMemory(CandidateBatch& batch, BatchMemory& memory)
{
    memory.keep(std::move(batch.candidates), std::move(batch.texts), std::move(batch.groups),
        std::move(batch.toLookAt));
    batch = {};
}

// The next batch, read on a thread of its own while the batch before it is looked at and
// hashed: in a run whose digests are all stored, reading the candidates takes longer than
// looking at them. Taken once; when no thread can be started, the batch is read by the thread
// that takes it.
class CandidateReadAhead {
public:
    CandidateReadAhead(
        IndexStore& store, const ListedCandidate* listed, std::size_t count, BatchMemory& memory)
        : store_(store)
        , listed_(listed)
        , count_(count)
        , memory_(memory)
    {
        try {
            thread_ = std::thread([this] {
                try {
                    batch_ = readBatch(store_, listed_, count_, memory_);
                } catch (...) {
                    error_ = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // Read when taken.
        }
    }
    CandidateReadAhead(const CandidateReadAhead&) = delete;
    CandidateReadAhead& operator=(const CandidateReadAhead&) = delete;
    ~CandidateReadAhead()
    {
        if (thread_.joinable())
            thread_.join();
    }

    // The batch; the read's error when it failed.
    CandidateBatch take()
    {
        if (!thread_.joinable())
            return readBatch(store_, listed_, count_, memory_);
        thread_.join();
        if (error_)
            std::rethrow_exception(error_);
        return std::move(batch_);
    }

private:
    IndexStore& store_;
    const ListedCandidate* const listed_;
    const std::size_t count_;
    BatchMemory& memory_;
    CandidateBatch batch_;
    std::exception_ptr error_;
    std::thread thread_;
};

struct BatchResult {
    std::vector<FoundGroup> groups; // without their records
    std::vector<PendingWrite> pending;
};

// The groups of one batch of candidates and the digests computed for it; the bytes of its size
// groups go to `progress` as they are read and as the groups are done. Reads nothing of
// the index: the reads of a run are the candidates' and records' (see readBatch and
// withRecords), two threads each, one at a time.
BatchResult findInBatch(CandidateBatch& batch, const std::optional<std::string>& downloadsFolder,
    ByteProgress& progress, std::stop_token stop, const AfterLook& afterLook)
{
    std::vector<SizeGroup>& groups = batch.groups;
    const std::vector<Look>& toLookAt = batch.toLookAt;
    const auto total = std::int64_t(toLookAt.size()); // of this batch
    // Every candidate is looked at with stat first, in batches across size groups (a group of
    // two would make too small a piece of work on its own); a group is ready to start once all
    // its candidates have been looked at. Worker threads do that first, and then take the work
    // of the earliest ready group that has some, so groups finish about in order while later
    // ones fill the gaps between stages; a group's first piece of work is to choose its members
    // from what stat said. Results are taken in order, so groups come out as from one thread,
    // and the bytes a group did not read are counted as it is taken. Cancellation is looked at
    // before each group is taken: a group that has started is finished without the full digests it
    // cut short, no other starts, and no group finished after it is reported.
    constexpr std::size_t lookBatch = 64;
    std::size_t nextLook = 0;
    std::mutex mutex;
    std::condition_variable workAdded; // or the last busy worker is done, or the run abandoned
    std::condition_variable groupFinished; // the awaited one, or every worker has ended
    std::set<std::size_t> withWork; // ready groups with work to hand out
    std::size_t busy = 0;
    std::size_t running = 0;
    std::size_t awaited = 0;
    bool abandoned = false;
    const auto workerCount = unsigned(
        std::min<std::int64_t>(std::clamp(UsableCpus::count(), 1u, maximumHashingThreads), total));
    const auto worker = [&] {
        // Kept from one piece of looking to the next: a folder's files often span two.
        FolderCursor folder;
        std::unique_lock lock(mutex);
        for (;;) {
            const bool stopping = abandoned || stop.stop_requested();
            if (!stopping && nextLook < toLookAt.size()) {
                const std::size_t begin = nextLook;
                const std::size_t end = std::min(toLookAt.size(), begin + lookBatch);
                nextLook = end;
                ++busy;
                lock.unlock();
                for (std::size_t i = begin; i < end; ++i) {
                    SizeGroup& group = groups[toLookAt[i].group];
                    const std::size_t number = toLookAt[i].candidate;
                    group.statuses[number] = folder.look(*group.candidates[number]);
                }
                lock.lock();
                for (std::size_t i = begin; i < end; ++i) {
                    if (--groups[toLookAt[i].group].unlooked == 0) {
                        withWork.insert(toLookAt[i].group);
                        workAdded.notify_one();
                    }
                }
                if (--busy == 0)
                    workAdded.notify_all();
                continue;
            }
            auto next = withWork.begin();
            while (stopping && next != withWork.end() && !groups[*next].started)
                ++next;
            if (next == withWork.end()) {
                // Only a busy worker can bring more work now.
                if (busy == 0)
                    break;
                workAdded.wait(lock);
                continue;
            }
            const std::size_t index = *next;
            SizeGroup& group = groups[index];
            group.started = true;
            const std::size_t begin = group.handedOut;
            const std::size_t end = std::min(group.work.size(), begin + batchSize(group.stage));
            group.handedOut = end;
            if (end == group.work.size())
                withWork.erase(next);
            ++busy;
            lock.unlock();
            for (std::size_t i = begin; i < end; ++i)
                runItem(group, group.work[i], stop, progress);
            lock.lock();
            group.unfinished -= end - begin;
            if (group.unfinished == 0) {
                // No other thread touches a group between its stages.
                lock.unlock();
                advance(group, downloadsFolder, afterLook);
                lock.lock();
                if (!group.work.empty()) {
                    withWork.insert(index);
                    // This thread takes a batch itself; others are woken for the rest.
                    const std::size_t size = batchSize(group.stage);
                    for (std::size_t batch = size; batch < group.work.size(); batch += size)
                        workAdded.notify_one();
                } else if (index == awaited) {
                    groupFinished.notify_one();
                }
            }
            if (--busy == 0)
                workAdded.notify_all();
        }
        --running;
        groupFinished.notify_one();
    };
    std::optional<WorkerPool::Crew> crew;
    {
        std::lock_guard lock(mutex);
        running = workerCount;
    }
    try {
        crew.emplace(WorkerPool::shared(), workerCount, worker);
    } catch (...) {
        std::lock_guard lock(mutex);
        running = 0;
        throw;
    }
    std::vector<FoundGroup> found;
    std::vector<PendingWrite> pending;
    for (std::size_t taken = 0; taken < groups.size() && !stop.stop_requested(); ++taken) {
        std::unique_lock lock(mutex);
        awaited = taken;
        groupFinished.wait(lock, [&] { return groups[taken].result || running == 0; });
        // A group that finished after the stop may lack a member whose digest was cut short.
        if (!groups[taken].result || stop.stop_requested())
            break;
        SizeGroupResult result = std::move(*groups[taken].result);
        groups[taken].result.reset();
        lock.unlock();
        std::move(result.groups.begin(), result.groups.end(), std::back_inserter(found));
        std::move(result.pending.begin(), result.pending.end(), std::back_inserter(pending));
        progress.addAndHandOn(groups[taken].size * std::int64_t(groups[taken].candidates.size())
            - groups[taken].counted);
    }
    {
        std::lock_guard lock(mutex);
        abandoned = true;
    }
    workAdded.notify_all();
    crew.reset(); // waits for the workers
    // Groups finished ahead of a cancellation give no groups, but their digests are kept.
    for (auto& group : groups) {
        if (group.result)
            std::move(group.result->pending.begin(), group.result->pending.end(),
                std::back_inserter(pending));
    }
    return {std::move(found), std::move(pending)};
}

// As sortByReclaimableBytes, with each group's bytes counted once rather than at each of the
// sort's comparisons, where each count compared every member's path with the keep's.
void sortByReclaimable(std::vector<DuplicateGroup>& groups)
{
    // Fewer bytes sort later, and groups of as many bytes keep their order.
    std::vector<std::pair<std::int64_t, std::size_t>> order(groups.size());
    for (std::size_t number = 0; number < groups.size(); ++number)
        order[number] = {-groups[number].reclaimableBytes(), number};
    std::sort(order.begin(), order.end());
    // Moved into place along the cycles of the order, in the memory they are in.
    std::vector<bool> placed(groups.size());
    for (std::size_t start = 0; start < groups.size(); ++start) {
        if (placed[start])
            continue;
        DuplicateGroup first = std::move(groups[start]);
        std::size_t place = start;
        while (order[place].second != start) {
            groups[place] = std::move(groups[order[place].second]);
            placed[place] = true;
            place = order[place].second;
        }
        groups[place] = std::move(first);
        placed[place] = true;
    }
}

void writeDigests(IndexStore& store, std::vector<PendingWrite>& pending)
{
    if (pending.empty())
        return;
    // In path order the rows and their index entries are met about in the order they are
    // stored, not looked up all over a table larger than the cache.
    std::sort(pending.begin(), pending.end(),
        [](const PendingWrite& a, const PendingWrite& b) { return a.path < b.path; });
    store.pool().write([&](DatabaseConnection& db) {
        // Only while the row still describes the file that was read: a row the indexer
        // updated in the meantime keeps its cleared digest.
        for (const PendingWrite& write : pending)
            db.execute("UPDATE file SET contentHash = ?, contentHashStatusChangedAt = ? "
                       "WHERE path = ? AND modifiedAt = ? AND size = ?",
                {write.digest, write.statusChangedAt, write.path, write.modifiedAt, write.size});
    });
}

} // namespace

std::vector<DuplicateGroup> findIdentical(IndexStore& store,
    const std::optional<std::string>& downloadsFolder, const Progress& progress,
    std::stop_token stop, std::int64_t batchCandidates, const AfterLook& afterLook)
{
    if (stop.stop_requested())
        return {};
    const std::vector<ListedCandidate> listed = listCandidates(store);
    std::int64_t total = 0;
    for (const ListedCandidate& candidate : listed)
        total += candidate.size;
    ByteProgress byteProgress(progress, total);
    // Batches of whole size groups, in size order, so groups come out as from one batch. Each
    // batch's digests are written before the next starts; the next one's candidates are read
    // meanwhile (rows of other sizes than those written).
    const auto batchEnd = [&](std::size_t first) {
        std::size_t end = first;
        while (end < listed.size()) {
            std::size_t sizeEnd = end;
            while (sizeEnd < listed.size() && listed[sizeEnd].size == listed[end].size)
                ++sizeEnd;
            if (end > first && std::int64_t(sizeEnd - first) > batchCandidates)
                break;
            end = sizeEnd;
        }
        return end;
    };
    std::vector<DuplicateGroup> result;
    std::size_t first = 0;
    std::size_t end = batchEnd(first);
    // Whether rows were read on other threads than this one.
    bool otherThreads = partCount(end) > 1;
    // The batches and their memory end before the heaps are trimmed.
    BatchMemory memory;
    CandidateBatch candidates;
    if (!listed.empty())
        candidates = readBatch(store, listed.data(), end, memory);
    while (first < listed.size() && !stop.stop_requested()) {
        const std::size_t nextEnd = batchEnd(end);
        std::optional<CandidateReadAhead> next;
        if (end < listed.size()) {
            next.emplace(store, listed.data() + end, nextEnd - end, memory);
            otherThreads = true;
        }
        // Candidates whose rows went or changed size since they were listed, and sizes left
        // with one of them, are done with.
        std::int64_t unread = 0;
        for (std::size_t i = first; i < end; ++i)
            unread += listed[i].size;
        for (const SizeGroup& group : candidates.groups)
            unread -= group.size * std::int64_t(group.candidates.size());
        byteProgress.addAndHandOn(unread);
        BatchResult batch = findInBatch(candidates, downloadsFolder, byteProgress, stop, afterLook);
        writeDigests(store, batch.pending);
        // Records the batch did not read with its candidates are read once the next batch is,
        // so that the run's reads take two of the pool's readers at most.
        std::optional<CandidateBatch> following;
        auto groups = withRecords(store, batch.groups, candidates.candidates, downloadsFolder, [&] {
            if (next)
                following = next->take();
        });
        std::move(groups.begin(), groups.end(), std::back_inserter(result));
        if (!next)
            break;
        keepMemory(candidates, memory);
        candidates = following ? std::move(*following) : next->take();
        first = end;
        end = nextEnd;
    }
    candidates = {};
    memory.clear();
    // Rows read on other threads leave the memory of their freed rows in those threads' heaps
    // (some 30 MB at 1,000,000 files) until it is handed back. A run of one small batch read it
    // here.
    if (otherThreads)
        ::malloc_trim(0);
    sortByReclaimable(result);
    return result;
}

} // namespace ambrel::DuplicateFinder
