// The identical-file finder: size groups from the index, quick keys from both ends of each file,
// full SHA-256 digests where quick keys or stored digests meet.
#include "index/tidy/DuplicateFinder.h"

#include "index/store/FileRecordRow.h"
#include "index/store/IndexStore.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace ambrel::DuplicateFinder {
namespace {

struct Candidate {
    FileRecord record;
    std::optional<std::string> storedDigest;
};

struct HashedMember {
    const FileRecord* record;
    std::string digest;
};

struct PendingWrite {
    std::string path;
    std::string digest;
    double modifiedAt;
    std::int64_t size;
};

struct SizeGroupResult {
    std::vector<DuplicateGroup> groups;
    std::vector<PendingWrite> pending;
};

// Hashing reads files; a few readers keep a disk busy without taking the machine.
constexpr unsigned maximumHashingThreads = 4;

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

// The members that are distinct files: of paths naming one file (hard links, or one file
// reached twice through a bind mount) only the one the keep rule prefers stays, so no path is
// ever proposed as the extra copy of itself.
std::vector<const Candidate*> distinctFiles(
    const std::vector<const Candidate*>& members, const std::optional<std::string>& downloadsFolder)
{
    std::map<FileIdentity, std::vector<const Candidate*>> byIdentity;
    std::vector<std::pair<const Candidate*, FileIdentity>> present;
    for (const Candidate* member : members) {
        if (const auto identity = unchangedFile(member->record)) {
            byIdentity[*identity].push_back(member);
            present.emplace_back(member, *identity);
        }
    }
    std::vector<const Candidate*> distinct;
    for (const auto& [member, identity] : present) {
        const auto& same = byIdentity[identity];
        if (same.size() == 1) {
            distinct.push_back(member);
            continue;
        }
        std::vector<FileRecord> records;
        for (const Candidate* other : same)
            records.push_back(other->record);
        if (chooseKeep(records, downloadsFolder).path == member->record.path)
            distinct.push_back(member);
    }
    return distinct;
}

} // namespace

std::optional<FileIdentity> unchangedFile(const FileRecord& record)
{
    struct stat status { };
    if (::stat(record.path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)
        || std::int64_t(status.st_size) != record.size)
        return std::nullopt;
    const double modified = double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9;
    if (std::abs(modified - record.modifiedAt) > 1e-6)
        return std::nullopt;
    if (::faccessat(AT_FDCWD, record.path.c_str(), R_OK, AT_EACCESS) != 0)
        return std::nullopt;
    return FileIdentity {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

namespace {

// Hashes one size group and makes its identical groups.
SizeGroupResult hashSizeGroup(
    const std::vector<const Candidate*>& members, const std::optional<std::string>& downloadsFolder)
{
    SizeGroupResult result;
    const std::int64_t size = members.front()->record.size;
    std::vector<HashedMember> hashed;
    OrderedGroups<std::string, const Candidate*> byQuickKey;
    // Up to one window the quick key covers the whole file, so it is the full digest as well.
    std::unordered_map<const Candidate*, std::string> wholeFileKeys;
    for (const Candidate* member : distinctFiles(members, downloadsFolder)) {
        if (member->storedDigest) {
            hashed.push_back({&member->record, *member->storedDigest});
            continue;
        }
        const auto key = quickHash(member->record.path, member->record.size);
        if (key && size <= std::int64_t(FileHasher::quickWindow))
            wholeFileKeys.emplace(member, *key);
        byQuickKey.add(key ? *key : "unreadable:" + member->record.path, member);
    }
    // Quick groups of two or more are visited first. Once one digest is known (stored, or just
    // computed) the size group's lone quick keys are hashed in full as well: in this run they
    // can only meet a stored digest (another quick key means other content), but their stored
    // digests spare later runs from reading them at all. A file of at most one window has had
    // its whole content hashed for its quick key already, so its digest is known and kept in
    // any case. Otherwise a size group whose quick keys all differ and which holds no digest
    // gets none: its files are read no further than their quick windows.
    auto& quickGroups = byQuickKey.groups();
    std::stable_partition(quickGroups.begin(), quickGroups.end(),
        [](const auto& entry) { return entry.second.size() > 1; });
    for (const auto& [key, quickGroup] : quickGroups) {
        if (key.starts_with("unreadable:"))
            continue;
        if (quickGroup.size() < 2 && hashed.empty() && size > std::int64_t(FileHasher::quickWindow))
            continue;
        for (const Candidate* member : quickGroup) {
            std::string digest;
            if (const auto whole = wholeFileKeys.find(member); whole != wholeFileKeys.end()) {
                digest = whole->second;
            } else {
                const auto full = FileHasher::full(member->record.path);
                if (!full)
                    continue;
                digest = hexDigest(*full);
            }
            hashed.push_back({&member->record, digest});
            result.pending.push_back(
                {member->record.path, digest, member->record.modifiedAt, member->record.size});
        }
    }

    OrderedGroups<std::string, const FileRecord*> byDigest;
    for (const HashedMember& member : hashed)
        byDigest.add(member.digest, member.record);
    for (const auto& [digest, same] : byDigest.groups()) {
        if (same.size() < 2)
            continue;
        std::vector<FileRecord> records;
        for (const FileRecord* record : same)
            records.push_back(*record);
        DuplicateGroup group;
        group.id = digest;
        group.kind = DuplicateGroup::Kind::identical;
        group.files.push_back(chooseKeep(records, downloadsFolder));
        group.suggestedKeep = group.files.front().path;
        for (const FileRecord& record : records) {
            if (record.path != group.suggestedKeep)
                group.files.push_back(record);
        }
        result.groups.push_back(std::move(group));
    }
    return result;
}

} // namespace

std::string identicalCandidatesQuery()
{
    const std::string condition = "size >= ? AND isCloudOnly = 0 AND category != 'apps'";
    return "SELECT " + searchColumns + ", file.contentHash AS contentHash FROM file\nWHERE "
        + condition + " AND size IN (SELECT size FROM file WHERE " + condition
        + " GROUP BY size HAVING COUNT(*) > 1)";
}

std::vector<DuplicateGroup> findIdentical(IndexStore& store,
    const std::optional<std::string>& downloadsFolder, const Progress& progress,
    std::stop_token stop)
{
    const auto candidates = store.pool().read([](DatabaseConnection& db) {
        std::vector<Candidate> rows;
        db.forEachRow(
            identicalCandidatesQuery(), {minimumSize, minimumSize}, [&](const SqlRow& row) {
                rows.push_back({fileRecordFromRow(row), row.optionalText("contentHash")});
            });
        return rows;
    });

    OrderedGroups<std::int64_t, const Candidate*> bySize;
    for (const Candidate& candidate : candidates)
        bySize.add(candidate.record.size, &candidate);
    // Size groups are independent, so a few workers hash them side by side. Their results are
    // taken in order, so groups and progress come out as from one thread, and cancellation is
    // looked at before each size group as it is taken.
    std::vector<const std::vector<const Candidate*>*> work;
    std::int64_t total = 0;
    for (const auto& [size, members] : bySize.groups()) {
        if (members.size() > 1) {
            work.push_back(&members);
            total += std::int64_t(members.size());
        }
    }
    std::vector<std::optional<SizeGroupResult>> results(work.size());
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t next = 0;
    std::size_t running = 0;
    bool abandoned = false;
    const auto worker = [&] {
        std::unique_lock lock(mutex);
        while (next < work.size() && !abandoned && !stop.stop_requested()) {
            const std::size_t index = next++;
            lock.unlock();
            SizeGroupResult result = hashSizeGroup(*work[index], downloadsFolder);
            lock.lock();
            results[index] = std::move(result);
            finished.notify_all();
        }
        --running;
        finished.notify_all();
    };
    const unsigned workerCount = std::min<std::size_t>(
        std::clamp(std::thread::hardware_concurrency() / 2, 1u, maximumHashingThreads),
        work.size());
    std::vector<std::jthread> workers;
    running = workerCount;
    for (unsigned i = 0; i < workerCount; ++i)
        workers.emplace_back(worker);

    std::vector<DuplicateGroup> groups;
    std::vector<PendingWrite> pending;
    std::int64_t done = 0;
    std::size_t taken = 0;
    for (; taken < work.size() && !stop.stop_requested(); ++taken) {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return results[taken] || running == 0; });
        if (!results[taken])
            break;
        SizeGroupResult result = std::move(*results[taken]);
        results[taken].reset();
        lock.unlock();
        std::move(result.groups.begin(), result.groups.end(), std::back_inserter(groups));
        std::move(result.pending.begin(), result.pending.end(), std::back_inserter(pending));
        done += std::int64_t(work[taken]->size());
        if (progress)
            progress(done, total);
    }
    {
        std::lock_guard lock(mutex);
        abandoned = true;
    }
    workers.clear(); // joins
    // Size groups hashed ahead of a cancellation give no groups, but their digests are kept.
    for (auto& result : results) {
        if (result)
            std::move(result->pending.begin(), result->pending.end(), std::back_inserter(pending));
    }

    if (!pending.empty()) {
        store.pool().write([&](DatabaseConnection& db) {
            // Only while the row still describes the file that was read: a row the indexer
            // updated in the meantime keeps its cleared digest.
            for (const PendingWrite& write : pending)
                db.execute("UPDATE file SET contentHash = ? WHERE path = ? AND modifiedAt = ? "
                           "AND size = ?",
                    {write.digest, write.path, write.modifiedAt, write.size});
        });
    }
    sortByReclaimableBytes(groups);
    return groups;
}

} // namespace ambrel::DuplicateFinder
