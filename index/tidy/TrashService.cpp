#include "index/tidy/TrashService.h"

#include "core/Hasher.h"
#include "index/platform/FreedesktopTrash.h"
#include "index/platform/MetadataReader.h"
#include "index/store/IndexStore.h"

#include "core/ContentType.h"

#include <QUuid>

#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unordered_map>

namespace ambrel {
namespace {

// Files logged per transaction: a crash loses no record, and a long batch costs the shared
// writer one short transaction per this many files.
constexpr std::size_t filesPerLogStep = 8;
// How long the first log step waits for an index another program holds.
constexpr std::chrono::milliseconds firstLogStepWait {1500};

double currentTime()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double seconds(const struct timespec& time)
{
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

bool sameTime(double a, double b)
{
    return std::abs(a - b) <= 1e-6;
}

TrashService::Identity identityOf(const struct stat& status)
{
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino),
        std::uint32_t(status.st_mode & S_IFMT)};
}

// Whether a put-back cut short already moved the item back, now that nothing lies at its place
// in the Trash: what is at its original path is the item that went, as it went.
bool alreadyBack(const TrashService::Item& item)
{
    struct stat status { };
    if (::lstat(item.originalPath.c_str(), &status) != 0)
        return false;
    const bool sizeHolds = std::int64_t(status.st_size) == item.size;
    if (item.identity)
        return identityOf(status) == *item.identity && (!S_ISREG(status.st_mode) || sizeHolds);
    // A row of an older version tells only the path and size: a file of that size, where the
    // item's record, while there, names this path.
    return S_ISREG(status.st_mode) && sizeHolds
        && !FreedesktopTrash::recordNamesAnother(item.trashedPath, item.originalPath);
}

// The batches moving in this process: not offered for putting back until they end.
std::mutex runningMutex;
std::set<std::string> runningBatches;

bool isRunning(const std::string& batch)
{
    const std::lock_guard lock(runningMutex);
    return runningBatches.contains(batch);
}

// What the index keeps of a file's content.
struct StoredDigest {
    std::optional<std::string> digest;
    std::optional<double> statusChangedAt; // when the digest was computed
};

std::unordered_map<std::string, StoredDigest> storedDigests(
    IndexStore& store, const std::vector<TrashService::Removal>& removals)
{
    std::set<std::string> paths;
    for (const TrashService::Removal& removal : removals) {
        if (removal.verify)
            paths.insert(removal.file.path);
        if (removal.keep)
            paths.insert(removal.keep->path);
    }
    if (paths.empty())
        return {};
    return store.pool().read([&](DatabaseConnection& db) {
        std::unordered_map<std::string, StoredDigest> stored;
        for (const std::string& path : paths) {
            if (const auto row = db.fetchOne(
                    "SELECT contentHash, contentHashStatusChangedAt FROM file WHERE path = ?",
                    {path}))
                stored[path] = {row->optionalText("contentHash"),
                    row->optionalReal("contentHashStatusChangedAt")};
        }
        return stored;
    });
}

// Whether the file at the record's path is still the one the record (and the index's digest)
// describes: a package folder with its modification time, else a regular file with its size
// and modification time, and the status-change time kept with its digest.
bool stillAsRecorded(const FileRecord& record,
    const std::unordered_map<std::string, StoredDigest>& stored,
    const std::optional<std::string>& digest)
{
    struct stat status { };
    if (::lstat(record.path.c_str(), &status) != 0)
        return false;
    if (S_ISDIR(status.st_mode)) {
        if (!ContentType::packageType(record.fileExtension))
            return false;
    } else if (!S_ISREG(status.st_mode) || std::int64_t(status.st_size) != record.size) {
        return false;
    }
    if (!sameTime(seconds(status.st_mtim), record.modifiedAt))
        return false;
    const auto found = stored.find(record.path);
    if (digest && (found == stored.end() || found->second.digest != digest))
        return false;
    // A digest stored without its time (by an older version) vouches for nothing.
    if (found == stored.end() || !found->second.digest || !found->second.statusChangedAt)
        return !digest;
    return sameTime(seconds(status.st_ctim), *found->second.statusChangedAt);
}

} // namespace

std::int64_t TrashService::Batch::totalBytes() const
{
    std::int64_t bytes = 0;
    for (const Item& item : items)
        bytes += item.size;
    return bytes;
}

TrashService::Trash TrashService::defaultTrash()
{
    return {[](const std::string& path) {
                return FreedesktopTrash(FreedesktopTrash::homeTrashPath()).reserve(path);
            },
        [](const FreedesktopTrash::Reservation& reservation) {
            return FreedesktopTrash::move(reservation);
        },
        [](const FreedesktopTrash::Reservation& reservation) {
            FreedesktopTrash::release(reservation);
        },
        [](const std::string& trashedPath, const std::string& originalPath) {
            return FreedesktopTrash::restore(trashedPath, originalPath);
        },
        [](const std::string& trashedPath, const std::string& originalPath) {
            FreedesktopTrash::removeRecord(trashedPath, originalPath);
        }};
}

TrashService::TrashService(IndexStore& store, Trash trash)
    : store_(store)
    , trash_(std::move(trash))
{
}

TrashService::MoveResult TrashService::moveToTrash(
    const std::vector<FileRecord>& files, const Progress& progress) const
{
    std::vector<Removal> removals;
    removals.reserve(files.size());
    for (const FileRecord& file : files)
        removals.push_back({file, false, std::nullopt, std::nullopt});
    return moveChecked(removals, progress);
}

// One batch on its way: the log rows written so far and what became of their files.
struct TrashService::Run {
    const TrashService& service;
    Batch batch;
    MoveResult result;
    // Logged rows whose outcome the next log step records: moved (true) or left (false).
    std::vector<std::pair<std::string, bool>> outcomes;

    // Whether a log step has been written: until then nothing moved and nothing is recorded.
    bool logged = false;

    // Records the outcomes so far and logs the next places as pending, or the batch's end, in
    // one transaction.
    void log(const std::vector<Item>& next, std::optional<double> endedAt = std::nullopt)
    {
        const auto write = [&](DatabaseConnection& db) {
            if (endedAt)
                db.execute(
                    "UPDATE trashLog SET trashedAt = ? WHERE batch = ?", {*endedAt, batch.id});
            for (const auto& [trashedPath, moved] : outcomes) {
                db.execute(moved ? "UPDATE trashLog SET pending = 0 WHERE batch = ? AND "
                                   "trashedPath = ?"
                                 : "DELETE FROM trashLog WHERE batch = ? AND trashedPath = ?",
                    {batch.id, trashedPath});
            }
            for (const Item& item : next) {
                std::optional<std::int64_t> device;
                std::optional<std::int64_t> inode;
                std::optional<std::int64_t> kind;
                if (item.identity) {
                    device = std::int64_t(item.identity->device);
                    inode = std::int64_t(item.identity->inode);
                    kind = std::int64_t(item.identity->kind);
                }
                db.execute("INSERT INTO trashLog (batch, originalPath, trashedPath, size, "
                           "trashedAt, pending, device, inode, kind) VALUES (?, ?, ?, ?, ?, 1, "
                           "?, ?, ?)",
                    {batch.id, item.originalPath, item.trashedPath, item.size, batch.date, device,
                        inode, kind});
            }
        };
        // The user waits on the first step, before any file moved: an index another program
        // holds makes it give up soon and say so, rather than after the usual wait of seconds.
        if (logged)
            service.store_.pool().write(write);
        else
            service.store_.pool().writeWaitingAtMost(firstLogStepWait, write);
        logged = true;
        outcomes.clear();
    }
};

TrashService::MoveResult TrashService::moveChecked(
    const std::vector<Removal>& removals, const Progress& progress) const
{
    if (removals.empty())
        return {};
    Run run {*this,
        {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(), {},
            currentTime()},
        {}, {}};
    {
        const std::lock_guard lock(runningMutex);
        runningBatches.insert(run.batch.id);
    }
    struct Finish {
        std::string id;
        ~Finish()
        {
            const std::lock_guard lock(runningMutex);
            runningBatches.erase(id);
        }
    } finish {run.batch.id};

    const auto total = static_cast<std::int64_t>(removals.size());
    std::int64_t done = 0;
    const auto handled = [&] {
        ++done;
        if (progress)
            progress(done, total);
    };
    const auto stop = [&](std::size_t from, FailureCause cause) {
        run.result.logFailure = cause;
        for (std::size_t i = from; i < removals.size(); ++i) {
            run.result.failed.push_back(removals[i].file.path);
            handled();
        }
    };

    std::unordered_map<std::string, StoredDigest> stored;
    try {
        stored = storedDigests(store_, removals);
    } catch (const std::exception& error) {
        stop(0, failureCause(error));
        return std::move(run.result);
    }

    for (std::size_t start = 0; start < removals.size(); start += filesPerLogStep) {
        const std::size_t end = std::min(removals.size(), start + filesPerLogStep);
        // Reserve the places of this step's files, then log them before any of them moves.
        std::vector<std::optional<FreedesktopTrash::Reservation>> places(end - start);
        std::vector<Item> planned;
        for (std::size_t i = start; i < end; ++i) {
            const FileRecord& file = removals[i].file;
            try {
                places[i - start] = trash_.reserve(file.path);
            } catch (const std::exception&) {
                places[i - start].reset();
            }
            if (!places[i - start])
                continue;
            // Which item goes, so that a put-back cut short can tell it back in place.
            std::int64_t size = file.size;
            std::optional<Identity> identity;
            struct stat status { };
            if (::lstat(file.path.c_str(), &status) == 0) {
                identity = identityOf(status);
                if (!removals[i].verify && S_ISREG(status.st_mode))
                    size = std::int64_t(status.st_size);
            }
            planned.push_back({file.path, places[i - start]->trashedPath, size, identity});
        }
        try {
            run.log(planned);
        } catch (const std::exception& error) {
            for (const auto& place : places) {
                if (place)
                    trash_.release(*place);
            }
            stop(start, failureCause(error));
            break;
        }
        std::size_t next = 0;
        for (std::size_t i = start; i < end; ++i) {
            const Removal& removal = removals[i];
            const auto& place = places[i - start];
            if (!place) {
                run.result.failed.push_back(removal.file.path);
                handled();
                continue;
            }
            const Item& item = planned[next++];
            // Checked as late as can be: right before this file moves.
            const bool unchanged
                = (!removal.keep || stillAsRecorded(*removal.keep, stored, removal.digest))
                && (!removal.verify || stillAsRecorded(removal.file, stored, removal.digest));
            bool moved = false;
            if (unchanged) {
                try {
                    moved = trash_.move(*place);
                } catch (const std::exception&) {
                    moved = false;
                }
            }
            if (!moved) {
                trash_.release(*place);
                (unchanged ? run.result.failed : run.result.changed).push_back(removal.file.path);
            } else {
                run.batch.items.push_back(item);
            }
            run.outcomes.emplace_back(item.trashedPath, moved);
            handled();
        }
    }

    // The batch's date is when it ended; its rows record it with the last outcomes. A batch
    // whose first step could not be logged has no rows, and waits for the index no more.
    run.batch.date = currentTime();
    try {
        if (run.logged)
            run.log({}, run.batch.date);
    } catch (const std::exception&) {
        // Rows left pending are told by what lies in the Trash.
    }
    if (run.batch.items.empty())
        return std::move(run.result);
    try {
        std::vector<std::string> paths;
        for (const Item& item : run.batch.items)
            paths.push_back(item.originalPath);
        store_.remove(paths);
    } catch (const std::exception&) {
        // Their rows stay until the indexer notices the files are gone.
    }
    run.result.batch = std::move(run.batch);
    return std::move(run.result);
}

std::optional<TrashService::Batch> TrashService::lastBatch() const
{
    std::vector<std::string> running;
    {
        const std::lock_guard lock(runningMutex);
        running.assign(runningBatches.begin(), runningBatches.end());
    }
    try {
        return store_.pool().read([&](DatabaseConnection& db) -> std::optional<Batch> {
            std::string newestQuery = "SELECT batch FROM trashLog";
            SqlArguments arguments;
            if (!running.empty()) {
                newestQuery += " WHERE batch NOT IN (";
                for (std::size_t i = 0; i < running.size(); ++i) {
                    newestQuery += i == 0 ? "?" : ", ?";
                    arguments.emplace_back(running[i]);
                }
                newestQuery += ")";
            }
            newestQuery += " ORDER BY trashedAt DESC, id DESC LIMIT 1";
            const auto newest = db.fetchValue(newestQuery, arguments);
            if (!newest)
                return std::nullopt;
            const auto id = newest->toText();
            if (!id)
                return std::nullopt;
            Batch batch {*id, {}, 0};
            const auto rows = db.fetchAll(
                "SELECT originalPath, trashedPath, size, trashedAt, pending, device, inode, kind "
                "FROM trashLog WHERE batch = ? ORDER BY id",
                {*id});
            if (rows.empty())
                return std::nullopt;
            for (const SqlRow& row : rows) {
                Item item {row.text("originalPath"), row.text("trashedPath"), row.integer("size")};
                const auto device = row.optionalInteger("device");
                const auto inode = row.optionalInteger("inode");
                const auto kind = row.optionalInteger("kind");
                if (device && inode && kind)
                    item.identity = Identity {
                        std::uint64_t(*device), std::uint64_t(*inode), std::uint32_t(*kind)};
                // A row a crash left pending: its file went exactly when its place is taken.
                struct stat status { };
                if (row.integer("pending") != 0 && ::lstat(item.trashedPath.c_str(), &status) != 0)
                    continue;
                batch.items.push_back(std::move(item));
            }
            batch.date = rows.front().real("trashedAt");
            return batch;
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string> TrashService::putBack(const Batch& batch) const
{
    std::vector<std::string> failed;
    std::vector<FileRecord> restored;
    for (const Item& item : batch.items) {
        FreedesktopTrash::PutBack outcome = trash_.restore(item.trashedPath, item.originalPath);
        // Gone from the Trash: a put-back cut short may have moved it back already.
        if (outcome == FreedesktopTrash::PutBack::missing && alreadyBack(item))
            outcome = FreedesktopTrash::PutBack::restored;
        if (outcome != FreedesktopTrash::PutBack::restored) {
            failed.push_back(item.originalPath);
            continue;
        }
        trash_.removeRecord(item.trashedPath, item.originalPath);
        // Back in place; indexed again when it is something the index keeps.
        if (auto record = MetadataReader::readFetchingValues(item.originalPath))
            restored.push_back(std::move(*record));
    }
    try {
        store_.upsert(restored);
    } catch (const std::exception&) {
        // The indexer picks the files up on its next look.
    }
    try {
        store_.pool().write([&](DatabaseConnection& db) {
            // Places a batch cut short reserved and never used go back with it.
            if (!isRunning(batch.id)) {
                for (const SqlRow& row : db.fetchAll("SELECT originalPath, trashedPath FROM "
                                                     "trashLog WHERE batch = ? AND pending = 1",
                         {batch.id}))
                    FreedesktopTrash::removeRecord(
                        row.text("trashedPath"), row.text("originalPath"));
            }
            db.execute("DELETE FROM trashLog WHERE batch = ?", {batch.id});
        });
    } catch (const std::exception&) {
    }
    return failed;
}

} // namespace ambrel

std::size_t std::hash<ambrel::TrashService::Item>::operator()(
    const ambrel::TrashService::Item& item) const noexcept
{
    ambrel::Hasher hasher;
    hasher.add(item.originalPath);
    hasher.add(item.trashedPath);
    hasher.add(item.size);
    return hasher.result();
}

std::size_t std::hash<ambrel::TrashService::Batch>::operator()(
    const ambrel::TrashService::Batch& batch) const noexcept
{
    ambrel::Hasher hasher;
    hasher.add(batch.id);
    hasher.add(std::uint64_t(batch.items.size()));
    for (const auto& item : batch.items)
        hasher.add(std::uint64_t(std::hash<ambrel::TrashService::Item> {}(item)));
    hasher.add(batch.date);
    return hasher.result();
}
