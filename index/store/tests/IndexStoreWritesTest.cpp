// The index writes: what an upsert keeps or clears, subtree deletes, media and text results.

#include "index/store/tests/StoreFixture.h"
#include "search/SearchKeywords.h"

#include <QTest>

#include <random>

using namespace ambrel;
using namespace ambrel::test;

namespace {

const std::string filePath = "/home/me/Documents/report-final.pdf";

// Fills every derived column of the row as the background work would.
void fillDerived(IndexStore& store)
{
    // The raw SQL sets both statuses to 1 and every derived column to a non-NULL value, with
    // keywords 'kw' unlike anything keywordText yields from the name. This lets the tests tell a
    // kept value from a cleared one (NULL, or status 0) and kept keywords from recomputed ones.
    setColumns(store, filePath,
        "contentText = 'body', tags = 'cat', keywords = 'kw', textStatus = 1, pixelWidth "
        "= 10, pixelHeight = 20, duration = 3.5, deviceMake = 'Make', deviceModel = "
        "'Model', mediaStatus = 1, contentHash = 'hash', featurePrint = x'0102'");
}

std::int64_t integerColumn(IndexStore& store, const std::string& path, const std::string& name)
{
    // A NULL or non-integer column reads as -1. A missing status therefore fails a comparison with
    // 0 or 1 instead of passing it.
    return column(store, path, name).toInteger().value_or(-1);
}

// Files of many shapes, so that a value written to the wrong row or column shows: each file's
// name has a word of its own, and the optional columns are set on some files and not others.
std::vector<FileRecord> variedRecords(std::size_t count, const std::string& folder)
{
    // Indexed by i % 4, so neighbouring files differ in category.
    const FileCategory categories[] = {
        FileCategory::documents, FileCategory::images, FileCategory::videos, FileCategory::other};
    std::vector<FileRecord> records;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        // Every third file (i = 0, 3, 6, …) gets "-draft" in its name. For i = 3 this gives
        // "<folder>/file3-draft.txt" with 1,700,000,003 and 3 * 7 + 1 = 22 as the time and size
        // arguments, so no two files share those values.
        auto record = makeRecord(folder + "/file" + number + (i % 3 == 0 ? "-draft" : "") + ".txt",
            categories[i % 4], 1'700'000'000 + double(i), std::int64_t(i * 7 + 1));
        // Even files get a creation time 5 seconds before modification; odd ones keep what
        // makeRecord gives.
        if (i % 2 == 0)
            record.createdAt = record.modifiedAt - 5;
        // Every fifth file carries the three source fields, the rest leave them unset.
        if (i % 5 == 0) {
            record.sourceURL = "https://example.org/" + number;
            record.source = "browser";
            record.sourceHost = "example.org";
        }
        // The first test shows an addedAt later than modifiedAt becoming the effective date, so
        // these files test that column too.
        if (i % 7 == 0)
            record.addedAt = record.modifiedAt + 100;
        // Since i = 0 meets every one of the %2, %3, %5, %7 and %11 rules, file0 carries all
        // optional columns at once.
        record.isScreenshot = i % 11 == 0;
        // Only i % 4 == 1, the images entries of the category table, get a content type.
        record.contentType = i % 4 == 1 ? std::optional<std::string>("image/png") : std::nullopt;
        records.push_back(std::move(record));
    }
    return records;
}

// Every column of every row in path order, the tallies and the full-text index's answers.
std::string storedState(IndexStore& store)
{
    // Every query runs inside one read call, and the accumulated string is that call's result.
    return store.pool().read([&](DatabaseConnection& db) {
        std::string state;
        auto append = [&](const std::string& sql) {
            db.forEachRow(sql, {}, [&](const SqlRow& row) {
                // Each value is written by its stored type. Reals use 17 significant digits, so
                // two doubles that differ anywhere give different text.
                for (std::size_t i = 0; i < row.size(); ++i) {
                    const SqlValue& value = row.value(i);
                    if (const auto integer = std::get_if<std::int64_t>(&value.storage()))
                        state += std::to_string(*integer);
                    else if (const auto real = std::get_if<double>(&value.storage()))
                        state += QByteArray::number(*real, 'g', 17).toStdString();
                    else if (const auto text = value.toText())
                        state += *text;
                    else if (const auto blob = value.toBlob())
                        state += "blob:" + std::string(blob->begin(), blob->end());
                    else
                        state += "NULL";
                    // The '|' after each value and the newline after each row keep neighbours
                    // apart. Without them "ab" + "c" and "a" + "bc" would produce the same state.
                    state += '|';
                }
                state += '\n';
            });
        };
        // Rows are sorted so the dump does not depend on the order the writes happened to leave
        // them in; id is among the columns, so a row reinserted under a new id also shows.
        append("SELECT * FROM file ORDER BY path");
        append("SELECT * FROM fileTally ORDER BY 1");
        // Each word is an FTS5 prefix query ("word"*): "fi" matches every fileN row, and "file1"
        // also matches file10, file100 and so on. The matching rowids are joined in order, so any
        // extra or missing indexed row changes that line.
        for (const char* word : {"file1", "draft", "file12", "txt", "fi", "body", "email"}) {
            append(
                "SELECT group_concat(rowid, ',') FROM (SELECT rowid FROM file_fts WHERE file_fts "
                "MATCH '\""
                + std::string(word) + "\"*' ORDER BY rowid)");
        }
        // BM25 scores depend on statistics of the whole full-text index. So this line can change
        // when any row's indexed text differs, not only the rows that hold "draft"; ties are
        // broken by id, and at most 20 rows are kept.
        append("SELECT name, rank FROM (SELECT file.name, bm25(file_fts) AS rank FROM file_fts "
               "JOIN file ON file.id = file_fts.rowid WHERE file_fts MATCH 'draft' ORDER BY "
               "rank, file.id LIMIT 20)");
        return state;
    });
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows, and the slot of
// the same name runs once per row.
class IndexStoreWritesTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh insert is expected to leave both statuses at 0, meaning waiting for background work.
    // Keywords come from the name alone, and with addedAt 50 after the modification the effective
    // date is modifiedAt + 50.
    void insertWaitsForWorkWithNameKeywords()
    {
        TemporaryStore store;
        auto record = makeRecord(filePath);
        record.addedAt = record.modifiedAt + 50;
        store->upsert({record});
        QCOMPARE(integerColumn(*store, filePath, "mediaStatus"), 0);
        QCOMPARE(integerColumn(*store, filePath, "textStatus"), 0);
        QCOMPARE(column(*store, filePath, "keywords").toText(),
            IndexStore::keywordText(record.name, {}, {}));
        // Checks that keywordText gives a value for this hyphenated name, so the comparison above
        // is not of two empty optionals.
        QVERIFY(!column(*store, filePath, "keywords").isNull());
        QCOMPARE(column(*store, filePath, "effectiveDate").toReal(),
            std::optional<double>(record.modifiedAt + 50));
        QCOMPARE(fullTextMatches(*store, "reportfinal"), filePath);
    }

    // What an upsert of a changed record keeps of the derived columns.
    void upsertKeepsDerivedDataOnlyWhileTheFileIsUnchanged_data()
    {
        // The delta is added to the stored modification time; size and name replace the record's.
        QTest::addColumn<double>("modifiedDelta");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keepsDerived");
        QTest::addColumn<bool>("keepsHash");
        QTest::addColumn<bool>("keepsKeywords");
        // Read across, the rows state the rule. A later mtime clears everything. The same mtime
        // with a new size keeps derived columns and statuses but drops contentHash. A new name
        // keeps those and the hash but recomputes keywords from the name.
        QTest::newRow("same record")
            << 0.0 << qint64(1000) << "report-final.pdf" << true << true << true;
        QTest::newRow("later mtime")
            << 1.0 << qint64(1000) << "report-final.pdf" << false << false << false;
        QTest::newRow("new size, same mtime")
            << 0.0 << qint64(2000) << "report-final.pdf" << true << false << true;
        QTest::newRow("new name, same mtime")
            << 0.0 << qint64(1000) << "other-name.pdf" << true << true << false;
    }

    void upsertKeepsDerivedDataOnlyWhileTheFileIsUnchanged()
    {
        QFETCH(double, modifiedDelta);
        QFETCH(qint64, size);
        QFETCH(QString, name);
        QFETCH(bool, keepsDerived);
        QFETCH(bool, keepsHash);
        QFETCH(bool, keepsKeywords);
        TemporaryStore store;
        auto record = makeRecord(filePath);
        store->upsert({record});
        // The id is taken before the rewrite and compared after it, so the second upsert must
        // update the row in place rather than delete and reinsert it.
        const auto id = integerColumn(*store, filePath, "id");
        fillDerived(*store);

        record.modifiedAt += modifiedDelta;
        record.size = size;
        record.name = name.toStdString();
        store->upsert({record});

        QCOMPARE(integerColumn(*store, filePath, "id"), id);
        QCOMPARE(integerColumn(*store, filePath, "size"), size);
        // isNull() != keepsDerived: when kept the column must be non-NULL, when cleared it must be
        // NULL.
        for (const char* derived : {"contentText", "tags", "pixelWidth", "pixelHeight", "duration",
                 "deviceMake", "deviceModel", "featurePrint"})
            QVERIFY2(column(*store, filePath, derived).isNull() != keepsDerived, derived);
        // Clearing must set both statuses back to 0 so the file waits for work again.
        QCOMPARE(integerColumn(*store, filePath, "textStatus"), keepsDerived ? 1 : 0);
        QCOMPARE(integerColumn(*store, filePath, "mediaStatus"), keepsDerived ? 1 : 0);
        QCOMPARE(column(*store, filePath, "contentHash").isNull(), !keepsHash);
        QCOMPARE(column(*store, filePath, "keywords").toText(),
            keepsKeywords ? std::optional<std::string>("kw")
                          : IndexStore::keywordText(record.name, {}, {}));
        // "body" reaches the full-text index only through contentText, so clearing the text must
        // also take it out of that index. The expected empty string stands for no match.
        QCOMPARE(fullTextMatches(*store, "body"), keepsDerived ? filePath : std::string());
    }

    // A batch is written in statements of many files: whatever its size and however it meets
    // the rows already stored, the index ends as it does when each file is written alone.
    void aBatchEndsAsItsFilesOneByOne_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("storedBefore"); // the first files of the batch already stored
        QTest::addColumn<bool>("repeats"); // some files come twice, far apart
        QTest::newRow("one file") << 1 << 0 << false;
        QTest::newRow("three files") << 3 << 0 << false;
        // The sizes 1, 3, 511 to 513 and 1500 move where the batch's last file falls relative to
        // any fixed number of files per statement.
        QTest::newRow("one under a power of two") << 511 << 0 << false;
        QTest::newRow("a power of two") << 512 << 0 << false;
        QTest::newRow("one over") << 513 << 0 << false;
        QTest::newRow("a long batch") << 1500 << 0 << false;
        // Only the first 300 of 700 files exist beforehand, so the batch meets stored rows first
        // and new paths after.
        QTest::newRow("over stored rows") << 700 << 300 << false;
        QTest::newRow("files twice") << 600 << 0 << true;
        QTest::newRow("files twice over stored rows") << 600 << 200 << true;
    }

    void aBatchEndsAsItsFilesOneByOne()
    {
        QFETCH(int, files);
        QFETCH(int, storedBefore);
        QFETCH(bool, repeats);
        std::vector<FileRecord> batch = variedRecords(std::size_t(files), "/home/me/Batch");
        if (repeats) {
            // A later copy of an earlier file, changed, far enough to land in another statement.
            for (std::size_t i = 0; i < batch.size(); i += 97) {
                auto again = batch[i];
                again.modifiedAt += 1;
                again.size += 3;
                again.source = std::nullopt;
                batch.insert(batch.begin() + std::ptrdiff_t(std::min(batch.size(), i + 400)),
                    std::move(again));
            }
        }
        // The stored rows: some derived data to keep, and some with an older time to clear.
        std::vector<FileRecord> before(batch.begin(), batch.begin() + storedBefore);
        // Even stored rows are made one second older. For them the batch's record is a change that
        // must clear derived data, while odd rows match exactly and must keep it.
        for (std::size_t i = 0; i < before.size(); i += 2)
            before[i].modifiedAt -= 1;
        auto prepare = [&](IndexStore& store) {
            store.upsert(before);
            // Marks every stored row as done, with text "body <id>" and a hash, giving the batch
            // derived data to keep or clear.
            store.pool().write([](DatabaseConnection& db) {
                db.execute("UPDATE file SET contentText = 'body ' || id, textStatus = 1, "
                           "mediaStatus = 1, contentHash = 'h' || id");
            });
        };

        // Both stores are prepared the same way. One gets the whole batch in one upsert, the other
        // one record per upsert, and their full dumps must match.
        TemporaryStore together;
        prepare(*together);
        together->upsert(batch);
        TemporaryStore alone;
        prepare(*alone);
        for (const auto& record : batch)
            alone->upsert({record});

        const std::string state = storedState(*together);
        QCOMPARE(state, storedState(*alone));
        // count() must equal the number of distinct paths, so repeated copies merge into existing
        // rows rather than adding new ones.
        QCOMPARE(together->count(), std::int64_t(files));
    }

    // The removals and the results of the background work are written in statements of many
    // files too: whatever the batch, the index ends as it does when each is written alone, and
    // the text queue's length after each batch is what it is after writing that batch alone.
    void aWriteOfManyFilesEndsAsOneByOne_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("repeats"); // some files come twice, far apart
        QTest::addColumn<bool>("vanished"); // some files left the index before the write
        // Each of the four writes is run at the upsert test's sizes, plus a case with repeats and
        // a case where rows vanished first.
        for (const char* write : {"remove", "removeExactly", "media", "text"}) {
            for (const int files : {1, 3, 511, 512, 513, 1500})
                QTest::addRow("%s, %d files", write, files) << write << files << false << false;
            QTest::addRow("%s, files twice", write) << write << 600 << true << false;
            QTest::addRow("%s, files removed meanwhile", write) << write << 600 << false << true;
        }
    }

    void aWriteOfManyFilesEndsAsOneByOne()
    {
        QFETCH(QString, write);
        QFETCH(int, files);
        QFETCH(bool, repeats);
        QFETCH(bool, vanished);
        // Rows beyond the written ones, and beneath some of them (as though they were folders)
        // and beside them, so that a removal that takes too much or too little shows.
        std::vector<FileRecord> stored = variedRecords(std::size_t(files) + 40, "/home/me/Batch");
        // For every ninth entry, add a child "<path>/inner-draft.txt" and a sibling "<path>0" that
        // shares the prefix without a slash. The vector grows while it is walked, so some added
        // paths get their own child and sibling.
        for (std::size_t i = 0; i < stored.size(); i += 9) {
            stored.push_back(makeRecord(stored[i].path + "/inner-draft.txt"));
            stored.push_back(makeRecord(stored[i].path + "0"));
        }
        auto prepare = [&](IndexStore& store) {
            store.upsert(stored);
            store.pool().write([](DatabaseConnection& db) {
                // Only rows whose id is a multiple of 5 are marked done, so the writes meet both
                // finished and waiting rows.
                db.execute("UPDATE file SET contentText = 'body ' || id, textStatus = 1, "
                           "mediaStatus = 1 WHERE id % 5 = 0");
            });
            if (vanished) {
                std::vector<std::string> gone;
                // Every sixth file from index 1 is removed beforehand, so the write names paths
                // that have no row.
                for (std::size_t i = 1; i < std::size_t(files); i += 6)
                    gone.push_back(stored[i].path);
                store.remove(gone);
            }
        };

        // What is written to the file at `i`: every fourth result was read from an older
        // version of the file, and the results vary in what they found.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < std::size_t(files); ++i)
            order.push_back(i);
        if (repeats) {
            // Every 37th index is repeated 400 places later, so the same file is written twice in
            // different parts of the batch.
            for (std::size_t i = 0; i < std::size_t(files); i += 37)
                order.insert(order.begin() + std::ptrdiff_t(std::min(order.size(), i + 400)), i);
        }
        std::vector<std::string> paths;
        std::vector<IndexStore::MediaUpdate> media;
        std::vector<IndexStore::TextUpdate> texts;
        for (std::size_t n = 0; n < order.size(); ++n) {
            const FileRecord& record = stored[order[n]];
            const std::string number = std::to_string(n);
            // Only the removal paths get a trailing slash, on every thirteenth entry (n = 4, 17,
            // …). The delete test shows "/a/b/" takes the rows below a folder but keeps the
            // folder's own row.
            paths.push_back(n % 13 == 4 ? record.path + "/" : record.path);
            // For n % 4 == 3 (n = 3, 7, …) the result claims a read one second before the stored
            // mtime, so the write must drop it.
            const double readAt = record.modifiedAt - (n % 4 == 3 ? 1 : 0);
            std::optional<MediaMetadata> metadata;
            // A third of the results (n % 3 == 0) carry no metadata. The media test shows this
            // ends with mediaStatus 2.
            if (n % 3 != 0) {
                metadata.emplace();
                metadata->pixelWidth = std::int64_t(n);
                if (n % 2 == 0)
                    metadata->pixelHeight = std::int64_t(n) + 1;
                if (n % 5 == 0)
                    metadata->duration = double(n) / 4;
                metadata->deviceMake = "Make " + number;
            }
            media.push_back({record.path, readAt, metadata});
            std::optional<ExtractedContent> content;
            if (n % 3 != 0) {
                // The text holds "draft" and "e-mail", so the "draft" and "email" queries in
                // storedState react to what is written.
                content = ExtractedContent {"body" + number + " draft e-mail " + number,
                    n % 2 == 0 ? std::vector<std::string> {"cat"} : std::vector<std::string> {}};
            }
            IndexStore::TextUpdate text {record.path, readAt, content};
            // Even entries call prepareKeywords and odd ones do not, so both kinds of update are
            // compared.
            if (n % 2 == 0)
                text.prepareKeywords();
            // Every tenth update carries keywords for a name that is not the file's. Both stores
            // receive the same updates, so they must handle it alike.
            if (n % 10 == 0) {
                text.keywordsName = "renamed meanwhile";
                text.keywords = "stale";
            }
            texts.push_back(std::move(text));
        }
        // The text is written in batches of seven.
        std::vector<std::vector<IndexStore::TextUpdate>> textBatches;
        // Groups of seven, the last one shorter. For example, 600 updates without repeats give 85
        // full groups and one of 5.
        for (std::size_t i = 0; i < texts.size(); i += 7)
            textBatches.emplace_back(texts.begin() + std::ptrdiff_t(i),
                texts.begin() + std::ptrdiff_t(std::min(texts.size(), i + 7)));

        TemporaryStore together;
        prepare(*together);
        TemporaryStore alone;
        prepare(*alone);
        // Kept for the final check that the write changed something.
        const std::string before = storedState(*together);
        std::vector<std::int64_t> waiting;
        std::vector<std::int64_t> waitingAlone;
        if (write == "remove") {
            together->remove(paths);
            for (const auto& path : paths)
                alone->remove({path});
        } else if (write == "removeExactly") {
            together->removeExactly(paths);
            for (const auto& path : paths)
                alone->removeExactly({path});
        } else if (write == "media") {
            together->updateMedia(media);
            for (const auto& entry : media)
                alone->updateMedia({entry});
        } else {
            // One pending count per group is returned. It is compared with pendingTextCount read
            // after writing each group one entry at a time.
            waiting = together->updateTextInBatches(textBatches);
            for (const auto& batch : textBatches) {
                for (const auto& entry : batch)
                    alone->updateText({entry});
                waitingAlone.push_back(alone->pendingTextCount());
            }
        }

        const std::string state = storedState(*together);
        QCOMPARE(state, storedState(*alone));
        QCOMPARE(waiting, waitingAlone);
        // The full-text index holds exactly the rows' words.
        together->pool().write([](DatabaseConnection& db) {
            // FTS5's 'integrity-check' command reports an error when the full-text index does not
            // agree with the rows it indexes.
            db.execute("INSERT INTO file_fts (file_fts) VALUES ('integrity-check')");
        });
        // A write that did nothing would leave both stores equal; this rules that out.
        QVERIFY(state != before);
    }

    void samePathTwiceInOneBatchUpdatesTheFirstRow()
    {
        TemporaryStore store;
        auto first = makeRecord(filePath);
        auto second = first;
        second.modifiedAt += 10;
        second.size = 5;
        // Both records share a path in one call; the test expects a single row carrying the second
        // record's size.
        store->upsert({first, second});
        QCOMPARE(store->count(), std::int64_t(1));
        QCOMPARE(integerColumn(*store, filePath, "size"), 5);
    }

    void deleteTakesTheSubtreeAndNoSibling_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<bool>("exactly");
        QTest::addColumn<QStringList>("remaining");
        // Each sibling starts with "/a/b" but has no slash after it. '-' and '.' sort below '/' in
        // ASCII and '0' and 'c' above it, so a prefix match by string range would catch wrong rows
        // on both sides.
        const QStringList all {"/a/b", "/a/b/c/d", "/a/b0", "/a/b.txt", "/a/bc", "/a/b-x"};
        QTest::newRow("folder") << "/a/b" << false
                                << QStringList {"/a/b0", "/a/b.txt", "/a/bc", "/a/b-x"};
        QTest::newRow("trailing slash keeps the folder's own row")
            << "/a/b/" << false << QStringList {"/a/b", "/a/b0", "/a/b.txt", "/a/bc", "/a/b-x"};
        QTest::newRow("one file") << "/a/b.txt" << false
                                  << QStringList {"/a/b", "/a/b/c/d", "/a/b0", "/a/bc", "/a/b-x"};
        // Removing a path with no row removes nothing.
        QTest::newRow("no such row") << "/zzz" << false << all;
        QTest::newRow("exactly: the row at the path, none below it")
            << "/a/b" << true << QStringList {"/a/b/c/d", "/a/b0", "/a/b.txt", "/a/bc", "/a/b-x"};
    }

    void deleteTakesTheSubtreeAndNoSibling()
    {
        QFETCH(QString, deleted);
        QFETCH(bool, exactly);
        QFETCH(QStringList, remaining);
        TemporaryStore store;
        for (const char* path : {"/a/b", "/a/b/c/d", "/a/b0", "/a/b.txt", "/a/bc", "/a/b-x"})
            store->upsert({makeRecord(path)});
        if (exactly)
            store->removeExactly({deleted.toStdString()});
        else
            store->remove({deleted.toStdString()});
        QStringList left;
        // fingerprints("/a") is used here as the list of paths left under /a.
        for (const auto& [path, fingerprint] : store->fingerprints("/a"))
            left << QString::fromStdString(path);
        left.sort();
        remaining.sort();
        QCOMPARE(left, remaining);
        // The "d" match shows the full-text row goes with its file row.
        QCOMPARE(fullTextMatches(*store, "d"),
            std::string(remaining.contains("/a/b/c/d") ? "/a/b/c/d" : ""));
    }

    void updateSizeAndRemoveAll()
    {
        TemporaryStore store;
        store->upsert({makeRecord("/a/App.app", FileCategory::apps, 1, 0)});
        // Resizing a path that has no row changes nothing and does not fail the test.
        store->updateSize(4096, "/a/App.app");
        store->updateSize(1, "/no/such/row");
        QCOMPARE(integerColumn(*store, "/a/App.app", "size"), 4096);
        store->pool().write([](DatabaseConnection& db) {
            db.execute("INSERT INTO trashLog (batch, originalPath, trashedPath, size, trashedAt) "
                       "VALUES ('b', '/x', '/t/x', 1, 2)");
        });
        // removeAll must empty the files and their full-text rows, yet leave the trash log's row
        // in place.
        store->removeAll();
        QCOMPARE(store->count(), std::int64_t(0));
        QCOMPARE(fullTextMatches(*store, "App"), std::string());
        auto trashed = store->pool().read([](DatabaseConnection& db) {
            return db.fetchValue("SELECT COUNT(*) FROM trashLog")->toInteger();
        });
        QCOMPARE(trashed, std::optional<std::int64_t>(1));
    }

    void mediaResultsAreStoredWhileTheFileIsUnchanged()
    {
        TemporaryStore store;
        const auto photo = makeRecord("/p/photo.jpg", FileCategory::images, 100);
        const auto clip = makeRecord("/p/clip.mov", FileCategory::videos, 100);
        const auto rewritten = makeRecord("/p/rewritten.jpg", FileCategory::images, 100);
        store->upsert({photo, clip, rewritten});
        MediaMetadata metadata;
        metadata.pixelWidth = 4032;
        metadata.deviceModel = "iPhone 15";
        // pageCount is set but not checked here.
        metadata.pageCount = 3;
        // Four results: a matching time with metadata, a matching time with none, a time of 99
        // against a stored 100, and a path with no row, which must be ignored.
        store->updateMedia({{photo.path, 100, metadata}, {clip.path, 100, std::nullopt},
            {rewritten.path, 99, metadata}, {"/no/such/file", 100, metadata}});
        QCOMPARE(integerColumn(*store, photo.path, "mediaStatus"), 1);
        QCOMPARE(integerColumn(*store, photo.path, "pixelWidth"), 4032);
        QVERIFY(column(*store, photo.path, "pixelHeight").isNull());
        QCOMPARE(column(*store, photo.path, "deviceModel").toText(),
            std::optional<std::string>("iPhone 15"));
        // No metadata from an up-to-date read gives status 2, a finished pass that found nothing,
        // unlike 0 for waiting and 1 for found.
        QCOMPARE(integerColumn(*store, clip.path, "mediaStatus"), 2);
        // Read from an older version of the file: it keeps waiting.
        QCOMPARE(integerColumn(*store, rewritten.path, "mediaStatus"), 0);
        QVERIFY(column(*store, rewritten.path, "pixelWidth").isNull());
    }

    void textResultsAreStoredWhileTheFileIsUnchanged()
    {
        TemporaryStore store;
        const auto shot = makeRecord("/p/Screenshot wifi.png", FileCategory::images, 100);
        const auto scan = makeRecord("/p/scan.pdf", FileCategory::documents, 100);
        const auto bare = makeRecord("/p/bare.png", FileCategory::images, 100);
        const auto rewritten = makeRecord("/p/rewritten.png", FileCategory::images, 100);
        store->upsert({shot, scan, bare, rewritten});
        store->updateText({{shot.path, 100,
                               ExtractedContent {"network e-mail password", {"cat", "dog"}}},
            {scan.path, 100, std::nullopt}, {bare.path, 100, ExtractedContent {std::nullopt, {}}},
            {rewritten.path, 50, ExtractedContent {"stale", {}}},
            {"/no/such/file", 100, ExtractedContent {"x", {}}}});
        QCOMPARE(integerColumn(*store, shot.path, "textStatus"), 1);
        // Tags are stored joined by commas, in the order given.
        QCOMPARE(column(*store, shot.path, "tags").toText(), std::optional<std::string>("cat,dog"));
        QCOMPARE(column(*store, shot.path, "keywords").toText(),
            IndexStore::keywordText(
                shot.name, std::string("network e-mail password"), {"cat", "dog"}));
        QCOMPARE(fullTextMatches(*store, "password"), shot.path);
        // The text says "e-mail", yet "email" finds it, through the keywords.
        QCOMPARE(fullTextMatches(*store, "email"), shot.path);

        // No content at all gives status 2, no text, no tags, and keywords from the name only.
        QCOMPARE(integerColumn(*store, scan.path, "textStatus"), 2);
        QVERIFY(column(*store, scan.path, "contentText").isNull());
        QVERIFY(column(*store, scan.path, "tags").isNull());
        QCOMPARE(column(*store, scan.path, "keywords").toText(),
            IndexStore::keywordText(scan.name, {}, {}));

        // Content with neither text nor tags still counts as found (status 1); an empty tag list
        // leaves tags NULL.
        QCOMPARE(integerColumn(*store, bare.path, "textStatus"), 1);
        QVERIFY(column(*store, bare.path, "tags").isNull());

        QCOMPARE(integerColumn(*store, rewritten.path, "textStatus"), 0);
        // The result read at 50 is older than the stored 100, so it is dropped and its text never
        // reaches the full-text index.
        QCOMPARE(fullTextMatches(*store, "stale"), std::string());
    }

    void keywordTextPutsTagWordsFirst()
    {
        // A name with nothing to derive gives no value rather than an empty string.
        QCOMPARE(IndexStore::keywordText("plain.txt", {}, {}), std::optional<std::string>());
        const auto joined = IndexStore::keywordText("e-mail.txt", std::string("łódź"), {});
        QVERIFY(joined.has_value());
        QVERIFY(joined->find("email") != std::string::npos);
        QVERIFY(joined->find("lódź") != std::string::npos);
        const auto tagged = IndexStore::keywordText("plain.txt", {}, {"dog"});
        QVERIFY(tagged.has_value());
        const auto withName = IndexStore::keywordText("e-mail.txt", {}, {"dog"});
        // Tag words come first, then the name's keywords, joined by one space.
        QCOMPARE(withName, *tagged + " " + *IndexStore::keywordText("e-mail.txt", {}, {}));
    }

    void awkwardPathsRoundTripExactly_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("quotes") << QByteArray("/d/it's \"quoted\".txt");
        QTest::newRow("newline") << QByteArray("/d/two\nlines.txt");
        // '%' and '_' are SQL LIKE wildcards, so a path match built on LIKE would match other
        // rows.
        QTest::newRow("like wildcards") << QByteArray("/d/100%_done.txt");
        QTest::newRow("not UTF-8") << QByteArray("/d/caf\xe9\xff\xfe.txt");
        // 3 + 3993 + 4 bytes makes a 4000-byte path.
        QTest::newRow("4000 bytes") << (QByteArray("/d/") + QByteArray(3993, 'n') + ".txt");
    }

    void awkwardPathsRoundTripExactly()
    {
        QFETCH(QByteArray, path);
        TemporaryStore store;
        const std::string raw = path.toStdString();
        auto record = makeRecord(raw);
        // A neighbour under the same folder shows the removal takes only the awkward path: one row
        // must remain.
        store->upsert({record, makeRecord("/d/neighbour.txt")});
        auto stored = store->record(raw);
        QVERIFY(stored.has_value());
        QVERIFY(stored->path == raw);
        QVERIFY(stored->name == record.name);
        QVERIFY(store->fingerprints("/d").contains(raw));
        store->remove({raw});
        QVERIFY(!store->record(raw).has_value());
        QCOMPARE(store->count(), std::int64_t(1));
    }

    // The keywords of an extracted text are worked out from the parts of it that can hold them;
    // they must be those of the whole text, also where a space meets a combining mark, a
    // prefixed mark or a final sigma, and up to the length limit.
    void keywordsOfATextAreThoseOfTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain words") << "no keyword forms here at all";
        QTest::newRow("hyphen and ł") << "see the e-mail from Łódź about x-ray-scan";
        QTest::newRow("edges") << "-lead trail- - -- ł Ł end-";
        QTest::newRow("line ends") << "one\r\ntwo-three\r\n\tfour\vłódź\f";
        QTest::newRow("mark after a space") << "a \u0901b-c \u0345ł-x \u0301d-e";
        QTest::newRow("prefixed mark before a space") << "x-y\u0600 z-w \u0600 q-r a-\u0D4E b-c";
        QTest::newRow("final sigma") << "ΣΑΣ-ΑΣ ΟΔΟΣ-Σ Σ-Σ ΑΣ\u0301-Β";
        QTest::newRow("no spaces") << "漢字-かな－ひらがなłaść-ąę";
        QTest::newRow("bad bytes") << QString::fromLatin1("\xC5 ab-cd \xC5") + "\u0142x-y";
        QString long_;
        for (int i = 0; i < 3000; ++i)
            long_ += QString("word%1-part łk%1 plain ").arg(i);
        QTest::newRow("beyond the length limit") << long_;
    }
    void keywordsOfATextAreThoseOfTheWholeText()
    {
        QFETCH(QString, text);
        const std::string body = text.toStdString();
        // keywordText is compared with SearchKeywords::keywords run on the whole name and text, so
        // however it splits the text, the result must match.
        QCOMPARE(IndexStore::keywordText("Notes-2024.txt", body, {}).value_or(""),
            SearchKeywords::keywords({"Notes-2024.txt", body}));
        // The same text as a name.
        QCOMPARE(IndexStore::keywordText(body, std::nullopt, {}).value_or(""),
            SearchKeywords::keywords({body}));
    }

    // Texts built at random from the pieces that matter at a cut.
    void keywordsOfRandomTextsAreThoseOfTheWholeText()
    {
        // " " and "-" appear twice, so each is drawn with odds 2 in 27 rather than 1 in 27.
        const std::vector<std::string> pieces {" ", " ", "\t", "\r\n", "\n", "-", "-", "a", "bc",
            "Ł", "ł", "Σ", "σ", "\u0301", "\u0901", "\u0345", "\u0600", "\u0D4E", "\u200D",
            "\U0001F1F5", "\U0001F1F1", "字", "1", ".", "'", "\xC5", "\xFF"};
        // A fixed seed of 7 makes the 300 rounds, each of 1 to 60 pieces, the same on every run,
        // so a failure can be repeated.
        std::mt19937 random(7);
        for (int round = 0; round < 300; ++round) {
            std::string body;
            const int length = std::uniform_int_distribution<int>(1, 60)(random);
            for (int i = 0; i < length; ++i)
                body += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(
                    random)];
            QCOMPARE(IndexStore::keywordText("n", body, {}).value_or(""),
                SearchKeywords::keywords({"n", body}));
            // Swaps roles: the random body as the name and "x-y" as the text.
            QCOMPARE(IndexStore::keywordText(body, "x-y", {}).value_or(""),
                SearchKeywords::keywords({body, "x-y"}));
        }
    }
};

// QTEST_GUILESS_MAIN supplies main without a GUI application. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(IndexStoreWritesTest)
#include "IndexStoreWritesTest.moc"
