#include "index/tidy/DuplicateFinder.h"
#include "index/tidy/tests/PhotoFixture.h"
#include "index/tidy/tests/TidyLibrary.h"

#include <QTest>

using namespace ambrel;
using namespace std::chrono_literals;

namespace {

std::string bytesOf(const std::vector<std::uint8_t>& data)
{
    return std::string(data.begin(), data.end());
}

std::function<void(FileRecord&)> dated(double createdAt)
{
    return [createdAt](FileRecord& r) { r.createdAt = createdAt; };
}

} // namespace

// The look-alike finder decodes photos only in the helper: a photo that crashes or hangs it
// costs that photo's print, and the run goes on with a fresh helper; without a helper the run
// still ends, with no prints.
class LookAlikeIsolationTest : public QObject {
    Q_OBJECT

private slots:
    void badPhotoCostsOnlyItsOwnPrint_data()
    {
        QTest::addColumn<QString>("badName");
        QTest::newRow("the helper crashes") << "crash.jpg";
        QTest::newRow("the helper hangs") << "hang.jpg";
    }

    void badPhotoCostsOnlyItsOwnPrint()
    {
        QFETCH(QString, badName);
        test::TidyLibrary library;
        const auto photo = test::originalPhoto(5000);
        const auto edits = test::editsOf(photo);
        // The bad photo is an edit too, taken between the others: printed, it would join them.
        const auto a = library.add("a.jpg", bytesOf(photo), dated(300));
        library.add(badName.toStdString(), bytesOf(edits[0].jpeg), dated(200));
        const auto b = library.add("b.jpg", bytesOf(edits[1].jpeg), dated(100));

        ExtractClient::Options options;
        options.program = AMBREL_FAKE_HELPER;
        options.timeLimit = 2s;
        options.startLimit = 20s;
        const auto groups = DuplicateFinder::findLookAlikes(*library.store, {}, 1000, {}, options);
        QCOMPARE(groups.size(), std::size_t(1));
        std::vector<std::string> members;
        for (const FileRecord& member : groups[0].files)
            members.push_back(member.path);
        std::sort(members.begin(), members.end());
        QCOMPARE(members, (std::vector<std::string> {a.path, b.path}));

        const auto printed = library.store->pool().read([](DatabaseConnection& db) {
            std::vector<std::string> paths;
            db.forEachRow("SELECT path FROM file WHERE featurePrint IS NOT NULL ORDER BY path", {},
                [&](const SqlRow& row) { paths.push_back(row.text("path")); });
            return paths;
        });
        // The bad photo stays unprinted.
        QCOMPARE(printed, (std::vector<std::string> {a.path, b.path}));
    }

    // No failed attempt is remembered: a photo the helper could not print is asked for again
    // by the next run, which prints it once it can be read (here the bytes became a photo while
    // the index still describes the file as it was: same size, same modification time).
    void photoWithoutAPrintIsAskedAgain()
    {
        test::TidyLibrary library;
        const auto photo = test::originalPhoto(7000);
        std::string edit = bytesOf(test::editsOf(photo)[1].jpeg);
        const auto a = library.add("a.jpg", bytesOf(photo), dated(300));
        const auto b = library.add("b.jpg", test::contents(edit.size() + 100, 3), dated(200));

        ExtractClient::Options options;
        options.program = AMBREL_FAKE_HELPER;
        options.startLimit = 20s;
        QVERIFY(DuplicateFinder::findLookAlikes(*library.store, {}, 1000, {}, options).empty());

        edit.resize(b.size, '\0'); // a decoder stops at the end of the image
        test::rewriteKeepingTime(b.path, edit, b.modifiedAt);
        const auto groups = DuplicateFinder::findLookAlikes(*library.store, {}, 1000, {}, options);
        QCOMPARE(groups.size(), std::size_t(1));
        QCOMPARE(groups[0].files.size(), std::size_t(2));
        QCOMPARE(groups[0].files[0].path, a.path);
        QCOMPARE(groups[0].files[1].path, b.path);
    }

    // Without a helper no photo gets a print, and the groups by name still stand.
    void missingHelperLeavesOnlyNameGroups()
    {
        test::TidyLibrary library;
        const auto photo = test::originalPhoto(6000);
        library.add("a.jpg", bytesOf(photo), dated(300));
        library.add("b.jpg", bytesOf(test::editsOf(photo)[1].jpeg), dated(200));
        const auto heic = library.add("IMG_1.HEIC", test::contents(20000, 1), dated(100));
        const auto jpg = library.add("IMG_1.jpg", test::contents(20000, 2), dated(50));

        ExtractClient::Options options;
        options.program = "/nonexistent/ambrel-extract";
        const auto groups = DuplicateFinder::findLookAlikes(*library.store, {}, 1000, {}, options);
        QCOMPARE(groups.size(), std::size_t(1));
        QCOMPARE(groups[0].files.size(), std::size_t(2));
        QCOMPARE(groups[0].files[0].path, heic.path);
        QCOMPARE(groups[0].files[1].path, jpg.path);
        const auto printed = library.store->pool().read([](DatabaseConnection& db) {
            return db.fetchValue("SELECT COUNT(*) FROM file WHERE featurePrint IS NOT NULL")
                ->toInteger();
        });
        QCOMPARE(printed, std::optional<std::int64_t>(0));
    }
};

QTEST_GUILESS_MAIN(LookAlikeIsolationTest)
#include "LookAlikeIsolationTest.moc"
