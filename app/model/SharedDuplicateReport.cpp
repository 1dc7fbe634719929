#include "app/model/SharedDuplicateReport.h"

namespace ambrel {

SharedDuplicateReport::SharedDuplicateReport(DuplicateReport report)
    : held_(std::make_shared<Held>(std::move(report)))
{
}

SharedDuplicateReport::SharedDuplicateReport(std::optional<DuplicateReport> report)
{
    if (report)
        held_ = std::make_shared<Held>(std::move(*report));
}

std::shared_ptr<const DuplicateReport> SharedDuplicateReport::shared() const
{
    if (!held_)
        return nullptr;
    return std::shared_ptr<const DuplicateReport>(held_, &held_->report);
}

const DuplicateReportTotals& SharedDuplicateReport::totals() const
{
    std::call_once(held_->summed, [held = held_.get()] {
        DuplicateReportTotals& totals = held->totals;
        const DuplicateReport& report = held->report;
        totals.identicalBytes = totalReclaimableBytes(report.identical);
        totals.lookAlikeBytes = totalReclaimableBytes(report.lookAlikes);
        totals.extraCopies = extraCopyCount(report.identical);
        totals.groupsById.reserve(report.identical.size() + report.lookAlikes.size());
        for (const auto* groups : {&report.identical, &report.lookAlikes}) {
            for (const DuplicateGroup& group : *groups) {
                if (!totals.groupsById.emplace(group.id, &group).second)
                    totals.idsUnique = false;
            }
        }
        totals.identicalFilesByPath.reserve(
            static_cast<std::size_t>(totals.extraCopies) + report.identical.size());
        for (const DuplicateGroup& group : report.identical) {
            for (const FileRecord& file : group.files)
                totals.identicalFilesByPath.emplace(file.path, std::pair(&group, &file));
        }
    });
    return held_->totals;
}

DuplicateReport& SharedDuplicateReport::editable()
{
    // A new holding either way: its sums are not yet worked out, and holders of the old one see
    // no change.
    held_ = held_.use_count() > 1 ? std::make_shared<Held>(held_->report)
                                  : std::make_shared<Held>(std::move(held_->report));
    return held_->report;
}

bool operator==(const SharedDuplicateReport& a, const SharedDuplicateReport& b)
{
    if (a.held_ == b.held_)
        return true;
    return a.held_ && b.held_ && a.held_->report == b.held_->report;
}

} // namespace ambrel
