#include "app/model/tidy/DuplicatesScreenModel.h"

#include "app/model/tests/TidyModelFixture.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation of the test's process is counted, so that a test can tell how much of a
// report the screen copies when the tidy state changes.
namespace {
std::atomic<long long> allocations = 0;

void* allocate(std::size_t size)
{
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

using namespace ambrel;
using namespace ambrel::test;

namespace {

// `groups` identical groups of three copies with long paths, as a large library's report holds.
DuplicateReport reportOf(int groups, const std::string& home)
{
    DuplicateReport report;
    for (int g = 0; g < groups; ++g) {
        DuplicateGroup group;
        group.id = QByteArray::number(g).toHex().leftJustified(64, '0').toStdString();
        for (const char* folder : {"/Documents/Projects/", "/Downloads/Saved/", "/Pictures/Old/"}) {
            FileRecord file;
            file.name = "a file of group " + std::to_string(g) + ".txt";
            file.path = home + folder + file.name;
            file.fileExtension = "txt";
            file.contentType = "public.plain-text";
            file.size = 10'000 + g;
            group.files.push_back(file);
        }
        group.suggestedKeep = group.files.front().path;
        report.identical.push_back(std::move(group));
    }
    return report;
}

// How much more `allocationsFor(groups)` counts per group from 200 groups to 2,000; -1 when it
// answered -1 (what the change showed was wrong).
template<typename Count> double allocationsPerGroup(Count allocationsFor)
{
    const long long few = allocationsFor(200);
    const long long many = allocationsFor(2000);
    if (few < 0 || many < 0)
        return -1;
    return double(many - few) / 1800.0;
}

// A click on the second copy of the first group.
void keepSecondCopyOfFirstRow(DuplicatesScreenModel& screen)
{
    DuplicateGroupListModel& rows = *screen.groups();
    screen.keep(rows.data(rows.index(0), DuplicateGroupListModel::GroupIdRole).toString(), 1);
}

void markCleanupStale(AppModel& model)
{
    model.changeTidy([](TidyState& tidy) { tidy.cleanupIsStale = true; });
}

enum class Change { keepChoice, flag, sameReportAgain };

// What happens to the report the rows show.
enum class Shown { landing, changedGroupsLanding, keepChoice, flag };

} // namespace

// The duplicates screen over a model whose report holds many groups.
class DuplicatesScreenModelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A keep choice, a flag of the tidy state or the same report found again changes no group:
    // the screen then follows the kept paths, and copies no group nor lists the copies a section
    // would move. What it allocates grows by a few strings per group, not by the groups' files.
    void aChangeThatLeavesTheGroupsCopiesNone_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("keep choice") << int(Change::keepChoice);
        QTest::newRow("a flag") << int(Change::flag);
        QTest::newRow("the same report again") << int(Change::sameReportAgain);
    }

    void aChangeThatLeavesTheGroupsCopiesNone()
    {
        QFETCH(int, change);
        const auto allocationsFor = [&](int groups) {
            TidyModelFixture fixture;
            AppModel& model = fixture.makeModel();
            fixture.finishScan();
            const DuplicateReport report = reportOf(groups, fixture.home);
            model.changeTidy([&](TidyState& tidy) {
                tidy.duplicates = report;
                tidy.duplicatesAreStale = false;
            });
            DuplicatesScreenModel screen;
            screen.setModel(&model);
            DuplicateGroupListModel& rows = *screen.groups();
            if (rows.rowCount() != groups)
                return -1LL;
            std::optional<DuplicateReport> again = report;
            const long long before = allocations.load();
            switch (Change(change)) {
            case Change::keepChoice:
                keepSecondCopyOfFirstRow(screen);
                break;
            case Change::flag:
                markCleanupStale(model);
                break;
            case Change::sameReportAgain:
                model.changeTidy([&](TidyState& tidy) { tidy.duplicates = std::move(again); });
                break;
            }
            const long long made = allocations.load() - before;
            // What the change shows: the first group keeps its second copy after the choice.
            const std::string kept = report.identical.front()
                                         .files.at(Change(change) == Change::keepChoice ? 1 : 0)
                                         .path;
            if (rows.rowCount() != groups
                || rows.data(rows.index(0), DuplicateGroupListModel::KeptPathRole).toString()
                    != QString::fromStdString(kept))
                return -1LL;
            return made;
        };
        // A copy of a group alone allocates more than ten times: its list, and per file a path, a
        // name and a type.
        const double perGroup = allocationsPerGroup(allocationsFor);
        QVERIFY(perGroup >= 0);
        QVERIFY2(perGroup < 8, qPrintable(QString::number(perGroup)));
    }

    // The rows show the groups of the report in the tidy state, not copies of them: a report
    // that lands costs the screen a kept path and a key per group, and one whose groups changed
    // moves the rows by their keys without making them again. While the rows show that very
    // report, a keep choice or a flag walks none of its groups.
    void whatAChangeOfTheReportShownCosts_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<double>("perGroupBelow");
        QTest::newRow("a report landing") << int(Shown::landing) << 4.0;
        QTest::newRow("a report of changed groups landing")
            << int(Shown::changedGroupsLanding) << 5.0;
        QTest::newRow("keep choice") << int(Shown::keepChoice) << 0.5;
        QTest::newRow("a flag") << int(Shown::flag) << 0.5;
    }

    void whatAChangeOfTheReportShownCosts()
    {
        QFETCH(int, change);
        QFETCH(double, perGroupBelow);
        const auto allocationsFor = [&](int groups) {
            TidyModelFixture fixture;
            AppModel& model = fixture.makeModel();
            fixture.finishScan();
            const SharedDuplicateReport found = reportOf(groups, fixture.home);
            // What the finder's worker works out before the report lands.
            found.totals();
            SharedDuplicateReport report = found;
            const std::string lastId = found->identical.back().id;
            // The same groups, each copy modified a day later.
            DuplicateReport changedGroups = *found;
            for (DuplicateGroup& group : changedGroups.identical) {
                for (FileRecord& file : group.files)
                    file.modifiedAt += 86400;
            }
            SharedDuplicateReport changed = std::move(changedGroups);
            changed.totals();
            const auto land = [&] {
                model.changeTidy([&](TidyState& tidy) {
                    tidy.duplicates = std::move(report);
                    tidy.duplicatesAreStale = false;
                });
            };
            DuplicatesScreenModel screen;
            screen.setModel(&model);
            if (Shown(change) != Shown::landing)
                land();
            DuplicateGroupListModel& rows = *screen.groups();
            const long long before = allocations.load();
            switch (Shown(change)) {
            case Shown::landing:
                land();
                break;
            case Shown::changedGroupsLanding:
                model.changeTidy([&](TidyState& tidy) { tidy.duplicates = std::move(changed); });
                break;
            case Shown::keepChoice:
                keepSecondCopyOfFirstRow(screen);
                break;
            case Shown::flag:
                markCleanupStale(model);
                break;
            }
            const long long made = allocations.load() - before;
            if (rows.rowCount() != groups || rows.report() != model.tidy().duplicates.shared()
                || rows.data(rows.index(groups - 1), DuplicateGroupListModel::GroupIdRole)
                    != QString::fromStdString(lastId)
                || rows.data(rows.index(0), DuplicateGroupListModel::KeptPathRole)
                        .toString()
                        .contains("/Downloads/")
                    != (Shown(change) == Shown::keepChoice))
                return -1LL;
            return made;
        };
        const double perGroup = allocationsPerGroup(allocationsFor);
        QVERIFY(perGroup >= 0);
        QVERIFY2(perGroup < perGroupBelow, qPrintable(QString::number(perGroup)));
    }
};

QTEST_GUILESS_MAIN(DuplicatesScreenModelTest)
#include "DuplicatesScreenModelTest.moc"
