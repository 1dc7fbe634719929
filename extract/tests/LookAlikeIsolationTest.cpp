#include "index/DuplicateFinder.h"
#include "index/tests/PhotoFixture.h"
#include "index/tests/TidyLibrary.h"

#include <QTest>

using namespace ambrel;
using namespace std::chrono_literals;

// The look-alike finder decodes photos only in the helper: a photo that crashes or hangs it
// costs that photo's print, and the run goes on with a fresh helper.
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
        const auto bytesOf = [](const std::vector<std::uint8_t>& data) {
            return std::string(data.begin(), data.end());
        };
        const auto photo = test::originalPhoto(5000);
        const auto edits = test::editsOf(photo);
        const auto dated
            = [](double date) { return [date](FileRecord& r) { r.createdAt = date; }; };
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
        QCOMPARE(
            printed, (std::vector<std::string> {a.path, b.path})); // the bad one stays unprinted
    }
};

QTEST_GUILESS_MAIN(LookAlikeIsolationTest)
#include "LookAlikeIsolationTest.moc"
