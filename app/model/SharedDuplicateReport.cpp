/*
 * A report lives in one shared Held block with its lazily summed totals and its noted change from
 * an earlier report. Copies share the block; editable() puts in a fresh block, so sums and change
 * start over and old holders keep theirs. shared() gives aliasing pointers into the block, and
 * changeFrom matches them by owner, so a block's identity stands for its groups. The block's
 * deleter moves freeing off the application's thread.
 */
#include "app/model/SharedDuplicateReport.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

namespace ambrel {

namespace {

// The groups of one kind by id, each with its place among the report's groups; false when two
// share an id.
bool placeByKind(const DuplicateReport& report,
    std::unordered_map<std::string_view, std::size_t>& identical,
    std::unordered_map<std::string_view, std::size_t>& lookAlikes)
{
    // Places run on across kinds: with 3 identical groups, the first look-alike gets place 3, the
    // single sequence DuplicateReportChange uses.
    identical.reserve(report.identical.size());
    lookAlikes.reserve(report.lookAlikes.size());
    std::size_t place = 0;
    for (const DuplicateGroup& group : report.identical) {
        if (!identical.emplace(group.id, place++).second)
            return false;
    }
    for (const DuplicateGroup& group : report.lookAlikes) {
        if (!lookAlikes.emplace(group.id, place++).second)
            return false;
    }
    return true;
}

} // namespace

SharedDuplicateReport::SharedDuplicateReport(DuplicateReport report)
    : held_(hold(std::move(report)))
{
}

SharedDuplicateReport::SharedDuplicateReport(std::optional<DuplicateReport> report)
{
    if (report)
        held_ = hold(std::move(*report));
}

std::shared_ptr<SharedDuplicateReport::Held> SharedDuplicateReport::hold(DuplicateReport report)
{
    // The custom deleter sends every free through discard, whichever holder lets go last.
    return std::shared_ptr<Held>(new Held(std::move(report)), &discard);
}

void SharedDuplicateReport::discard(Held* held)
{
    // The groups of a large library are hundreds of thousands of strings: freeing them took the
    // interface thread tens of milliseconds whenever a new report replaced the one shown.
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        QThreadPool::globalInstance()->start([held] { delete held; });
        return;
    }
    // Without an application object, or on any other thread, the block is freed in place.
    delete held;
}

std::shared_ptr<const DuplicateReport> SharedDuplicateReport::shared() const
{
    if (!held_)
        return nullptr;
    // An aliasing pointer: it shares ownership of the whole block but points at the report, so it
    // keeps the totals and change alive and compares by owner in changeFrom.
    return std::shared_ptr<const DuplicateReport>(held_, &held_->report);
}

const DuplicateReportTotals& SharedDuplicateReport::totals() const
{
    // call_once lets the first caller on any thread fill the totals while others wait; the
    // string_views and pointers refer into this block's report, which no longer changes.
    std::call_once(held_->summed, [held = held_.get()] {
        DuplicateReportTotals& totals = held->totals;
        const DuplicateReport& report = held->report;
        totals.identicalBytes = totalReclaimableBytes(report.identical);
        totals.lookAlikeBytes = totalReclaimableBytes(report.lookAlikes);
        totals.extraCopies = extraCopyCount(report.identical);
        totals.groupsById.reserve(report.identical.size() + report.lookAlikes.size());
        for (const auto* groups : {&report.identical, &report.lookAlikes}) {
            for (const DuplicateGroup& group : *groups) {
                // On a repeated id the first group stays in the map.
                if (!totals.groupsById.emplace(group.id, &group).second)
                    totals.idsUnique = false;
            }
        }
        // Extra copies plus one per group is the number of identical files: 2 groups of 3 files
        // give 4 + 2 = 6.
        totals.identicalFilesByPath.reserve(
            static_cast<std::size_t>(totals.extraCopies) + report.identical.size());
        for (const DuplicateGroup& group : report.identical) {
            for (const FileRecord& file : group.files)
                totals.identicalFilesByPath.emplace(file.path, std::pair(&group, &file));
        }
        for (const DuplicateGroup& group : report.lookAlikes) {
            for (const FileRecord& file : group.files)
                totals.lookAlikePaths.insert(file.path);
        }
    });
    return held_->totals;
}

void SharedDuplicateReport::noteChangeFrom(const SharedDuplicateReport& earlier)
{
    // Nothing is noted without both reports, or when both share one block.
    if (!held_ || !earlier.held_ || held_ == earlier.held_)
        return;
    const DuplicateReport& before = earlier.held_->report;
    const DuplicateReport& after = held_->report;
    std::unordered_map<std::string_view, std::size_t> identical;
    std::unordered_map<std::string_view, std::size_t> lookAlikes;
    if (!placeByKind(after, identical, lookAlikes))
        return;
    DuplicateReportChange change;
    change.places.reserve(before.identical.size() + before.lookAlikes.size());
    // Every group of this report starts as changed; only a matched group equal to its earlier one
    // turns true.
    change.unchanged.assign(after.identical.size() + after.lookAlikes.size(), false);
    std::vector<bool> matched(change.unchanged.size(), false);
    for (const auto& [groups, places] :
        {std::pair(&before.identical, &identical), std::pair(&before.lookAlikes, &lookAlikes)}) {
        for (const DuplicateGroup& group : *groups) {
            const auto found = places->find(group.id);
            if (found == places->end()) {
                change.places.push_back(DuplicateReportChange::gone);
                continue;
            }
            const std::size_t place = found->second;
            if (matched[place])
                return; // two earlier groups of one kind and id
            matched[place] = true;
            change.places.push_back(place);
            // Places below the identical count are identical groups; with 3 identical groups,
            // place 4 is lookAlikes[1].
            const DuplicateGroup& match = place < after.identical.size()
                ? after.identical[place]
                : after.lookAlikes[place - after.identical.size()];
            change.unchanged[place] = match == group;
        }
    }
    // Only a weak pointer to the earlier block is kept, so noting the change does not keep the
    // earlier groups alive.
    held_->changedFrom = earlier.shared();
    held_->change = std::move(change);
}

const DuplicateReportChange* SharedDuplicateReport::changeFrom(
    const std::shared_ptr<const DuplicateReport>& earlier) const
{
    if (!held_ || !held_->change || !earlier)
        return nullptr;
    // The same holding, not merely an equal report: the places are those of its groups.
    const std::weak_ptr<const DuplicateReport>& from = held_->changedFrom;
    // Neither ordered before the other means both share one control block.
    if (from.owner_before(earlier) || earlier.owner_before(from))
        return nullptr;
    return &*held_->change;
}

DuplicateReport& SharedDuplicateReport::editable()
{
    // A new holding either way: its sums and its change are not yet worked out, and holders of
    // the old one see no change.
    held_ = held_.use_count() > 1 ? hold(held_->report) : hold(std::move(held_->report));
    return held_->report;
}

bool operator==(const SharedDuplicateReport& a, const SharedDuplicateReport& b)
{
    // The same block, or both empty, is equal without comparing groups.
    if (a.held_ == b.held_)
        return true;
    return a.held_ && b.held_ && a.held_->report == b.held_->report;
}

} // namespace ambrel
