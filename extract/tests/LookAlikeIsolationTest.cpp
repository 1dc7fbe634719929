#include "index/tidy/DuplicateFinder.h"
#include "index/tidy/tests/PhotoFixture.h"
#include "index/tidy/tests/TidyLibrary.h"

#include <QTest>
#include <cstdio>
#include <sstream>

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

// The stand-in helper, which notes in a log the files whose prints it is asked for.
class LoggingHelper {
public:
    ExtractClient::Options options(std::chrono::milliseconds timeLimit = 120s) const
    {
        ExtractClient::Options options;
        options.program = AMBREL_FAKE_HELPER;
        options.arguments = {"--print-log", log_};
        options.timeLimit = timeLimit;
        options.startLimit = 20s;
        return options;
    }
    // The files asked for since the last call, sorted.
    std::vector<std::string> takeAsked()
    {
        std::vector<std::string> asked;
        std::istringstream lines(test::readFile(log_));
        for (std::string line; std::getline(lines, line);)
            asked.push_back(line);
        std::sort(asked.begin(), asked.end());
        std::remove(log_.c_str());
        return asked;
    }

private:
    QTemporaryDir dir_;
    std::string log_ = dir_.filePath("asked").toStdString();
};

std::vector<std::string> storedPaths(IndexStore& store)
{
    return store.pool().read([](DatabaseConnection& db) {
        std::vector<std::string> paths;
        db.forEachRow("SELECT path FROM file WHERE featurePrint IS NOT NULL ORDER BY path", {},
            [&](const SqlRow& row) { paths.push_back(row.text("path")); });
        return paths;
    });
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
        const auto bad = library.add(badName.toStdString(), bytesOf(edits[0].jpeg), dated(200));
        const auto b = library.add("b.jpg", bytesOf(edits[1].jpeg), dated(100));

        LoggingHelper helper;
        for (int run = 0; run < 2; ++run) {
            const auto groups
                = DuplicateFinder::findLookAlikes(*library.store, {}, 1000, {}, helper.options(2s));
            QCOMPARE(groups.size(), std::size_t(1));
            std::vector<std::string> members;
            for (const FileRecord& member : groups[0].files)
                members.push_back(member.path);
            std::sort(members.begin(), members.end());
            QCOMPARE(members, (std::vector<std::string> {a.path, b.path}));
            // Neither a print nor the not-an-image mark is stored for the bad photo: the helper
            // failed on it without judging it, so every run asks again.
            QCOMPARE(storedPaths(*library.store), (std::vector<std::string> {a.path, b.path}));
            const auto asked = helper.takeAsked();
            if (run == 0)
                QCOMPARE(asked, (std::vector<std::string> {a.path, b.path, bad.path}));
            else
                QCOMPARE(asked, std::vector<std::string> {bad.path});
        }
    }

    // A file the helper read and found not to be an image is asked about once: the next run
    // starts no helper for it. Once it changes (the scan stores its new modification time,
    // which drops the mark) it is asked again and printed.
    void notAnImageIsAskedOnceUntilItChanges()
    {
        test::TidyLibrary library;
        const auto photo = test::originalPhoto(7000);
        const auto a = library.add("a.jpg", bytesOf(photo), dated(300));
        const auto b = library.add("b.jpg", test::contents(30000, 3), dated(200));

        LoggingHelper helper;
        QVERIFY(DuplicateFinder::findLookAlikes(*library.store, {}, 1000, {}, helper.options())
                    .empty());
        QCOMPARE(helper.takeAsked(), (std::vector<std::string> {a.path, b.path}));
        QCOMPARE(storedPaths(*library.store), (std::vector<std::string> {a.path, b.path}));

        QVERIFY(DuplicateFinder::findLookAlikes(*library.store, {}, 1000, {}, helper.options())
                    .empty());
        QCOMPARE(helper.takeAsked(), std::vector<std::string> {});

        QVERIFY(test::writeFile(b.path, bytesOf(test::editsOf(photo)[1].jpeg)));
        QVERIFY(test::setModified(b.path, b.modifiedAt + 60));
        library.index(b.path, dated(200));
        const auto groups
            = DuplicateFinder::findLookAlikes(*library.store, {}, 1000, {}, helper.options());
        QCOMPARE(helper.takeAsked(), std::vector<std::string> {b.path});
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
