/*
 * Tests the media enrichment run against a fake queue of waiting files, and the package sizing run
 * against plain callbacks. FakeMediaQueue hands the run an Environment whose callbacks read a
 * batch, write it, read one file and announce changed paths; each logs an event, so a test can
 * compare the run's exact order of calls. Only a write takes files out of the waiting list, which
 * is what lets each later read return the next batch.
 */
#include "index/indexer/MediaEnrichmentTask.h"
#include "index/indexer/PackageSizingTask.h"

#include <QTest>

using namespace ambrel;

namespace {

struct FakeMediaQueue {
    std::vector<ExtractionTarget> waiting;
    std::vector<std::string> events;
    std::vector<MediaEnrichmentTask::Entry> written;
    std::vector<std::string> announced; // the paths announced as changed, in order

    std::vector<std::string> writtenPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& entry : written)
            paths.push_back(entry.path);
        return paths;
    }
    std::stop_source stop;
    std::string stopAt;

    explicit FakeMediaQueue(int count)
    {
        // Files are named /p0.jpg, /p1.jpg and so on, with the index as the modification time, so
        // a written entry can be checked against its name.
        for (int i = 0; i < count; ++i)
            waiting.push_back(
                {"/p" + std::to_string(i) + ".jpg", "images", "jpg", false, double(i)});
    }

    MediaEnrichmentTask::Environment environment()
    {
        MediaEnrichmentTask::Environment e;
        e.pendingMedia = [this](int limit) {
            events.push_back("read");
            // Returns the first limit waiting files without removing them, so a batch left
            // unwritten would be read again.
            return std::vector<ExtractionTarget>(
                waiting.begin(), waiting.begin() + std::min<std::ptrdiff_t>(limit, waiting.size()));
        };
        e.updateMedia = [this](const std::vector<MediaEnrichmentTask::Entry>& entries) {
            events.push_back("write " + std::to_string(entries.size()));
            for (const auto& entry : entries) {
                written.push_back(entry);
                std::erase_if(waiting, [&](auto& file) { return file.path == entry.path; });
            }
            return true;
        };
        e.read = [this](const ExtractionTarget& file, std::stop_token token) {
            // Requesting the stop from inside the read makes it land while that file is being
            // read.
            if (file.path == stopAt)
                stop.request_stop(); // arrives while this file is read
            if (token.stop_requested())
                return ExtractClient::Answer<MediaMetadata> {}; // the helper call was cancelled
            // Every third file gives an empty record, which counts as nothing found.
            const int n = std::stoi(file.path.substr(2));
            MediaMetadata media;
            if (n % 3 != 0)
                media.pixelWidth = n;
            return ExtractClient::Answer<MediaMetadata> {true, media};
        };
        e.filesChanged = [this](std::vector<std::string> paths) {
            events.push_back("changed " + std::to_string(paths.size()));
            announced.insert(announced.end(), paths.begin(), paths.end());
        };
        return e;
    }
};

} // namespace

class MediaEnrichmentTaskTest : public QObject {
    Q_OBJECT

private slots:
    void batchesOfAHundred()
    {
        FakeMediaQueue queue(250);
        MediaEnrichmentTask::run(queue.environment(), {});
        // 250 files go in batches of 100, 100 and 50, each written and then announced; a fourth
        // read finds nothing and ends the run.
        const std::vector<std::string> expected {"read", "write 100", "changed 100", "read",
            "write 100", "changed 100", "read", "write 50", "changed 50", "read"};
        QCOMPARE(queue.events, expected);
        QCOMPARE(queue.written.size(), std::size_t(250));
        QCOMPARE(queue.announced, queue.writtenPaths());
        // File 0 gives an empty record (0 % 3 is 0) and is written without metadata, while file 1
        // gets width 1 and modification time 1.
        QVERIFY(!queue.written[0].metadata);
        QCOMPARE(queue.written[1].metadata->pixelWidth, std::optional<std::int64_t>(1));
        QCOMPARE(queue.written[1].modifiedAt, 1.0);
    }

    // A stop cancels the file being read and skips the rest of the batch; what was read before
    // is written and announced, and nothing else leaves the queue.
    void stopCancelsTheBatch()
    {
        FakeMediaQueue queue(150);
        queue.stopAt = "/p5.jpg";
        MediaEnrichmentTask::run(queue.environment(), queue.stop.get_token());
        // Files 0 to 4 were read before the stop, so they form one write of 5, and no further read
        // follows.
        const std::vector<std::string> expected {"read", "write 5", "changed 5"};
        QCOMPARE(queue.events, expected);
        QCOMPARE(queue.written.size(), std::size_t(5));
        QCOMPARE(queue.announced, queue.writtenPaths());
        QCOMPARE(queue.written.back().path, std::string("/p4.jpg"));
        // The 150 files minus the 5 written leave 145 waiting, starting at the cancelled /p5.jpg.
        QCOMPARE(queue.waiting.size(), std::size_t(145));
        QCOMPARE(queue.waiting.front().path, std::string("/p5.jpg"));
    }

    void sizingAnnouncesEveryTenAndAtTheEnd_data()
    {
        QTest::addColumn<int>("packages");
        QTest::addColumn<int>("events");
        // Announcements come after every tenth package and once at the end: 25 gives 10, 20 and
        // the end; 20 still gets its final one after the one at 20; 9 and 0 give only the final
        // one.
        QTest::newRow("25") << 25 << 3;
        QTest::newRow("20") << 20 << 3;
        QTest::newRow("9") << 9 << 1;
        QTest::newRow("none") << 0 << 1;
    }
    void sizingAnnouncesEveryTenAndAtTheEnd()
    {
        QFETCH(int, packages);
        QFETCH(int, events);
        std::vector<std::string> paths;
        for (int i = 0; i < packages; ++i)
            paths.push_back("/Applications/A" + std::to_string(i) + ".app");
        std::vector<std::pair<std::string, std::int64_t>> sizes;
        int changed = 0;
        // The size of each package is its path's length; every write reports failure, yet each
        // package still reaches the write callback once.
        PackageSizingTask::run(paths,
            {[](const std::string& path) { return std::int64_t(path.size()); },
                [&](const std::string& path, std::int64_t size) {
                    sizes.emplace_back(path, size);
                    return false; // a failed write is skipped
                },
                [&] { ++changed; }},
            {});
        QCOMPARE(changed, events);
        QCOMPARE(sizes.size(), std::size_t(packages));
    }
};

QTEST_GUILESS_MAIN(MediaEnrichmentTaskTest)
#include "MediaEnrichmentTaskTest.moc"
