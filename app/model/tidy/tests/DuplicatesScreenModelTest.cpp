#include "app/model/tidy/DuplicatesScreenModel.h"

#include "app/model/tests/ListModelCheck.h"
#include "app/model/tests/TidyModelFixture.h"

#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <tuple>

// Every allocation of the test's process is counted, so that a test can tell how much of a
// report the screen copies when the tidy state changes.
namespace {
std::atomic<long long> allocations = 0;
// The frees of the thread that reads it.
thread_local long long frees = 0;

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
    if (memory)
        ++frees;
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    if (memory)
        ++frees;
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    if (memory)
        ++frees;
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    if (memory)
        ++frees;
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    if (memory)
        ++frees;
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    if (memory)
        ++frees;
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

// The same groups as look-alike photos.
DuplicateReport asLookAlikes(DuplicateReport report)
{
    for (DuplicateGroup& group : report.identical)
        group.kind = DuplicateGroup::Kind::lookAlike;
    report.lookAlikes = std::move(report.identical);
    report.identical.clear();
    return report;
}

// Each copy of the group modified a day later.
void modify(DuplicateGroup& group)
{
    for (FileRecord& file : group.files)
        file.modifiedAt += 86400;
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
enum class Shown { landing, changedGroupsLanding, notedLanding, keepChoice, flag };

// How a report found again differs from the one shown.
enum class Found {
    groupChanged,
    groupsWentAndCame,
    groupsChangedPlaces,
    mostGroupsChangedPlaces,
    lookAlikesCame,
    identicalWent,
    keptGroupsChanged,
    everyGroupChanged,
};

// What the rows of a list tell its views, one line per signal, while it lives.
class SignalLog : public QObject {
public:
    explicit SignalLog(QAbstractItemModel& rows)
    {
        const auto range = [](const QString& what, int first, int last) {
            return what + ' ' + QString::number(first) + '-' + QString::number(last);
        };
        connect(&rows, &QAbstractItemModel::rowsInserted, this,
            [=, this](const QModelIndex&, int first, int last) {
                lines << range("insert", first, last);
            });
        connect(&rows, &QAbstractItemModel::rowsRemoved, this,
            [=, this](const QModelIndex&, int first, int last) {
                lines << range("remove", first, last);
            });
        connect(&rows, &QAbstractItemModel::rowsMoved, this,
            [=, this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                lines << range("move", first, last) + " to " + QString::number(to);
            });
        connect(&rows, &QAbstractItemModel::dataChanged, this,
            [=, this, &rows](
                const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                QStringList named;
                for (int role : roles)
                    named << QString::fromUtf8(rows.roleNames().value(role));
                lines << range("change", from.row(), to.row()) + ' ' + named.join(',');
            });
        connect(&rows, &QAbstractItemModel::layoutChanged, this, [this] { lines << "layout"; });
        connect(&rows, &QAbstractItemModel::modelReset, this, [this] { lines << "reset"; });
    }

    QStringList lines;
};

// Every row as a view reads it: id, section, kept path (in `home` as "~"), header and copies'
// details.
QStringList rowsText(const DuplicateGroupListModel& rows, const std::string& home)
{
    QStringList result;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QModelIndex at = rows.index(row);
        QStringList copies;
        for (const DuplicateCopy& copy :
            rows.data(at, DuplicateGroupListModel::CopiesRole).value<QList<DuplicateCopy>>())
            copies << copy.details;
        result << QStringList {rows.data(at, DuplicateGroupListModel::GroupIdRole).toString(),
            rows.data(at, DuplicateGroupListModel::SectionKindRole).toString(),
            rows.data(at, DuplicateGroupListModel::KeptPathRole).toString(),
            rows.data(at, DuplicateGroupListModel::DetailRole).toString(), copies.join(';')}
                      .join(" | ")
                      .replace(QString::fromStdString(home), "~");
    }
    return result;
}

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
    // that lands costs the screen a row per group, one whose groups changed moves the rows by
    // their keys without making them again, and one the finder's worker compared with the report
    // shown touches only the groups that changed. While the rows show that very report, a keep
    // choice or a flag walks none of its groups.
    void whatAChangeOfTheReportShownCosts_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<double>("perGroupBelow");
        QTest::newRow("a report landing") << int(Shown::landing) << 4.0;
        QTest::newRow("a report of changed groups landing")
            << int(Shown::changedGroupsLanding) << 5.0;
        // Two groups changed and one replaced, as the finder's worker noted: nothing per group.
        QTest::newRow("a report the finder noted landing") << int(Shown::notedLanding) << 0.5;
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
            DuplicateReport fewChanged = *found;
            modify(fewChanged.identical.front());
            modify(fewChanged.identical[fewChanged.identical.size() / 2]);
            fewChanged.identical[1] = reportOf(1, fixture.home + "/elsewhere").identical.front();
            fewChanged.identical[1].id = "a group of its own";
            SharedDuplicateReport noted = std::move(fewChanged);
            noted.totals();
            noted.noteChangeFrom(found);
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
            case Shown::notedLanding:
                model.changeTidy([&](TidyState& tidy) { tidy.duplicates = std::move(noted); });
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

    // A report found again lands with the finder's note of how its groups stand to those shown,
    // and the rows then move only where groups came, went, moved or changed. What the views are
    // told, and the rows they read after, are those of the same report landing without a note,
    // whose rows move by their keys.
    void aNotedReportMovesTheRowsAsOneMovedByKeys_data()
    {
        QTest::addColumn<int>("found");
        QTest::newRow("a group changed") << int(Found::groupChanged);
        QTest::newRow("groups went and came") << int(Found::groupsWentAndCame);
        QTest::newRow("groups changed places") << int(Found::groupsChangedPlaces);
        QTest::newRow("most groups changed places") << int(Found::mostGroupsChangedPlaces);
        QTest::newRow("look-alikes came") << int(Found::lookAlikesCame);
        QTest::newRow("the identical groups went") << int(Found::identicalWent);
        QTest::newRow("groups with a kept copy chosen changed") << int(Found::keptGroupsChanged);
        QTest::newRow("every group changed") << int(Found::everyGroupChanged);
    }

    void aNotedReportMovesTheRowsAsOneMovedByKeys()
    {
        QFETCH(int, found);
        const auto land = [&](bool noted, bool watched) {
            TidyModelFixture fixture;
            AppModel& model = fixture.makeModel();
            fixture.finishScan();
            DuplicateReport shownGroups = reportOf(100, fixture.home);
            shownGroups.lookAlikes = asLookAlikes(reportOf(3, fixture.home + "/photos")).lookAlikes;
            for (DuplicateGroup& group : shownGroups.lookAlikes)
                group.id = "photo " + group.id;
            DuplicateReport next = shownGroups;
            std::vector<DuplicateGroup>& groups = next.identical;
            std::map<std::string, std::string> keep;
            switch (Found(found)) {
            case Found::groupChanged:
                modify(groups[2]);
                break;
            case Found::groupsWentAndCame: {
                DuplicateReport other = reportOf(3, fixture.home + "/other");
                for (std::size_t i = 0; i < 3; ++i)
                    other.identical[i].id = "new " + std::to_string(i);
                groups.erase(groups.begin() + 3);
                groups.erase(groups.begin() + 1);
                groups.insert(groups.begin(), other.identical[0]);
                groups.insert(groups.begin() + 4, other.identical[1]);
                groups.push_back(other.identical[2]);
                next.lookAlikes.erase(next.lookAlikes.begin());
                break;
            }
            case Found::groupsChangedPlaces:
                std::swap(groups[0], groups[4]);
                std::rotate(groups.begin() + 10, groups.begin() + 11, groups.end());
                std::swap(next.lookAlikes[0], next.lookAlikes[2]);
                break;
            case Found::mostGroupsChangedPlaces:
                std::reverse(groups.begin(), groups.end());
                modify(groups[7]);
                break;
            case Found::lookAlikesCame:
                shownGroups.lookAlikes.clear();
                break;
            case Found::identicalWent:
                groups.clear();
                break;
            case Found::keptGroupsChanged:
                // The first keeps its chosen copy; the second loses it, and its choice goes.
                keep[groups[0].id] = groups[0].files[1].path;
                keep[groups[1].id] = groups[1].files[2].path;
                modify(groups[0]);
                groups[1].files.pop_back();
                break;
            case Found::everyGroupChanged:
                for (DuplicateGroup& group : groups)
                    modify(group);
                break;
            }
            model.changeTidy([&](TidyState& tidy) {
                tidy.duplicates = std::move(shownGroups);
                tidy.keep = keep;
                tidy.duplicatesAreStale = false;
            });
            DuplicatesScreenModel screen;
            screen.setModel(&model);
            DuplicateGroupListModel& rows = *screen.groups();
            if (watched)
                checkRows(rows, screen);
            const SignalLog log(rows);
            // What the finder's worker works out before the report lands.
            SharedDuplicateReport landing = std::move(next);
            landing.totals();
            if (noted)
                landing.noteChangeFrom(model.tidy().duplicates);
            const long long before = allocations.load();
            model.changeTidy([&](TidyState& tidy) {
                tidy.duplicates = std::move(landing);
                tidy.pruneKeep();
            });
            const long long made = allocations.load() - before;
            return std::tuple(made, log.lines, rowsText(rows, fixture.home));
        };
        const auto [notedMade, notedSignals, notedRows] = land(true, true);
        const auto [keyedMade, keyedSignals, keyedRows] = land(false, true);
        QCOMPARE(notedSignals, keyedSignals);
        QCOMPARE(notedRows, keyedRows);
        // Moved by their keys, the rows cost a key and more per group of the 103; moved as
        // noted, a few lists and the rows of groups that came.
        const long long made = std::get<0>(land(true, false));
        QVERIFY2(made < 100, qPrintable(QString::number(made)));
    }

    // The bar follows the search as it starts and ends with the rest of the tidy state, not
    // only as its counts change: from the start it moves without a value until a count comes.
    void theBarFollowsTheSearchFromItsStart()
    {
        TidyModelFixture fixture;
        AppModel& model = fixture.makeModel();
        fixture.finishScan();
        DuplicatesScreenModel screen;
        screen.setModel(&model);
        QSignalSpy progressed(&screen, &DuplicatesScreenModel::progressChanged);
        QVERIFY(!screen.progressBusy());
        model.changeTidy([](TidyState& tidy) {
            tidy.duplicateProgress = TidyState::Progress {0, 0};
        });
        QCOMPARE(progressed.size(), 1);
        QVERIFY(screen.progressBusy());
        model.setDuplicateProgress({5, 10});
        QCOMPARE(progressed.size(), 2);
        QVERIFY(!screen.progressBusy());
        QCOMPARE(screen.progressValue(), 5.0);
        QCOMPARE(screen.progressTotal(), 10.0);
        // Another change of the tidy state leaves the bar alone.
        markCleanupStale(model);
        QCOMPARE(progressed.size(), 2);
        model.changeTidy([](TidyState& tidy) { tidy.duplicateProgress.reset(); });
        QCOMPARE(progressed.size(), 3);
        QVERIFY(!screen.progressBusy());
    }

    // A report that replaces the one shown is freed on a worker thread, not on the interface
    // thread, which let go of it: its hundreds of thousands of strings took tens of
    // milliseconds there.
    void aReplacedReportIsFreedOffTheInterfaceThread()
    {
        const auto freesFor = [&](int groups) {
            TidyModelFixture fixture;
            AppModel& model = fixture.makeModel();
            fixture.finishScan();
            model.changeTidy([&](TidyState& tidy) {
                tidy.duplicates = reportOf(groups, fixture.home);
                tidy.duplicatesAreStale = false;
            });
            DuplicatesScreenModel screen;
            screen.setModel(&model);
            DuplicateReport changed = *model.tidy().duplicates;
            modify(changed.identical.front());
            SharedDuplicateReport found = std::move(changed);
            found.totals();
            found.noteChangeFrom(model.tidy().duplicates);
            const long long before = frees;
            model.changeTidy([&](TidyState& tidy) { tidy.duplicates = std::move(found); });
            const long long made = frees - before;
            QThreadPool::globalInstance()->waitForDone();
            return screen.groups()->rowCount() == groups ? made : -1LL;
        };
        const double perGroup = allocationsPerGroup(freesFor);
        QVERIFY(perGroup >= 0);
        QVERIFY2(perGroup < 0.5, qPrintable(QString::number(perGroup)));
    }
};

QTEST_GUILESS_MAIN(DuplicatesScreenModelTest)
#include "DuplicatesScreenModelTest.moc"
