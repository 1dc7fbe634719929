#include "index/store/IndexStore.h"

#include "core/UserFolders.h"
#include "index/sql/DatabaseMigrator.h"
#include "index/sql/DatabaseSideFiles.h"
#include "index/store/DeferredIndexLock.h"
#include "index/store/FileTally.h"
#include "index/store/IndexRefused.h"
#include "index/store/WorkQueueSQL.h"
#include "search/SearchKeywords.h"

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace ambrel {

namespace {

// Creates the missing folders of `folder`, outermost first, each readable by its owner only.
// Existing folders are left as they are.
void createPrivateFolders(const std::filesystem::path& folder)
{
    if (folder.empty())
        return;
    std::vector<std::filesystem::path> missing;
    for (auto current = folder; !current.empty(); current = current.parent_path()) {
        std::error_code error;
        if (std::filesystem::exists(current, error))
            break;
        missing.push_back(current);
        if (current == current.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            throw std::filesystem::filesystem_error("cannot create the index folder", *it,
                std::error_code(errno, std::generic_category()));
        }
    }
    // Something else of that name (a plain file) is no folder to put the index in.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw std::filesystem::filesystem_error("cannot create the index folder", folder,
            error ? error : std::make_error_code(std::errc::not_a_directory));
    }
}

// Creates an empty database file readable by its owner only; SQLite gives its log files the
// same mode. An existing file is not opened at all: closing a descriptor of a file drops every
// lock this process holds on it, the locks of a store already open on it among them. Any
// failure is left for SQLite to report. Whether the file was made here.
bool createPrivateFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Why this process may not write the file at `path`, in a person's words ("is read-only");
// nothing when it may, or when the file is not there.
std::optional<std::string> whyUnwritable(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0
        || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0)
        return std::nullopt;
    if (errno == EROFS)
        return "is on a read-only file system";
    if (info.st_uid != ::geteuid()) {
        std::string owner = std::to_string(info.st_uid);
        passwd entry {};
        passwd* found = nullptr;
        char names[1024];
        if (::getpwuid_r(info.st_uid, &entry, names, sizeof names, &found) == 0 && found)
            owner = found->pw_name;
        return "belongs to another user (" + owner + ")";
    }
    return "is read-only";
}

// Refuses a file that was there and that this process may not write, before anything is opened
// beside it: SQLite would open it for reading only, a window would show it as it stands and
// never add to it, and even a reader leaves log files beside a file in WAL mode that it cannot
// remove. So are log files beside it that this process may not write (a reader that could not
// write the index left them, as read-only as the index was then): SQLite would read through
// them and fail at every write. Only permissions count: a file another process keeps locked is
// writable, and its lock is met (and reported as busy) by the look that follows, as is every
// other failure to open it.
void refuseUnwritable(const std::string& path, std::chrono::milliseconds busyTimeout)
{
    try {
        const DatabaseConnection probe(path, DatabaseConnection::Mode::ReadWrite, busyTimeout);
    } catch (const DatabaseError& error) {
        if ((error.code() & 0xff) == SQLITE_READONLY) {
            throw IndexRefused(IndexRefused::Reason::unwritable, path,
                "it " + whyUnwritable(path).value_or("is read-only"));
        }
        return;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        if (const auto why = whyUnwritable(path + suffix)) {
            const std::string name = std::filesystem::path(path + suffix).filename().string();
            throw IndexRefused(
                IndexRefused::Reason::unwritable, path, "the file beside it " + name + " " + *why);
        }
    }
}

const SynchronizedFullTextTable& fullTextTable(bool withKeywords)
{
    static const SynchronizedFullTextTable v1 {"file_fts", "file", "id", {"name", "contentText"},
        "unicode61 remove_diacritics 2", "2 3 4"};
    static const SynchronizedFullTextTable v3 {"file_fts", "file", "id",
        {"name", "contentText", "keywords"}, "unicode61 remove_diacritics 2", "2 3 4"};
    return withKeywords ? v3 : v1;
}

// What a look at an existing index is for: reading it as it stands, or writing to it next.
enum class LookFor { reading, writing };

// Opens an existing index for reading only and checks that this version may use it, writing
// nothing (not even the switch to write-ahead logging). A file made by a newer Ambrel and
// another program's database are refused (IndexRefused), a damaged one fails (DatabaseError,
// kind Corrupt: "is damaged"). For reading, the index must be of exactly this version (kind
// Other: "made by an older Ambrel and needs updating"), and the pool is returned. Before
// writing, an older index (the migrations bring it up to date) and a file without any table (a
// new index) pass too; the pool is closed again and nothing is returned. A failed open removes
// the side files it made.
std::unique_ptr<DatabasePool> openToLook(const std::string& path,
    DatabasePool::Configuration configuration, const DatabaseMigrator& migrator, LookFor use)
{
    configuration.readOnly = true;
    configuration.prepareConnection = nullptr;
    const DatabaseSideFiles sideFiles(path);
    std::unique_ptr<DatabasePool> pool;
    try {
        pool = std::make_unique<DatabasePool>(path, configuration);
        const auto comparison = migrator.compare(*pool);
        if (!comparison.unknown.empty())
            throw IndexRefused(IndexRefused::Reason::newer, path);
        if (!comparison.recorded) {
            // Every index this program writes records its migrations from the first one on, in
            // the transaction that makes its first table: tables without that record are
            // another program's.
            const bool hasTables = pool->read([](DatabaseConnection& db) {
                return db.fetchValue("SELECT COUNT(*) FROM sqlite_master")->toInteger().value_or(0)
                    > 0;
            });
            if (hasTables)
                throw IndexRefused(IndexRefused::Reason::foreign, path);
            // An empty or cut-off file: nothing to read, where a writer makes a new index.
            if (use == LookFor::reading)
                throw DatabaseError(DatabaseError::Kind::Corrupt, 0, "no migrations recorded");
        }
        // The writer opens next and uses the side files as they are: removing them here could
        // take them from another store of this process that opened the file meanwhile (locks
        // of one process do not keep each other out).
        if (use == LookFor::writing)
            return nullptr;
        if (!comparison.missing.empty()) {
            throw DatabaseError(DatabaseError::Kind::Other, 0,
                "the index at " + path
                    + " was made by an older Ambrel and needs updating: start Ambrel once");
        }
        return pool;
    } catch (const IndexRefused&) {
        pool.reset();
        sideFiles.removeCreated();
        throw;
    } catch (const DatabaseError& error) {
        pool.reset();
        sideFiles.removeCreated();
        if (error.kind() == DatabaseError::Kind::Corrupt) {
            throw DatabaseError(DatabaseError::Kind::Corrupt, error.code(),
                "the index at " + path + " is damaged (" + error.what() + ")");
        }
        throw;
    } catch (...) {
        pool.reset();
        sideFiles.removeCreated();
        throw;
    }
}

// Builds a waiting index from its kept definition and takes it off the list; one that exists
// already is kept as it is.
void buildWaitingIndex(DatabaseConnection& db, const std::string& name, const std::string& sql)
{
    if (!db.fetchValue("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {name}))
        db.executeScript(sql);
    db.execute("DELETE FROM deferredIndex WHERE name = ?", {name});
}

} // namespace

IndexStore::IndexStore(const std::string& path)
    : IndexStore(path, Options {})
{
}

IndexStore::IndexStore(const std::string& path, Options options)
    : busyTimeout_(options.busyTimeout)
{
    bool existed = true;
    if (!options.readOnly) {
        createFolderFor(path);
        existed = !createPrivateFile(path);
    }

    DatabasePool::Configuration configuration;
    configuration.busyTimeout = options.busyTimeout;
    configuration.readOnly = options.readOnly;
    if (!options.readOnly)
        configuration.prepareConnection = &IndexStore::prepareConnection;
    // A scan writes its rows in transactions of a few hundred, each touching pages of the
    // table, its indexes and the full-text index all over the file: with the default 2 MB the
    // writer dropped pages within a transaction and read them back from the log (100,000
    // files: 23.5 s with the default, 14.0 s with this).
    configuration.writerCacheKibibytes = 16 * 1024;
    // A search that matches text reads its words' pages of the full-text index and its
    // matches' rows: about 48 MB for a word in 1 % of 1,000,000 files. Through the readers'
    // 16 MB caches each search read them all from the file again; a cache that holds them
    // keeps the next search on them in memory, at the cost of this much more memory once filled.
    configuration.largeReaderCacheKibibytes = 64 * 1024;
    // Until a fill took that memory once searches paused, a search reads through a small cache
    // that holds the inner pages of the tables it passes through: at 1,000,000 files the first
    // search of a process read its 11,600 pages into fresh memory in 465-920 ms, through 2 MB
    // in about 60 ms (from the debounce to the results applied: 350-420 ms before, 118-154
    // after; searches of one word typed one after another before the pause then take 73-98 ms
    // each, where the second on found the first one's pages in the large cache in 34-52 ms).
    configuration.largeReaderColdCacheKibibytes = 2 * 1024;
    DatabaseMigrator migrator;
    migrator.registerMigration("v1", &IndexStore::migrateV1);
    migrator.registerMigration("v2-media", &IndexStore::migrateV2Media);
    migrator.registerMigration("v3-text", &IndexStore::migrateV3Text);
    migrator.registerMigration("v4-tidy", &IndexStore::migrateV4Tidy);
    migrator.registerMigration("v5-typescript", &IndexStore::migrateV5TypeScript);
    migrator.registerMigration(
        "v6-content-hash-status-time", &IndexStore::migrateV6ContentHashStatusTime);
    migrator.registerMigration("v7-queue-indexes", &IndexStore::migrateV7QueueIndexes);
    migrator.registerMigration("v8-tallies", &IndexStore::migrateV8Tallies);
    migrator.registerMigration("v9-category-totals", &IndexStore::migrateV9CategoryTotals);
    migrator.registerMigration(
        "v10-duplicate-candidates", &IndexStore::migrateV10DuplicateCandidates);
    migrator.registerMigration("v11-trash-log-pending", &IndexStore::migrateV11TrashLogPending);
    migrator.registerMigration("v12-deferred-indexes", &IndexStore::migrateV12DeferredIndexes);
    migrator.registerMigration("v13-load-indexes", &IndexStore::migrateV13LoadIndexes);
    migrator.registerMigration("v14-scan-indexes", &IndexStore::migrateV14ScanIndexes);
    migrator.registerMigration("v15-large-files", &IndexStore::migrateV15LargeFiles);
    migrator.registerMigration("v16-trash-log-identity", &IndexStore::migrateV16TrashLogIdentity);
    if (options.readOnly) {
        pool_ = openToLook(path, configuration, migrator, LookFor::reading);
    } else {
        // A file that was there is looked at first, as a reader would: a file this process
        // may not write, a newer Ambrel's index or another program's database stays as it
        // was, byte for byte.
        if (existed) {
            refuseUnwritable(path, options.busyTimeout);
            openToLook(path, configuration, migrator, LookFor::writing);
        }
        pool_ = std::make_unique<DatabasePool>(path, configuration);
        scanLock_ = std::make_unique<DeferredIndexLock>(path);
        migrator.migrate(*pool_);
        // At 1,000,000 files the build takes seconds, and an owner that scans next has it done
        // at the scan's end, where going away stops it.
        if (!options.leaveDeferredIndexesToScan)
            restoreUnlessAScanHoldsThem();
        else
            buildIndexesReadsName();
    }
    // The search reader's cache is not filled before the first search: filled with the rows
    // every search ranks by and the newest rows, it held a fifth of a common word's pages at
    // 1,000,000 files, and the first search typed 3 s after opening read the rest into that
    // full cache in 132-173 ms, through the small cache in 124-147 ms; the searches after it,
    // until they pause, take 73-92 ms each rather than 35-54, and no memory is taken for it
    // before anyone searches (peak 192 MB rather than 210).
}

IndexStore::~IndexStore() = default;

void IndexStore::createFolderFor(const std::string& path)
{
    createPrivateFolders(std::filesystem::path(path).parent_path());
}

std::string IndexStore::defaultURL()
{
    return UserFolders::dataHome() + "/Ambrel/index.sqlite";
}

void IndexStore::prepareConnection(DatabaseConnection& connection)
{
    // Pages are read into a page cache of 16 MB per connection, not through a memory map: each
    // connection maps the file on its own, so every page a load touched counted once per
    // connection in the process's memory (1,000,000 files: 1.3 GB peak for the screens' loads,
    // 150 MB with the caches, the loads about as fast; at 100,000 files the map was faster).
    // The writer's cache is set by the pool.
    // Temporary storage stays in memory: each statement of a write that fires the full-text
    // triggers keeps a statement journal of every page it touches, and on disk those journals
    // wrote about 85 KB per scanned file to the temporary folder.
    connection.executeScript("PRAGMA synchronous = NORMAL; PRAGMA mmap_size = 0; "
                             "PRAGMA cache_size = -16384; PRAGMA temp_store = MEMORY");
}

void IndexStore::migrateV1(DatabaseConnection& db)
{
    db.executeScript("CREATE TABLE file (\n"
                     "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                     "  path TEXT NOT NULL UNIQUE,\n"
                     "  name TEXT NOT NULL,\n"
                     "  ext TEXT NOT NULL,\n"
                     "  contentType TEXT,\n"
                     "  category TEXT NOT NULL,\n"
                     "  size INTEGER NOT NULL,\n"
                     "  createdAt DOUBLE,\n"
                     "  modifiedAt DOUBLE NOT NULL,\n"
                     "  addedAt DOUBLE,\n"
                     "  effectiveDate DOUBLE NOT NULL,\n"
                     "  isScreenshot BOOLEAN NOT NULL DEFAULT 0,\n"
                     "  isCloudOnly BOOLEAN NOT NULL DEFAULT 0,\n"
                     "  sourceURL TEXT,\n"
                     "  source TEXT,\n"
                     "  sourceHost TEXT,\n"
                     "  contentText TEXT);\n"
                     "CREATE INDEX file_category_date ON file (category, effectiveDate);\n"
                     "CREATE INDEX file_date ON file (effectiveDate);\n"
                     "CREATE INDEX file_size ON file (size);\n"
                     "CREATE INDEX file_source ON file (source, effectiveDate);\n"
                     "CREATE INDEX file_screenshot ON file (isScreenshot, effectiveDate);");
    fullTextTable(false).create(db);
}

void IndexStore::migrateV2Media(DatabaseConnection& db)
{
    db.executeScript("ALTER TABLE file ADD COLUMN pixelWidth INTEGER;\n"
                     "ALTER TABLE file ADD COLUMN pixelHeight INTEGER;\n"
                     "ALTER TABLE file ADD COLUMN duration DOUBLE;\n"
                     "ALTER TABLE file ADD COLUMN deviceMake TEXT;\n"
                     "ALTER TABLE file ADD COLUMN deviceModel TEXT;\n"
                     "ALTER TABLE file ADD COLUMN mediaStatus INTEGER NOT NULL DEFAULT 0;\n"
                     "CREATE INDEX file_media_pending ON file (mediaStatus, category);");
}

void IndexStore::migrateV3Text(DatabaseConnection& db)
{
    db.executeScript("ALTER TABLE file ADD COLUMN tags TEXT;\n"
                     "ALTER TABLE file ADD COLUMN keywords TEXT;\n"
                     "ALTER TABLE file ADD COLUMN textStatus INTEGER NOT NULL DEFAULT 0;\n"
                     "CREATE INDEX file_text_pending ON file (textStatus, isScreenshot, "
                     "effectiveDate);");
    // The full-text table gains the keywords column: drop it with its triggers and build it anew.
    std::vector<std::string> triggers;
    db.forEachRow("SELECT name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%file_fts%'",
        {}, [&](const SqlRow& row) { triggers.push_back(row.text("name")); });
    for (const auto& trigger : triggers)
        db.executeScript("DROP TRIGGER " + quoteIdentifier(trigger));
    db.executeScript("DROP TABLE " + quoteIdentifier("file_fts"));
    fullTextTable(true).create(db);

    // Names that the index's word rules split ("-") or keep apart from plain letters ("ł")
    // get their keyword forms.
    const auto rows
        = db.fetchAll("SELECT id, name FROM file WHERE name LIKE '%-%' OR name LIKE '%ł%'");
    for (const auto& row : rows) {
        const std::string keywords = SearchKeywords::keywords({row.text("name")});
        if (!keywords.empty())
            db.execute("UPDATE file SET keywords = ? WHERE id = ?", {keywords, row.integer("id")});
    }
}

void IndexStore::migrateV4Tidy(DatabaseConnection& db)
{
    db.executeScript("ALTER TABLE file ADD COLUMN contentHash TEXT;\n"
                     "ALTER TABLE file ADD COLUMN featurePrint BLOB;\n"
                     "CREATE INDEX file_size_hash ON file (size, contentHash);\n"
                     "CREATE TABLE trashLog (\n"
                     "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                     "  batch TEXT NOT NULL,\n"
                     "  originalPath TEXT NOT NULL,\n"
                     "  trashedPath TEXT NOT NULL,\n"
                     "  size INTEGER NOT NULL,\n"
                     "  trashedAt DOUBLE NOT NULL);\n"
                     "CREATE INDEX trashLog_on_batch ON trashLog (batch);");
}

void IndexStore::migrateV5TypeScript(DatabaseConnection& db)
{
    db.execute("DELETE FROM file WHERE ext IN ('ts', 'mts') AND category = 'videos'");
}

void IndexStore::migrateV6ContentHashStatusTime(DatabaseConnection& db)
{
    // Digests stored before have no time, so none of them is trusted until computed again.
    db.executeScript("ALTER TABLE file ADD COLUMN contentHashStatusChangedAt DOUBLE");
}

void IndexStore::migrateV7QueueIndexes(DatabaseConnection& db)
{
    // Indexes of exactly the waiting rows, in queue order: a batch is read from the front of its
    // index however many rows wait or were already done, and rows that never wait (documents
    // without readable text, cloud-only files) are not in the way.
    db.executeScript("CREATE INDEX file_text_queue ON file (isScreenshot, effectiveDate) WHERE "
        + WorkQueueSQL::textCondition()
        + ";\nCREATE INDEX file_media_queue ON file (effectiveDate) WHERE "
        + WorkQueueSQL::mediaCondition() + ";");
}

void IndexStore::migrateV8Tallies(DatabaseConnection& db)
{
    FileTally::create(db);
}

void IndexStore::migrateV9CategoryTotals(DatabaseConnection& db)
{
    // A screen's count line and From choices sum most of the library when it shows a large
    // category or the recent files; through file_category_date each row is one more lookup in
    // the table, which at 100,000 files made these sums the slowest part of a screen's load.
    db.executeScript("CREATE INDEX file_category_totals ON file (category, source, sourceHost, "
                     "size, duration, effectiveDate);\n"
                     "CREATE INDEX file_arrival ON file (COALESCE(addedAt, modifiedAt));");
}

void IndexStore::migrateV10DuplicateCandidates(DatabaseConnection& db)
{
    // Which sizes more than one candidate shares was found by reading every row of the table,
    // text and all; this index answers it from a few pages, and a run that finds nothing new
    // (every digest stored and still trusted) spent most of its time there.
    db.executeScript("CREATE INDEX file_duplicate_candidates ON file (size) WHERE "
        + WorkQueueSQL::duplicateCandidateCondition() + ";");
}

void IndexStore::migrateV11TrashLogPending(DatabaseConnection& db)
{
    // A batch is logged before its files move, each row marked pending until its file has
    // moved, so a batch cut short by a crash is found with exactly what went. Rows logged
    // before are of files that moved.
    db.executeScript("ALTER TABLE trashLog ADD COLUMN pending BOOLEAN NOT NULL DEFAULT 0;");
}

void IndexStore::migrateV12DeferredIndexes(DatabaseConnection& db)
{
    db.executeScript(
        "CREATE TABLE deferredIndex (name TEXT PRIMARY KEY, sql TEXT NOT NULL) WITHOUT ROWID;");
}

bool IndexStore::deferIndexesForFirstScan(bool queueReadsPaused)
{
    // Held before any index is dropped, so that no open builds them in the scan's middle; an
    // open that builds them now is waited for, as the transaction below would wait for it.
    if (scanLock_)
        scanLock_->holdForScan(busyTimeout_);
    bool waiting = false;
    try {
        waiting = dropIndexesForFirstScan(queueReadsPaused);
    } catch (...) {
        if (scanLock_)
            scanLock_->release();
        throw;
    }
    if (!waiting && scanLock_)
        scanLock_->release();
    return waiting;
}

bool IndexStore::dropIndexesForFirstScan(bool queueReadsPaused)
{
    return pool_->write([queueReadsPaused](DatabaseConnection& db) {
        if (!queueReadsPaused) {
            for (const auto& index :
                db.fetchAll("SELECT name, sql FROM deferredIndex WHERE name IN "
                            "('file_text_queue', 'file_media_queue')"))
                buildWaitingIndex(db, index.text("name"), index.text("sql"));
        }
        // The rest of a first scan cut short is written as its start was: with every index
        // in place, the rows after the first hundred thousands cost several times as much each
        // (at 1,000,000 files, a scan resumed at its middle took four times a whole first scan).
        if (db.fetchValue("SELECT 1 FROM file LIMIT 1"))
            return db.fetchValue("SELECT 1 FROM deferredIndex LIMIT 1").has_value();
        // Each row written to an index lands at a place of its own key, so a scan's transaction
        // of a few hundred rows dirties a page per row in every index once the library is large,
        // and each of those pages goes through the log. Built once at the end, an index is one
        // sort. The work queues' reads name their indexes with INDEXED BY and fail without
        // them: those indexes stay unless the caller runs no such read until the restore.
        // An index whose rows only enrichment or a rare column gives (durations, camera makes,
        // downloads' sources) gets next to no rows from a scan and stays: built at the end, it
        // would read the whole table once more to find none.
        // So do the indexes of finished media and text: every row a scan writes waits for both.
        std::string sql = "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name "
                          "= 'file' AND sql IS NOT NULL AND name NOT IN ('file_durations', "
                          "'file_devices', 'file_downloads', 'file_media_done', 'file_text_done')";
        if (!queueReadsPaused)
            sql += " AND name NOT IN ('file_text_queue', 'file_media_queue')";
        for (const auto& index : db.fetchAll(sql + " ORDER BY name")) {
            const std::string name = index.text("name");
            db.execute("INSERT OR REPLACE INTO deferredIndex (name, sql) VALUES (?, ?)",
                {name, index.text("sql")});
            db.executeScript("DROP INDEX " + quoteIdentifier(name));
        }
        return true;
    });
}

void IndexStore::buildIndexesReadsName()
{
    // A camera's lists name file_devices with INDEXED BY, and no first scan defers it any
    // more; first scans of earlier versions did, so one cut short may have left it waiting,
    // and those lists would fail until the resumed scan's end. It holds only the files with a
    // camera: its build is short. Asked first on a reader, so that a normal open takes no
    // write lock.
    const auto waiting = pool_->read([](DatabaseConnection& db) {
        return db.fetchOne("SELECT sql FROM deferredIndex WHERE name = 'file_devices'");
    });
    if (!waiting)
        return;
    pool_->write([](DatabaseConnection& db) {
        if (const auto index
            = db.fetchOne("SELECT sql FROM deferredIndex WHERE name = 'file_devices'"))
            buildWaitingIndex(db, "file_devices", index->text("sql"));
    });
}

void IndexStore::restoreUnlessAScanHoldsThem()
{
    // Asked first on a reader, so that an index with nothing to build takes no write lock and
    // makes no lock file.
    const auto waiting = pool_->read([](DatabaseConnection& db) {
        return db.fetchValue("SELECT 1 FROM deferredIndex LIMIT 1").has_value();
    });
    if (!waiting)
        return;
    // Held until built: a scan that starts meanwhile waits before it drops anything.
    if (!scanLock_->holdToBuild()) {
        buildIndexesReadsName();
        return;
    }
    try {
        restoreDeferredIndexes();
    } catch (...) {
        scanLock_->release();
        throw;
    }
    scanLock_->release();
}

bool IndexStore::restoreDeferredIndexes(const std::atomic<bool>* stop)
{
    const bool complete = buildDeferredIndexes(stop);
    // Nothing left for a scan to hold.
    if (complete && scanLock_)
        scanLock_->release();
    return complete;
}

bool IndexStore::buildDeferredIndexes(const std::atomic<bool>* stop)
{
    // Asked first on a reader, so that an index with nothing to build takes no write lock.
    const auto waiting = pool_->read([](DatabaseConnection& db) {
        return db.fetchValue("SELECT 1 FROM deferredIndex LIMIT 1").has_value();
    });
    if (!waiting)
        return true;
    const auto stopped = [stop] { return stop && stop->load(); };
    auto build = [stop, &stopped](DatabaseConnection& db) {
        // Building an index sorts one key per file. With temporary storage in memory (as the
        // writes want it for their statement journals) SQLite's sorter holds every key of the
        // table at once, each in an allocation of its own. With temporary files it fills one
        // buffer of the page cache's size, sorts it into a run on an unlinked file and merges
        // the runs at the end: at 1,000,000 files the build took a quarter less processor time
        // and 60 MB less memory. Keys that fit one buffer are sorted in memory as before.
        // That buffer is as large as the page cache. The writer's 16 MB cache made it larger
        // than the processor's caches: the sort of each run, which follows a linked list of
        // keys through the buffer, spent a fifth of the build waiting on memory. With a cache of
        // 4 MB for the build the runs are smaller and more, and building the indexes took about
        // two fifths less time at 1,000,000 files (their keys held 25 MB less memory); the
        // table is read in order and the indexes written from their sorted keys, so neither
        // needs a larger cache.
        const std::string restore = "PRAGMA temp_store = "
            + std::to_string(db.fetchValue("PRAGMA temp_store")->toInteger().value_or(0))
            + "; PRAGMA cache_size = "
            + std::to_string(db.fetchValue("PRAGMA cache_size")->toInteger().value_or(-2000));
        db.executeScript("PRAGMA cache_size = -4096");
        try {
            db.executeScript("PRAGMA temp_store = FILE");
        } catch (const DatabaseError&) {
            // Refused within a transaction once the connection holds temporary tables: the keys
            // are sorted in memory then.
        }
        // The watch ends before the settings are put back and the transaction ends: those must
        // run however the build ended.
        bool complete = true;
        try {
            db.stopWhen(stop);
            for (const auto& index :
                db.fetchAll("SELECT name, sql FROM deferredIndex ORDER BY name")) {
                if (stopped()) {
                    complete = false;
                    break;
                }
                buildWaitingIndex(db, index.text("name"), index.text("sql"));
            }
        } catch (...) {
            db.stopWhen(nullptr);
            db.executeScript(restore);
            throw;
        }
        db.stopWhen(nullptr);
        db.executeScript(restore);
        return complete;
    };
    try {
        return pool_->write(build);
    } catch (const DatabaseError& error) {
        // Stopped on purpose: the transaction is undone and every index in it still waits.
        if (error.interrupted() && stopped())
            return false;
        throw;
    }
}

void IndexStore::migrateV13LoadIndexes(DatabaseConnection& db)
{
    // A screen's load counts and sums its files, its collections and its From choices. Each of
    // those read one table row per file where an index lacked a column: a whole-table scan for
    // the extension kinds (PDFs, presentations, installers), a row per download for the
    // Downloads screen, per image for the camera collections, per large file for its durations
    // and per screenshot for its sizes. At 1,000,000 files those reads made loads of seconds.
    // The indexes below answer them from their own entries; the partial ones hold only the rows
    // their queries can match, so they cost the writes of most files nothing. file_date,
    // file_size and file_screenshot are rebuilt with the columns their queries test or sum,
    // `id` first among them: files of equal dates or sizes keep the order (by row) that lists
    // read from the narrower indexes had.
    db.executeScript(
        "CREATE INDEX file_ext_date ON file (ext, effectiveDate, id, source, sourceHost, size, "
        "duration);\n"
        "CREATE INDEX file_downloads ON file (source, sourceHost, size, effectiveDate) WHERE "
        "source IS NOT NULL;\n"
        "CREATE INDEX file_durations ON file (category, duration, size) WHERE duration IS NOT "
        "NULL;\n"
        "CREATE INDEX file_devices ON file (category, deviceMake, deviceModel, size, duration, "
        "effectiveDate) WHERE deviceMake IS NOT NULL OR deviceModel IS NOT NULL;\n"
        "DROP INDEX file_size;\n"
        "CREATE INDEX file_size ON file (size, id, duration, source, sourceHost, effectiveDate);\n"
        "DROP INDEX file_date;\n"
        "CREATE INDEX file_date ON file (effectiveDate, id, size);\n"
        "DROP INDEX file_screenshot;\n"
        "CREATE INDEX file_screenshot ON file (isScreenshot, effectiveDate, id, size, duration, "
        "source, sourceHost);");
}

void IndexStore::migrateV14ScanIndexes(DatabaseConnection& db)
{
    // Every index of `file` costs a first scan one more pass over the whole table and a sort of
    // one key per file when it is built at the scan's end (a second or two each at 1,000,000
    // files), and every later write of a row one more entry to move. These had no read that
    // needs them:
    // - file_size_hash (size, contentHash): no read looks files up by digest; the reads of a
    //   size range take file_size, which begins with the size as well.
    // - file_media_pending (mediaStatus, category) and file_text_pending (textStatus,
    //   isScreenshot, effectiveDate): the work queues read their partial indexes; what is left
    //   are the counts of finished files, which the partial indexes of finished rows answer.
    //   Those are empty after a first scan (every row it writes waits), so the scan keeps them
    //   and builds nothing for them.
    // - file_source (source, effectiveDate) held every file, most without a source; a read by
    //   source names one, so the index holds only the files that have one.
    // A scan cut short may have left the old definitions waiting to be built again; they go too.
    db.executeScript("DELETE FROM deferredIndex WHERE name IN ('file_size_hash', "
                     "'file_media_pending', 'file_text_pending', 'file_source');\n"
                     "DROP INDEX IF EXISTS file_size_hash;\n"
                     "DROP INDEX IF EXISTS file_media_pending;\n"
                     "DROP INDEX IF EXISTS file_text_pending;\n"
                     "DROP INDEX IF EXISTS file_source;\n"
                     "CREATE INDEX file_source ON file (source, effectiveDate) WHERE source IS NOT "
                     "NULL;\n"
                     "CREATE INDEX file_media_done ON file (mediaStatus) WHERE mediaStatus > 0;\n"
                     "CREATE INDEX file_text_done ON file (textStatus) WHERE textStatus > 0;");
}

void IndexStore::migrateV15LargeFiles(DatabaseConnection& db)
{
    // The large images' and large archives' collections count, sum and show the newest of a
    // category's files of 10 MB or more. No index had the size right after the category: the
    // count read every entry of the category in file_category_totals (300,000 images: up to
    // 0.9 s at each Images load) and the samples walked the category by date. This one holds
    // the large files only, so that it costs the writes of most files nothing and stays out of
    // the plans of every read that does not name its condition (see SearchSQL's
    // largeFilesIndexFloor): a full index of (category, size) would have been taken for the
    // lists of a category sorted by size or date, which would give files of equal sizes or
    // dates in another order. Its condition is written in a form that no query's filter takes
    // (a least size is bound as "size >= ?"): SQLite takes a partial index for a statement
    // whose bound value makes its condition the index's own, and "size >= 10000000" would have
    // been taken by the large images' own list.
    // The screen recordings' count matched their names' prefixes on every video, each looked up
    // in the table (74,000 videos: 0.3 s at each Videos load). file_video_names holds the
    // videos' names with what a count sums, so the count reads it alone. Its condition has the
    // "+" that keeps every other read of the videos, whose category is bound as "category = ?",
    // off it: their lists keep file_category_date and the order of their ties.
    db.executeScript("CREATE INDEX file_large ON file (category, size, duration, effectiveDate) "
                     "WHERE size > 9999999;\n"
                     "CREATE INDEX file_video_names ON file (name, category, size, duration) "
                     "WHERE +category = 'videos';");
}

void IndexStore::migrateV16TrashLogIdentity(DatabaseConnection& db)
{
    // A put-back cut short leaves items back in place while their rows stay; the next one must
    // tell the item that went from another that took its path since. A rename keeps the
    // device and inode, so they name the item. Rows logged before have none.
    db.executeScript("ALTER TABLE trashLog ADD COLUMN device INTEGER;\n"
                     "ALTER TABLE trashLog ADD COLUMN inode INTEGER;\n"
                     "ALTER TABLE trashLog ADD COLUMN kind INTEGER;");
}

} // namespace ambrel
