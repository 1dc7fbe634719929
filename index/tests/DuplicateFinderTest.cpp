/*
 * Tests DuplicateFinder's copy-name detection, the choice of which file to keep, group totals and
 * sorting, and building look-alike groups. The file() and group() helpers build minimal records
 * and groups. Each _data function supplies the rows that its paired slot fetches. lookAlikeKeep
 * puts a decoy candidate outside the cluster, to check that only the listed indices form the
 * group.
 */
#include "index/DuplicateFinder.h"

#include <QtTest>

using namespace ambrel;

class DuplicateFinderTest : public QObject {
    Q_OBJECT

private slots:
    void copyNames_data();
    void copyNames();
    void keepChoice_data();
    void keepChoice();
    void totalsAndOrder();
    void lookAlikeKeep_data();
    void lookAlikeKeep();
};

namespace {

// Defaults are 20000 bytes, modification time 1000 and no creation date.
FileRecord file(const std::string& path, std::int64_t size = 20000, double modifiedAt = 1000,
    std::optional<double> createdAt = std::nullopt)
{
    FileRecord record;
    record.path = path;
    record.name = path.substr(path.rfind('/') + 1);
    record.size = size;
    record.modifiedAt = modifiedAt;
    record.createdAt = createdAt;
    return record;
}

DuplicateGroup group(const std::string& id, std::vector<FileRecord> files)
{
    DuplicateGroup result;
    result.id = id;
    // The keep is read from the first file before the vector is moved, so `files` must not be
    // empty.
    result.suggestedKeep = files.front().path;
    result.files = std::move(files);
    return result;
}

} // namespace

void DuplicateFinderTest::copyNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("copy");
    QTest::newRow("copy") << "report copy.pdf" << true;
    // Matching ignores case, and a number may follow "copy" or "kopia".
    QTest::newRow("copy 2, upper case") << "Report Copy 2.PDF" << true;
    QTest::newRow("kopia") << "raport kopia.pdf" << true;
    QTest::newRow("kopia 3") << "raport kopia 3.pdf" << true;
    QTest::newRow("kopia first") << "Kopia raport.pdf" << true;
    QTest::newRow("number in brackets") << "report (1).pdf" << true;
    // A copy suffix is a single digit after '-', '_' or a space. report-12 and report2 do not
    // qualify.
    QTest::newRow("dash digit") << "report-2.pdf" << true;
    QTest::newRow("underscore digit") << "photo_3.jpg" << true;
    QTest::newRow("space digit") << "scan 4.png" << true;
    // Only ".gz" is stripped, so the stem ends in ".tar" rather than "copy".
    QTest::newRow("only the last extension goes") << "archive copy.tar.gz" << false;
    QTest::newRow("plain") << "report.pdf" << false;
    QTest::newRow("two digits after a dash") << "report-12.pdf" << false;
    QTest::newRow("copy inside") << "copy of report.pdf" << false;
    QTest::newRow("copyright") << "report copyright.pdf" << false;
    QTest::newRow("digit glued") << "report2.pdf" << false;
    QTest::newRow("kopia glued") << "kopiaraport.pdf" << false;
    QTest::newRow("no extension") << "notes copy" << true;
    // A leading dot does not start an extension, so the name ends in "-1".
    QTest::newRow("leading dot is no extension") << ".config-1" << true;
    QTest::newRow("bare copy") << "copy.pdf" << false;
    QTest::newRow("copy then text") << "report copy 2a.pdf" << false;
    QTest::newRow("empty brackets") << "report ().pdf" << false;
    QTest::newRow("brackets without space") << "report(1).pdf" << false;
    QTest::newRow("lone digit") << "1.pdf" << false;
}

void DuplicateFinderTest::copyNames()
{
    QFETCH(QString, name);
    QFETCH(bool, copy);
    QCOMPARE(DuplicateFinder::looksLikeCopy(name.toStdString()), copy);
}

void DuplicateFinderTest::keepChoice_data()
{
    // The members in order, the Downloads folder ("" for none), and the path to keep. Each row
    // sets the rules against one another in their order of preference.
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QList<double>>("created"); // -1: no creation date, modification 1000
    QTest::addColumn<QString>("downloads");
    QTest::addColumn<QString>("keep");
    const QString downloads = "/home/ann/Downloads";
    // Preference runs in this order: outside the Downloads folder, then not copy-named, then fewer
    // path components, then earlier creation date, then first in order.
    QTest::newRow("outside the Downloads folder beats everything")
        << QStringList {"/home/ann/Downloads/a.pdf", "/home/ann/x/y/z/a copy.pdf"}
        << QList<double> {1, 99} << downloads << "/home/ann/x/y/z/a copy.pdf";
    QTest::newRow("a trailing slash on the folder changes nothing")
        << QStringList {"/home/ann/Downloads/a.pdf", "/home/ann/x/a.pdf"} << QList<double> {1, 99}
        << downloads + "/"
        << "/home/ann/x/a.pdf";
    // "Downloads2" is not inside "Downloads", so the containment test respects component
    // boundaries.
    QTest::newRow("a sibling folder with a longer name is outside")
        << QStringList {"/home/ann/Downloads/a.pdf", "/home/ann/Downloads2/a copy.pdf"}
        << QList<double> {1, 1} << downloads << "/home/ann/Downloads2/a copy.pdf";
    QTest::newRow("no folder: no one is inside")
        << QStringList {"/home/ann/Downloads/a.pdf", "/home/ann/b/a.pdf"} << QList<double> {1, 1}
        << ""
        << "/home/ann/Downloads/a.pdf";
    QTest::newRow("not copy-named beats depth and date")
        << QStringList {"/a/report copy.pdf", "/a/b/c/report.pdf"} << QList<double> {1, 99}
        << downloads << "/a/b/c/report.pdf";
    QTest::newRow("fewer components beat the date")
        << QStringList {"/a/b/report.pdf", "/a/report.pdf"} << QList<double> {1, 99} << downloads
        << "/a/report.pdf";
    // Empty components are skipped, so the first path counts 3 components against 4 and wins
    // despite its later date of 99.
    QTest::newRow("empty components do not count")
        << QStringList {"//a//b/report.pdf", "/a/b/c/report.pdf"} << QList<double> {99, 1}
        << downloads << "//a//b/report.pdf";
    QTest::newRow("earlier creation date") << QStringList {"/a/x.pdf", "/b/x.pdf"}
                                           << QList<double> {50, 40} << downloads << "/b/x.pdf";
    // The first file has no creation date, so its modification time of 1000 is used, which is
    // earlier than 1001.
    QTest::newRow("modification date stands in for a missing creation date") << QStringList {
        "/a/x.pdf", "/b/x.pdf"} << QList<double> {-1, 1001} << downloads << "/a/x.pdf";
    QTest::newRow("a full tie keeps the first")
        << QStringList {"/a/x.pdf", "/b/x.pdf", "/c/x.pdf"} << QList<double> {5, 5, 5} << downloads
        << "/a/x.pdf";
}

void DuplicateFinderTest::keepChoice()
{
    QFETCH(QStringList, paths);
    QFETCH(QList<double>, created);
    QFETCH(QString, downloads);
    QFETCH(QString, keep);
    std::vector<FileRecord> files;
    for (qsizetype i = 0; i < paths.size(); ++i)
        files.push_back(file(paths[i].toStdString(), 20000, 1000,
            created[i] < 0 ? std::nullopt : std::optional(created[i])));
    // An empty cell means no Downloads folder at all.
    const auto folder = downloads.isEmpty() ? std::nullopt : std::optional(downloads.toStdString());
    QCOMPARE(QString::fromStdString(DuplicateFinder::chooseKeep(files, folder).path), keep);
}

void DuplicateFinderTest::totalsAndOrder()
{
    const std::int64_t s = 30000;
    const auto three = group("a", {file("/a1", s), file("/a2", s), file("/a3", s)});
    // With no argument or a member path, every file except one counts: 2s. A path outside the
    // group leaves all three reclaimable: 3s.
    QCOMPARE(three.reclaimableBytes(), 2 * s);
    QCOMPARE(three.reclaimableBytes("/a2"), 2 * s);
    QCOMPARE(three.reclaimableBytes("/elsewhere"), 3 * s);
    const auto two = group("b", {file("/b1", 2 * s), file("/b2", 2 * s)});
    // Extra copies are 2 + 1 = 3. Reclaimable bytes are 2s + 2s = 4s.
    QCOMPARE(extraCopyCount({three, two}), std::int64_t(3));
    QCOMPARE(totalReclaimableBytes({three, two}), 4 * s);
    QCOMPARE(extraCopyCount({}), std::int64_t(0));

    // Reclaimable s, 2s and 2s come out 2s, 2s, s; the equal ones in their produced order.
    const auto one = group("c", {file("/c1", s), file("/c2", s)});
    const auto twoAgain = group("d", {file("/d1", s), file("/d2", s), file("/d3", s)});
    std::vector<DuplicateGroup> groups {one, two, twoAgain};
    // The expected order is descending and stable. Groups "b" (2 × 2s, keep one) and "d" (3 × s,
    // keep one) tie at 2s and keep their input order. Group "c" at s comes last.
    DuplicateFinder::sortByReclaimableBytes(groups);
    QCOMPARE(groups[0].id, std::string("b"));
    QCOMPARE(groups[1].id, std::string("d"));
    QCOMPARE(groups[2].id, std::string("c"));
}

void DuplicateFinderTest::lookAlikeKeep_data()
{
    // Per member: width, height (0: none), size, modification date; the expected keep.
    QTest::addColumn<QList<QList<qint64>>>("members");
    QTest::addColumn<int>("keep");
    // The rows rank by pixel area first, then by file size, then by earlier modification. Missing
    // dimensions lose, and a full tie keeps the first member. In the "equal areas" row, 200×100
    // and 100×200 are both 20000 pixels.
    QTest::newRow("more pixels win whatever the sizes")
        << QList<QList<qint64>> {{100, 100, 90000, 5}, {200, 100, 10000, 9}} << 1;
    QTest::newRow("equal areas: larger file")
        << QList<QList<qint64>> {{200, 100, 10000, 5}, {100, 200, 20000, 9}} << 1;
    QTest::newRow("equal sizes: earlier modification")
        << QList<QList<qint64>> {{100, 100, 10000, 9}, {100, 100, 10000, 5}} << 1;
    QTest::newRow("no dimensions lose to any")
        << QList<QList<qint64>> {{0, 0, 90000, 1}, {1, 1, 10000, 9}} << 1;
    QTest::newRow("a full tie keeps the first")
        << QList<QList<qint64>> {{10, 10, 10000, 5}, {10, 10, 10000, 5}} << 0;
}

void DuplicateFinderTest::lookAlikeKeep()
{
    QFETCH(QList<QList<qint64>>, members);
    QFETCH(int, keep);
    std::vector<DuplicateFinder::LookAlikeCandidate> candidates;
    // The decoy at index 0 means cluster indices start at 1, so the group must use only the
    // indices it is given.
    candidates.push_back({file("/other.jpg"), std::nullopt, 0}); // not in the cluster
    std::vector<std::size_t> cluster;
    for (qsizetype i = 0; i < members.size(); ++i) {
        auto record = file("/p" + std::to_string(i) + ".jpg", members[i][2], double(members[i][3]));
        // A width of 0 leaves both dimensions unset.
        if (members[i][0] > 0) {
            record.pixelWidth = members[i][0];
            record.pixelHeight = members[i][1];
        }
        candidates.push_back({record, std::nullopt, 0});
        cluster.push_back(candidates.size() - 1);
    }
    const auto made = DuplicateFinder::makeLookAlikeGroup(cluster, candidates);
    const std::string keepPath = "/p" + std::to_string(keep) + ".jpg";
    QCOMPARE(made.kind, DuplicateGroup::Kind::lookAlike);
    QCOMPARE(made.suggestedKeep, keepPath);
    QCOMPARE(made.id, "look-alike:" + keepPath);
    QCOMPARE(made.files.size(), std::size_t(members.size()));
    // The kept file comes first, and the id is built from its path.
    QCOMPARE(made.files.front().path, keepPath);
    // The others follow in candidate order.
    for (std::size_t i = 1, next = 0; i < made.files.size(); ++i, ++next) {
        if (int(next) == keep)
            ++next;
        QCOMPARE(made.files[i].path, "/p" + std::to_string(next) + ".jpg");
    }
}

QTEST_GUILESS_MAIN(DuplicateFinderTest)
#include "DuplicateFinderTest.moc"
