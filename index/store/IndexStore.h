#pragma once
// IndexStore: the one handle on the index database. It owns the connection pool on the file;
// every read and write of the index runs through it, and the tidy engine runs its own
// statements on `pool()`. Safe to use from any thread; every operation is synchronous (it
// blocks the caller), runs as exactly one read snapshot or one write transaction, and passes
// the access layer's DatabaseError on unchanged. A write given an empty list opens no
// transaction. Never start a store operation from inside another one's block.
//
// The stored format (all in one SQLite file, WAL mode, synchronous = NORMAL, the log copied into
// the file on a thread of its own and started over at 10,000 pages):
//
// Table `file`, one row per indexed file; columns in this order (later migrations append):
//   v1:        id INTEGER PRIMARY KEY AUTOINCREMENT (also the rowid of the file's full-text
//              entry), path TEXT NOT NULL UNIQUE (raw bytes, compared byte-wise in ranges),
//              name TEXT NOT NULL, ext TEXT NOT NULL (lower case, "" when none), contentType
//              TEXT, category TEXT NOT NULL (a FileCategory raw string), size INTEGER NOT NULL
//              (bytes; 0 for a package not sized yet), createdAt DOUBLE, modifiedAt DOUBLE NOT
//              NULL, addedAt DOUBLE, effectiveDate DOUBLE NOT NULL, isScreenshot BOOLEAN NOT
//              NULL DEFAULT 0, isCloudOnly BOOLEAN NOT NULL DEFAULT 0, sourceURL TEXT, source
//              TEXT, sourceHost TEXT, contentText TEXT (extracted text)
//   v2-media:  pixelWidth INTEGER, pixelHeight INTEGER, duration DOUBLE (seconds), deviceMake
//              TEXT, deviceModel TEXT, mediaStatus INTEGER NOT NULL DEFAULT 0
//   v3-text:   tags TEXT (labels joined with ","), keywords TEXT (keyword text of name, text
//              and tags), textStatus INTEGER NOT NULL DEFAULT 0
//   v4-tidy:   contentHash TEXT (digest cached by the duplicate finder), featurePrint BLOB
//              (cached by the look-alike finder)
//   v6-content-hash-status-time: contentHashStatusChangedAt DOUBLE (the file's status-change
//              time when the duplicate finder computed contentHash; the digest is trusted only
//              while the file still has it, and a digest without it is computed again)
// Dates are REAL seconds since 1970; Booleans 0 and 1.
//
// mediaStatus / textStatus: 0 waiting (never done, or the file changed since), 1 done (the
// result is stored), 2 done and nothing was found.
//
// Indexes: file_category_date (category, effectiveDate), file_date (effectiveDate), file_size
// (size), file_source (source, effectiveDate), file_screenshot (isScreenshot, effectiveDate)
// [v1]; file_media_pending (mediaStatus, category) [v2-media]; file_text_pending (textStatus,
// isScreenshot, effectiveDate) [v3-text]; file_size_hash (size, contentHash),
// trashLog_on_batch [v4-tidy]; the partial indexes file_text_queue (isScreenshot,
// effectiveDate) and file_media_queue (effectiveDate), each holding only the rows of its queue's
// condition (WorkQueueSQL.h) [v7-queue-indexes].
//
// Full-text table `file_fts`: FTS5 over (name, contentText, keywords) in this order (the
// relevance weights and the excerpt column refer to positions), tokenizer unicode61 with
// remove_diacritics 2, prefix indexes of 2, 3 and 4 characters, external content `file` with
// rowid `file.id`, kept in step by the triggers __file_fts_ai, __file_fts_ad, __file_fts_au.
//
// Table `trashLog` [v4-tidy], the tidy engine's record of trashed files: id INTEGER PRIMARY
// KEY AUTOINCREMENT, batch TEXT NOT NULL (indexed), originalPath TEXT NOT NULL, trashedPath
// TEXT NOT NULL, size INTEGER NOT NULL, trashedAt DOUBLE NOT NULL; pending BOOLEAN NOT NULL
// DEFAULT 0 [v11-trash-log-pending]. A batch's rows are written before its files move, with
// the place each file will take in the Trash and pending = 1, and set to 0 as the files move;
// rows of files that did not move are deleted when the batch ends. A row still pending after
// a crash is of a file that moved exactly when something lies at its trashedPath (the place
// was reserved by its .trashinfo record). trashedAt is when the batch began, and when it
// ended once it has. device INTEGER, inode INTEGER, kind INTEGER [v16-trash-log-identity]: the
// item as lstat(2) saw it right before it moved (st_dev and st_ino stored as their 64-bit
// patterns, kind the file-type bits st_mode & S_IFMT), so that a put-back cut short by a crash
// can tell the item back at its original path from another one; NULL in rows logged before.
// A batch's rows stay until a put-back of it ends.
//
// Table `fileTally` [v8-tallies]: running totals of `file` (files and bytes per category, of
// screenshots, large files and downloads, and the length of the text queue), kept by the
// triggers file_tally_ai, file_tally_ad and file_tally_au; see FileTally.h.
//
// Index `file_category_totals` [v9-category-totals] on file (category, source, sourceHost, size,
// duration, effectiveDate): the counts, sizes and source groups of a category or several are
// read from it alone, without visiting the rows. Index `file_arrival` [v9-category-totals] on
// file (COALESCE(addedAt, modifiedAt)): the newest arrivals of a large folder.
//
// Index `file_duplicate_candidates` [v10-duplicate-candidates] on file (size), partial, holding
// only the rows of WorkQueueSQL::duplicateCandidateCondition: the identical-file finder finds
// the shared sizes from it alone, in size order, and then visits the rows of those sizes only.
//
// Table `deferredIndex` [v12-deferred-indexes]: name TEXT PRIMARY KEY, sql TEXT NOT NULL. Empty
// except while a first scan fills an empty index: then it holds the name and the CREATE INDEX
// text of each secondary index of `file` dropped for the scan, and the scan's end (or the next
// open for writing once no scan holds them, or the end of the scan that resumes one cut short)
// builds them from it again and empties it. A scan holds them by a lock on the file
// "<index>-scan" beside the index (DeferredIndexLock.h).
//
// Indexes of v13-load-indexes, so that a screen's counts, sums and source groups read index
// entries and no table rows: `file_ext_date` on file (ext, effectiveDate, id, source,
// sourceHost, size, duration), for the extension kinds; partial `file_downloads` on file
// (source, sourceHost, size, effectiveDate) WHERE source IS NOT NULL; partial `file_durations`
// on file (category, duration, size) WHERE duration IS NOT NULL; partial `file_devices` on file
// (category, deviceMake, deviceModel, size, duration, effectiveDate) WHERE deviceMake IS NOT
// NULL OR deviceModel IS NOT NULL. `file_date`, `file_size` and `file_screenshot` are rebuilt
// as file (effectiveDate, id, size), file (size, id, duration, source, sourceHost,
// effectiveDate) and file (isScreenshot, effectiveDate, id, size, duration, source,
// sourceHost): `id` right after the ordering columns keeps files of equal dates or sizes in
// the order the narrower indexes gave them.
//
// Indexes of v14-scan-indexes: `file_size_hash`, `file_media_pending` and `file_text_pending`
// are gone; `file_source` is rebuilt as file (source, effectiveDate) WHERE source IS NOT NULL;
// partial `file_media_done` on file (mediaStatus) WHERE mediaStatus > 0 and `file_text_done` on
// file (textStatus) WHERE textStatus > 0 count the finished files.
//
// Index `file_large` [v15-large-files] on file (category, size, duration, effectiveDate) WHERE
// size > 9999999, partial: the counts, sums and newest files of a category's large files.
// Only reads that state its condition take it (see SearchSQL's largeFilesIndexFloor).
// Index `file_video_names` [v15-large-files] on file (name, category, size, duration) WHERE
// +category = 'videos': the screen recordings' counts, whose category is written so.
//
// Migrations, applied once each in this order: "v1", "v2-media", "v3-text", "v4-tidy",
// "v5-typescript" (removes .ts/.mts files once classified as videos, so the next scan stores
// them anew), "v6-content-hash-status-time", "v7-queue-indexes", "v8-tallies",
// "v9-category-totals", "v10-duplicate-candidates", "v11-trash-log-pending",
// "v12-deferred-indexes", "v13-load-indexes", "v14-scan-indexes", "v15-large-files",
// "v16-trash-log-identity".

#include "core/FileRecord.h"
#include "core/FileSort.h"
#include "core/LibraryStats.h"
#include "index/extraction/ExtractedContent.h"
#include "index/extraction/ExtractionTarget.h"
#include "index/extraction/MediaMetadata.h"
#include "index/sql/DatabasePool.h"
#include "index/store/QuerySummary.h"
#include "index/store/SearchResults.h"
#include "index/store/SourceCount.h"
#include "search/SearchQuery.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ambrel {

class DeferredIndexLock;

class IndexStore {
public:
    // The stored modification time and size of a file, which the full scan compares.
    struct Fingerprint {
        double modifiedAt = 0;
        std::int64_t size = 0;
        friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
    };

    // A media-metadata result for one file. `modifiedAt` is the value read with the pending
    // batch: the result is stored only while the row still has it, so a file rewritten in the
    // meantime stays waiting instead of being marked done with stale data.
    struct MediaUpdate {
        std::string path;
        double modifiedAt = 0;
        std::optional<MediaMetadata> metadata; // absent: the read found nothing
    };
    // A text-extraction result for one file, stored under the same rule as MediaUpdate.
    struct TextUpdate {
        std::string path;
        double modifiedAt = 0;
        std::optional<ExtractedContent> content; // absent: the extraction found nothing
        // The keyword text worked out ahead (keywordText) for the file named `keywordsName`;
        // used while the stored name is still that, else worked out again in the write.
        std::optional<std::string> keywordsName {};
        std::optional<std::string> keywords {};

        // Works out the keyword text for the name the path ends in, away from the write.
        void prepareKeywords();
    };

    struct Options {
        // How long an operation waits for a database held by another process.
        std::chrono::milliseconds busyTimeout {10000};
        // Reads an existing index as it is: nothing is created, migrated or written, and every
        // write throws. An index of another version fails rather than being read with a schema
        // the queries do not expect (DatabaseError, kind Other: "made by an older Ambrel and
        // needs updating"; IndexRefused: "made by a newer Ambrel"), as do another program's
        // database (IndexRefused: "not an Ambrel index") and a damaged index (kind Corrupt: "is
        // damaged"); a failed open removes the side files it made.
        bool readOnly = false;
        // Leaves the indexes that a first scan cut short (a crash, a quit) left waiting for the
        // owner's next scan, which writes the rest of the rows without them and builds them at
        // its end, its build stopped when the owner goes away (deferIndexesForFirstScan,
        // restoreDeferredIndexes). Reads give the same answers meanwhile, but the work queues'.
        // Otherwise opening for writing builds them before it returns, unless a scan (of this
        // process or another) holds them: that scan builds them at its end, and building them
        // in its middle would hold the write lock for seconds and slow the rest of it.
        bool leaveDeferredIndexesToScan = false;
    };

    // Opens the index at `path`: creates the missing parent folders (0700, since the index
    // holds the text of screenshots) and the database file (0600), opens the pool and applies
    // the missing migrations. A file that was there is first read as a reader reads it, and one
    // this version must not write (a newer Ambrel's index, another program's database) or this
    // process may not write (its permissions, a read-only file system) is refused with
    // IndexRefused before anything is written to it or beside it. Throws
    // std::filesystem::filesystem_error when a folder cannot be created, DatabaseError otherwise
    // (kind Corrupt for a damaged file or one that is no database, Busy for one another
    // process keeps locked); no half-opened store is returned and the file is never deleted,
    // renamed or repaired.
    explicit IndexStore(const std::string& path);
    IndexStore(const std::string& path, Options options);
    ~IndexStore();
    IndexStore(const IndexStore&) = delete;
    IndexStore& operator=(const IndexStore&) = delete;

    // ~/.local/share/Ambrel/index.sqlite (the XDG data home).
    static std::string defaultURL();
    // Creates the missing parent folders of an index at `path` as opening one does (0700);
    // throws std::filesystem::filesystem_error when one cannot be created.
    static void createFolderFor(const std::string& path);

    DatabasePool& pool() const { return *pool_; }

    static void prepareConnection(DatabaseConnection& connection);
    static void migrateV1(DatabaseConnection& db);
    static void migrateV2Media(DatabaseConnection& db);
    static void migrateV3Text(DatabaseConnection& db);
    static void migrateV4Tidy(DatabaseConnection& db);
    static void migrateV5TypeScript(DatabaseConnection& db);
    static void migrateV6ContentHashStatusTime(DatabaseConnection& db);
    static void migrateV7QueueIndexes(DatabaseConnection& db);
    static void migrateV8Tallies(DatabaseConnection& db);
    static void migrateV9CategoryTotals(DatabaseConnection& db);
    static void migrateV10DuplicateCandidates(DatabaseConnection& db);
    static void migrateV11TrashLogPending(DatabaseConnection& db);
    static void migrateV12DeferredIndexes(DatabaseConnection& db);
    static void migrateV13LoadIndexes(DatabaseConnection& db);
    static void migrateV14ScanIndexes(DatabaseConnection& db);
    static void migrateV15LargeFiles(DatabaseConnection& db);
    static void migrateV16TrashLogIdentity(DatabaseConnection& db);

    // --- A first scan into an empty index ---

    // While `file` has no row: drops its secondary indexes, keeping each one's definition in
    // `deferredIndex`, so that a first scan writes its rows without them. The unique index on
    // `path` (the upsert's conflict key) stays, and so do the few whose rows only enrichment or
    // a rare column gives (durations, camera makes, sources). Reads give the same answers
    // meanwhile, found without those indexes, except the work queues' (pendingText,
    // pendingTextTargets, pendingMedia): their indexes stay too unless `queueReadsPaused`, a
    // promise that none of those reads runs until restoreDeferredIndexes; they fail meanwhile.
    // With rows present, a first scan cut short may have left indexes waiting: the scan that
    // resumes it writes without them as well, and nothing more is dropped. Returns whether
    // indexes wait to be built; while they do, this store holds them (DeferredIndexLock.h)
    // until restoreDeferredIndexes has built them all or the store closes. One transaction;
    // without `queueReadsPaused`, a work queue's index that waits is built in it.
    bool deferIndexesForFirstScan(bool queueReadsPaused = false);
    // Builds the indexes that deferIndexesForFirstScan dropped, from their kept definitions, in
    // one transaction; does nothing when none wait. Opening the index for writing does this too
    // (unless leaveDeferredIndexesToScan, or while a scan holds them), so a scan that never ended
    // leaves an index that is complete once opened.
    // Once *stop turns true (an owner going away) the build ends early, its running statement
    // stopped, and returns false: what it had not finished stays waiting for the next restore.
    // Returns true when none is left waiting.
    bool restoreDeferredIndexes(const std::atomic<bool>* stop = nullptr);

    // --- Writes ---
    //
    // A write of many files runs as few statements of up to 512 files each (the full-text
    // index then writes out a segment per statement rather than per file); the index ends as
    // it does when the files are written one by one, in order.

    // Inserts each record or updates the row with its path. An update keeps the derived data
    // (text, tags, media metadata, statuses, feature print) only while `modifiedAt` is
    // unchanged, the content digest only while size is unchanged too, and the keywords only
    // while the name is unchanged too; otherwise the file waits for its work again.
    void upsert(const std::vector<FileRecord>& records);
    // Removes each path and every row beneath it ("/a/b" takes "/a/b/c", not "/a/bc").
    void remove(const std::vector<std::string>& paths);
    // Removes the rows stored at exactly these paths and keeps the rows beneath them (a path
    // that was a file and is now a folder).
    void removeExactly(const std::vector<std::string>& paths);
    void updateSize(std::int64_t size, const std::string& path);
    void updateMedia(const std::vector<MediaUpdate>& entries);
    void updateText(const std::vector<TextUpdate>& entries);
    // Writes the batches in order in one transaction (far less log per file than a transaction
    // each); gives the number of files waiting for text after each batch, as pendingTextCount
    // would have after that batch alone was written.
    std::vector<std::int64_t> updateTextInBatches(
        const std::vector<std::vector<TextUpdate>>& batches);
    // Empties `file` (and with it `file_fts`); `trashLog` stays.
    void removeAll();

    // The text of the upsert statement (benchmarks compare the store against a bare loop of it).
    static const std::string& upsertStatement();

    // The value of the `keywords` column: tag words, then the keywords of name and text,
    // joined with a space; absent when there are none.
    static std::optional<std::string> keywordText(const std::string& name,
        const std::optional<std::string>& text, const std::vector<std::string>& tags);

    // The byte range of the paths beneath a folder, the folder itself excluded: from the
    // folder (without one trailing "/") followed by "/" up to it followed by "0", the byte after
    // "/". Siblings such as "/a/bc" and "/a/b.txt" fall outside "/a/b".
    static std::pair<std::string, std::string> subtreeRange(const std::string& folder);

    // --- Reads and work queues ---

    // Every stored file beneath `root` (not the root itself) with its fingerprint.
    std::unordered_map<std::string, Fingerprint> fingerprints(const std::string& root) const;
    std::optional<FileRecord> record(const std::string& path) const;
    // Path to stored text, for the paths whose text is present and not empty.
    std::unordered_map<std::string, std::string> contentText(
        const std::vector<std::string>& paths) const;
    // Files waiting for text: images and pdf/txt/md/markdown/csv/tsv files on this machine,
    // screenshots first, then newest first.
    std::vector<FileRecord> pendingText(int limit) const;
    // The same files, as much of them as an extraction needs (a lighter read).
    std::vector<ExtractionTarget> pendingTextTargets(int limit) const;
    // The number of those files, read from the running totals (one lookup at any size).
    std::int64_t pendingTextCount() const;
    // Rows with textStatus 1 and with textStatus 2.
    std::pair<std::int64_t, std::int64_t> textStatusCounts() const;
    // Images, videos and music waiting for media metadata, newest first.
    std::vector<FileRecord> pendingMedia(int limit) const;
    std::int64_t count() const;
    // Paths of apps and document packages stored before their size was computed.
    std::vector<std::string> unsizedPackages() const;
    // Read from the running totals: one lookup of a few rows at any size of the library.
    LibraryStats stats() const;
    // The same statistics computed from the rows themselves, one scan of the table: what the
    // running totals always equal.
    static LibraryStats scannedStats(DatabaseConnection& db);
    static LibraryStats::Bucket statsBucket(
        DatabaseConnection& db, const std::string& condition, const SqlArguments& arguments);

    // --- Searches ---

    // Up to `limit` matching records in the sort's order, each with its excerpt when the query
    // matches text.
    std::vector<FileRecord> search(const SearchQuery& query, FileSort sort, int limit) const;
    // The newest images, videos, music, documents and archives.
    std::vector<FileRecord> recentFiles(int limit) const;
    // Files anywhere beneath `folder`, the latest arrival first.
    std::vector<FileRecord> recentArrivals(const std::string& folder, int limit) const;
    // Folders with at least this many rows are read in arrival order rather than sorted.
    static constexpr std::int64_t arrivalSortLimit = 2000;
    // The count, bytes and durations of the query's files and up to `samples` of its newest.
    // A query of whole categories and nothing else takes its count and bytes from fileTally.
    QuerySummary summary(const SearchQuery& query, int samples) const;
    std::vector<SourceCount> sourceCounts(const SearchQuery& query, bool byHost) const;
    // search, summary (without samples) and sourceCounts of one query, equal to what each
    // gives, from one snapshot. A query that matches text is matched once for all three:
    // every match's row is read once, where the three reads would each read them all.
    SearchResults searchWithTotals(
        const SearchQuery& query, FileSort sort, int limit, bool sourcesByHost) const;
    std::int64_t distinctSourceCount() const;

private:
    // Writes the batches' results in statements of many files; the text queue's length after
    // each batch.
    static std::vector<std::int64_t> writeText(
        DatabaseConnection& db, std::span<const std::vector<TextUpdate>> batches);
    // Builds the indexes that reads name with INDEXED BY when an older first scan cut short
    // left them waiting (an open that leaves the rest to the scan).
    void buildIndexesReadsName();
    // An open's build of the indexes left waiting, unless a scan holds them.
    void restoreUnlessAScanHoldsThem();
    // deferIndexesForFirstScan's and restoreDeferredIndexes's work on the database.
    bool dropIndexesForFirstScan(bool queueReadsPaused);
    bool buildDeferredIndexes(const std::atomic<bool>* stop);

    std::unique_ptr<DatabasePool> pool_;
    // Held while a scan of this store writes without the indexes it dropped; none when read-only.
    std::unique_ptr<DeferredIndexLock> scanLock_;
    std::chrono::milliseconds busyTimeout_;
};

} // namespace ambrel
