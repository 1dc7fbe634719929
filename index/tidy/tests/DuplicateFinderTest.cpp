#include "index/tidy/DuplicateFinder.h"
#include "index/tidy/tests/PhotoFixture.h"
#include "index/tidy/tests/TidyLibrary.h"

#include <QDirIterator>
#include <QProcess>
#include <QtTest>
#include <atomic>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

using namespace ambrel;
using test::rewriteKeepingTime;
using test::statusChangedAt;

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

    void identicalGroupsAcrossSizeCollisions();
    void storedDigestsAreReusedAndInvalidated();
    void storedDigestsNeedTheirStatusChangeTime_data();
    void storedDigestsNeedTheirStatusChangeTime();
    void manyFilesOfOneSize();
    void batchesGiveTheGroupsOfOneRun_data();
    void batchesGiveTheGroupsOfOneRun();
    void groupsInSizeOrderWhateverTheRowOrder();
    void progressGoesOnWhileALargeGroupIsRead();
    void manyCandidatesReadInParts();
    void readersKeepTheirCache();
    void runsAtOnceEachGiveTheirGroups();
    void rowsRewrittenDuringARun_data();
    void rowsRewrittenDuringARun();
    void filesChangedDuringARun_data();
    void filesChangedDuringARun();
    void sameFileThroughTwoPaths();
    void sameFileThroughABindMount();
    void vanishedAndUnreadableFilesJoinNoGroup();
    void unreadableByDroppedPrivileges_data();
    void unreadableByDroppedPrivileges();
    void candidateStatementReadsSizesFromItsIndex();
    void lookAlikeStatementReadsOnlyTheCandidatesRows();
    void cancellationKeepsWhatWasDone();
    void runReadsOnOneReaderAtATime();
    void groupsFreeingAsMuchKeepTheirOrder();
    void membersRecordsAsTheIndexHoldsThem();
    void lookAlikePhotos();
    void lookAlikeNamesWindowsAndExclusions();
    void storedPrintsAreReused();
    void lookAlikeComparisonWindow_data();
    void lookAlikeComparisonWindow();
    void lookAlikeCancellation();
    void lookAlikeHelperStartsOnlyForPrints_data();
    void lookAlikeHelperStartsOnlyForPrints();

    void bothFindersTogether();
    void bothFindersStopped_data();
    void bothFindersStopped();
    void bothFindersPrintNoIdenticalPhoto();
    void bothFindersFailing_data();
    void bothFindersFailing();
};

namespace {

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
    QTest::newRow("copy 2, upper case") << "Report Copy 2.PDF" << true;
    QTest::newRow("kopia") << "raport kopia.pdf" << true;
    QTest::newRow("kopia 3") << "raport kopia 3.pdf" << true;
    QTest::newRow("kopia first") << "Kopia raport.pdf" << true;
    QTest::newRow("number in brackets") << "report (1).pdf" << true;
    QTest::newRow("dash digit") << "report-2.pdf" << true;
    QTest::newRow("underscore digit") << "photo_3.jpg" << true;
    QTest::newRow("space digit") << "scan 4.png" << true;
    QTest::newRow("only the last extension goes") << "archive copy.tar.gz" << false;
    QTest::newRow("plain") << "report.pdf" << false;
    QTest::newRow("two digits after a dash") << "report-12.pdf" << false;
    QTest::newRow("copy inside") << "copy of report.pdf" << false;
    QTest::newRow("copyright") << "report copyright.pdf" << false;
    QTest::newRow("digit glued") << "report2.pdf" << false;
    QTest::newRow("kopia glued") << "kopiaraport.pdf" << false;
    QTest::newRow("no extension") << "notes copy" << true;
    QTest::newRow("leading dot is no extension") << ".config-1" << true;
    QTest::newRow("bare copy") << "copy.pdf" << false;
    QTest::newRow("copy then text") << "report copy 2a.pdf" << false;
    QTest::newRow("empty brackets") << "report ().pdf" << false;
    QTest::newRow("brackets without space") << "report(1).pdf" << false;
    QTest::newRow("lone digit") << "1.pdf" << false;
    // A digit is a decimal digit of any script.
    QTest::newRow("Arabic-Indic digit") << "photo_\u0663.jpg" << true;
    QTest::newRow("full-width copy number") << "report copy \uff12.pdf" << true;
    QTest::newRow("full-width number in brackets") << "report (\uff11\uff12).pdf" << true;
    QTest::newRow("a fraction is no digit") << "report-\u00bd.pdf" << false;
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
    QTest::newRow("outside the Downloads folder beats everything")
        << QStringList {"/home/ann/Downloads/a.pdf", "/home/ann/x/y/z/a copy.pdf"}
        << QList<double> {1, 99} << downloads << "/home/ann/x/y/z/a copy.pdf";
    QTest::newRow("a trailing slash on the folder changes nothing")
        << QStringList {"/home/ann/Downloads/a.pdf", "/home/ann/x/a.pdf"} << QList<double> {1, 99}
        << downloads + "/"
        << "/home/ann/x/a.pdf";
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
    QTest::newRow("empty components do not count")
        << QStringList {"//a//b/report.pdf", "/a/b/c/report.pdf"} << QList<double> {99, 1}
        << downloads << "//a//b/report.pdf";
    QTest::newRow("earlier creation date") << QStringList {"/a/x.pdf", "/b/x.pdf"}
                                           << QList<double> {50, 40} << downloads << "/b/x.pdf";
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
    const auto folder = downloads.isEmpty() ? std::nullopt : std::optional(downloads.toStdString());
    QCOMPARE(QString::fromStdString(DuplicateFinder::chooseKeep(files, folder).path), keep);
}

void DuplicateFinderTest::totalsAndOrder()
{
    const std::int64_t s = 30000;
    const auto three = group("a", {file("/a1", s), file("/a2", s), file("/a3", s)});
    QCOMPARE(three.reclaimableBytes(), 2 * s);
    QCOMPARE(three.reclaimableBytes("/a2"), 2 * s);
    QCOMPARE(three.reclaimableBytes("/elsewhere"), 3 * s);
    const auto two = group("b", {file("/b1", 2 * s), file("/b2", 2 * s)});
    QCOMPARE(extraCopyCount({three, two}), std::int64_t(3));
    QCOMPARE(totalReclaimableBytes({three, two}), 4 * s);
    QCOMPARE(extraCopyCount({}), std::int64_t(0));

    // Reclaimable s, 2s and 2s come out 2s, 2s, s; the equal ones in their produced order.
    const auto one = group("c", {file("/c1", s), file("/c2", s)});
    const auto twoAgain = group("d", {file("/d1", s), file("/d2", s), file("/d3", s)});
    std::vector<DuplicateGroup> groups {one, two, twoAgain};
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
    candidates.push_back({file("/other.jpg"), std::nullopt, 0}); // not in the cluster
    std::vector<std::size_t> cluster;
    for (qsizetype i = 0; i < members.size(); ++i) {
        auto record = file("/p" + std::to_string(i) + ".jpg", members[i][2], double(members[i][3]));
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
    QCOMPARE(made.files.front().path, keepPath);
    // The others follow in candidate order.
    for (std::size_t i = 1, next = 0; i < made.files.size(); ++i, ++next) {
        if (int(next) == keep)
            ++next;
        QCOMPARE(made.files[i].path, "/p" + std::to_string(next) + ".jpg");
    }
}

namespace {

using test::contents;

std::vector<std::vector<std::string>> memberPaths(
    const std::vector<DuplicateGroup>& groups, const std::string& home)
{
    std::vector<std::vector<std::string>> result;
    for (const DuplicateGroup& group : groups) {
        std::vector<std::string> paths;
        for (const FileRecord& member : group.files)
            paths.push_back(member.path.substr(home.size() + 1));
        result.push_back(paths);
    }
    return result;
}

using Paths = std::vector<std::vector<std::string>>;

std::string joined(const Paths& groups)
{
    std::string text;
    for (const auto& group : groups) {
        text += "[";
        for (const auto& path : group)
            text += path + ";";
        text += "]";
    }
    return text;
}

#define COMPARE_GROUPS(groups, library, ...)                                                       \
    QCOMPARE(QString::fromStdString(joined(memberPaths(groups, (library).home))),                  \
        QString::fromStdString(joined(Paths __VA_ARGS__)))

// The calls of a run's progress, checked as they come: one at a time, each count above the last
// and at most the total, which every call gives alike.
class ProgressLog {
public:
    DuplicateFinder::Progress callback()
    {
        return [this](std::int64_t done, std::int64_t total) {
            if (inside_.exchange(true))
                wellFormed_ = false;
            if (done > total
                || (!calls_.empty()
                    && (done <= calls_.back().first || total != calls_.back().second)))
                wellFormed_ = false;
            calls_.emplace_back(done, total);
            inside_ = false;
        };
    }
    bool wellFormed() const { return wellFormed_; }
    const std::vector<std::pair<std::int64_t, std::int64_t>>& calls() const { return calls_; }
    std::pair<std::int64_t, std::int64_t> last() const
    {
        return calls_.empty() ? std::pair<std::int64_t, std::int64_t> {-1, -1} : calls_.back();
    }

private:
    std::atomic<bool> inside_ = false;
    bool wellFormed_ = true;
    std::vector<std::pair<std::int64_t, std::int64_t>> calls_;
};

void setStoredDigest(test::TidyLibrary& library, const std::string& path, const std::string& digest,
    const std::optional<double>& statusChangedAt)
{
    library.store->pool().write([&](DatabaseConnection& db) {
        db.execute("UPDATE file SET contentHash = ?, contentHashStatusChangedAt = ? WHERE path = ?",
            {digest, statusChangedAt, path});
    });
}

} // namespace

void DuplicateFinderTest::identicalGroupsAcrossSizeCollisions()
{
    test::TidyLibrary library;
    const std::string window(FileHasher::quickWindow, 'x');
    // Exactly the minimum size: a group; the Downloads copy is the extra one.
    library.add("Downloads/small.bin", contents(10000, 1));
    library.add("Documents/small.bin", contents(10000, 1));
    // One byte under: never candidates.
    library.add("a/tiny.bin", contents(9999, 2));
    library.add("b/tiny.bin", contents(9999, 2));
    // Same size, same both ends, different middles: one quick key, two digests, no group.
    library.add("mid/one.bin", window + contents(50000, 3) + window);
    library.add("mid/two.bin", window + contents(50000, 4) + window);
    // Same size, different after the first window only, under twice the window: one quick key.
    library.add("head/one.bin", window + contents(1000, 5));
    library.add("head/two.bin", window + contents(1000, 6));
    // Three of one size, two of them equal, and a copy-named twin.
    library.add("big/report copy.pdf", contents(300000, 7));
    library.add("big/report.pdf", contents(300000, 7));
    library.add("big/other.pdf", contents(300000, 8));
    // Sizes shared by chance, every quick key different: read no further than the quick windows,
    // so no digest comes of them, unless one window held the whole file.
    library.add("lone/small-one.bin", contents(30000, 10));
    library.add("lone/small-two.bin", contents(30000, 11));
    library.add("lone/large-one.bin", contents(150000, 12));
    library.add("lone/large-two.bin", contents(150000, 13));
    // The same bytes where the pre-key looks, different further into the first window: one
    // pre-key, two quick keys, and so no digest either.
    const std::string head(FileHasher::preKeyWindow, 'h');
    const std::string tail(FileHasher::preKeyWindow, 't');
    library.add("prefix/one.bin", head + contents(150000, 14) + tail);
    library.add("prefix/two.bin", head + contents(150000, 15) + tail);
    // An app and a cloud-only file never meet their twins.
    library.add(
        "apps/tool.bin", contents(20000, 9), [](auto& r) { r.category = FileCategory::apps; });
    library.add("cloud/tool.bin", contents(20000, 9), [](auto& r) { r.isCloudOnly = true; });
    library.add("local/tool.bin", contents(20000, 9));

    ProgressLog progress;
    const auto groups = DuplicateFinder::findIdentical(
        *library.store, library.home + "/Downloads", progress.callback());
    COMPARE_GROUPS(groups, library,
        {{"big/report.pdf", "big/report copy.pdf"},
            {"Documents/small.bin", "Downloads/small.bin"}});
    QCOMPARE(groups[0].id, library.storedDigest(library.home + "/big/report.pdf").value());
    QCOMPARE(groups[0].kind, DuplicateGroup::Kind::identical);
    QCOMPARE(groups[0].suggestedKeep, groups[0].files[0].path);

    // Progress counts the bytes of the candidates of sizes two or more share, whether read or
    // not, and ends at their sum.
    const std::int64_t window64 = std::int64_t(FileHasher::quickWindow);
    const std::int64_t compared = 2 * 10000 + 2 * (2 * window64 + 50000) + 2 * (window64 + 1000)
        + 3 * 300000 + 2 * 30000 + 2 * 150000
        + 2 * (2 * std::int64_t(FileHasher::preKeyWindow) + 150000);
    QVERIFY(progress.wellFormed());
    QCOMPARE(progress.last(), std::make_pair(compared, compared));
    // Fully hashed files keep their digest, and so does a lone quick key hashed once its size
    // group held a digest; a file read only at its ends does not.
    QVERIFY(library.storedDigest(library.home + "/mid/one.bin"));
    QVERIFY(library.storedDigest(library.home + "/head/two.bin"));
    QCOMPARE(library.storedDigest(library.home + "/big/other.pdf"),
        FileHasher::hex(*FileHasher::full(library.home + "/big/other.pdf")));
    QCOMPARE(library.storedDigest(library.home + "/lone/small-one.bin"),
        FileHasher::hex(*FileHasher::full(library.home + "/lone/small-one.bin")));
    for (const char* lone : {"lone/large-one.bin", "lone/large-two.bin", "prefix/one.bin",
             "prefix/two.bin", "a/tiny.bin"})
        QVERIFY2(!library.storedDigest(library.home + "/" + lone), lone);

    // Nothing to compare: no progress, no writes.
    test::TidyLibrary empty;
    empty.add("only.bin", contents(20000, 1));
    bool called = false;
    QVERIFY(DuplicateFinder::findIdentical(*empty.store, std::nullopt, [&](auto, auto) {
        called = true;
    }).empty());
    QVERIFY(!called);
}

void DuplicateFinderTest::storedDigestsAreReusedAndInvalidated()
{
    test::TidyLibrary library;
    const auto first = library.add("a/photo.raw", contents(40000, 1));
    library.add("b/photo.raw", contents(40000, 1));
    QCOMPARE(
        DuplicateFinder::findIdentical(*library.store, std::nullopt, {}).size(), std::size_t(1));

    // Different bytes behind an unchanged size and modification time (a tool that keeps the
    // time) are read again, as the status-change time moved: they no longer group.
    rewriteKeepingTime(first.path, contents(40000, 2), first.modifiedAt);
    QVERIFY(DuplicateFinder::findIdentical(*library.store, std::nullopt, {}).empty());
    QCOMPARE(library.storedDigest(first.path), FileHasher::hex(*FileHasher::full(first.path)));

    // A file whose time or size no longer matches the index is left out, digest or not.
    QVERIFY(test::setModified(first.path, first.modifiedAt + 10));
    QVERIFY(DuplicateFinder::findIdentical(*library.store, std::nullopt, {}).empty());
    QVERIFY(library.storedDigest(first.path)); // left alone until the indexer sees the change

    // Indexed again, the digest is dropped by the store and computed afresh: now they differ.
    library.index(first.path);
    QVERIFY(!library.storedDigest(first.path));
    QVERIFY(DuplicateFinder::findIdentical(*library.store, std::nullopt, {}).empty());
    QVERIFY(library.storedDigest(first.path));

    // One member with a stored digest and one new file: the new one is hashed in full although
    // its quick key is alone, and they group.
    library.add("c/photo.raw", contents(40000, 1));
    const auto groups = DuplicateFinder::findIdentical(*library.store, std::nullopt, {});
    COMPARE_GROUPS(groups, library, {{"b/photo.raw", "c/photo.raw"}});

    // A kept copy that vanished with its digest stored does not make the other the extra copy.
    QVERIFY(::unlink((library.home + "/b/photo.raw").c_str()) == 0);
    QVERIFY(DuplicateFinder::findIdentical(*library.store, std::nullopt, {}).empty());
}

void DuplicateFinderTest::storedDigestsNeedTheirStatusChangeTime_data()
{
    QTest::addColumn<QString>("recorded"); // the status-change time stored with the digests
    QTest::addColumn<bool>("trusted");
    QTest::newRow("the file's own") << "own" << true;
    QTest::newRow("none (stored before times were)") << "none" << false;
    QTest::newRow("another") << "earlier" << false;
}

void DuplicateFinderTest::storedDigestsNeedTheirStatusChangeTime()
{
    QFETCH(QString, recorded);
    QFETCH(bool, trusted);
    // Two different files of one size, both beyond two quick windows, stored with one digest.
    test::TidyLibrary library;
    const auto a = library.add("a/scan.pdf", contents(150000, 1));
    const auto b = library.add("b/scan.pdf", contents(150000, 2));
    const std::string digest(64, 'e');
    for (const auto& record : {a, b}) {
        std::optional<double> time;
        if (recorded == "own")
            time = statusChangedAt(record.path);
        else if (recorded == "earlier")
            time = statusChangedAt(record.path) - 5;
        setStoredDigest(library, record.path, digest, time);
    }
    // A trusted digest is not read again, so the planted one decides; any other is not trusted,
    // and the files are told apart by their bytes.
    const auto groups = DuplicateFinder::findIdentical(*library.store, std::nullopt, {});
    QCOMPARE(groups.size(), std::size_t(trusted ? 1 : 0));
    if (trusted)
        QCOMPARE(groups[0].id, digest);
}

void DuplicateFinderTest::manyFilesOfOneSize()
{
    // More files of one size than are held open between stages, beyond two quick windows:
    // unique ones, copies, and variants of earlier files that differ only in the middle (one
    // quick key, other digests) or just past the pre-key's bytes (one pre-key, other quick keys).
    test::TidyLibrary library;
    const std::size_t size = 2 * FileHasher::quickWindow + 5000;
    std::vector<std::string> bytes;
    std::map<std::string, std::set<std::string>> expected; // digest → paths
    std::mt19937 random(3);
    for (int i = 0; i < 300; ++i) {
        std::string data;
        if (i > 0 && i % 3 == 0) {
            data = bytes[random() % std::size_t(i)];
        } else if (i > 0 && i % 7 == 1) {
            data = bytes[std::size_t(i / 2)];
            data[size / 2] = char(data[size / 2] ^ 0x5a);
        } else if (i > 0 && i % 11 == 2) {
            data = bytes[std::size_t(i / 3)];
            data[FileHasher::preKeyWindow + 10] = char(data[FileHasher::preKeyWindow + 10] ^ 1);
        } else {
            data = contents(size, unsigned(i) + 1);
        }
        const auto record
            = library.add("folder " + std::to_string(i % 9) + "/f" + std::to_string(i), data);
        bytes.push_back(data);
        expected[FileHasher::hex(*FileHasher::full(record.path))].insert(record.path);
    }

    const auto run = [&] {
        std::vector<std::pair<std::string, std::vector<std::string>>> result;
        for (const DuplicateGroup& group :
            DuplicateFinder::findIdentical(*library.store, std::nullopt, {})) {
            std::vector<std::string> paths;
            for (const FileRecord& file : group.files)
                paths.push_back(file.path);
            result.emplace_back(group.id, paths);
        }
        return result;
    };
    const auto first = run();
    std::size_t expectedGroups = 0;
    for (const auto& [digest, paths] : expected)
        expectedGroups += paths.size() > 1 ? 1 : 0;
    QCOMPARE(first.size(), expectedGroups);
    for (const auto& [id, paths] : first)
        QCOMPARE(std::set<std::string>(paths.begin(), paths.end()), expected[id]);
    // Every file was hashed in full, as copies share the size, and its digest stored.
    for (const auto& [digest, paths] : expected) {
        for (const std::string& path : paths)
            QCOMPARE(library.storedDigest(path), std::optional(digest));
    }

    // The same groups from the stored digests; and from none again, the same groups in the same
    // order, members too: the threads' timing decides nothing.
    const auto sorted = [](auto groups) {
        std::sort(groups.begin(), groups.end());
        return groups;
    };
    QCOMPARE(sorted(run()), sorted(first));
    library.store->pool().write(
        [](DatabaseConnection& db) { db.execute("UPDATE file SET contentHash = NULL"); });
    QCOMPARE(run(), first);
}

void DuplicateFinderTest::batchesGiveTheGroupsOfOneRun_data()
{
    QTest::addColumn<int>("batch");
    QTest::newRow("one size group each") << 1;
    QTest::newRow("a group larger than the batch") << 2;
    QTest::newRow("boundaries inside runs of sizes") << 3;
    QTest::newRow("two batches") << 7;
}

void DuplicateFinderTest::batchesGiveTheGroupsOfOneRun()
{
    // Read and hashed a few size groups at a time, a run gives the groups, order, progress and
    // stored digests of a run that holds every candidate at once.
    QFETCH(int, batch);
    test::TidyLibrary library;
    // Three copies of 20000 bytes and two pairs of 40000 free the same 40000 bytes each: their
    // order comes from the order they were found in, across batches too.
    for (const char* path : {"a/twenty.bin", "b/twenty.bin", "c/twenty.bin"})
        library.add(path, contents(20000, 1));
    library.add("d/twenty.bin", contents(20000, 2));
    library.add("a/thirty.bin", contents(30000, 3));
    library.add("b/thirty.bin", contents(30000, 4));
    for (const char* path : {"a/forty.bin", "b/forty.bin"})
        library.add(path, contents(40000, 5));
    for (const char* path : {"c/forty.bin", "d/forty.bin"})
        library.add(path, contents(40000, 6));
    library.add("a/lone.bin", contents(45000, 7));
    for (const char* path : {"a/large.bin", "b/large.bin"})
        library.add(path, contents(200000, 8));
    library.add("c/large.bin", contents(200000, 9));

    struct Run {
        std::vector<std::pair<std::string, std::vector<std::string>>> groups;
        std::pair<std::int64_t, std::int64_t> progress;
        std::vector<std::pair<std::string, std::optional<std::string>>> digests;
    };
    const auto run = [&](std::int64_t batchCandidates) {
        library.store->pool().write(
            [](DatabaseConnection& db) { db.execute("UPDATE file SET contentHash = NULL"); });
        Run result;
        ProgressLog progress;
        for (const DuplicateGroup& group : DuplicateFinder::findIdentical(
                 *library.store, std::nullopt, progress.callback(), {}, batchCandidates)) {
            std::vector<std::string> paths;
            for (const FileRecord& file : group.files)
                paths.push_back(file.path);
            result.groups.emplace_back(group.id, paths);
        }
        library.store->pool().read([&](DatabaseConnection& db) {
            db.forEachRow(
                "SELECT path, contentHash FROM file ORDER BY path", {}, [&](const SqlRow& row) {
                    result.digests.emplace_back(row.text("path"), row.optionalText("contentHash"));
                });
        });
        if (!progress.wellFormed())
            result.progress = {-1, -1};
        else
            result.progress = progress.last();
        return result;
    };
    const Run whole = run(DuplicateFinder::identicalBatchCandidates);
    QCOMPARE(whole.groups.size(), std::size_t(4));
    const std::int64_t compared = 4 * 20000 + 2 * 30000 + 4 * 40000 + 3 * 200000;
    QCOMPARE(whole.progress, std::make_pair(compared, compared));
    const Run batched = run(batch);
    QCOMPARE(batched.groups, whole.groups);
    QCOMPARE(batched.progress, whole.progress);
    QCOMPARE(batched.digests, whole.digests);
}

void DuplicateFinderTest::groupsInSizeOrderWhateverTheRowOrder()
{
    // Rows are read in the order they are stored, not that of their sizes: groups, members and
    // progress still come out in size order, and within a size in the order the files were
    // indexed. Two copies of 40000 bytes free as much as three of 20000; the larger ones were
    // indexed first, and the groups of equal reclaimable size keep the order of their sizes.
    test::TidyLibrary library;
    for (const char* path : {"a/forty.bin", "b/forty.bin"})
        library.add(path, contents(40000, 1));
    library.add("c/twenty.bin", contents(20000, 2));
    library.add("x/thirty.bin", contents(30000, 3));
    library.add("y/thirty.bin", contents(30000, 4));
    for (const char* path : {"b/twenty.bin", "a/twenty.bin"})
        library.add(path, contents(20000, 2));
    // Once hashing, once from the digests stored: then nothing is read, and each size group
    // counts its bytes as it is done, in size order.
    const std::vector<std::pair<std::int64_t, std::int64_t>> expectedProgress {
        {60000, 200000}, {120000, 200000}, {200000, 200000}};
    for (int run = 0; run < 2; ++run) {
        ProgressLog progress;
        const auto groups
            = DuplicateFinder::findIdentical(*library.store, std::nullopt, progress.callback());
        QStringList found;
        for (const DuplicateGroup& group : groups) {
            QStringList paths;
            for (const FileRecord& file : group.files)
                paths << QString::fromStdString(file.path.substr(library.home.size() + 1));
            found << paths.join(' ');
        }
        QCOMPARE(found,
            (QStringList {"c/twenty.bin b/twenty.bin a/twenty.bin", "a/forty.bin b/forty.bin"}));
        QVERIFY(progress.wellFormed());
        if (run == 0)
            QCOMPARE(progress.last(), expectedProgress.back());
        else
            QCOMPARE(progress.calls(), expectedProgress);
    }
}

void DuplicateFinderTest::progressGoesOnWhileALargeGroupIsRead()
{
    // Small groups first, then the largest files, read last and for most of the run: the count
    // goes on while they are read, and reaches the total only with the run's last group.
    test::TidyLibrary library;
    for (const char* path : {"a/twenty.bin", "b/twenty.bin"})
        library.add(path, contents(20000, 1));
    for (const char* path : {"a/thirty.bin", "b/thirty.bin"})
        library.add(path, contents(30000, 2));
    const std::int64_t small = 2 * 20000 + 2 * 30000;
    const std::size_t large = 6 * FileHasher::fullBlockSize + 1000;
    const std::string big = contents(large, 3);
    for (const char* path : {"a/big.bin", "b/big.bin", "c/big.bin"})
        library.add(path, big);
    const std::int64_t total = small + 3 * std::int64_t(large);

    ProgressLog progress;
    const auto groups
        = DuplicateFinder::findIdentical(*library.store, std::nullopt, progress.callback());
    COMPARE_GROUPS(groups, library,
        {{"a/big.bin", "b/big.bin", "c/big.bin"}, {"a/thirty.bin", "b/thirty.bin"},
            {"a/twenty.bin", "b/twenty.bin"}});
    QVERIFY(progress.wellFormed());
    QCOMPARE(progress.last(), std::make_pair(total, total));
    // Counts past the small groups and short of the end: the large ones being read.
    const auto reading = std::count_if(progress.calls().begin(), progress.calls().end(),
        [&](const auto& call) { return call.first > small && call.first < total; });
    QVERIFY2(reading >= 1, qPrintable(QString::number(reading)));
}

void DuplicateFinderTest::manyCandidatesReadInParts()
{
    // Enough candidates of one size that their rows, and the records of the groups' members,
    // are read in parts on several threads: every member is found once, with its own record,
    // and in the order the files were indexed (the keep, of equal rank, the first of them), in
    // a run that hashes them and in one that trusts their stored digests.
    test::TidyLibrary library;
    constexpr int count = 9000;
    std::vector<FileRecord> records;
    std::vector<std::string> expected[2];
    for (int i = 0; i < count; ++i) {
        std::string bytes(std::size_t(DuplicateFinder::minimumSize), '\0');
        bytes[0] = char(i % 2);
        const std::string path = library.home + "/f" + std::to_string(i);
        if (!test::writeFile(path, bytes))
            QFAIL("cannot write a file");
        records.push_back(*MetadataReader::readFetchingValues(path));
        expected[i % 2].push_back(path);
    }
    library.store->upsert(records);
    for (int run = 0; run < 2; ++run) {
        const auto groups = DuplicateFinder::findIdentical(*library.store, std::nullopt, {});
        QCOMPARE(groups.size(), std::size_t(2));
        for (const DuplicateGroup& group : groups) {
            std::vector<std::string> paths;
            for (const FileRecord& file : group.files) {
                paths.push_back(file.path);
                QCOMPARE(file.name, file.path.substr(library.home.size() + 1));
            }
            QCOMPARE(group.suggestedKeep, paths.front());
            QVERIFY(paths == expected[0] || paths == expected[1]);
        }
        QVERIFY(groups[0].files.front().path != groups[1].files.front().path);
    }
}

void DuplicateFinderTest::readersKeepTheirCache()
{
    // The finder reads through a small page cache; the reader it used has its own back after.
    test::TidyLibrary library;
    for (const char* path : {"a/one.bin", "b/one.bin"})
        library.add(path, contents(20000, 1));
    const auto cacheSize = [&] {
        return library.store->pool().read([](DatabaseConnection& db) {
            return db.fetchValue("PRAGMA cache_size")->toInteger().value_or(0);
        });
    };
    const std::int64_t before = cacheSize();
    QCOMPARE(
        DuplicateFinder::findIdentical(*library.store, std::nullopt, {}).size(), std::size_t(1));
    QCOMPARE(cacheSize(), before);
}

void DuplicateFinderTest::runsAtOnceEachGiveTheirGroups()
{
    // Runs in several threads at once share the process's hashing threads: each gives the
    // groups a run of its own gives, with every member's record as the index holds it, and
    // with stored digests as without.
    std::vector<std::unique_ptr<test::TidyLibrary>> libraries;
    for (unsigned seed = 1; seed <= 2; ++seed) {
        auto& library = *libraries.emplace_back(std::make_unique<test::TidyLibrary>());
        for (unsigned i = 0; i < 40; ++i) {
            const auto size = 20000 + 1000 * (i % 4);
            library.add("Documents/" + std::to_string(i) + ".bin", contents(size, seed * 100 + i));
            if (i % 3 == 0)
                library.add("Downloads/" + std::to_string(i) + " copy.bin",
                    contents(size, seed * 100 + i), [&](FileRecord& record) {
                        record.sourceURL = "https://example.org/" + std::to_string(i);
                    });
        }
    }
    // In digest order: a run from stored digests may list groups of equal size in another order.
    const auto groupsOf = [](test::TidyLibrary& library) {
        auto groups
            = DuplicateFinder::findIdentical(*library.store, library.home + "/Downloads", {});
        std::sort(
            groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        return groups;
    };
    std::vector<std::vector<DuplicateGroup>> alone;
    for (auto& library : libraries)
        alone.push_back(groupsOf(*library));
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        QCOMPARE(alone[i].size(), std::size_t(14));
        for (const DuplicateGroup& group : alone[i]) {
            QCOMPARE(group.files.size(), std::size_t(2));
            QVERIFY(group.files[1].sourceURL.has_value());
            for (const FileRecord& file : group.files)
                QCOMPARE(file, libraries[i]->store->record(file.path).value());
        }
    }
    for (const bool stored : {true, false}) {
        if (!stored) {
            for (auto& library : libraries) {
                library->store->pool().write([](DatabaseConnection& db) {
                    db.execute("UPDATE file SET contentHash = NULL");
                });
            }
        }
        std::vector<std::vector<DuplicateGroup>> together(2 * libraries.size());
        {
            std::vector<std::jthread> runs;
            for (std::size_t run = 0; run < together.size(); ++run) {
                runs.emplace_back([&libraries, &together, &groupsOf, run] {
                    together[run] = groupsOf(*libraries[run % libraries.size()]);
                });
            }
        }
        for (std::size_t run = 0; run < together.size(); ++run)
            QCOMPARE(together[run], alone[run % libraries.size()]);
    }
}

void DuplicateFinderTest::rowsRewrittenDuringARun_data()
{
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("rewritten");
    QTest::addColumn<QStringList>("group");
    QTest::newRow("none") << QStringList {} << QStringList {}
                          << QStringList {"a/one.bin", "Downloads/one.bin", "b/one copy.bin"};
    QTest::newRow("the keep removed") << QStringList {"a/one.bin"} << QStringList {}
                                      << QStringList {"b/one copy.bin", "Downloads/one.bin"};
    QTest::newRow("another rewritten") << QStringList {} << QStringList {"Downloads/one.bin"}
                                       << QStringList {"a/one.bin", "b/one copy.bin"};
    QTest::newRow("one left") << QStringList {"a/one.bin"} << QStringList {"b/one copy.bin"}
                              << QStringList {};
}

void DuplicateFinderTest::rowsRewrittenDuringARun()
{
    // The members' records are read once the files are compared: a row the indexer removed or
    // rewrote in the meantime no longer describes the file compared, and takes no part.
    QFETCH(QStringList, removed);
    QFETCH(QStringList, rewritten);
    QFETCH(QStringList, group);
    test::TidyLibrary library;
    // In this order the members after the keep start with the one a new choice would not keep.
    for (const char* path : {"a/one.bin", "Downloads/one.bin", "b/one copy.bin"})
        library.add(path, contents(20000, 1));
    const auto groups = DuplicateFinder::findIdentical(
        *library.store, library.home + "/Downloads", [&](std::int64_t, std::int64_t) {
            library.store->pool().write([&](DatabaseConnection& db) {
                for (const QString& path : removed)
                    db.execute("DELETE FROM file WHERE path = ?",
                        {library.home + "/" + path.toStdString()});
                for (const QString& path : rewritten)
                    db.execute("UPDATE file SET modifiedAt = modifiedAt + 5 WHERE path = ?",
                        {library.home + "/" + path.toStdString()});
            });
        });
    QStringList found;
    for (const DuplicateGroup& duplicate : groups) {
        QCOMPARE(duplicate.suggestedKeep, duplicate.files.front().path);
        for (const FileRecord& file : duplicate.files)
            found << QString::fromStdString(file.path.substr(library.home.size() + 1));
    }
    QCOMPARE(found, group);
}

void DuplicateFinderTest::filesChangedDuringARun_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stored"); // the digests stored by an earlier run, and trusted
    QTest::newRow("replaced by a file of the same bytes") << "replaced, same bytes" << false;
    QTest::newRow("written in place, same bytes and time") << "written, same bytes" << false;
    QTest::newRow("replaced by other bytes, digest stored") << "replaced, other bytes" << true;
    QTest::newRow("written in place keeping its time, digest stored")
        << "written, other bytes" << true;
}

void DuplicateFinderTest::filesChangedDuringARun()
{
    // A copy replaced or written after the run looked at it, before its bytes were read or its
    // stored digest taken for them, is no longer the file the index describes and that the run
    // looked at: it is left out of its group, whatever its bytes now.
    QFETCH(QString, change);
    QFETCH(bool, stored);
    test::TidyLibrary library;
    const std::string same = contents(20000, 1);
    const std::string other = contents(20000, 2);
    library.add("a/report.pdf", same);
    const auto changed = library.add("b/report.pdf", same);
    library.add("c/report.pdf", same);
    if (stored) {
        QCOMPARE(DuplicateFinder::findIdentical(*library.store, std::nullopt, {}).size(),
            std::size_t(1));
        QVERIFY(library.storedDigest(changed.path));
    }
    std::atomic<int> changes {0};
    const auto groups = DuplicateFinder::findIdentical(*library.store, std::nullopt, {}, {},
        DuplicateFinder::identicalBatchCandidates, [&](const std::string& path) {
            if (path != changed.path || changes++ > 0)
                return;
            const std::string& bytes = change.endsWith("same bytes") ? same : other;
            if (change.startsWith("written")) {
                rewriteKeepingTime(path, bytes, changed.modifiedAt);
                return;
            }
            // Renamed over it with the time the index holds, as a program saving a copy does.
            const std::string saved = path + ".saving";
            if (!test::writeFile(saved, bytes) || !test::setModified(saved, changed.modifiedAt)
                || ::rename(saved.c_str(), path.c_str()) != 0)
                qFatal("cannot replace %s", path.c_str());
        });
    QCOMPARE(changes.load(), 1);
    COMPARE_GROUPS(groups, library, {{"a/report.pdf", "c/report.pdf"}});
}

void DuplicateFinderTest::sameFileThroughTwoPaths()
{
    test::TidyLibrary library;
    library.add("Documents/scan.pdf", contents(30000, 1));
    QVERIFY(::mkdir((library.home + "/Downloads").c_str(), 0755) == 0);
    QVERIFY(::link((library.home + "/Documents/scan.pdf").c_str(),
                (library.home + "/Downloads/scan.pdf").c_str())
        == 0);
    library.index(library.home + "/Downloads/scan.pdf");
    // Two names of one file are not copies of each other.
    QVERIFY(
        DuplicateFinder::findIdentical(*library.store, library.home + "/Downloads", {}).empty());

    // With a real copy beside them, the file counts once, under the name the keep rule prefers.
    library.add("Downloads/scan copy.pdf", contents(30000, 1));
    const auto groups
        = DuplicateFinder::findIdentical(*library.store, library.home + "/Downloads", {});
    COMPARE_GROUPS(groups, library, {{"Documents/scan.pdf", "Downloads/scan copy.pdf"}});
    QCOMPARE(groups[0].reclaimableBytes(), std::int64_t(30000));
}

void DuplicateFinderTest::sameFileThroughABindMount()
{
    test::TidyLibrary library;
    library.add("Documents/scan.pdf", contents(30000, 1));
    const std::string mirror = library.home + "/Backup";
    QVERIFY(::mkdir(mirror.c_str(), 0755) == 0);
    if (::mount((library.home + "/Documents").c_str(), mirror.c_str(), nullptr, MS_BIND, nullptr)
        != 0)
        QSKIP("bind mounts need CAP_SYS_ADMIN");
    // Unmounted before the temporary folder is removed, which must not reach through it.
    const struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount {mirror};
    library.index(mirror + "/scan.pdf");
    QVERIFY(DuplicateFinder::findIdentical(*library.store, std::nullopt, {}).empty());

    library.add("Other/scan.pdf", contents(30000, 1));
    const auto groups = DuplicateFinder::findIdentical(*library.store, std::nullopt, {});
    QCOMPARE(groups.size(), std::size_t(1));
    QCOMPARE(groups[0].files.size(), std::size_t(2));
    QVERIFY(groups[0].files[1].path.ends_with("/Other/scan.pdf")
        || groups[0].files[0].path.ends_with("/Other/scan.pdf"));
}

void DuplicateFinderTest::vanishedAndUnreadableFilesJoinNoGroup()
{
    test::TidyLibrary library;
    for (const char* folder : {"a", "b", "c", "d", "e"})
        library.add(std::string(folder) + "/same.bin", contents(25000, 1));
    // Gone; replaced by a folder; replaced by a FIFO (which must never be opened: a reader of a
    // FIFO without a writer would wait forever).
    QVERIFY(::unlink((library.home + "/a/same.bin").c_str()) == 0);
    QVERIFY(::unlink((library.home + "/b/same.bin").c_str()) == 0);
    QVERIFY(::mkdir((library.home + "/b/same.bin").c_str(), 0755) == 0);
    QVERIFY(::unlink((library.home + "/c/same.bin").c_str()) == 0);
    QVERIFY(::mkfifo((library.home + "/c/same.bin").c_str(), 0644) == 0);
    const auto groups = DuplicateFinder::findIdentical(*library.store, std::nullopt, {});
    COMPARE_GROUPS(groups, library, {{"d/same.bin", "e/same.bin"}});
    QVERIFY(!library.storedDigest(library.home + "/c/same.bin"));
}

void DuplicateFinderTest::unreadableByDroppedPrivileges_data()
{
    QTest::addColumn<bool>("digestedFirst");
    QTest::newRow("no digests yet") << false;
    // Every digest stored while the file was readable; then one is made unreadable, which
    // changes its status time, so its digest no longer vouches for it.
    QTest::newRow("digests stored before") << true;
}

void DuplicateFinderTest::unreadableByDroppedPrivileges()
{
    // The finder runs in this test program started again as "nobody", which may read every
    // file but one.
    const QByteArray childDatabase = qgetenv("AMBREL_UNREADABLE_TEST_DB");
    if (!childDatabase.isEmpty()) {
        IndexStore store(childDatabase.toStdString());
        const auto groups = DuplicateFinder::findIdentical(store, std::nullopt, {});
        QCOMPARE(groups.size(), std::size_t(1));
        QCOMPARE(groups[0].files.size(), std::size_t(3));
        for (const FileRecord& member : groups[0].files)
            QVERIFY(!member.path.ends_with("/c/same.bin"));
        return;
    }
    if (::geteuid() != 0)
        QSKIP("needs root to drop privileges");
    test::TidyLibrary library;
    for (const char* folder : {"a", "b", "c", "d"})
        library.add(std::string(folder) + "/same.bin", contents(25000, 1));
    const uid_t nobody = 65534;
    const auto chownTree = [&](const QString& root) {
        QVERIFY(::chown(root.toLocal8Bit().constData(), nobody, nobody) == 0);
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            QVERIFY(::chown(it.next().toLocal8Bit().constData(), nobody, nobody) == 0);
    };
    chownTree(library.dir.path());
    QFETCH(bool, digestedFirst);
    if (digestedFirst) {
        QCOMPARE(DuplicateFinder::findIdentical(*library.store, std::nullopt, {}).size(),
            std::size_t(1));
        QVERIFY(library.storedDigest(library.home + "/c/same.bin"));
    }
    const std::string secret = library.home + "/c/same.bin";
    QVERIFY(::chown(secret.c_str(), 0, 0) == 0 && ::chmod(secret.c_str(), 0600) == 0);
    library.store.reset();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("AMBREL_UNREADABLE_TEST_DB", QString::fromStdString(library.databasePath));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start("setpriv",
        {"--reuid=65534", "--regid=65534", "--clear-groups",
            QCoreApplication::applicationFilePath(),
            QStringLiteral("unreadableByDroppedPrivileges:")
                + QString::fromUtf8(QTest::currentDataTag())});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

void DuplicateFinderTest::candidateStatementReadsSizesFromItsIndex()
{
    // The candidates and their sizes are read from the candidates' own index, in its order,
    // never by visiting every row of the table or sorting them; a condition that stops matching
    // the index's would silently scan it. Their rows are then found by id, one by one.
    test::TidyLibrary library;
    const auto planOf = [&](const std::string& sql, const SqlArguments& arguments) {
        return library.store->pool().read([&](DatabaseConnection& db) {
            std::vector<std::string> details;
            db.forEachRow("EXPLAIN QUERY PLAN " + sql, arguments,
                [&](const SqlRow& row) { details.push_back(row.text("detail")); });
            return details;
        });
    };
    const auto listing
        = planOf(DuplicateFinder::identicalCandidatesQuery(), {DuplicateFinder::minimumSize});
    // One step: the index's own order, no sort.
    QCOMPARE(listing.size(), std::size_t(1));
    QVERIFY2(listing.front().starts_with("SEARCH file USING ")
            && listing.front().find("INDEX file_duplicate_candidates") != std::string::npos,
        listing.front().c_str());
    const auto rows = planOf(DuplicateFinder::identicalCandidateRowsQuery(), {"[1,2]"});
    QVERIFY(!rows.empty());
    for (const std::string& step : rows) {
        if (step.find(" file") != std::string::npos)
            QVERIFY2(step.find("INTEGER PRIMARY KEY") != std::string::npos, step.c_str());
    }
}

// The look-alike candidates are chosen in an index that holds the category and the size; only
// their rows are read, not those of every image in the library.
void DuplicateFinderTest::lookAlikeStatementReadsOnlyTheCandidatesRows()
{
    test::TidyLibrary library;
    const auto plan = library.store->pool().read([&](DatabaseConnection& db) {
        std::vector<std::string> details;
        db.forEachRow("EXPLAIN QUERY PLAN " + DuplicateFinder::lookAlikeCandidatesQuery(),
            {DuplicateFinder::minimumSize},
            [&](const SqlRow& row) { details.push_back(row.text("detail")); });
        return details;
    });
    const auto has = [&](const std::string& wanted) {
        return std::any_of(plan.begin(), plan.end(),
            [&](const std::string& step) { return step.find(wanted) != std::string::npos; });
    };
    for (const std::string& step : plan)
        QVERIFY2(!step.starts_with("SCAN"), step.c_str());
    QVERIFY2(has("COVERING INDEX file_category_totals"), plan.front().c_str());
    QVERIFY2(has("INTEGER PRIMARY KEY"), plan.front().c_str());
}

void DuplicateFinderTest::cancellationKeepsWhatWasDone()
{
    test::TidyLibrary library;
    library.add("a/one.bin", contents(20000, 1));
    library.add("b/one.bin", contents(20000, 1));
    library.add("a/two.bin", contents(30000, 2));
    library.add("b/two.bin", contents(30000, 2));

    std::stop_source before;
    before.request_stop();
    QVERIFY(DuplicateFinder::findIdentical(*library.store, std::nullopt, {}, before.get_token())
                .empty());
    QVERIFY(!library.storedDigest(library.home + "/a/one.bin"));

    // Stopped as the second size group is looked at, in a batch of its own: the first one was
    // finished before.
    std::stop_source afterFirst;
    const auto groups = DuplicateFinder::findIdentical(
        *library.store, std::nullopt, {}, afterFirst.get_token(), 2, [&](const std::string& path) {
            if (path.ends_with("two.bin"))
                afterFirst.request_stop();
        });
    QCOMPARE(groups.size(), std::size_t(1));
    QCOMPARE(groups[0].files[0].name, std::string("one.bin"));
    // The digests of the finished size group were written, not those the stop cut short.
    QVERIFY(library.storedDigest(groups[0].files[0].path));
    QVERIFY(library.storedDigest(groups[0].files[1].path));
    QVERIFY(!library.storedDigest(library.home + "/a/two.bin"));
    QVERIFY(!library.storedDigest(library.home + "/b/two.bin"));
}

namespace {

// The descriptors this process holds of the file: one per connection open on it.
int descriptorsOf(const std::string& path)
{
    const auto file = std::filesystem::canonical(path);
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == file)
            ++count;
    }
    return count;
}

} // namespace

void DuplicateFinderTest::runReadsOnOneReaderAtATime()
{
    // A run reads one statement at a time (on two readers only for batches of thousands of
    // rows, read in parts), so that the pool's other readers stay free for the interface: in
    // batches of a few candidates each, the next batch's rows and likely members' records are
    // read while a batch is looked at, and its late records after that, all on one reader. Once
    // the digests are stored the likely members are the groups' members.
    test::TidyLibrary library;
    for (unsigned i = 0; i < 12; ++i) {
        for (const std::string folder : {"a/", "b/"})
            library.add(folder + std::to_string(i) + ".bin", contents(20000 + 1000 * i, i));
    }
    library.store->pool().read([](DatabaseConnection& db) { db.fetchValue("SELECT 1"); });
    const int connections = descriptorsOf(library.databasePath);
    for (int run = 0; run < 3; ++run) {
        QCOMPARE(DuplicateFinder::findIdentical(*library.store, std::nullopt, {}, {}, 2).size(),
            std::size_t(12));
        QCOMPARE(descriptorsOf(library.databasePath), connections);
    }
    QVERIFY(library.storedDigest(library.home + "/b/11.bin"));
}

void DuplicateFinderTest::groupsFreeingAsMuchKeepTheirOrder()
{
    // Groups that free as many bytes come in the order the run found them: in one size, as
    // their contents first appear among the candidates, whether the run hashes the files or
    // trusts their stored digests. Enough of them that a sort which does not keep the order of
    // equals would change it.
    test::TidyLibrary library;
    constexpr unsigned count = 40;
    QStringList expected;
    for (const std::string folder : {"a/", "b/"}) {
        for (unsigned i = 0; i < count; ++i) {
            library.add(folder + std::to_string(i) + ".bin", contents(20000, i + 1));
            if (folder == "a/")
                expected << QString::fromStdString(folder + std::to_string(i) + ".bin");
        }
    }
    for (int run = 0; run < 2; ++run) {
        QStringList keeps;
        for (const DuplicateGroup& group :
            DuplicateFinder::findIdentical(*library.store, std::nullopt, {})) {
            QCOMPARE(group.files.size(), std::size_t(2));
            keeps << QString::fromStdString(group.suggestedKeep.substr(library.home.size() + 1));
        }
        QCOMPARE(keeps, expected);
    }
}

void DuplicateFinderTest::membersRecordsAsTheIndexHoldsThem()
{
    // Every field of a member's record is the index's, whether the record was read once the
    // groups were found (the files hashed in this run) or kept from the candidates' rows (their
    // digests stored): texts, numbers, absent values, tags and the text flag.
    test::TidyLibrary library;
    library.add("a/one.jpg", contents(20000, 1), [](FileRecord& record) {
        record.contentType = "image/jpeg";
        record.addedAt = 1700000000.25;
        record.isScreenshot = true;
        record.sourceURL = "https://example.org/one.jpg";
        record.source = "web";
        record.sourceHost = "example.org";
    });
    library.add("b/one.jpg", contents(20000, 1));
    library.store->pool().write([&](DatabaseConnection& db) {
        db.execute(
            "UPDATE file SET contentText = 'words' WHERE path = ?", {library.home + "/b/one.jpg"});
        db.execute("UPDATE file SET tags = 'beach,sea', deviceMake = 'Maker', deviceModel = 'Model "
                   "1', pixelWidth = 640, pixelHeight = 480, duration = 2.5 WHERE path = ?",
            {library.home + "/a/one.jpg"});
    });
    for (int run = 0; run < 2; ++run) {
        const auto groups = DuplicateFinder::findIdentical(*library.store, std::nullopt, {});
        QCOMPARE(groups.size(), std::size_t(1));
        QCOMPARE(groups[0].files.size(), std::size_t(2));
        for (const FileRecord& file : groups[0].files)
            QCOMPARE(file, library.store->record(file.path).value());
        const bool aFirst = groups[0].files[0].path.ends_with("/a/one.jpg");
        const FileRecord& a = groups[0].files[aFirst ? 0 : 1];
        QCOMPARE(a.tags, (std::vector<std::string> {"beach", "sea"}));
        QCOMPARE(a.deviceModel, std::optional<std::string>("Model 1"));
        QCOMPARE(a.pixelWidth, std::optional<std::int64_t>(640));
        QCOMPARE(a.duration, std::optional<double>(2.5));
        QCOMPARE(a.sourceURL, std::optional<std::string>("https://example.org/one.jpg"));
        QVERIFY(!a.hasText);
        QVERIFY(groups[0].files[aFirst ? 1 : 0].hasText);
    }
}

namespace {

std::string bytesOf(const std::vector<std::uint8_t>& data)
{
    return std::string(data.begin(), data.end());
}

} // namespace

void DuplicateFinderTest::lookAlikePhotos()
{
    // Three photos of one kind of scene, each with its edits, all taken within one hour: the
    // edits of each photo form one group; the photos stay apart.
    test::TidyLibrary library;
    const double base = 1'700'000'000;
    for (unsigned scene = 0; scene < 3; ++scene) {
        const auto original = test::originalPhoto(1000 + scene);
        const std::string folder = "Pictures/scene" + std::to_string(scene) + "/";
        const double taken = base + scene * 600;
        const auto kept = library.add(folder + "original.jpg", bytesOf(original),
            [&](FileRecord& r) { r.createdAt = taken; });
        library.setPixels(kept.path, 640, 480);
        int n = 0;
        for (const auto& edit : test::editsOf(original)) {
            library.add(folder + "edit" + std::to_string(n) + ".jpg", bytesOf(edit.jpeg),
                [&](FileRecord& r) { r.createdAt = taken + 10 * ++n; });
        }
    }
    const auto groups = DuplicateFinder::findLookAlikes(*library.store, {}, 1000);
    QCOMPARE(groups.size(), std::size_t(3));
    for (const DuplicateGroup& group : groups) {
        QCOMPARE(group.kind, DuplicateGroup::Kind::lookAlike);
        QCOMPARE(group.files.size(), std::size_t(6));
        // The one with the most pixels is kept.
        QVERIFY(group.suggestedKeep.ends_with("/original.jpg"));
        QCOMPARE(group.id, "look-alike:" + group.suggestedKeep);
        const std::string folder = group.suggestedKeep.substr(0, group.suggestedKeep.rfind('/'));
        for (const FileRecord& member : group.files)
            QVERIFY(member.path.starts_with(folder + "/"));
    }
}

void DuplicateFinderTest::lookAlikeNamesWindowsAndExclusions()
{
    test::TidyLibrary library;
    const double base = 1'700'000'000;
    const auto photo = test::originalPhoto(2000);
    const auto copy = test::editsOf(photo)[1].jpeg; // re-encoded: looks alike, other bytes
    cv::Mat thumbnail;
    cv::resize(test::landscape(2000), thumbnail, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    const auto small = test::encodeJpeg(thumbnail, 50);
    QVERIFY2(small.size() < 5000 && copy.size() >= 5000,
        qPrintable(QString("%1 %2").arg(small.size()).arg(copy.size())));
    const auto dated = [](double date) { return [date](FileRecord& r) { r.createdAt = date; }; };

    // One name in one folder, whatever the case and extension, even without any print.
    library.add("Pictures/IMG_0012.HEIC", contents(20000, 1), dated(base));
    library.add("Pictures/img_0012.JPG", contents(20000, 2), dated(base - 50000));
    library.add("Other/IMG_0012.jpg", contents(20000, 3), dated(base - 90000));
    library.add("Pictures/Żółw.HEIC", contents(20000, 4), dated(base - 200000));
    library.add("Pictures/żÓŁW.jpeg", contents(20000, 5), dated(base - 300000));
    // 7200 seconds apart: compared; 7201: not.
    library.add("Near/a.jpg", bytesOf(photo), dated(base + 100000));
    library.add("Near/b.jpg", bytesOf(copy), dated(base + 100000 - 7200));
    library.add("Far/a.jpg", bytesOf(photo), dated(base + 200000));
    library.add("Far/b.jpg", bytesOf(copy), dated(base + 200000 - 7201));
    // Around a lone photo: a screenshot, a cloud-only photo, one under the minimum size and one
    // of an identical group, each of which would look alike if it were a candidate.
    const double lone = base + 300000;
    library.add("Lone/photo.jpg", bytesOf(photo), dated(lone));
    library.add("Lone/shot.jpg", bytesOf(copy), [&](FileRecord& r) {
        r.createdAt = lone + 1;
        r.isScreenshot = true;
    });
    library.add("Lone/cloud.jpg", bytesOf(copy), [&](FileRecord& r) {
        r.createdAt = lone + 2;
        r.isCloudOnly = true;
    });
    library.add("Lone/small.jpg", bytesOf(small), dated(lone + 3));
    DuplicateGroup identical;
    identical.files = {library.add("Lone/twin.jpg", bytesOf(copy), dated(lone + 4))};

    const auto groups = DuplicateFinder::findLookAlikes(*library.store, {identical}, 5000);
    Paths paths = memberPaths(groups, library.home);
    for (auto& group : paths)
        std::sort(group.begin(), group.end());
    std::sort(paths.begin(), paths.end());
    QCOMPARE(QString::fromStdString(joined(paths)),
        QString::fromStdString(joined(
            {{"Near/a.jpg", "Near/b.jpg"}, {"Pictures/IMG_0012.HEIC", "Pictures/img_0012.JPG"},
                {"Pictures/Żółw.HEIC", "Pictures/żÓŁW.jpeg"}})));
}

void DuplicateFinderTest::storedPrintsAreReused()
{
    test::TidyLibrary library;
    const auto photo = test::originalPhoto(3000);
    const auto copy = test::editsOf(photo)[0].jpeg;
    const auto a = library.add("a.jpg", bytesOf(photo), [](FileRecord& r) { r.createdAt = 100; });
    library.add("b.jpg", bytesOf(copy), [](FileRecord& r) { r.createdAt = 200; });
    QCOMPARE(DuplicateFinder::findLookAlikes(*library.store, {}, 1000).size(), std::size_t(1));
    const auto stored = library.store->pool().read([&](DatabaseConnection& db) {
        return db.fetchValue("SELECT featurePrint FROM file WHERE path = ?", {a.path})->toBlob();
    });
    QVERIFY(stored && FeaturePrint::isValid(*stored));

    // The stored print stands for the file while it looks unchanged: the image is not decoded
    // again, so garbage behind an unchanged size and time still groups.
    QVERIFY(test::writeFile(a.path, contents(photo.size(), 9)));
    QVERIFY(test::setModified(a.path, a.modifiedAt));
    QCOMPARE(DuplicateFinder::findLookAlikes(*library.store, {}, 1000).size(), std::size_t(1));
    // Changed since indexing: left out.
    QVERIFY(test::setModified(a.path, a.modifiedAt + 5));
    QVERIFY(DuplicateFinder::findLookAlikes(*library.store, {}, 1000).empty());
}

void DuplicateFinderTest::lookAlikeComparisonWindow_data()
{
    QTest::addColumn<int>("between"); // different photos taken between a photo and its copy
    QTest::addColumn<int>("groups");
    QTest::newRow("11 between: the copy is among the next 12") << 11 << 1;
    QTest::newRow("12 between: the copy is the 13th") << 12 << 0;
}

void DuplicateFinderTest::lookAlikeComparisonWindow()
{
    QFETCH(int, between);
    QFETCH(int, groups);
    test::TidyLibrary library;
    const double base = 1'700'000'000;
    const auto photo = test::originalPhoto(1000);
    library.add("newest.jpg", bytesOf(photo), [&](FileRecord& r) { r.createdAt = base + 60; });
    for (int i = 1; i <= between; ++i)
        library.add("other" + std::to_string(i) + ".jpg", bytesOf(test::originalPhoto(1000 + i)),
            [&](FileRecord& r) { r.createdAt = base + 60 - i; });
    library.add("oldest.jpg", bytesOf(test::editsOf(photo)[1].jpeg),
        [&](FileRecord& r) { r.createdAt = base; });
    QCOMPARE(int(DuplicateFinder::findLookAlikes(*library.store, {}, 1000).size()), groups);
}

void DuplicateFinderTest::lookAlikeCancellation()
{
    test::TidyLibrary library;
    const auto photo = test::originalPhoto(4000);
    library.add("a.jpg", bytesOf(photo), [](FileRecord& r) { r.createdAt = 100; });
    library.add(
        "b.jpg", bytesOf(test::editsOf(photo)[2].jpeg), [](FileRecord& r) { r.createdAt = 50; });
    library.add("c.HEIC", contents(20000, 1), [](FileRecord& r) { r.createdAt = 1e6; });
    library.add("c.jpg", contents(20000, 2), [](FileRecord& r) { r.createdAt = 1; });
    // Stopped before the first comparison: the groups by name stand, nothing was printed.
    std::stop_source stop;
    stop.request_stop();
    const auto groups = DuplicateFinder::findLookAlikes(*library.store, {}, 1000, stop.get_token());
    COMPARE_GROUPS(groups, library, {{"c.HEIC", "c.jpg"}});
    const auto printed = library.store->pool().read([](DatabaseConnection& db) {
        return db.fetchValue("SELECT COUNT(*) FROM file WHERE featurePrint IS NOT NULL")
            ->toInteger();
    });
    QCOMPARE(printed, std::optional<std::int64_t>(0));
}

namespace {

// The extraction helper, started through a shell that leaves a line in `log` at each start.
ExtractClient::Options loggingHelper(const std::string& log)
{
    ExtractClient::Options helper;
    helper.program = "/bin/sh";
    helper.arguments = {"-c",
        "echo started >> '" + log + "'; exec '" + ExtractClient::defaultHelper() + "' \"$@\"",
        "sh"};
    return helper;
}

int linesOf(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

} // namespace

void DuplicateFinderTest::lookAlikeHelperStartsOnlyForPrints_data()
{
    QTest::addColumn<int>("stored"); // of the two photos, how many have their print stored
    // The others have the mark of a file found not to be an image rather than nothing.
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("groups");
    QTest::newRow("no print stored") << 0 << false << false << 1 << 1;
    QTest::newRow("one print stored") << 1 << false << false << 1 << 1;
    QTest::newRow("every print stored") << 2 << false << false << 0 << 1;
    QTest::newRow("one print and one mark stored") << 1 << true << false << 0 << 0;
    QTest::newRow("only marks stored") << 0 << true << false << 0 << 0;
    QTest::newRow("stopped") << 0 << false << true << 0 << 0;
}

void DuplicateFinderTest::lookAlikeHelperStartsOnlyForPrints()
{
    // The helper that prints is started ahead of the first print, beside the reading of the
    // photos: once in a run that prints, and never in one that has every print it compares (or
    // the mark of a photo found not to be an image), or that was stopped. Each start of the
    // helper leaves a line in a log.
    QFETCH(int, stored);
    QFETCH(bool, marked);
    QFETCH(bool, stopped);
    QFETCH(int, starts);
    QFETCH(int, groups);
    test::TidyLibrary library;
    const auto photo = test::originalPhoto(4100);
    const auto a = library.add("a.jpg", bytesOf(photo), [](FileRecord& r) { r.createdAt = 100; });
    const auto b = library.add(
        "b.jpg", bytesOf(test::editsOf(photo)[0].jpeg), [](FileRecord& r) { r.createdAt = 50; });
    QCOMPARE(DuplicateFinder::findLookAlikes(*library.store, {}, 1000).size(), std::size_t(1));
    const std::vector<std::string> paths {a.path, b.path};
    library.store->pool().write([&](DatabaseConnection& db) {
        for (std::size_t i = std::size_t(stored); i < paths.size(); ++i) {
            db.execute("UPDATE file SET featurePrint = ? WHERE path = ?",
                {marked ? SqlValue(SqlBlob(FeaturePrint::notAnImage())) : SqlValue(), paths[i]});
        }
    });

    const std::string log = library.home + "/starts.log";
    std::stop_source stop;
    if (stopped)
        stop.request_stop();
    const auto found = DuplicateFinder::findLookAlikes(
        *library.store, {}, 1000, stop.get_token(), loggingHelper(log));
    QCOMPARE(int(found.size()), groups);
    QCOMPARE(linesOf(log), starts);
}

namespace {

// Photos and other files with both kinds of groups: a photo taken twice (a print look-alike), a
// name look-alike, an identical pair of documents, and an identical pair of photos one of which
// has a second name (a hard link) that is the name look-alike's other half.
void addBothKinds(test::TidyLibrary& library)
{
    const auto photo = test::originalPhoto(5000);
    library.add("Pictures/beach.jpg", bytesOf(photo), [](FileRecord& r) { r.createdAt = 100; });
    library.add("Pictures/beach again.jpg", bytesOf(test::editsOf(photo)[0].jpeg),
        [](FileRecord& r) { r.createdAt = 160; });
    library.add("Pictures/IMG0031.HEIC", contents(20000, 1));
    library.add("Pictures/IMG0031.jpg", contents(20000, 2));
    library.add("Documents/report.pdf", contents(30000, 3));
    library.add("Documents/old/report.pdf", contents(30000, 3));
    library.add("Photos/shot.jpg", contents(25000, 4));
    library.add("Downloads/shot copy.jpg", contents(25000, 4));
    QVERIFY(::mkdir((library.home + "/Album").c_str(), 0755) == 0);
    QVERIFY(::mkdir((library.home + "/Album/2024").c_str(), 0755) == 0);
    QVERIFY(::link((library.home + "/Photos/shot.jpg").c_str(),
                (library.home + "/Album/2024/Sunset.jpg").c_str())
        == 0);
    library.index(library.home + "/Album/2024/Sunset.jpg");
    library.add("Album/2024/Sunset.HEIC", contents(20000, 5));
}

int storedPrints(test::TidyLibrary& library)
{
    return int(library.store->pool()
                   .read([](DatabaseConnection& db) {
                       return db
                           .fetchValue("SELECT COUNT(*) FROM file WHERE featurePrint IS NOT NULL")
                           ->toInteger();
                   })
                   .value_or(-1));
}

} // namespace

void DuplicateFinderTest::bothFindersTogether()
{
    // The look-alike photos are read beside the identical finder, and the files of its groups
    // left out after: before a photo reached by two paths is counted once, so the hard link
    // whose other name is in an identical group still finds its look-alike.
    test::TidyLibrary library;
    addBothKinds(library);
    const std::string downloads = library.home + "/Downloads";
    const auto found = DuplicateFinder::findAll(*library.store, downloads, {}, {}, 1000);
    QVERIFY(!found.identicalError && !found.lookAlikeError);
    COMPARE_GROUPS(found.identical, library,
        {{"Documents/report.pdf", "Documents/old/report.pdf"},
            {"Photos/shot.jpg", "Downloads/shot copy.jpg"}});
    Paths lookAlikes = memberPaths(found.lookAlikes, library.home); // each its keep first
    std::sort(lookAlikes.begin(), lookAlikes.end());
    QCOMPARE(QString::fromStdString(joined(lookAlikes)),
        QString::fromStdString(joined({{"Album/2024/Sunset.jpg", "Album/2024/Sunset.HEIC"},
            {"Pictures/IMG0031.HEIC", "Pictures/IMG0031.jpg"},
            {"Pictures/beach.jpg", "Pictures/beach again.jpg"}})));

    // The groups, in their order, are those of the finders run one after the other.
    const auto identical = DuplicateFinder::findIdentical(*library.store, downloads, {});
    QVERIFY(found.identical == identical);
    QVERIFY(found.lookAlikes == DuplicateFinder::findLookAlikes(*library.store, identical, 1000));
}

void DuplicateFinderTest::bothFindersStopped_data()
{
    QTest::addColumn<bool>("duringIdentical"); // else before the run
    QTest::newRow("before the run") << false;
    QTest::newRow("while the identical finder runs") << true;
}

void DuplicateFinderTest::bothFindersStopped()
{
    // A stopped search is dropped: its look-alikes are neither grouped nor printed, wherever the
    // photos' reading had come.
    QFETCH(bool, duringIdentical);
    test::TidyLibrary library;
    addBothKinds(library);
    const std::string log = library.home + "/starts.log";
    std::stop_source stop;
    if (!duringIdentical)
        stop.request_stop();
    const auto found = DuplicateFinder::findAll(
        *library.store, std::nullopt, [&](auto, auto) { stop.request_stop(); }, stop.get_token(),
        1000, loggingHelper(log));
    QVERIFY(stop.stop_requested());
    QVERIFY(found.lookAlikes.empty());
    QVERIFY(!found.identicalError && !found.lookAlikeError);
    QCOMPARE(storedPrints(library), 0);
    QCOMPARE(linesOf(log), 0);
}

void DuplicateFinderTest::bothFindersPrintNoIdenticalPhoto()
{
    // Photos of identical groups are never printed, so a library whose other photos all have
    // their prints stored starts no helper, though the photos are read before those groups
    // are known.
    test::TidyLibrary library;
    const auto photo = test::originalPhoto(5100);
    library.add("Pictures/a.jpg", bytesOf(photo), [](FileRecord& r) { r.createdAt = 100; });
    library.add("Pictures/b.jpg", bytesOf(test::editsOf(photo)[0].jpeg),
        [](FileRecord& r) { r.createdAt = 50; });
    QCOMPARE(DuplicateFinder::findLookAlikes(*library.store, {}, 1000).size(), std::size_t(1));
    library.add("Twins/x.jpg", contents(30000, 7), [](FileRecord& r) { r.createdAt = 5000; });
    library.add("Twins/y.jpg", contents(30000, 7), [](FileRecord& r) { r.createdAt = 4990; });

    const std::string log = library.home + "/starts.log";
    const auto found
        = DuplicateFinder::findAll(*library.store, std::nullopt, {}, {}, 1000, loggingHelper(log));
    COMPARE_GROUPS(found.identical, library, {{"Twins/y.jpg", "Twins/x.jpg"}});
    COMPARE_GROUPS(found.lookAlikes, library, {{"Pictures/a.jpg", "Pictures/b.jpg"}});
    QCOMPARE(linesOf(log), 0);
}

void DuplicateFinderTest::bothFindersFailing_data()
{
    // A column one finder reads, renamed so that its statement fails.
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("identicalFails");
    QTest::newRow("identical finder") << "contentHashStatusChangedAt" << true;
    QTest::newRow("look-alike finder") << "featurePrint" << false;
}

void DuplicateFinderTest::bothFindersFailing()
{
    // A finder that fails gives no groups and its error; the other one's groups stand. Without
    // identical groups, the look-alikes are looked for among all the photos.
    QFETCH(QString, column);
    QFETCH(bool, identicalFails);
    test::TidyLibrary library;
    library.add("Photos/shot.jpg", contents(25000, 4));
    library.add("Photos/shot.HEIC", contents(20000, 5));
    library.add("Backup/shot.jpg", contents(25000, 4));
    library.store->pool().write([&](DatabaseConnection& db) {
        db.executeScript("ALTER TABLE file RENAME COLUMN " + column.toStdString() + " TO renamed");
    });
    const auto found = DuplicateFinder::findAll(*library.store, std::nullopt, {}, {}, 1000);
    QCOMPARE(bool(found.identicalError), identicalFails);
    QCOMPARE(bool(found.lookAlikeError), !identicalFails);
    if (identicalFails) {
        QVERIFY(found.identical.empty());
        COMPARE_GROUPS(found.lookAlikes, library, {{"Photos/shot.jpg", "Photos/shot.HEIC"}});
    } else {
        COMPARE_GROUPS(found.identical, library, {{"Photos/shot.jpg", "Backup/shot.jpg"}});
        QVERIFY(found.lookAlikes.empty());
    }
}

QTEST_GUILESS_MAIN(DuplicateFinderTest)
#include "DuplicateFinderTest.moc"
