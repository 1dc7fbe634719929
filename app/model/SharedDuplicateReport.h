#pragma once
// SharedDuplicateReport: the duplicate report of the tidy state, or none, held once however often
// the state is copied. A report of a large library holds tens of thousands of groups; the state
// is copied and compared on every change of a flag, and the screens that show the groups keep
// them as long as they show them.
//
// It reads like a std::optional<DuplicateReport>. Reading never copies. A non-const access, to
// change the report, makes it a report of its own (copied when anyone else holds it), so a holder
// of `shared()` keeps seeing the report it took, unchanged: the same `shared()` pointer later
// means the same groups, with no need to compare them. The sums over every group are worked out
// once per report, and so is how its groups stand to those of the report shown before it. The
// last holder that lets a report go on the interface thread leaves the freeing of its groups to
// a worker thread.
//
//   SharedDuplicateReport report = DuplicateReport {...};
//   std::shared_ptr<const DuplicateReport> shown = report.shared();
//   report->identical.clear(); // a report of its own: `shown` still holds every group

#include "index/tidy/DuplicateGroup.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ambrel {

// Sums over every group of a report, each group with its suggested keep.
struct DuplicateReportTotals {
    std::int64_t identicalBytes = 0; // freed by moving every identical copy but the kept one
    std::int64_t lookAlikeBytes = 0;
    std::int64_t extraCopies = 0; // the identical groups' files beyond the first of each
    // Both kinds' groups by id (their ids differ), to follow keep choices; unless two groups
    // share an id.
    std::unordered_map<std::string_view, const DuplicateGroup*> groupsById;
    bool idsUnique = true;
    // Every file of the identical groups by path, with its group.
    std::unordered_multimap<std::string_view, std::pair<const DuplicateGroup*, const FileRecord*>>
        identicalFilesByPath;
    // Every file of the look-alike groups.
    std::unordered_set<std::string_view> lookAlikePaths;
};

// How the groups of a report stand to those of an earlier report, each report's groups taken as
// one sequence, the identical ones first and then the look-alikes; a group matches the group of
// the same kind and id. Rows that show the earlier report move to the later one with it in time
// proportional to what changed.
struct DuplicateReportChange {
    static constexpr std::size_t gone = std::numeric_limits<std::size_t>::max();

    // Per group of the earlier report: the place of its match in this report, or `gone`.
    std::vector<std::size_t> places;
    // Per group of this report: whether its match in the earlier report is equal to it.
    std::vector<bool> unchanged;
};

class SharedDuplicateReport {
public:
    SharedDuplicateReport() = default;
    SharedDuplicateReport(std::nullopt_t) { }
    SharedDuplicateReport(DuplicateReport report);
    SharedDuplicateReport(std::optional<DuplicateReport> report);

    bool has_value() const { return held_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    void reset() { held_.reset(); }

    const DuplicateReport& operator*() const { return held_->report; }
    const DuplicateReport* operator->() const { return &held_->report; }
    // To be changed: from now on a report of its own. The reference serves that one change.
    DuplicateReport& operator*() { return editable(); }
    DuplicateReport* operator->() { return &editable(); }

    // The report as it is now, kept unchanged for as long as it is held; null without one.
    std::shared_ptr<const DuplicateReport> shared() const;
    // Worked out when first asked for; any thread. Only with a report.
    const DuplicateReportTotals& totals() const;

    // Works out how this report's groups stand to those of `earlier`, before this report is held
    // anywhere else (on the finder's worker). Nothing is noted when either report holds two
    // groups of one kind and id.
    void noteChangeFrom(const SharedDuplicateReport& earlier);
    // The change noted from exactly the report `earlier` (no other report with equal groups);
    // null when none was.
    const DuplicateReportChange* changeFrom(
        const std::shared_ptr<const DuplicateReport>& earlier) const;

    // The same report object, or equal groups.
    friend bool operator==(const SharedDuplicateReport& a, const SharedDuplicateReport& b);

private:
    struct Held {
        explicit Held(DuplicateReport held)
            : report(std::move(held))
        {
        }
        DuplicateReport report; // changed only before anyone else holds it
        mutable std::once_flag summed;
        mutable DuplicateReportTotals totals;
        // The report `change` was worked out from: compared, never read.
        std::weak_ptr<const DuplicateReport> changedFrom;
        std::optional<DuplicateReportChange> change;
    };

    static std::shared_ptr<Held> hold(DuplicateReport report);
    // Frees a report no longer held; on the interface thread it is left to a worker thread.
    static void discard(Held* held);
    DuplicateReport& editable();

    std::shared_ptr<Held> held_;
};

} // namespace ambrel
