// Searches, summaries and source counts on a real database: results, excerpts, query plans
// and hostile search words.

#include "core/KnownSource.h"
#include "index/store/FileRecordRow.h"
#include "index/store/SearchSQL.h"
#include "index/store/tests/StoreFixture.h"
#include "search/QueryParser.h"
#include "search/ShelfCollection.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <tuple>

Q_DECLARE_METATYPE(ambrel::SearchQuery)

using namespace ambrel;
using namespace ambrel::test;

namespace {

SearchQuery termQuery(std::vector<std::string> terms)
{
    SearchQuery query;
    query.terms = std::move(terms);
    return query;
}

FileRecord download(const std::string& path, const std::string& source,
    std::optional<std::string> host, std::int64_t size, double date)
{
    auto record = makeRecord(path, FileCategory::documents, date, size);
    record.source = source;
    record.sourceHost = std::move(host);
    return record;
}

// The plan's first step, for a statement run with placeholders unbound.
std::string outerLoop(IndexStore& store, const std::string& sql)
{
    return store.pool().read([&](DatabaseConnection& db) {
        auto rows = db.fetchAll("EXPLAIN QUERY PLAN " + sql,
            SqlArguments(std::count(sql.begin(), sql.end(), '?'), SqlValue()));
        for (const auto& row : rows) {
            // The first step that reads a table, whatever the plan's tree looks like.
            auto detail = row.text("detail");
            if (detail.starts_with("SCAN") || detail.starts_with("SEARCH"))
                return detail;
        }
        return std::string();
    });
}

// Every step of the plan that reads the file table, for a statement run with placeholders
// unbound.
std::vector<std::string> tableSteps(IndexStore& store, const std::string& sql)
{
    return store.pool().read([&](DatabaseConnection& db) {
        std::vector<std::string> steps;
        db.forEachRow("EXPLAIN QUERY PLAN " + sql,
            SqlArguments(std::count(sql.begin(), sql.end(), '?'), SqlValue()),
            [&](const SqlRow& row) {
                auto detail = row.text("detail");
                if (detail.starts_with("SCAN file") || detail.starts_with("SEARCH file"))
                    steps.push_back(std::move(detail));
            });
        return steps;
    });
}

// The summary counted from the rows themselves, as summarySQL's statement gives it.
QuerySummary summedFromRows(IndexStore& store, const SearchQuery& query)
{
    const auto statement = summarySQL(query);
    return store.pool().read([&](DatabaseConnection& db) {
        QuerySummary totals;
        const auto row = db.fetchOne(statement.sql, statement.arguments);
        totals.count = row->integer("n");
        totals.bytes = static_cast<std::int64_t>(row->real("bytes"));
        totals.duration = row->real("duration");
        return totals;
    });
}

SearchQuery ofKinds(std::vector<FileKind> kinds)
{
    SearchQuery query;
    query.kinds = std::move(kinds);
    return query;
}

// Compares the query's first `limit` files, newest and oldest first, and its summary's samples
// with the `expected` matches (date, place in `records`, which follows the rows) in the order
// of the walk by date: files of one date by row, the later written first when newest.
void comparesInDateOrder(IndexStore& store, const SearchQuery& query, int limit,
    const std::vector<FileRecord>& records, const std::vector<std::pair<double, int>>& expected)
{
    for (FileSort sort : {FileSort::newest, FileSort::oldest}) {
        auto order = expected;
        std::sort(order.begin(), order.end());
        if (sort == FileSort::newest)
            std::reverse(order.begin(), order.end());
        std::vector<std::string> want;
        for (std::size_t i = 0; i < order.size() && int(i) < limit; ++i)
            want.push_back(records[static_cast<std::size_t>(order[i].second)].path);
        QCOMPARE(paths(store.search(query, sort, limit)), want);
        if (sort == FileSort::newest) {
            const auto summary = store.summary(query, limit);
            QCOMPARE(summary.count, std::int64_t(expected.size()));
            QCOMPARE(paths(summary.samples), want);
        }
    }
}

// Writes 240 files: images but for every 40th, a video; every 24th from the 11th of 12 MB and
// more, every 24th from the 7th downloaded; the files of even rows a Canon's, every 24th row
// from the 4th an iPhone's. Returns them in the order written, which their rows follow.
std::vector<FileRecord> writeCameraLibrary(IndexStore& store, double (*dateOf)(int))
{
    using C = FileCategory;
    std::vector<FileRecord> records;
    for (int i = 0; i < 240; ++i) {
        const bool image = i % 40 != 39;
        const bool large = i % 24 == 11;
        auto record = makeRecord("/p/" + std::to_string(i) + (image ? ".jpg" : ".mov"),
            image ? C::images : C::videos, dateOf(i), large ? 12'000'000 + i : 1000 + i);
        if (i % 24 == 7) {
            record.source = "web";
            record.sourceHost = "a.com";
        }
        records.push_back(record);
    }
    store.upsert(records);
    store.pool().write([](DatabaseConnection& db) {
        db.execute("UPDATE file SET deviceMake = 'Canon' WHERE id % 2 = 0");
        db.execute("UPDATE file SET deviceMake = 'Apple', deviceModel = 'iPhone 15' WHERE "
                   "(id - 1) % 24 = 3");
    });
    return records;
}

} // namespace

class IndexStoreSearchTest : public QObject {
    Q_OBJECT

private slots:
    void textSearchRanksAndExcerpts()
    {
        TemporaryStore store;
        auto shot = makeRecord("/p/Screenshot 1.png", FileCategory::images, 100);
        shot.isScreenshot = true;
        auto named = makeRecord("/p/password list.txt", FileCategory::documents, 50);
        auto other = makeRecord("/p/other.txt", FileCategory::documents, 200);
        store->upsert({shot, named, other});
        store->updateText({{shot.path, 100, ExtractedContent {"my wifi\npassword is hunter2", {}}},
            {other.path, 200, ExtractedContent {"nothing to see", {}}}});

        const auto found = store->search(termQuery({"password"}), FileSort::relevance, 10);
        // A match in the name weighs ten times one in the text.
        QCOMPARE(paths(found), (std::vector<std::string> {named.path, shot.path}));
        QCOMPARE(found[1].snippet, std::optional<std::string>("my wifi password is hunter2"));
        QVERIFY(!found[0].snippet.has_value());
        QVERIFY(found[1].hasText);

        SearchQuery screenshots = termQuery({"wifi", "password"});
        screenshots.kinds = {FileKind::screenshot()};
        QCOMPARE(paths(store->search(screenshots, FileSort::newest, 10)),
            std::vector<std::string> {shot.path});
        QVERIFY(store->search(termQuery({"password"}), FileSort::relevance, 0).empty());
    }

    // Excerpts are computed for the returned rows only; rows, order and excerpts must equal
    // those of the single statement.
    void excerptsForReturnedRowsEqualTheSingleStatement()
    {
        TemporaryStore store;
        std::vector<FileRecord> records;
        std::vector<IndexStore::TextUpdate> texts;
        for (int i = 0; i < 400; ++i) {
            auto record
                = makeRecord("/t/note " + std::to_string(i) + (i % 3 ? ".txt" : " budget.txt"),
                    i % 4 ? FileCategory::documents : FileCategory::images, 1000 + (i % 37),
                    100 + (i * 7919) % 1000);
            record.isScreenshot = i % 5 == 0;
            if (i % 6 == 0)
                record.source = "web";
            records.push_back(record);
            std::string text;
            for (int w = 0; w < 40; ++w)
                text += (w == i % 40 ? "budget" : "word" + std::to_string((i + w) % 13))
                    + (w % 9 == 8 ? "\n" : " ");
            texts.push_back({record.path, record.modifiedAt, ExtractedContent {text, {}}});
        }
        store->upsert(records);
        store->updateText(texts);

        std::vector<SearchQuery> queries {
            termQuery({"budget"}), termQuery({"word1", "budget"}), termQuery({"note"})};
        SearchQuery withKind = termQuery({"budget"});
        withKind.kinds = {FileKind::category(FileCategory::images)};
        queries.push_back(withKind);
        for (const auto& query : queries) {
            for (FileSort sort : FileSort::allCases()) {
                for (int limit : {0, 1, 25, 1000}) {
                    const auto single = searchSQL(query, sort, limit);
                    const auto expected = store->pool().read([&](DatabaseConnection& db) {
                        return fetchFileRecords(db, single.sql, single.arguments);
                    });
                    const auto actual = store->search(query, sort, limit);
                    QVERIFY(!expected.empty() || limit == 0);
                    QVERIFY2(actual == expected,
                        (std::string(sort.rawValue()) + " limit " + std::to_string(limit)).c_str());
                }
            }
        }
    }

    // A search by relevance alone reads the rank from the full-text table first and joins only
    // the matches that can be shown; with ties at the last rank shown inside or beyond what it
    // reads, the rows equal the single statement's.
    void rankedSearchEqualsTheSingleStatement_data()
    {
        QTest::addColumn<int>("tied"); // matches of the best rank, dates spread
        QTest::addColumn<int>("limit");
        QTest::newRow("ties inside the window") << 30 << 8;
        QTest::newRow("ties past the window") << 200 << 8;
        QTest::newRow("limit in the weaker group") << 30 << 60;
        QTest::newRow("few of the best rank") << 3 << 8;
    }
    void rankedSearchEqualsTheSingleStatement()
    {
        QFETCH(int, tied);
        QFETCH(int, limit);
        TemporaryStore store;
        std::vector<FileRecord> records;
        for (int i = 0; i < tied; ++i)
            records.push_back(makeRecord("/r/photo " + std::to_string(100 + i) + ".jpg",
                FileCategory::images, 500 + (i * 7919) % 97));
        // Longer names: a weaker rank for the same word.
        for (int i = 0; i < 40; ++i)
            records.push_back(
                makeRecord("/r/photo of the old town " + std::to_string(100 + i) + ".jpg",
                    FileCategory::images, 900 + i));
        store->upsert(records);
        const SearchQuery query = termQuery({"photo"});
        const auto single = searchSQL(query, FileSort::relevance, limit);
        const auto expected = store->pool().read([&](DatabaseConnection& db) {
            return fetchFileRecords(db, single.sql, single.arguments);
        });
        QCOMPARE(static_cast<int>(expected.size()), std::min(limit, tied + 40));
        QCOMPARE(paths(store->search(query, FileSort::relevance, limit)), paths(expected));
    }

    // A search's list, totals and From choices read in one visit of the matches equal the three
    // separate reads, for every sort, with ties of rank, date, size and group sizes at the limit,
    // durations whose sum depends on the order of adding, and groups by source or by host.
    void oneVisitEqualsTheSeparateReads_data()
    {
        QTest::addColumn<SearchQuery>("query");
        QTest::addColumn<bool>("byHost");
        SearchQuery withKind = termQuery({"budget"});
        withKind.kinds = {FileKind::category(FileCategory::images)};
        SearchQuery fromWeb = termQuery({"note"});
        fromWeb.source = SourceFilter::known(std::string(KnownSource::webSourceID));
        SearchQuery sized = termQuery({"note"});
        sized.minSize = 1030;
        QTest::newRow("a word in names and text") << termQuery({"budget"}) << false;
        QTest::newRow("a prefix in every name") << termQuery({"not"}) << false;
        QTest::newRow("two words") << termQuery({"word1", "budget"}) << false;
        QTest::newRow("a word and a kind") << withKind << false;
        QTest::newRow("a size") << sized << false;
        QTest::newRow("the web, by host") << fromWeb << true;
        QTest::newRow("every match by host") << termQuery({"note"}) << true;
        QTest::newRow("no match") << termQuery({"nowhere"}) << false;
        SearchQuery noText;
        noText.kinds = {FileKind::category(FileCategory::documents)};
        noText.minSize = 1010;
        QTest::newRow("no words") << noText << false;
    }
    void oneVisitEqualsTheSeparateReads()
    {
        QFETCH(SearchQuery, query);
        QFETCH(bool, byHost);
        TemporaryStore store;
        std::vector<FileRecord> records;
        std::vector<IndexStore::TextUpdate> texts;
        std::vector<IndexStore::MediaUpdate> media;
        const std::vector<std::optional<std::string>> hosts {
            "a.example", "b.example", std::nullopt};
        for (int i = 0; i < 300; ++i) {
            auto record
                = makeRecord("/t/note " + std::to_string(i) + (i % 3 ? ".txt" : " budget.txt"),
                    i % 4 ? FileCategory::documents : FileCategory::images, 1000 + (i % 37),
                    1000 + (i * 7919) % 50);
            if (i % 6 == 0) {
                record.source = std::string(KnownSource::webSourceID);
                record.sourceHost = hosts[static_cast<std::size_t>(i / 6) % hosts.size()];
            } else if (i % 10 == 1 || i % 10 == 3) {
                // Two groups of the same count and bytes: their order is the statement's.
                record.source = i % 10 == 1 ? "slack" : "discord";
                record.size = 2000;
            }
            records.push_back(record);
            std::string text;
            for (int w = 0; w < 20; ++w)
                text += (w == i % 20 ? "budget" : "word" + std::to_string((i + w) % 13)) + " ";
            if (i % 5 != 4) // some files without text, whose excerpts are never read
                texts.push_back({record.path, record.modifiedAt, ExtractedContent {text, {}}});
            if (i % 7 == 0) {
                MediaMetadata metadata;
                metadata.duration = 0.1 * i + 1e-9 * (i % 11);
                media.push_back({record.path, record.modifiedAt, metadata});
            }
        }
        store->upsert(records);
        store->updateText(texts);
        store->updateMedia(media);

        const QuerySummary summary = store->summary(query, 0);
        const auto sources = store->sourceCounts(query, byHost);
        QVERIFY(QTest::currentDataTag() == std::string("no match") || summary.count > 0);
        for (FileSort sort : FileSort::allCases()) {
            for (int limit : {0, 1, 7, 60, 1000}) {
                const SearchResults once = store->searchWithTotals(query, sort, limit, byHost);
                const std::string where
                    = std::string(sort.rawValue()) + " limit " + std::to_string(limit);
                QVERIFY2(once.files == store->search(query, sort, limit), where.c_str());
                QVERIFY2(once.summary == summary, where.c_str());
                QVERIFY2(once.sources == sources, where.c_str());
            }
        }
    }

    void textIsTheOuterLoopOfFilteredSearches_data()
    {
        QTest::addColumn<int>("filter");
        QTest::newRow("category") << 0;
        QTest::newRow("screenshot") << 1;
        QTest::newRow("source") << 2;
    }

    void textIsTheOuterLoopOfFilteredSearches()
    {
        QFETCH(int, filter);
        TemporaryStore store;
        std::vector<FileRecord> records;
        // Without statistics (the store never runs ANALYZE) SQLite takes an equality on an
        // index for a narrow filter and would run the match once per row it finds.
        for (int i = 0; i < 50; ++i) {
            auto record = makeRecord("/f/" + std::to_string(i) + ".png", FileCategory::images, i);
            record.isScreenshot = true;
            record.source = "gmail";
            records.push_back(record);
        }
        store->upsert(records);

        SearchQuery query = termQuery({"wifi"});
        if (filter == 0)
            query.kinds = {FileKind::category(FileCategory::images)};
        else if (filter == 1)
            query.kinds = {FileKind::screenshot()};
        else
            query.source = SourceFilter::known("gmail");
        for (const auto& sql : {searchSQL(query, FileSort::newest, 10).sql,
                 searchSQL(query, FileSort::relevance, 10).sql, summarySQL(query).sql,
                 sourceCountsSQL(query, true).sql}) {
            const auto detail = outerLoop(*store, sql);
            QVERIFY2(detail.starts_with("SCAN file_fts VIRTUAL TABLE"), detail.c_str());
        }
    }

    void searchWordsNeverBreakTheMatchExpression_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("quote") << QStringList {"\""}
                               << QStringList {"/w/a and b.txt", "/w/near me.txt"};
        QTest::newRow("star") << QStringList {"*"}
                              << QStringList {"/w/a and b.txt", "/w/near me.txt"};
        QTest::newRow("bracket") << QStringList {"(", "near"} << QStringList {"/w/near me.txt"};
        QTest::newRow("NEAR") << QStringList {"NEAR"} << QStringList {"/w/near me.txt"};
        QTest::newRow("AND") << QStringList {"and"} << QStringList {"/w/a and b.txt"};
        QTest::newRow("OR between words") << QStringList {"near", "or", "and"} << QStringList {};
        QTest::newRow("minus") << QStringList {"-near"} << QStringList {"/w/near me.txt"};
        QTest::newRow("column filter") << QStringList {"name:near"} << QStringList {};
        QTest::newRow("caret and braces")
            << QStringList {"^near", "{me}"} << QStringList {"/w/near me.txt"};
    }

    void searchWordsNeverBreakTheMatchExpression()
    {
        QFETCH(QStringList, terms);
        QFETCH(QStringList, expected);
        TemporaryStore store;
        store->upsert({makeRecord("/w/near me.txt"), makeRecord("/w/a and b.txt")});
        SearchQuery query;
        for (const auto& term : terms)
            query.terms.push_back(term.toStdString());
        std::vector<FileRecord> found;
        try {
            found = store->search(query, FileSort::name, 10);
            store->summary(query, 1);
            store->sourceCounts(query, false);
        } catch (const DatabaseError& error) {
            QFAIL(error.what());
        }
        QStringList actual;
        for (const auto& record : found)
            actual << QString::fromStdString(record.path);
        QCOMPARE(actual, expected);
    }

    // Text searches run on a reader of their own while the writer commits, and on ordinary
    // readers while that one is taken: each sees whole batches only, and once the writer is
    // done, the last commit, also after a removal.
    void textSearchesFollowTheWriter_data()
    {
        QTest::addColumn<QString>("read");
        QTest::newRow("one visit") << "one visit";
        QTest::newRow("list") << "list";
        QTest::newRow("totals") << "totals";
        QTest::newRow("source groups") << "source groups";
    }
    void textSearchesFollowTheWriter()
    {
        QFETCH(QString, read);
        constexpr int batchSize = 20;
        constexpr int batches = 30;
        TemporaryStore store;
        const SearchQuery query = termQuery({"report"});
        // The matches one read sees; -1 when the parts of one read disagree.
        const auto matches = [&]() -> std::int64_t {
            if (read == "one visit") {
                const auto found = store->searchWithTotals(query, FileSort::relevance, 1000, false);
                const bool agree
                    = static_cast<std::int64_t>(found.files.size()) == found.summary.count
                    && (found.summary.count == 0 ? found.sources.empty()
                                                 : found.sources.size() == 1
                                && found.sources.front().count == found.summary.count);
                return agree ? found.summary.count : -1;
            }
            if (read == "list")
                return static_cast<std::int64_t>(
                    store->search(query, FileSort::newest, 1000).size());
            if (read == "totals")
                return store->summary(query, 0).count;
            const auto groups = store->sourceCounts(query, false);
            return groups.empty() ? 0 : groups.front().count;
        };
        std::atomic<bool> done = false;
        std::thread writer([&] {
            for (int batch = 0; batch < batches; ++batch) {
                std::vector<FileRecord> records;
                for (int i = 0; i < batchSize; ++i) {
                    auto record = makeRecord(
                        "/w/" + std::to_string(batch) + "/report " + std::to_string(i) + ".txt");
                    record.source = "slack";
                    records.push_back(record);
                    records.push_back(makeRecord(
                        "/w/" + std::to_string(batch) + "/other " + std::to_string(i) + ".txt"));
                }
                store->upsert(records);
            }
            done = true;
        });
        std::atomic<int> torn = 0;
        std::atomic<int> reads = 0;
        std::vector<std::thread> readers;
        for (int r = 0; r < 3; ++r) {
            readers.emplace_back([&] {
                while (!done) {
                    if (matches() % batchSize != 0)
                        ++torn;
                    ++reads;
                }
            });
        }
        writer.join();
        for (auto& reader : readers)
            reader.join();
        QCOMPARE(torn.load(), 0);
        QVERIFY(reads.load() > 0);
        QCOMPARE(matches(), std::int64_t {batches * batchSize});
        // The search reader, filled again once the writer is quiet, holds the last commit.
        QTRY_VERIFY_WITH_TIMEOUT(store->pool().largeCacheIsCurrent(), 20000);
        QCOMPARE(matches(), std::int64_t {batches * batchSize});
        store->remove({"/w/0"});
        QCOMPARE(matches(), std::int64_t {(batches - 1) * batchSize});
        QTRY_VERIFY_WITH_TIMEOUT(store->pool().largeCacheIsCurrent(), 20000);
        QCOMPARE(matches(), std::int64_t {(batches - 1) * batchSize});
    }

    void summaries()
    {
        TemporaryStore store;
        auto a = makeRecord("/s/a.mov", FileCategory::videos, 10, 1000);
        auto b = makeRecord("/s/b.mov", FileCategory::videos, 30, 2000);
        auto c = makeRecord("/s/c.mov", FileCategory::videos, 20, 3000);
        store->upsert({a, b, c, makeRecord("/s/d.txt")});
        MediaMetadata twoMinutes;
        twoMinutes.duration = 120.5;
        store->updateMedia(
            {{a.path, a.modifiedAt, twoMinutes}, {b.path, b.modifiedAt, twoMinutes}});

        SearchQuery videos;
        videos.kinds = {FileKind::category(FileCategory::videos)};
        const auto summary = store->summary(videos, 5);
        QCOMPARE(summary.count, std::int64_t(3));
        QCOMPARE(summary.bytes, std::int64_t(6000));
        QCOMPARE(summary.duration, 241.0);
        QCOMPARE(paths(summary.samples), (std::vector<std::string> {b.path, c.path, a.path}));
        QVERIFY(store->summary(videos, 0).samples.empty());
        QCOMPARE(store->summary(termQuery({"nothingmatches"}), 3), QuerySummary {});
        QCOMPARE(std::hash<QuerySummary>()(store->summary(videos, 5)),
            std::hash<QuerySummary>()(summary));
    }

    // Summaries of whole categories come from the kept totals: they must equal the rows' sums
    // after files are added, resized, given durations, moved to another category and removed.
    void wholeCategorySummariesEqualTheRows_data()
    {
        using K = FileKind;
        using C = FileCategory;
        QTest::addColumn<SearchQuery>("query");
        QTest::newRow("one category") << ofKinds({K::category(C::videos)});
        QTest::newRow("recent files' categories")
            << ofKinds({K::category(C::images), K::category(C::videos), K::category(C::documents),
                   K::category(C::music), K::category(C::archives)});
        QTest::newRow("a category twice")
            << ofKinds({K::category(C::music), K::category(C::music)});
        QTest::newRow("a category without files") << ofKinds({K::category(C::apps)});
        QTest::newRow("a category and a kind")
            << ofKinds({K::category(C::videos), K::fileExtension("txt")});
        SearchQuery sized = ofKinds({K::category(C::videos)});
        sized.minSize = 1500;
        QTest::newRow("a category with a size") << sized;
    }

    void wholeCategorySummariesEqualTheRows()
    {
        QFETCH(SearchQuery, query);
        TemporaryStore store;
        const auto check = [&](const char* step) {
            const QuerySummary summary = store->summary(query, 0);
            const QuerySummary rows = summedFromRows(*store, query);
            QVERIFY2(summary == rows,
                (std::string(step) + ": " + std::to_string(summary.count) + " files, "
                    + std::to_string(summary.bytes) + " bytes, " + std::to_string(summary.duration)
                    + " s; the rows give " + std::to_string(rows.count) + ", "
                    + std::to_string(rows.bytes) + ", " + std::to_string(rows.duration))
                    .c_str());
        };
        check("empty");
        auto clip = makeRecord("/m/clip.mov", FileCategory::videos, 10, 1000);
        auto song = makeRecord("/m/song.mp3", FileCategory::music, 20, 3000);
        auto note = makeRecord("/m/note.txt", FileCategory::documents, 30, 500);
        auto photo = makeRecord("/m/photo.jpg", FileCategory::images, 40, 7000);
        store->upsert({clip, song, note, photo});
        check("added");
        MediaMetadata minutes;
        minutes.duration = 90.25;
        store->updateMedia(
            {{clip.path, clip.modifiedAt, minutes}, {song.path, song.modifiedAt, minutes}});
        check("durations");
        clip.size = 2500;
        clip.modifiedAt = 11;
        song.category = FileCategory::videos;
        store->upsert({clip, song});
        check("resized and moved to another category");
        store->remove({clip.path, note.path});
        check("removed");
    }

    // A list of several categories in date order is read in date order when they hold most of
    // the library, and through the category indexes when they are few: either way the rows of
    // the plain statement.
    void categoriesInDateOrderEqualTheStatement_data()
    {
        using K = FileKind;
        using C = FileCategory;
        QTest::addColumn<SearchQuery>("query");
        QTest::addColumn<FileSort>("sort");
        const SearchQuery most
            = ofKinds({K::category(C::images), K::category(C::documents), K::category(C::music)});
        QTest::newRow("most of the library, newest") << most << FileSort(FileSort::newest);
        QTest::newRow("most of the library, oldest") << most << FileSort(FileSort::oldest);
        QTest::newRow("few files") << ofKinds({K::category(C::videos), K::category(C::archives)})
                                   << FileSort(FileSort::newest);
    }

    void categoriesInDateOrderEqualTheStatement()
    {
        QFETCH(SearchQuery, query);
        QFETCH(FileSort, sort);
        TemporaryStore store;
        const FileCategory cycle[] = {FileCategory::images, FileCategory::documents,
            FileCategory::music, FileCategory::images, FileCategory::other};
        std::vector<FileRecord> records;
        for (int i = 0; i < 300; ++i) {
            records.push_back(makeRecord("/c/" + std::to_string(i), cycle[i % 5],
                1'700'000'000.0 + (i * 7919) % 300, 100 + i));
        }
        records.push_back(makeRecord("/c/clip", FileCategory::videos, 1'600'000'000, 5));
        store->upsert(records);
        const int limit = 25;
        const auto statement = searchSQL(query, sort, limit);
        const auto expected = store->pool().read([&](DatabaseConnection& db) {
            return fetchFileRecords(db, statement.sql, statement.arguments);
        });
        QVERIFY(!expected.empty());
        QCOMPARE(paths(store->search(query, sort, limit)), paths(expected));
    }

    // The counts, sums and groups of a screen's load are read from index entries alone: a
    // step that visits table rows reads one row per matching file, which on a large library
    // turned a load into seconds.
    // The From choices of several whole categories are added up from each category's groups:
    // they must equal those of the statement over the categories together, counts and sizes
    // added across categories, the newest date the newest of any, ties of count and size in the
    // order of source and host, files of other categories and without a source left out.
    void sourceCountsOfCategoriesEqualTheStatement_data()
    {
        using K = FileKind;
        using C = FileCategory;
        QTest::addColumn<SearchQuery>("query");
        QTest::addColumn<bool>("byHost");
        const SearchQuery recent
            = ofKinds({K::category(C::images), K::category(C::videos), K::category(C::documents),
                K::category(C::music), K::category(C::archives), K::category(C::other)});
        const SearchQuery two = ofKinds({K::category(C::documents), K::category(C::images)});
        QTest::newRow("recent files' categories") << recent << false;
        QTest::newRow("recent files' categories by host") << recent << true;
        QTest::newRow("two categories") << two << false;
        QTest::newRow("two categories by host") << two << true;
    }
    void sourceCountsOfCategoriesEqualTheStatement()
    {
        QFETCH(SearchQuery, query);
        QFETCH(bool, byHost);
        using C = FileCategory;
        TemporaryStore store;
        std::vector<FileRecord> records;
        int serial = 0;
        const auto add = [&](C category, std::optional<std::string> source,
                             std::optional<std::string> host, std::int64_t size, double date) {
            auto record
                = makeRecord("/f/" + std::to_string(++serial) + ".bin", category, date, size);
            record.source = std::move(source);
            record.sourceHost = std::move(host);
            records.push_back(record);
        };
        // Written against the order of the keys; "gmail" and "telegram" tie in count and size
        // only once their documents and images are added together, and "web" groups span
        // categories with their newest file in either.
        add(C::images, "telegram", std::nullopt, 10, 40);
        add(C::documents, "telegram", std::nullopt, 20, 45);
        add(C::documents, "gmail", std::nullopt, 25, 30);
        add(C::images, "gmail", std::nullopt, 5, 50);
        add(C::images, "web", "b.org", 15, 10);
        add(C::documents, "web", "b.org", 15, 61);
        add(C::documents, "web", "a.com", 30, 12);
        add(C::images, "web", "a.com", 1, 13);
        add(C::videos, "web", "a.com", 100, 90);
        add(C::music, "dropbox", std::nullopt, 7, 20);
        add(C::apps, "gmail", std::nullopt, 1000, 99);
        add(C::images, "web", std::nullopt, 3, 70);
        add(C::documents, std::nullopt, std::nullopt, 9, 80);
        store->upsert(records);

        const auto statement = sourceCountsSQL(query, byHost);
        const auto expected = store->pool().read([&](DatabaseConnection& db) {
            std::vector<SourceCount> counts;
            db.forEachRow(statement.sql, statement.arguments, [&](const SqlRow& row) {
                counts.push_back(
                    SourceCount {row.text("source"), row.optionalText("host"), row.integer("n"),
                        static_cast<std::int64_t>(row.real("bytes")), row.real("latest")});
            });
            return counts;
        });
        QVERIFY(expected.size() >= 2);
        QCOMPARE(store->sourceCounts(query, byHost), expected);
    }

    void loadTotalsReadNoTableRows_data()
    {
        using K = FileKind;
        using C = FileCategory;
        QTest::addColumn<SearchQuery>("query");
        QTest::newRow("category") << ofKinds({K::category(C::images)});
        QTest::newRow("extension") << ofKinds({K::fileExtension("pdf")});
        QTest::newRow("presentations") << ofKinds({K::presentation()});
        QTest::newRow("screenshots") << ofKinds({K::screenshot()});
        // The From choices of camera photos are read through the cameras' index when it is
        // cheaper (see cameraPhotosSourcesKeepTheirOrder), and then read no table rows either.
        SearchQuery camera = ofKinds({K::category(C::images)});
        camera.device = DeviceFilter::named("Pixel");
        QTest::newRow("camera photos") << camera;
        SearchQuery anyCamera = ofKinds({K::category(C::videos)});
        anyCamera.device = DeviceFilter::anyCamera();
        QTest::newRow("any camera's videos") << anyCamera;
        SearchQuery downloads;
        downloads.source = SourceFilter::anyDownload();
        QTest::newRow("downloads") << downloads;
        SearchQuery large;
        large.minSize = 100'000'000;
        QTest::newRow("large files") << large;
        SearchQuery longVideos = ofKinds({K::category(C::videos)});
        longVideos.minDuration = 1200;
        QTest::newRow("long videos") << longVideos;
    }

    void loadTotalsReadNoTableRows()
    {
        QFETCH(SearchQuery, query);
        TemporaryStore store;
        std::vector<std::string> statements {summarySQL(query).sql};
        for (bool byHost : {false, true}) {
            const auto throughDevices = sourceCountsThroughDevicesSQL(query, byHost);
            statements.push_back(
                throughDevices ? throughDevices->sql : sourceCountsSQL(query, byHost).sql);
        }
        if (query.device) {
            statements.push_back(downloadsCountSQL(query).sql);
            statements.push_back(camerasCountSQL(query, 10).sql);
        }
        for (const auto& sql : statements) {
            const auto steps = tableSteps(*store, sql);
            QVERIFY2(!steps.empty(), sql.c_str());
            for (const auto& step : steps)
                QVERIFY2(
                    step.find("COVERING INDEX") != std::string::npos, (step + "\n" + sql).c_str());
        }
    }

    // Lists narrowed by a source or a size and no words find their files through an index
    // rather than reading every row: at 1,000,000 files the photos from one source took 0.7 s
    // without the source index.
    void filteredListsSearchAnIndex_data()
    {
        QTest::addColumn<SearchQuery>("query");
        QTest::addColumn<FileSort>("sort");
        QTest::addColumn<QString>("index");
        SearchQuery fromGmail;
        fromGmail.source = SourceFilter::known("gmail");
        QTest::newRow("a source, newest")
            << fromGmail << FileSort(FileSort::newest) << "file_source";
        SearchQuery photosFromGmail = fromGmail;
        photosFromGmail.kinds = {FileKind::category(FileCategory::images)};
        QTest::newRow("a source's photos, newest")
            << photosFromGmail << FileSort(FileSort::newest) << "file_source";
        SearchQuery fromSite;
        fromSite.source = SourceFilter::website("a.com");
        QTest::newRow("a website, by name") << fromSite << FileSort(FileSort::name) << "file_";
        SearchQuery large;
        large.minSize = 100'000'000;
        QTest::newRow("large files, by name") << large << FileSort(FileSort::name) << "file_size";
    }
    void filteredListsSearchAnIndex()
    {
        QFETCH(SearchQuery, query);
        QFETCH(FileSort, sort);
        QFETCH(QString, index);
        TemporaryStore store;
        const auto list = searchSQL(query, sort, 50).sql;
        const auto detail = outerLoop(*store, list);
        QVERIFY2(detail.starts_with("SEARCH file USING ")
                && detail.find("INDEX " + index.toStdString()) != std::string::npos,
            (detail + "\n" + list).c_str());
        // Its count line may take any index that narrows it as well.
        const auto summary = summarySQL(query).sql;
        QVERIFY2(outerLoop(*store, summary).starts_with("SEARCH file USING "), summary.c_str());
    }

    // A category's camera photos, downloads or large files in date order come in the order of
    // the walk of the category by date, whichever way they are read: newest (or oldest) first,
    // files of one date by row, the later written first when newest. Few matches are read
    // through their own index and sorted, many by that walk: the rows cover both, with many
    // ties among five dates.
    void narrowedCategoryListsInDateOrder_data()
    {
        using C = FileCategory;
        QTest::addColumn<SearchQuery>("query");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("matches");
        SearchQuery iphone = ofKinds({FileKind::category(C::images)});
        iphone.device = DeviceFilter::named("iPhone");
        SearchQuery cameras = ofKinds({FileKind::category(C::images)});
        cameras.device = DeviceFilter::anyCamera();
        SearchQuery downloaded = ofKinds({FileKind::category(C::images)});
        downloaded.source = SourceFilter::anyDownload();
        SearchQuery large = ofKinds({FileKind::category(C::images)});
        large.minSize = 10'000'000;
        SearchQuery larger = ofKinds({FileKind::category(C::images)});
        larger.minSize = 12'000'100;
        SearchQuery oldLarge = large;
        DateFilter before;
        before.end = 1'700'000'003.0;
        oldLarge.date = before;
        // Size bounds below the large files' index, tested in the category's own entries.
        SearchQuery sized = ofKinds({FileKind::category(C::images)});
        sized.minSize = 1230;
        SearchQuery small = ofKinds({FileKind::category(C::images)});
        small.maxSize = 1010;
        QTest::newRow("iPhone photos, samples") << iphone << 3 << 10;
        QTest::newRow("iPhone photos, a list") << iphone << 50 << 10;
        QTest::newRow("any camera, samples") << cameras << 3 << 114;
        QTest::newRow("downloaded images") << downloaded << 3 << 8;
        QTest::newRow("large images, samples") << large << 3 << 10;
        QTest::newRow("large images, a list") << large << 50 << 10;
        QTest::newRow("larger images") << larger << 50 << 6;
        QTest::newRow("old large images") << oldLarge << 50 << 6;
        QTest::newRow("images of a least size, samples") << sized << 3 << 19;
        QTest::newRow("small images, a list") << small << 50 << 11;
    }
    void narrowedCategoryListsInDateOrder()
    {
        QFETCH(SearchQuery, query);
        QFETCH(int, limit);
        QFETCH(int, matches);
        using C = FileCategory;
        TemporaryStore store;
        const auto records
            = writeCameraLibrary(*store, [](int i) { return 1'700'000'000.0 + (i * 7) % 5; });
        // The rows the query matches, in the order of the date walk: ids follow the writes.
        std::vector<std::pair<double, int>> expected;
        for (int i = 0; i < 240; ++i) {
            const auto& record = records[static_cast<std::size_t>(i)];
            const bool iPhone = i % 24 == 3;
            const bool camera = iPhone || (i + 1) % 2 == 0;
            const bool matched = record.category == C::images
                && (!query.device
                    || (query.device->kind == DeviceFilter::Case::named ? iPhone : camera))
                && (!query.source || record.source)
                && (!query.minSize || record.size >= *query.minSize)
                && (!query.maxSize || record.size <= *query.maxSize)
                && (!query.date || record.modifiedAt < *query.date->end);
            if (matched)
                expected.emplace_back(record.modifiedAt, i);
        }
        QCOMPARE(int(expected.size()), matches);
        comparesInDateOrder(*store, query, limit, records, expected);
    }

    // Those lists, when few files match, read the index of their narrowing condition, as do
    // their counts; the index of large files stays out of the plans of the reads that do not
    // state its condition, so a category's lists by size or date keep their indexes and the
    // order of their ties.
    void narrowedCategoryListsReadTheirIndex_data()
    {
        QTest::addColumn<SearchQuery>("query");
        QTest::addColumn<QString>("index");
        QTest::addColumn<bool>("builtAfterFirstScan");
        const QueryParser parser;
        const std::pair<ShelfCollection, const char*> rows[] = {
            {ShelfCollection::iphonePhotos, "file_devices"},
            {ShelfCollection::iphoneVideos, "file_devices"},
            {ShelfCollection::downloadedImages, "file_category_totals"},
            {ShelfCollection::downloadedDocuments, "file_category_totals"},
            {ShelfCollection::largeImages, "file_large"},
            {ShelfCollection::largeArchives, "file_large"},
            {ShelfCollection::screenRecordings, "file_video_names"},
        };
        // Photos of a size below the large files' index: the category's entries in
        // file_category_totals hold the size, where a walk of file_category_date reads every
        // photo's row for it.
        SearchQuery photosOverFiveMegabytes = ofKinds({FileKind::category(FileCategory::images)});
        photosOverFiveMegabytes.minSize = 5'000'000;
        // The indexes a first scan defers are built at its end, after those it keeps: without
        // statistics the planner weighs them in another order than in an index whose
        // migrations made them one by one.
        for (bool builtAfterFirstScan : {false, true}) {
            const char* built = builtAfterFirstScan ? ", built after a first scan" : "";
            for (const auto& [collection, index] : rows) {
                const std::string name = std::string(collection.rawValue()) + built;
                QTest::newRow(name.c_str())
                    << collection.query(parser) << QString(index) << builtAfterFirstScan;
            }
            QTest::addRow("photos larger than 5 MB%s", built)
                << photosOverFiveMegabytes << QString("file_category_totals")
                << builtAfterFirstScan;
        }
    }
    void narrowedCategoryListsReadTheirIndex()
    {
        QFETCH(SearchQuery, query);
        QFETCH(QString, index);
        QFETCH(bool, builtAfterFirstScan);
        using C = FileCategory;
        TemporaryStore store;
        if (builtAfterFirstScan) {
            QVERIFY(store->deferIndexesForFirstScan());
            QVERIFY(store->restoreDeferredIndexes());
            // Opened again, as the next launch reads it: a connection that read the index
            // before the build keeps its old schema for EXPLAIN, which does not check it.
            store.store.reset();
            store.store = std::make_unique<IndexStore>(store.path);
        }
        // With the arguments bound: SQLite takes a partial index when a bound value makes the
        // statement's condition the index's own.
        const auto uses = [&](const SearchStatement& statement) {
            const auto steps = store->pool().read([&](DatabaseConnection& db) {
                return db.fetchAll("EXPLAIN QUERY PLAN " + statement.sql, statement.arguments);
            });
            for (const auto& step : steps) {
                const auto detail = step.text("detail");
                // Rows looked up by the ids another step found.
                if (detail.find("INTEGER PRIMARY KEY (rowid=?)") != std::string::npos)
                    continue;
                if (detail.starts_with("SEARCH file") || detail.starts_with("SCAN file"))
                    return (detail + " ").find("INDEX " + index.toStdString() + " ")
                        != std::string::npos;
            }
            return false;
        };
        for (FileSort sort : {FileSort::newest, FileSort::oldest}) {
            const auto sorted = sortedMatchesSQL(query, sort, 3);
            QVERIFY(sorted);
            QVERIFY2(uses(*sorted), sorted->sql.c_str());
        }
        QVERIFY2(uses(boundedCountSQL(query, 100)), boundedCountSQL(query, 100).sql.c_str());
        if (query.device) {
            for (bool byHost : {false, true}) {
                const auto sources = sourceCountsThroughDevicesSQL(query, byHost);
                QVERIFY(sources);
                // The downloads come from file_category_totals, the cameras from its index.
                const auto steps = tableSteps(*store, sources->sql);
                QVERIFY2(std::any_of(steps.begin(), steps.end(),
                             [&](const std::string& step) {
                                 return step.find("INDEX " + index.toStdString() + " ")
                                     != std::string::npos;
                             }),
                    sources->sql.c_str());
            }
        } else {
            QVERIFY(!sourceCountsThroughDevicesSQL(query, false));
        }
        if (query.minSize && index == "file_large") {
            QVERIFY2(uses(summarySQL(query)), summarySQL(query).sql.c_str());
            for (FileSort sort : FileSort::allCases()) {
                const auto list = searchSQL(query, sort, 50);
                QVERIFY2(!uses(list), list.sql.c_str());
            }
            SearchQuery anyCategory = query;
            anyCategory.kinds.clear();
            QVERIFY(!uses(summarySQL(anyCategory)));
        }
        // Other sorts, several categories and words keep their plans.
        QVERIFY(!sortedMatchesSQL(query, FileSort::largest, 3));
        SearchQuery two = query;
        two.kinds.push_back(FileKind::category(C::videos));
        QVERIFY(!sortedMatchesSQL(two, FileSort::newest, 3));
        SearchQuery words = query;
        words.terms = {"holiday"};
        QVERIFY(!sortedMatchesSQL(words, FileSort::newest, 3));
    }

    // Reads that several indexes narrow alike take the same index however the store's indexes
    // were built: a named camera's lists in an order they sort anyway read the camera's index
    // (in an index built by a first scan they walked every file of the category), and the
    // totals of everything or of every download read file_size. Their rows and sums stay
    // those of the rows themselves.
    void readsTakeOneIndexWhateverTheBuildOrder_data()
    {
        using C = FileCategory;
        QTest::addColumn<SearchQuery>("query");
        QTest::addColumn<bool>("totals");
        QTest::addColumn<FileSort>("sort");
        QTest::addColumn<QString>("index");
        QTest::addColumn<bool>("builtAfterFirstScan");
        SearchQuery iphone = ofKinds({FileKind::category(C::images)});
        iphone.device = DeviceFilter::named("iPhone");
        SearchQuery canonVideos = ofKinds({FileKind::category(C::videos)});
        canonVideos.device = DeviceFilter::named("Canon");
        SearchQuery iphoneBoth
            = ofKinds({FileKind::category(C::images), FileKind::category(C::videos)});
        iphoneBoth.device = DeviceFilter::named("iPhone");
        SearchQuery downloads;
        downloads.source = SourceFilter::anyDownload();
        const struct {
            const char* name;
            SearchQuery query;
            bool totals;
            FileSort sort;
            const char* index;
        } rows[] = {
            {"iPhone photos by name", iphone, false, FileSort::name, "file_devices"},
            {"Canon videos by kind", canonVideos, false, FileSort::kind, "file_devices"},
            {"iPhone photos and videos, newest", iphoneBoth, false, FileSort::newest,
                "file_devices"},
            {"iPhone photos and videos, oldest", iphoneBoth, false, FileSort::oldest,
                "file_devices"},
            {"totals of everything", SearchQuery {}, true, FileSort::newest, "file_size"},
            {"totals of the downloads", downloads, true, FileSort::newest, "file_size"},
        };
        for (bool builtAfterFirstScan : {false, true}) {
            for (const auto& row : rows) {
                const std::string name = std::string(row.name)
                    + (builtAfterFirstScan ? ", built after a first scan" : "");
                QTest::newRow(name.c_str()) << row.query << row.totals << row.sort
                                            << QString(row.index) << builtAfterFirstScan;
            }
        }
    }
    void readsTakeOneIndexWhateverTheBuildOrder()
    {
        QFETCH(SearchQuery, query);
        QFETCH(bool, totals);
        QFETCH(FileSort, sort);
        QFETCH(QString, index);
        QFETCH(bool, builtAfterFirstScan);
        using C = FileCategory;
        TemporaryStore store;
        const auto statement = totals ? summarySQL(query) : searchSQL(query, sort, 50);
        if (builtAfterFirstScan) {
            // The queues' indexes as well, as the indexer defers them while no enrichment runs.
            QVERIFY(store->deferIndexesForFirstScan(true));
            // The index a list names is there while a first scan runs: searches run meanwhile.
            store->pool().write([&](DatabaseConnection& db) {
                db.fetchAll("EXPLAIN QUERY PLAN " + statement.sql, statement.arguments);
            });
            QVERIFY(store->restoreDeferredIndexes());
            store.store.reset();
            store.store = std::make_unique<IndexStore>(store.path);
        }
        const auto steps = store->pool().read([&](DatabaseConnection& db) {
            return db.fetchAll("EXPLAIN QUERY PLAN " + statement.sql, statement.arguments);
        });
        QCOMPARE(steps.size() > 0, true);
        const auto read = steps.front().text("detail");
        QVERIFY2(read.starts_with("SEARCH file USING ")
                && (read + " ").find("INDEX " + index.toStdString() + " ") != std::string::npos,
            (read + "\n" + statement.sql).c_str());

        // Names and dates unique, so that no order has ties; durations to sum, and a file of no
        // size among the totals.
        writeCameraLibrary(*store, [](int i) { return 1'700'000'000.0 + i; });
        store->upsert({makeRecord("/p/empty.txt", C::documents, 1'600'000'000.0, 0)});
        store->pool().write([](DatabaseConnection& db) {
            db.execute("UPDATE file SET duration = 2.5 WHERE deviceMake = 'Canon'");
        });
        // The same read with no index to choose from: every row, sorted by the statement.
        const auto unindexed = [&](const SearchStatement& read) {
            std::string sql = read.sql;
            const auto from = sql.find(" FROM file");
            sql.insert(from + std::string(" FROM file").size(), " NOT INDEXED");
            if (const auto named = sql.find(" INDEXED BY file_devices"); named != std::string::npos)
                sql.erase(named, std::string(" INDEXED BY file_devices").size());
            return SearchStatement {sql, read.arguments};
        };
        if (totals) {
            const auto expected = unindexed(statement);
            const auto sums = [&](const SearchStatement& read) {
                return store->pool().read([&](DatabaseConnection& db) {
                    const auto row = db.fetchOne(read.sql, read.arguments);
                    return std::tuple(row->integer("n"), row->real("bytes"), row->real("duration"));
                });
            };
            QCOMPARE(sums(statement), sums(expected));
            QVERIFY(std::get<0>(sums(statement)) > 0);
            const auto summary = store->summary(query, 0);
            QCOMPARE(summary.count, std::get<0>(sums(expected)));
            QCOMPARE(summary.bytes, std::int64_t(std::get<1>(sums(expected))));
        } else {
            const auto expected = unindexed(statement);
            const auto listed = paths(store->search(query, sort, 50));
            QVERIFY(!listed.empty());
            QCOMPARE(listed, paths(store->pool().read([&](DatabaseConnection& db) {
                return fetchFileRecords(db, expected.sql, expected.arguments);
            })));
        }
    }

    // First scans of earlier versions deferred the camera index too: one cut short left it
    // waiting. An open that leaves the rest to the resuming scan builds it, or the camera's
    // lists that name it fail until that scan's end.
    void aCameraIndexLeftWaitingIsBuiltAtOpen()
    {
        TemporaryStore store;
        writeCameraLibrary(*store, [](int i) { return 1'700'000'000.0 + i; });
        store->pool().write([](DatabaseConnection& db) {
            db.execute("INSERT INTO deferredIndex (name, sql) SELECT name, sql FROM sqlite_master "
                       "WHERE name = 'file_devices'");
            db.executeScript("DROP INDEX file_devices");
        });
        store.store.reset();
        IndexStore::Options toScan;
        toScan.leaveDeferredIndexesToScan = true;
        store.store = std::make_unique<IndexStore>(store.path, toScan);
        SearchQuery iphone = ofKinds({FileKind::category(FileCategory::images)});
        iphone.device = DeviceFilter::named("iPhone");
        QCOMPARE(paths(store->search(iphone, FileSort::name, 50)).size(), std::size_t(10));
        const auto waiting = store->pool().read([](DatabaseConnection& db) {
            return db.fetchAll("SELECT name FROM deferredIndex").size();
        });
        QCOMPARE(waiting, std::size_t(0));
    }

    // A camera's few files, or the screen recordings, are read through their index and sorted
    // only while the entries that read walks (every camera file of the category, every video)
    // cost less than the walk of the category by date: not for the newest three of a camera
    // whose files are spread over the dates among many of another camera, nor of a few dozen
    // recordings among many videos, where the walk meets three of them early.
    void entriesWorthReading_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<qint64>("files");
        QTest::addColumn<qint64>("matching");
        QTest::addColumn<qint64>("entries");
        QTest::addColumn<bool>("sorted");
        QTest::newRow("samples of a camera among many of another")
            << 3 << qint64(296'000) << qint64(289) << qint64(99'076) << false;
        QTest::newRow("a list of that camera")
            << 2000 << qint64(296'000) << qint64(289) << qint64(99'076) << true;
        QTest::newRow("samples of the only camera")
            << 3 << qint64(296'000) << qint64(289) << qint64(289) << true;
        QTest::newRow("fewer matches than the limit")
            << 50 << qint64(296'000) << qint64(10) << qint64(99'076) << true;
        QTest::newRow("one match in three")
            << 3 << qint64(300) << qint64(100) << qint64(100) << false;
        QTest::newRow("samples of recordings spread among the videos")
            << 3 << qint64(73'856) << qint64(36) << qint64(73'856) << false;
        QTest::newRow("samples of a few recordings")
            << 3 << qint64(73'856) << qint64(5) << qint64(73'856) << true;
    }
    void entriesWorthReading()
    {
        QFETCH(int, limit);
        QFETCH(qint64, files);
        QFETCH(qint64, matching);
        QFETCH(qint64, entries);
        QFETCH(bool, sorted);
        QCOMPARE(entries < ::entriesWorthReading(limit, files, matching), sorted);
    }

    // The screen recordings in date order, few of them read through file_video_names and
    // sorted, many by the walk of the videos by date: both give the walk's order, files of one
    // date by row, the later written first when newest.
    void screenRecordingsInDateOrder_data()
    {
        QTest::addColumn<int>("every");
        QTest::addColumn<int>("limit");
        QTest::newRow("few, samples") << 20 << 3;
        QTest::newRow("few, a list") << 20 << 20;
        QTest::newRow("many, samples") << 2 << 3;
        QTest::newRow("many, a list") << 2 << 20;
    }
    void screenRecordingsInDateOrder()
    {
        QFETCH(int, every);
        QFETCH(int, limit);
        using C = FileCategory;
        TemporaryStore store;
        std::vector<FileRecord> records;
        std::vector<std::pair<double, int>> expected;
        for (int i = 0; i < 200; ++i) {
            const bool recording = i % every == 3;
            const std::string name = recording
                ? (i % 3 == 0 ? "CleanShot " : "Screen Recording ") + std::to_string(i)
                : "clip " + std::to_string(i);
            const double date = 1'700'000'000.0 + (i * 7) % 4;
            records.push_back(makeRecord("/v/" + name + ".mov", C::videos, date, 1000 + i));
            if (recording)
                expected.emplace_back(date, i);
        }
        // A recording's name among the images is none of the videos'.
        records.push_back(makeRecord("/p/Screen Recording 1.png", C::images, 1'700'000'009, 1));
        store->upsert(records);
        const QueryParser parser;
        const SearchQuery query = ShelfCollection(ShelfCollection::screenRecordings).query(parser);
        comparesInDateOrder(*store, query, limit, records, expected);
    }

    // The screen recordings' count reads the videos' names in their own index instead of every
    // video in the table, and counts what it did: the names' prefixes in any case of ASCII
    // letters, among videos only. Their samples keep the order of the walk of the videos by
    // date (ties by row, the later written first), and no other read of the videos takes that
    // index.
    void screenRecordingsCountReadsTheVideosNames()
    {
        using C = FileCategory;
        TemporaryStore store;
        // A video's duration comes from its enrichment, written here as it writes it.
        const std::vector<std::tuple<std::string, double, std::int64_t, std::optional<double>>>
            rows {{"/v/Screen Recording 2024-01-02.mov", 1'700'000'005, 100, 30.5},
                {"/v/screen recording lower.mp4", 1'700'000'003, 200, 12.25},
                {"/v/CleanShot 7.mp4", 1'700'000'003, 400, std::nullopt},
                {"/v/Enregistrement de l\u2019\u00e9cran 3.mov", 1'700'000'003, 800, 1.0},
                {"/v/My Screen Recording.mov", 1'700'000'009, 1600, 2.0},
                {"/v/Screen Recording.mov", 1'700'000'009, 3200, 2.0},
                {"/v/holiday.mov", 1'700'000'009, 6400, 4.0}};
        std::vector<FileRecord> records;
        for (const auto& [path, date, size, duration] : rows)
            records.push_back(makeRecord(path, C::videos, date, size));
        records.push_back(makeRecord("/p/Screen Recording 1.png", C::images, 1'700'000'009, 12800));
        store->upsert(records);
        store->pool().write([&](DatabaseConnection& db) {
            for (const auto& [path, date, size, duration] : rows)
                db.execute("UPDATE file SET duration = ? WHERE path = ?",
                    {duration ? SqlValue(*duration) : SqlValue(), path});
        });
        const QueryParser parser;
        const SearchQuery query = ShelfCollection(ShelfCollection::screenRecordings).query(parser);
        const QuerySummary summary = store->summary(query, 3);
        QCOMPARE(summary.count, std::int64_t(4));
        QCOMPARE(summary.bytes, std::int64_t(1500));
        QCOMPARE(summary.duration, 43.75);
        QCOMPARE(paths(summary.samples),
            (std::vector<std::string> {"/v/Screen Recording 2024-01-02.mov",
                "/v/Enregistrement de l\u2019\u00e9cran 3.mov", "/v/CleanShot 7.mp4"}));

        // With the arguments bound: a bound "videos" could make a partial index's condition
        // the statement's own.
        const auto firstStep = [&](const SearchStatement& statement) {
            return store->pool().read([&](DatabaseConnection& db) {
                for (const auto& step :
                    db.fetchAll("EXPLAIN QUERY PLAN " + statement.sql, statement.arguments)) {
                    auto detail = step.text("detail");
                    if (detail.starts_with("SCAN file") || detail.starts_with("SEARCH file"))
                        return detail;
                }
                return std::string();
            });
        };
        const auto count = summarySQL(query);
        QVERIFY2(firstStep(count).find("COVERING INDEX file_video_names") != std::string::npos,
            (firstStep(count) + "\n" + count.sql).c_str());
        const auto samples = searchSQL(query, FileSort::newest, 3);
        QVERIFY2(firstStep(samples).find("INDEX file_category_date ") != std::string::npos,
            (firstStep(samples) + "\n" + samples.sql).c_str());
        SearchQuery videos = ofKinds({FileKind::category(C::videos)});
        SearchQuery withShots = ofKinds({FileKind::screenshot(), FileKind::screenRecording()});
        for (const SearchQuery& other : {query, videos, withShots}) {
            for (FileSort sort : FileSort::allCases()) {
                const auto list = searchSQL(other, sort, 50);
                QVERIFY2(firstStep(list).find("file_video_names") == std::string::npos,
                    (firstStep(list) + "\n" + list.sql).c_str());
            }
        }
        for (const SearchQuery& other : {videos, withShots}) {
            const auto totals = summarySQL(other);
            QVERIFY2(firstStep(totals).find("file_video_names") == std::string::npos,
                (firstStep(totals) + "\n" + totals.sql).c_str());
        }
    }

    void sourceCountsAndKeys()
    {
        TemporaryStore store;
        store->upsert({download("/d/1", "web", "a.com", 10, 5),
            download("/d/2", "web", "a.com", 10, 7), download("/d/3", "web", "b.org", 50, 6),
            download("/d/4", "gmail", std::nullopt, 1, 9),
            download("/d/5", "web", std::nullopt, 3, 1), download("/d/7", "web", "b.org", 1, 2),
            makeRecord("/d/6")});

        const auto bySource = store->sourceCounts(SearchQuery {}, false);
        QCOMPARE(bySource.size(), std::size_t(2));
        QCOMPARE(bySource[0], (SourceCount {"web", std::nullopt, 5, 74, 7}));
        QCOMPARE(bySource[1], (SourceCount {"gmail", std::nullopt, 1, 1, 9}));
        QCOMPARE(bySource[0].key(), SourceFilter::known("web"));
        QCOMPARE(bySource[0].title(), std::string("Any website"));
        QCOMPARE(bySource[1].key(), SourceFilter::known("gmail"));
        QCOMPARE(bySource[1].title(), KnownSource::displayName("gmail"));

        const auto byHost = store->sourceCounts(SearchQuery {}, true);
        QCOMPARE(byHost.size(), std::size_t(2));
        // Equal counts: the larger total comes first.
        QCOMPARE(byHost[0], (SourceCount {"web", "b.org", 2, 51, 6}));
        QCOMPARE(byHost[1], (SourceCount {"web", "a.com", 2, 20, 7}));
        QCOMPARE(byHost[1].key(), SourceFilter::website("a.com"));
        QCOMPARE(byHost[1].title(), std::string("a.com"));

        SearchQuery fromA;
        fromA.source = SourceFilter::website("a.com");
        QCOMPARE(store->search(fromA, FileSort::newest, 10).size(), std::size_t(2));
        QCOMPARE(store->distinctSourceCount(), std::int64_t(4));
        store->remove({"/d/5"});
        QCOMPARE(store->distinctSourceCount(), std::int64_t(3));
    }

    // The From choices of a category's camera photos come in the same order, ties of count
    // and size included (in the order of source and host), whether they are read through the
    // cameras' index (few camera files beside the downloads) or not (many).
    void cameraPhotosSourcesKeepTheirOrder_data()
    {
        QTest::addColumn<int>("otherCameraPhotos");
        QTest::newRow("few camera photos") << 0;
        QTest::newRow("many camera photos") << 400;
    }
    void cameraPhotosSourcesKeepTheirOrder()
    {
        QFETCH(int, otherCameraPhotos);
        using C = FileCategory;
        TemporaryStore store;
        std::vector<FileRecord> records;
        std::vector<std::string> iPhones;
        std::vector<std::string> canons;
        const auto add = [&](const std::string& path, C category, std::optional<std::string> source,
                             std::optional<std::string> host, std::int64_t size, double date,
                             std::vector<std::string>* camera) {
            auto record = makeRecord(path, category, date, size);
            record.source = std::move(source);
            record.sourceHost = std::move(host);
            records.push_back(record);
            if (camera)
                camera->push_back(path);
        };
        // Written in the opposite order of the keys, so that the order of the rows is not the
        // order of the ties.
        add("/i/t1.jpg", C::images, "telegram", std::nullopt, 12, 40, &iPhones);
        add("/i/t2.jpg", C::images, "telegram", std::nullopt, 18, 41, &iPhones);
        add("/i/g1.jpg", C::images, "gmail", std::nullopt, 5, 30, &iPhones);
        add("/i/g2.jpg", C::images, "gmail", std::nullopt, 25, 31, &iPhones);
        add("/i/d1.jpg", C::images, "dropbox", std::nullopt, 100, 20, &iPhones);
        add("/i/b1.jpg", C::images, "web", "b.org", 15, 10, &iPhones);
        add("/i/b2.jpg", C::images, "web", "b.org", 15, 11, &iPhones);
        add("/i/a1.jpg", C::images, "web", "a.com", 10, 12, &iPhones);
        add("/i/a2.jpg", C::images, "web", "a.com", 20, 13, &iPhones);
        // Files the query leaves out: another camera's, no camera's, not downloaded, a video.
        add("/i/z1.jpg", C::images, "zz", "z.net", 7, 50, &canons);
        add("/i/z2.jpg", C::images, "zz", "z.net", 7, 51, nullptr);
        add("/i/own.jpg", C::images, std::nullopt, std::nullopt, 9, 60, &iPhones);
        add("/i/clip.mov", C::videos, "web", "a.com", 99, 70, &iPhones);
        for (int i = 0; i < otherCameraPhotos; ++i)
            add("/i/c" + std::to_string(i) + ".jpg", C::images, std::nullopt, std::nullopt, 1, 80,
                &canons);
        store->upsert(records);
        store->pool().write([&](DatabaseConnection& db) {
            for (const auto& path : iPhones)
                db.execute("UPDATE file SET deviceMake = 'Apple', deviceModel = 'iPhone 15' "
                           "WHERE path = ?",
                    {path});
            for (const auto& path : canons)
                db.execute("UPDATE file SET deviceMake = 'Canon' WHERE path = ?", {path});
        });
        SearchQuery query;
        query.kinds = {FileKind::category(C::images)};
        query.device = DeviceFilter::named("iPhone");
        QCOMPARE(store->sourceCounts(query, false),
            (std::vector<SourceCount> {{"web", std::nullopt, 4, 60, 13},
                {"gmail", std::nullopt, 2, 30, 31}, {"telegram", std::nullopt, 2, 30, 41},
                {"dropbox", std::nullopt, 1, 100, 20}}));
        QCOMPARE(store->sourceCounts(query, true),
            (std::vector<SourceCount> {{"web", "a.com", 2, 30, 13}, {"web", "b.org", 2, 30, 11}}));
        query.source = SourceFilter::website("b.org");
        QCOMPARE(store->sourceCounts(query, true),
            (std::vector<SourceCount> {{"web", "b.org", 2, 30, 11}}));
    }

    void recentFilesAndArrivals()
    {
        TemporaryStore store;
        auto inside = makeRecord("/home/me/Downloads/new.zip", FileCategory::archives, 10);
        inside.addedAt = 500;
        auto deeper = makeRecord("/home/me/Downloads/sub/Tool.app", FileCategory::apps, 300);
        store->upsert({inside, deeper, makeRecord("/home/me/Downloads", FileCategory::other, 900),
            makeRecord("/home/me/Downloads-old/x.pdf", FileCategory::documents, 800),
            makeRecord("/home/me/notes.bin", FileCategory::other, 1000),
            makeRecord("/home/me/photo.jpg", FileCategory::images, 50)});

        QCOMPARE(paths(store->recentFiles(10)),
            (std::vector<std::string> {
                "/home/me/Downloads-old/x.pdf", inside.path, "/home/me/photo.jpg"}));
        for (const char* folder : {"/home/me/Downloads", "/home/me/Downloads/"})
            QCOMPARE(paths(store->recentArrivals(folder, 10)),
                (std::vector<std::string> {inside.path, deeper.path}));
        QCOMPARE(store->recentArrivals("/home/me/Downloads", 1).size(), std::size_t(1));
    }

    // A folder past the sort limit is read in arrival order: the same newest files, neighbours
    // whose names share the folder's prefix still left out.
    void recentArrivalsOfALargeFolder()
    {
        TemporaryStore store;
        std::vector<FileRecord> records;
        const int inside = static_cast<int>(IndexStore::arrivalSortLimit) + 50;
        for (int i = 0; i < inside; ++i) {
            auto record = makeRecord("/home/me/Downloads/f" + std::to_string(i) + ".pdf",
                FileCategory::documents, 1000 + i);
            if (i % 2 == 0)
                record.addedAt = 10'000 + i; // arrived later than it was last changed
            records.push_back(std::move(record));
        }
        for (int i = 0; i < 300; ++i) {
            records.push_back(makeRecord("/home/me/Downloads-old/g" + std::to_string(i) + ".pdf",
                FileCategory::documents, 50'000 + i));
        }
        store->upsert(records);

        std::vector<std::string> expected;
        for (int i = inside - 2; expected.size() < 4; i -= 2)
            expected.push_back("/home/me/Downloads/f" + std::to_string(i) + ".pdf");
        QCOMPARE(paths(store->recentArrivals("/home/me/Downloads", 4)), expected);
    }
};

QTEST_GUILESS_MAIN(IndexStoreSearchTest)
#include "IndexStoreSearchTest.moc"
