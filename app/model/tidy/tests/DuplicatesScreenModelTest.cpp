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

enum class Change { keepChoice, flag, sameReportAgain };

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
                screen.keep(
                    rows.data(rows.index(0), DuplicateGroupListModel::GroupIdRole).toString(), 1);
                break;
            case Change::flag:
                model.changeTidy([](TidyState& tidy) { tidy.cleanupIsStale = true; });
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
        const long long few = allocationsFor(200);
        const long long many = allocationsFor(2000);
        QVERIFY(few >= 0);
        QVERIFY(many >= 0);
        // A copy of a group alone allocates more than ten times: its list, and per file a path, a
        // name and a type.
        const double perGroup = double(many - few) / 1800.0;
        QVERIFY2(perGroup < 8, qPrintable(QString::number(perGroup)));
    }
};

QTEST_GUILESS_MAIN(DuplicatesScreenModelTest)
#include "DuplicatesScreenModelTest.moc"
