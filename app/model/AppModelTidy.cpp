// The tidy side of the model: when the clean-up rules and the duplicate finders run, what
// tidying could free, and the two destructive actions, moving files to the Trash and putting
// a batch back, with their toasts.
//
// Analyses run off the main thread, and stop early only when the model goes (what they found
// is then dropped); at most one of each kind runs, as `isAnalyzingCleanup` and
// `duplicateProgress` are set on the main thread before the work starts. An unforced run waits for
// a stale report and for more than 15 s since the previous run of the same analysis ended.

#include "app/model/AppModel.h"

#include "app/model/text/DisplayText.h"
#include "index/tidy/CleanupAnalyzer.h"
#include "index/tidy/DuplicateFinder.h"
#include "search/ByteSize.h"

#include <chrono>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace ambrel {

namespace {

std::set<std::string> originalPaths(const TrashService::Batch& batch)
{
    std::set<std::string> paths;
    for (const TrashService::Item& item : batch.items)
        paths.insert(item.originalPath);
    return paths;
}

} // namespace

// --- When the analyses run ---

void AppModel::refreshTidyForDestination(bool force)
{
    if (isSearching() || !destination_)
        return;
    switch (destination_->which()) {
    case Destination::Case::cleanup:
    case Destination::Case::cleanupCard:
        analyzeCleanup(force);
        findDuplicates(force);
        break;
    case Destination::Case::home:
        analyzeCleanup(force);
        break;
    case Destination::Case::duplicates:
        findDuplicates(force);
        break;
    default:
        break;
    }
}

void AppModel::analyzeCleanup(bool force)
{
    if (indexState_.phase != IndexState::Phase::ready || tidy_.isAnalyzingCleanup)
        return;
    if (!force) {
        if (!tidy_.cleanupIsStale)
            return;
        if (tidy_.cleanupDate && !(environment_.clock() - *tidy_.cleanupDate > tidyRefreshInterval))
            return;
    }
    ChangeScope scope(*this);
    changeTidy([](TidyState& tidy) {
        tidy.isAnalyzingCleanup = true;
        tidy.cleanupIsStale = false;
    });
    trashedDuringCleanup_.clear();

    runAnalysis(
        [store = store_, downloads = indexer_->configuration().downloadsFolder(),
            clock = environment_.clock, lastUsed = environment_.lastUsed,
            bundleIdentifier = environment_.bundleIdentifier](
            std::stop_token) -> std::optional<CleanupReport> {
            try {
                const CleanupAnalyzer::Environment world {clock(), lastUsed, bundleIdentifier};
                return CleanupAnalyzer::analyze(
                    *store, downloads, CleanupAnalyzer::Rules {}, world);
            } catch (...) {
                return std::nullopt;
            }
        },
        [this](std::optional<CleanupReport> report) {
            // A failed analysis shows as nothing to tidy, and waits its 15 s like a success.
            TidyState landed;
            landed.cleanup.emplace(report ? std::move(*report) : CleanupReport {});
            landed.removePaths(trashedDuringCleanup_);
            trashedDuringCleanup_.clear();

            changeTidy([&](TidyState& tidy) {
                tidy.cleanup = std::move(landed.cleanup);
                tidy.cleanupDate = environment_.clock();
                tidy.isAnalyzingCleanup = false;
            });
        });
}

void AppModel::findDuplicates(bool force)
{
    if (indexState_.phase != IndexState::Phase::ready || tidy_.duplicateProgress)
        return;
    if (!force) {
        if (!tidy_.duplicatesAreStale)
            return;
        if (tidy_.duplicatesDate
            && !(environment_.clock() - *tidy_.duplicatesDate > tidyRefreshInterval))
            return;
    }
    ChangeScope scope(*this);
    changeTidy([](TidyState& tidy) {
        tidy.duplicateProgress = TidyState::Progress {0, 0};
        tidy.duplicatesAreStale = false;
    });
    trashedDuringDuplicates_.clear();

    // The finder reports on its threads, once per block of a file read in full and once per
    // group of files of one size: tens of thousands of reports on a large library. Their counts
    // reach the main thread a few times a second while the search still counts as running, and
    // are dropped after it ended.
    if (duplicateProgressThrottle_)
        duplicateProgressThrottle_->stop();
    duplicateProgressThrottle_ = std::make_shared<ProgressThrottle>(handoff_,
        environment_.scheduler, progressInterval, [this](std::int64_t done, std::int64_t total) {
            if (tidy_.duplicateProgress)
                setDuplicateProgress(TidyState::Progress {done, total});
        });
    DuplicateFinder::Progress progress = [throttle = duplicateProgressThrottle_](std::int64_t done,
                                             std::int64_t total) { throttle->report(done, total); };
    // A search found again finds the report shown, on a large library tens of thousands of
    // groups: compared here, off the interface thread, it lands as the report shown itself, and
    // what follows its groups is not worked out again. A report that differs lands with how its
    // groups stand to those shown, so the rows move only where groups changed.
    runAnalysis(
        [store = store_, downloads = indexer_->configuration().downloadsFolder(), progress,
            shown = tidy_.duplicates](std::stop_token stop) -> SharedDuplicateReport {
            // A finder that fails gives no groups; a stopped run's report is dropped, and its
            // look-alikes are not grouped.
            DuplicateFinder::Found groups
                = DuplicateFinder::findAll(*store, downloads, progress, stop);
            DuplicateReport report;
            report.identical = std::move(groups.identical);
            report.lookAlikes = std::move(groups.lookAlikes);
            if (shown && !stop.stop_requested() && *shown == report)
                return shown;
            SharedDuplicateReport found(std::move(report));
            found.totals();
            if (shown && !stop.stop_requested())
                found.noteChangeFrom(shown);
            return found;
        },
        [this](SharedDuplicateReport report) {
            if (duplicateProgressThrottle_)
                duplicateProgressThrottle_->stop();
            duplicateProgressThrottle_.reset();
            TidyState landed;
            landed.duplicates = std::move(report);
            landed.removePaths(trashedDuringDuplicates_);
            trashedDuringDuplicates_.clear();

            changeTidy([&](TidyState& tidy) {
                tidy.duplicates = std::move(landed.duplicates);
                // Choices for groups this report no longer holds would otherwise linger.
                tidy.pruneKeep();
                tidy.duplicatesDate = environment_.clock();
                tidy.duplicateProgress.reset();
            });
        });
}

void AppModel::markTidyStaleFor(const Indexer::Event& written)
{
    // Text and media reading write for hours on a large library, a commit every few seconds;
    // marking both reports at each would rerun both analyses every 15 s meanwhile. Neither
    // report reads a file's extracted text. Media facts choose no file into a report, but show
    // on the files it lists (pixel sizes) and choose a duplicate group's keep: they can change a
    // report that lists one of the files, or one being made, which may have read them before.
    using Change = Indexer::Event::Change;
    // A report already stale is not looked through.
    bool cleanup = written.change == Change::rows;
    bool duplicates = cleanup;
    if (written.change == Change::media) {
        cleanup = !tidy_.cleanupIsStale
            && (tidy_.isAnalyzingCleanup || tidy_.cleanupLists(written.paths));
        duplicates = !tidy_.duplicatesAreStale
            && (tidy_.duplicateProgress || tidy_.duplicatesList(written.paths));
    }
    cleanup = cleanup && !tidy_.cleanupIsStale;
    duplicates = duplicates && !tidy_.duplicatesAreStale;
    if (!cleanup && !duplicates)
        return;
    changeTidy([&](TidyState& tidy) {
        tidy.cleanupIsStale = tidy.cleanupIsStale || cleanup;
        tidy.duplicatesAreStale = tidy.duplicatesAreStale || duplicates;
    });
}

// --- What tidying could free ---

std::vector<FileRecord> AppModel::duplicatesToRemove(
    const std::vector<DuplicateGroup>& groups) const
{
    return tidy_.filesToRemove(groups);
}

std::optional<std::int64_t> AppModel::reclaimableBytes() const
{
    if (reclaimable_)
        return *reclaimable_;
    if (!tidy_.cleanup) {
        reclaimable_.emplace(std::nullopt);
        return std::nullopt;
    }
    std::int64_t bytes = tidy_.cleanup->totalBytes();
    if (tidy_.duplicates) {
        // Every copy of an identical group but the kept one (a sum the report keeps), less those
        // a clean-up card counts already: only the files both reports list are looked at.
        bytes += tidy_.duplicateBytes(DuplicateGroup::Kind::identical);
        const auto& copies = tidy_.duplicates.totals().identicalFilesByPath;
        std::unordered_set<std::string_view> inCards;
        for (const CleanupCard& card : tidy_.cleanup->cards) {
            for (const CleanupItem& item : card.items) {
                const auto [first, last] = copies.equal_range(item.file.path);
                if (first == last || !inCards.insert(item.file.path).second)
                    continue;
                for (auto copy = first; copy != last; ++copy) {
                    const auto [group, file] = copy->second;
                    if (file->path != tidy_.keptPath(*group))
                        bytes -= file->size;
                }
            }
        }
    }
    reclaimable_.emplace(bytes);
    return bytes;
}

// --- The Trash ---

void AppModel::moveToTrash(std::vector<FileRecord> files, std::string origin)
{
    std::vector<TrashService::Removal> removals;
    removals.reserve(files.size());
    for (FileRecord& file : files)
        removals.push_back({std::move(file), true, std::nullopt, std::nullopt});
    startTrashMove(std::move(removals), std::move(origin));
}

void AppModel::moveExtraCopiesToTrash(std::vector<FileRecord> files, std::string origin)
{
    // Each copy with the group it is an extra copy of, as the screen shows the group now.
    std::map<std::string, const DuplicateGroup*> groupOf;
    if (tidy_.duplicates) {
        const DuplicateReport& report = *std::as_const(tidy_.duplicates);
        for (const auto* list : {&report.identical, &report.lookAlikes}) {
            for (const DuplicateGroup& group : *list) {
                for (const FileRecord& file : group.files)
                    groupOf.emplace(file.path, &group);
            }
        }
    }
    std::vector<TrashService::Removal> removals;
    removals.reserve(files.size());
    for (FileRecord& file : files) {
        TrashService::Removal removal {std::move(file), true, std::nullopt, std::nullopt};
        const auto found = groupOf.find(removal.file.path);
        if (found != groupOf.end()) {
            const DuplicateGroup& group = *found->second;
            if (group.kind == DuplicateGroup::Kind::identical)
                removal.digest = group.id;
            const std::string& kept = tidy_.keptPath(group);
            for (const FileRecord& member : group.files) {
                if (member.path == kept && member.path != removal.file.path)
                    removal.keep = member;
            }
        }
        // A copy of no group, or the kept copy itself, has nothing that vouches for it: a keep
        // that cannot exist makes it stay.
        if (!removal.keep)
            removal.keep = FileRecord {};
        removals.push_back(std::move(removal));
    }
    startTrashMove(std::move(removals), std::move(origin));
}

std::optional<AppModel::TrashProgress> AppModel::trashProgress(const std::string& origin) const
{
    std::optional<TrashProgress> sum;
    for (const auto& [number, move] : trashMoves_) {
        if (move.first != origin)
            continue;
        if (!sum)
            sum = TrashProgress {};
        sum->done += move.second.done;
        sum->total += move.second.total;
    }
    return sum;
}

void AppModel::startTrashMove(std::vector<TrashService::Removal> removals, std::string origin)
{
    if (removals.empty())
        return;
    const std::uint64_t number = nextTrashMove_++;
    trashMoves_[number]
        = {std::move(origin), TrashProgress {0, static_cast<std::int64_t>(removals.size())}};
    emit trashProgressChanged();
    {
        ChangeScope scope(*this);
        changeTidy([](TidyState& tidy) { ++tidy.trashMovesRunning; });
    }
    // The service reports every file on its own thread; the window hears of it at most every
    // 100 ms, so a long batch costs the interface thread nothing.
    struct Pace {
        std::chrono::steady_clock::time_point last {};
    };
    TrashService::Progress progress = [handoff = handoff_, number, pace = std::make_shared<Pace>(),
                                          this](std::int64_t done, std::int64_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (done != total && now - pace->last < std::chrono::milliseconds(100))
            return;
        pace->last = now;
        handoff->post([this, number, done, total] {
            const auto move = trashMoves_.find(number);
            if (move == trashMoves_.end())
                return;
            move->second.second = {done, total};
            emit trashProgressChanged();
        });
    };
    runInBackground(
        [store = store_, trash = environment_.trash, removals = std::move(removals), progress] {
            return TrashService(*store, trash).moveChecked(removals, progress);
        },
        [this, number](TrashService::MoveResult result) {
            trashMoves_.erase(number);
            emit trashProgressChanged();
            changeTidy([](TidyState& tidy) { --tidy.trashMovesRunning; });
            if (!result.failed.empty())
                environment_.beep();
            const auto changed = static_cast<std::int64_t>(result.changed.size());
            if (changed > 0) {
                // The reports still show what changed; they are worked out again.
                markTidyStale();
                refreshTidyForDestination(true);
            }
            if (!result.batch) {
                QString message = result.failed.empty()
                    ? localized("Nothing was moved to the Trash.")
                    : localized("Could not move to the Trash");
                if (result.logFailure)
                    message += ". " + failureCauseText(*result.logFailure);
                if (changed > 0)
                    message += " " + skippedAsChangedText(changed);
                showToast(message.toStdString(), "exclamationmark.triangle");
                return;
            }
            const std::set<std::string> moved = originalPaths(*result.batch);
            // A running analysis may have read these files before they went.
            if (tidy_.isAnalyzingCleanup)
                trashedDuringCleanup_.insert(moved.begin(), moved.end());
            if (tidy_.duplicateProgress)
                trashedDuringDuplicates_.insert(moved.begin(), moved.end());
            forgetPaths(moved);
            QString message = localizedWithTexts("Moved %@ (%@) to the Trash",
                {fileCountText(static_cast<std::int64_t>(result.batch->items.size())),
                    QString::fromStdString(ByteSize::format(result.batch->totalBytes()))});
            if (changed > 0)
                message += ". " + skippedAsChangedText(changed);
            showToast(message.toStdString(), "trash", std::move(result.batch));
        });
}

void AppModel::moveToTrashByPath(const std::set<std::string>& paths)
{
    std::vector<FileRecord> held;
    std::set<std::string> found;
    for (const auto* list :
        {&files_, &home_.recents, &home_.downloads, &home_.screenshots, &recentDownloads_}) {
        for (const FileRecord& record : *list) {
            if (paths.contains(record.path) && found.insert(record.path).second)
                held.push_back(record);
        }
    }
    std::vector<std::string> missing;
    for (const std::string& path : paths) {
        if (!found.contains(path))
            missing.push_back(path);
    }
    const auto pickedAsTheyAre = [](std::vector<FileRecord> records) {
        std::vector<TrashService::Removal> removals;
        removals.reserve(records.size());
        for (FileRecord& record : records)
            removals.push_back({std::move(record), false, std::nullopt, std::nullopt});
        return removals;
    };
    if (missing.empty()) {
        startTrashMove(pickedAsTheyAre(std::move(held)), {});
        return;
    }
    runInBackground(
        [store = store_, missing] {
            std::vector<FileRecord> records;
            for (const std::string& path : missing) {
                try {
                    if (auto record = store->record(path))
                        records.push_back(std::move(*record));
                } catch (...) {
                    // A path whose record cannot be read is left where it is.
                }
            }
            return records;
        },
        [this, held, pickedAsTheyAre](std::vector<FileRecord> records) {
            std::vector<FileRecord> all = held;
            all.insert(all.end(), records.begin(), records.end());
            startTrashMove(pickedAsTheyAre(std::move(all)), {});
        });
}

void AppModel::moveToTrashFromView(const QStringList& paths)
{
    std::set<std::string> set;
    for (const QString& path : paths)
        set.insert(path.toStdString());
    moveToTrashByPath(set);
}

void AppModel::undoTrash(std::optional<TrashService::Batch> batch)
{
    {
        ChangeScope scope(*this);
        if (toastTask_)
            toastTask_->cancel();
        setToast(std::nullopt);
    }
    struct PutBack {
        std::set<std::string> restored; // the paths that came back
        std::int64_t restoredCount = 0; // the batch's items less the failed ones
        std::int64_t failedCount = 0;
    };
    runInBackground(
        [store = store_, trash = environment_.trash, batch]() -> std::optional<PutBack> {
            const TrashService service(*store, trash);
            std::optional<TrashService::Batch> target = batch ? batch : service.lastBatch();
            // A batch cut short before any of its files moved holds nothing to put back: it is
            // forgotten, and the one before it is the last.
            for (int skipped = 0; !batch && target && target->items.empty() && skipped < 100;
                 ++skipped) {
                service.putBack(*target);
                target = service.lastBatch();
            }
            if (!target || target->items.empty())
                return std::nullopt;
            const std::vector<std::string> failed = service.putBack(*target);
            PutBack outcome {originalPaths(*target),
                static_cast<std::int64_t>(target->items.size() - failed.size()),
                static_cast<std::int64_t>(failed.size())};
            for (const std::string& path : failed)
                outcome.restored.erase(path);
            return outcome;
        },
        [this](std::optional<PutBack> outcome) {
            if (!outcome)
                return;
            // What came back is what the index holds again; a report that lands later keeps it.
            for (const std::string& path : outcome->restored) {
                trashedDuringCleanup_.erase(path);
                trashedDuringDuplicates_.erase(path);
            }
            markTidyStale();
            reload();
            refreshTidyForDestination(false);
            const QString message = outcome->failedCount == 0
                ? localizedWithTexts("Put back %@", {fileCountText(outcome->restoredCount)})
                : localizedWithTexts("Put back %@, %@ could not be restored",
                    {fileCountText(outcome->restoredCount), fileCountText(outcome->failedCount)});
            showToast(message.toStdString(), "arrow.uturn.backward");
        });
}

void AppModel::undoToast()
{
    if (toast_ && toast_->undo)
        undoTrash(toast_->undo);
}

} // namespace ambrel
