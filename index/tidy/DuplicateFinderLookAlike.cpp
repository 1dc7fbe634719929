// The look-alike photo finder: photos saved under one name in one folder, and photos taken within
// two hours of each other whose feature prints are close.
#include "index/tidy/DuplicateFinder.h"

#include "index/platform/PathText.h"
#include "index/sql/SmallCacheRead.h"
#include "index/store/FileRecordRow.h"
#include "index/store/IndexStore.h"
#include "index/tidy/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <numeric>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace ambrel::DuplicateFinder {
namespace {

// Photos compared with each photo: the next older ones, at most this many and this much older.
constexpr std::size_t comparisonWindow = 12;
constexpr double comparisonSpan = 7200;
constexpr float lookAlikeDistance = 0.25f;

class UnionFind {
public:
    explicit UnionFind(std::size_t count)
        : parent_(count)
    {
        std::iota(parent_.begin(), parent_.end(), std::size_t(0));
    }
    std::size_t root(std::size_t i)
    {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }
    // `later`'s root gets `earlier`'s root as its parent.
    void join(std::size_t earlier, std::size_t later)
    {
        const std::size_t a = root(earlier), b = root(later);
        if (a != b)
            parent_[b] = a;
    }

private:
    std::vector<std::size_t> parent_;
};

// The path without the extension of its last component.
std::string_view pathWithoutExtension(std::string_view path)
{
    const std::string_view name = PathText::lastComponent(path);
    return path.substr(0, path.size() - name.size() + PathText::withoutExtension(name).size());
}

// Whether a stored value spares the helper a question: a print, or the mark of a file found
// not to be an image (both are dropped by the scan once the file changes).
bool isSettled(const std::optional<FeaturePrint::Data>& stored)
{
    return stored && (FeaturePrint::isValid(*stored) || FeaturePrint::isNotAnImage(*stored));
}

// Whether each photo is still the file the index describes (see unchangedFile), for the rows
// from the first on; fewer than all once `stop` is asked for. A library may hold hundreds of
// thousands of photos, and with their prints stored the looks with stat were a third of a run:
// they are spread over pool threads, a slice each in turn. A stop ends the handing out of
// slices, so the looking ends within a few thousand photos.
std::vector<std::optional<FileIdentity>> lookAt(
    const std::vector<LookAlikeCandidate>& rows, std::stop_token stop)
{
    constexpr std::size_t slice = 1024;
    constexpr unsigned lookers = 4;
    const std::size_t slices = (rows.size() + slice - 1) / slice;
    std::vector<std::optional<FileIdentity>> identities(rows.size());
    std::atomic<std::size_t> nextSlice {0};
    const auto look = [&] {
        for (;;) {
            // The first slice is looked at whatever happens, as a run always was.
            if (nextSlice.load() != 0 && stop.stop_requested())
                return;
            const std::size_t taken = nextSlice.fetch_add(1);
            if (taken >= slices)
                return;
            const std::size_t end = std::min(rows.size(), (taken + 1) * slice);
            for (std::size_t number = taken * slice; number < end; ++number)
                identities[number] = unchangedFile(rows[number].record);
        }
    };
    // This thread looks too, so every slice is taken even when no pool thread comes free.
    std::optional<WorkerPool::Crew> others;
    if (slices > 1) {
        try {
            others.emplace(
                WorkerPool::shared(), unsigned(std::min<std::size_t>(lookers, slices) - 1), look);
        } catch (const std::system_error&) {
        }
    }
    look();
    others.reset();
    // The slices taken were handed out in order and each was finished.
    identities.resize(std::min(rows.size(), std::min(nextSlice.load(), slices) * slice));
    return identities;
}

// The photos' numbers by date, newest first; equal dates keep ascending numbers.
std::vector<std::size_t> timeOrder(const std::vector<LookAlikeCandidate>& photos)
{
    std::vector<std::size_t> order(photos.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return photos[a].date > photos[b].date; });
    return order;
}

// Whether the photo at position `p` of the time order is compared with the one at `q` after it:
// each photo is compared with the next older ones within the window and the span.
bool compared(const std::vector<LookAlikeCandidate>& photos, const std::vector<std::size_t>& order,
    std::size_t p, std::size_t q)
{
    return q < order.size() && q <= p + comparisonWindow
        && photos[order[p]].date - photos[order[q]].date <= comparisonSpan;
}

// Whether a run over `photos` asks the helper for a print: a photo with neither a print nor the
// mark stored is asked for when it is compared with an older one, or when it is the older one
// of a pair whose newer photo has a print. A photo without a stored print that no other photo
// is ever compared with (one taken hours from any other, say) is never asked for.
bool asksForPrints(const std::vector<LookAlikeCandidate>& photos)
{
    if (std::all_of(photos.begin(), photos.end(),
            [](const LookAlikeCandidate& photo) { return isSettled(photo.storedPrint); }))
        return false;
    const std::vector<std::size_t> order = timeOrder(photos);
    for (std::size_t p = 0; p < order.size(); ++p) {
        if (!isSettled(photos[order[p]].storedPrint) && compared(photos, order, p, p + 1))
            return true;
    }
    // No print is made, so the newer photos with a print are those with one stored.
    for (std::size_t p = 0; p < order.size(); ++p) {
        const auto& stored = photos[order[p]].storedPrint;
        if (!stored || !FeaturePrint::isValid(*stored))
            continue;
        for (std::size_t q = p + 1; compared(photos, order, p, q); ++q) {
            if (!isSettled(photos[order[q]].storedPrint))
                return true;
        }
    }
    return false;
}

struct PendingPrint {
    std::string path;
    FeaturePrint::Data data;
    double modifiedAt;
};

} // namespace

std::string lookAlikeCandidatesQuery()
{
    // The photos of the size are found in an index that holds both the category and the size
    // (file_category_totals), without a visit to the row of each of the library's images (most
    // of them are too small; at 300,000 images those visits were over a second); only their
    // rows are then read. They come in the order of the date index the plain statement used,
    // which the clusters' order follows.
    return "SELECT " + searchColumns
        + ", file.featurePrint AS featurePrint FROM file\nWHERE id IN (SELECT id FROM file "
          "WHERE category = 'images' AND size >= ?) AND +isScreenshot = 0 AND +isCloudOnly = 0 "
          "ORDER BY effectiveDate, id";
}

namespace {

// A look-alike run in two parts. The first (read) needs no identical groups: the photos are
// read, the files of identical groups among them, and looked at on disk. It can run beside the
// identical-file finder, whose groups the second part (find) then leaves out before it groups
// the rest and prints what it compares.
class LookAlikeRun {
public:
    explicit LookAlikeRun(const ExtractClient::Options& helper)
        : client_(helper)
    {
    }
    LookAlikeRun(const LookAlikeRun&) = delete;
    LookAlikeRun& operator=(const LookAlikeRun&) = delete;
    // A run given up (a stop, an error) ends a start still going rather than waits for it.
    ~LookAlikeRun()
    {
        needlessStart_.request_stop();
        helperStart_.reset();
    }

    // With `cutShort`, a stop also ends the reading of the rows (which then throws).
    void read(
        IndexStore& store, std::int64_t minimumSize, std::stop_token stop, bool cutShort = false);
    std::vector<DuplicateGroup> find(
        IndexStore& store, const std::vector<DuplicateGroup>& identical, std::stop_token stop);

private:
    ExtractClient client_;
    std::stop_source needlessStart_;
    std::optional<WorkerPool::Crew> helperStart_; // ends (waits) before what its task uses
    std::vector<LookAlikeCandidate> rows_;
    std::vector<std::optional<FileIdentity>> identities_; // of rows_ from the first on
    std::unordered_map<std::string_view, std::size_t> rowOf_; // by path, into rows_
    std::vector<std::size_t> nameOf_; // of each row: its name in its folder, numbered
    std::size_t nameCount_ = 0;
};

void LookAlikeRun::read(
    IndexStore& store, std::int64_t minimumSize, std::stop_token stop, bool cutShort)
{
    // Each photo's row is visited once: a reader's full cache would take fresh memory for every
    // page read, beside the identical finder's.
    rows_ = readThroughSmallCache(store.pool(), [&](DatabaseConnection& db) {
        std::atomic<bool> stopped {false};
        const auto stopping = [&stopped] { stopped = true; };
        std::optional<std::stop_callback<decltype(stopping)>> onStop;
        struct Watch {
            DatabaseConnection* db = nullptr;
            ~Watch()
            {
                if (db)
                    db->stopWhen(nullptr);
            }
        } watch;
        if (cutShort) {
            onStop.emplace(stop, stopping);
            db.stopWhen(&stopped);
            watch.db = &db;
        }
        std::vector<LookAlikeCandidate> read;
        db.forEachRow(lookAlikeCandidatesQuery(), {minimumSize}, [&](const SqlRow& row) {
            FileRecord record = fileRecordFromRow(row);
            const double date = record.createdAt.value_or(record.effectiveDate());
            read.push_back({std::move(record), row.optionalBlob("featurePrint"), date});
        });
        return read;
    });
    identities_ = lookAt(rows_, stop);
    // Finding each identical group's files among the photos, and the photos saved under one
    // name in one folder, were most of what the run did after the identical finder: both are
    // made ready here, with the paths of all the photos.
    std::unordered_map<std::string, std::size_t> names;
    rowOf_.reserve(rows_.size());
    names.reserve(rows_.size());
    nameOf_.reserve(rows_.size());
    for (std::size_t number = 0; number < rows_.size(); ++number) {
        const std::string& path = rows_[number].record.path;
        rowOf_.emplace(path, number);
        nameOf_.push_back(
            names.try_emplace(PathText::lowerCased(pathWithoutExtension(path)), names.size())
                .first->second);
    }
    nameCount_ = names.size();
}

std::vector<DuplicateGroup> LookAlikeRun::find(
    IndexStore& store, const std::vector<DuplicateGroup>& identical, std::stop_token stop)
{
    // The files of identical groups go first, before a photo reached by two paths is counted
    // once: of a hard-linked pair whose first path is in an identical group, the second stays.
    std::vector<LookAlikeCandidate> rows = std::move(rows_);
    std::vector<std::optional<FileIdentity>> identities = std::move(identities_);
    std::vector<std::size_t> names = std::move(nameOf_);
    std::vector<bool> excluded(rows.size());
    bool anyExcluded = false;
    for (const DuplicateGroup& group : identical) {
        for (const FileRecord& file : group.files) {
            const auto row = rowOf_.find(file.path);
            if (row != rowOf_.end()) {
                excluded[row->second] = true;
                anyExcluded = true;
            }
        }
    }
    rowOf_.clear(); // its paths move below
    if (anyExcluded) {
        std::size_t kept = 0;
        std::size_t keptLooked = 0;
        for (std::size_t number = 0; number < rows.size(); ++number) {
            if (excluded[number])
                continue;
            if (number < identities.size())
                identities[keptLooked++] = identities[number];
            names[kept] = names[number];
            if (kept != number)
                rows[kept] = std::move(rows[number]);
            ++kept;
        }
        identities.resize(keptLooked);
        rows.resize(kept);
        names.resize(kept);
    }
    // The helper that prints photos loads every decoder and is slow to start: when the photos
    // ask for a print it starts on a pool thread while they are sorted out below, and has
    // started (or, not taken up by a thread yet, is left to the ask) before the first print is
    // asked for. Photos in identical groups are never printed: those of a library whose prints
    // are all stored have none, and started for them the helper took memory and processor time
    // from the search for nothing. A pool thread lives as long as the process: a helper ends
    // with the thread that started it (its parent-death signal follows that thread).
    if (!stop.stop_requested() && asksForPrints(rows))
        helperStart_.emplace(WorkerPool::shared(), 1,
            [this] { client_.startFeaturePrintHelper(needlessStart_.get_token()); });
    // Photos that vanished or changed since they were indexed take no part, and a photo reached
    // by two paths counts once (the first in row order). After a stop the run goes on with the
    // photos looked at so far (their groups by name; nothing is printed once stopped).
    // They are kept in place: a fresh list of them would be megabytes of fresh memory, whose
    // first touches cost more than the moves.
    std::set<FileIdentity> seen;
    std::size_t kept = 0;
    for (std::size_t number = 0; number < identities.size(); ++number) {
        if (!identities[number] || !seen.insert(*identities[number]).second)
            continue;
        names[kept] = names[number];
        if (kept != number)
            rows[kept] = std::move(rows[number]);
        ++kept;
    }
    rows.resize(kept);
    std::vector<LookAlikeCandidate> candidates = std::move(rows);
    const std::size_t count = candidates.size();
    UnionFind sets(count);

    // One name in one folder: IMG_0012.HEIC and IMG_0012.jpg.
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> firstWithName(nameCount_, none);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t& first = firstWithName[names[i]];
        if (first == none)
            first = i;
        else
            sets.join(first, i);
    }

    const std::vector<std::size_t> byTime = timeOrder(candidates);

    // Each photo is compared with the next older ones within the window and the span; a photo
    // with no print is compared with none. So the prints asked for are those of every photo that
    // has an older one to be compared with, and then those of the older ones compared with a
    // photo that got a print; each is asked for once in the run, many at a time. A photo
    // without a print is remembered as such, so one that crashes or hangs the helper costs one
    // helper restart or one time limit, not one per comparison.
    helperStart_.reset();
    bool helperAvailable = true;
    std::unordered_map<std::size_t, std::optional<FeaturePrint::Data>> cache;
    std::vector<PendingPrint> pending;
    const auto fetch = [&](const std::vector<std::size_t>& photos) {
        std::vector<std::size_t> asked;
        std::vector<ExtractionTarget> targets;
        for (const std::size_t i : photos) {
            if (cache.contains(i))
                continue;
            const LookAlikeCandidate& candidate = candidates[i];
            if (isSettled(candidate.storedPrint)) {
                if (FeaturePrint::isValid(*candidate.storedPrint))
                    cache.emplace(i, *candidate.storedPrint);
                else
                    cache.emplace(i, std::nullopt);
                continue;
            }
            asked.push_back(i);
            targets.push_back(ExtractionTarget::of(candidate.record));
        }
        if (asked.empty() || !helperAvailable || stop.stop_requested())
            return;
        auto answers = client_.featurePrints(targets, stop);
        for (std::size_t k = 0; k < asked.size(); ++k) {
            auto& answer = answers[k];
            if (!answer.answered) {
                if (!stop.stop_requested())
                    helperAvailable = false; // it cannot be started: no photo gets a print now
                continue; // not judged: no print in this run
            }
            // A print, or the helper's word that the file is not an image, is kept for the
            // next runs; a file it failed on (crash, time limit, unreadable) is asked again.
            const LookAlikeCandidate& candidate = candidates[asked[k]];
            if (answer.value && !candidate.storedPrint)
                pending.push_back(
                    {candidate.record.path, *answer.value, candidate.record.modifiedAt});
            if (answer.value && !FeaturePrint::isValid(*answer.value))
                answer.value.reset();
            cache.emplace(asked[k], std::move(answer.value));
        }
    };
    const auto printOf = [&](std::size_t i) -> const FeaturePrint::Data* {
        const auto cached = cache.find(i);
        return cached != cache.end() && cached->second ? &*cached->second : nullptr;
    };
    // Asked in slices, so that a stop is seen between them and the targets of one slice are
    // all that is held.
    constexpr std::size_t slice = 1024;
    std::vector<std::size_t> wanted;
    const auto want = [&](std::size_t i) {
        wanted.push_back(i);
        if (wanted.size() == slice) {
            fetch(wanted);
            wanted.clear();
        }
    };
    for (std::size_t p = 0; p < count && !stop.stop_requested(); ++p) {
        if (compared(candidates, byTime, p, p + 1))
            want(byTime[p]);
    }
    fetch(wanted);
    wanted.clear();
    for (std::size_t p = 0; p < count && !stop.stop_requested(); ++p) {
        if (!printOf(byTime[p]))
            continue;
        for (std::size_t q = p + 1; compared(candidates, byTime, p, q); ++q)
            want(byTime[q]);
    }
    fetch(wanted);

    for (std::size_t p = 0; p < count; ++p) {
        if (stop.stop_requested())
            break;
        const std::size_t a = byTime[p];
        for (std::size_t q = p + 1; q < count && q <= p + comparisonWindow; ++q) {
            const std::size_t b = byTime[q];
            if (candidates[a].date - candidates[b].date > comparisonSpan)
                break;
            const FeaturePrint::Data* printA = printOf(a);
            if (!printA)
                continue;
            const FeaturePrint::Data* printB = printOf(b);
            if (!printB)
                continue;
            const auto distance = FeaturePrint::distance(*printA, *printB);
            if (distance && *distance < lookAlikeDistance)
                sets.join(a, b);
        }
    }

    if (!pending.empty()) {
        store.pool().write([&](DatabaseConnection& db) {
            // Only while the row still describes the image that was read.
            for (const PendingPrint& print : pending)
                db.execute("UPDATE file SET featurePrint = ? WHERE path = ? AND modifiedAt = ?",
                    {SqlBlob(print.data), print.path, print.modifiedAt});
        });
    }

    // The clusters of two photos or more, in the order of their first members.
    std::vector<std::size_t> members(count, 0);
    for (std::size_t i = 0; i < count; ++i)
        ++members[sets.root(i)];
    std::vector<std::size_t> clusterOf(count, none);
    std::vector<std::vector<std::size_t>> clusters;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t root = sets.root(i);
        if (members[root] < 2)
            continue;
        if (clusterOf[root] == none) {
            clusterOf[root] = clusters.size();
            clusters.emplace_back().reserve(members[root]);
        }
        clusters[clusterOf[root]].push_back(i);
    }
    std::vector<DuplicateGroup> groups;
    groups.reserve(clusters.size());
    for (const auto& cluster : clusters)
        groups.push_back(makeLookAlikeGroup(cluster, candidates));
    sortByReclaimableBytes(groups);
    return groups;
}

} // namespace

std::vector<DuplicateGroup> findLookAlikes(IndexStore& store,
    const std::vector<DuplicateGroup>& identical, std::int64_t minimumSize, std::stop_token stop,
    const ExtractClient::Options& helper)
{
    LookAlikeRun run(helper);
    run.read(store, minimumSize, stop);
    return run.find(store, identical, stop);
}

Found findAll(IndexStore& store, const std::optional<std::string>& downloadsFolder,
    const Progress& progress, std::stop_token stop, std::int64_t lookAlikeMinimumSize,
    const ExtractClient::Options& helper)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    Found found;
    LookAlikeRun lookAlikes(helper);
    bool lookAlikesRead = false;
    const auto readLookAlikes = [&] {
        const auto start = Clock::now();
        try {
            lookAlikes.read(store, lookAlikeMinimumSize, stop, true);
            lookAlikesRead = true;
        } catch (...) {
            // A read cut short by a stop is no failure: the run's report is dropped.
            if (!stop.stop_requested())
                found.lookAlikeError = std::current_exception();
        }
        found.lookAlikeSeconds += seconds(start, Clock::now());
    };
    const auto start = Clock::now();
    // Reading the photos and looking at them is most of the look-alikes' time and needs no
    // identical group, so it runs beside the identical-file finder (on this thread after it
    // when no thread can be started). A run stopped before it began reads no photo, and a stop
    // ends the reading, so that a stopped run ends as soon as the identical finder does.
    std::optional<std::jthread> beside;
    if (!stop.stop_requested()) {
        try {
            beside.emplace(readLookAlikes);
        } catch (const std::system_error&) {
        }
    }
    try {
        found.identical = findIdentical(store, downloadsFolder, progress, stop);
    } catch (...) {
        found.identical.clear();
        found.identicalError = std::current_exception();
    }
    const auto identicalEnd = Clock::now();
    found.identicalSeconds = seconds(start, identicalEnd);
    if (beside)
        beside.reset(); // joins
    else if (!stop.stop_requested())
        readLookAlikes();
    // A stopped run's report is dropped: the look-alikes are not grouped, nor printed.
    if (lookAlikesRead && !stop.stop_requested()) {
        const auto groupStart = Clock::now();
        try {
            found.lookAlikes = lookAlikes.find(store, found.identical, stop);
        } catch (...) {
            found.lookAlikes.clear();
            found.lookAlikeError = std::current_exception();
        }
        found.lookAlikeSeconds += seconds(groupStart, Clock::now());
    }
    found.lookAlikeAfterIdenticalSeconds = seconds(identicalEnd, Clock::now());
    return found;
}

} // namespace ambrel::DuplicateFinder
