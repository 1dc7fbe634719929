// Index store benchmark: upsert throughput against a bare prepared-statement loop of the same
// statement; search, summary, source-count and statistics times on a large library; and the
// cost of the work queues' reads per file at several queue sizes.
//
//   StoreBench [--db PATH] [--rows N] [--upsert-rows A,B] [--queue-rows A,B] [--repeat R]
//              [--skip-upsert]
//
// The search database (default: bench-store-N-vG.sqlite in the working folder, G being the
// version of the synthetic library below; about 1.2 GB for 500,000 rows) is built on the first
// run and reused while it holds N rows. Figures are medians over R runs, and ratios are
// measured against a baseline in the same run, since the machine may be shared.

#include "index/store/FileRecordRow.h"
#include "index/store/IndexStore.h"
#include "index/store/SearchSQL.h"
#include "search/QueryParser.h"

#include <sqlite3.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the wall clock during a run cannot stretch or shrink a
// timing.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Vocabulary for folder names, file names and extracted texts; the Polish words carry multi-byte
// UTF-8 letters into the index. None of rareWord, commonWord or the words of rarePhrase is in this
// list, so how often they match depends only on where the generators place them.
const std::vector<std::string> words {"report", "invoice", "budget", "summary", "meeting", "notes",
    "project", "plan", "draft", "final", "holiday", "photo", "trip", "family", "birthday",
    "receipt", "contract", "letter", "resume", "tax", "statement", "annual", "design", "mockup",
    "wallpaper", "backup", "export", "music", "lecture", "recipe", "manual", "guide", "account",
    "order", "ticket", "lease", "school", "homework", "slides", "chart", "faktura", "umowa",
    "raport", "zdjęcia", "wakacje", "spotkanie", "notatki", "budżet", "przelew", "bilet", "łódź",
    "kraków", "żółw", "część"};
// Bumped whenever the synthetic library changes, so a database built from an older one is not
// reused under the same name.
const int libraryVersion = 2;

// Words placed so that a search for them matches about 1 % and about 10 % of the rows.
const std::string rareWord = "kestrel"; // half in names, half in texts: ~1 %
// Texts exist for every tenth record (index % 10 == 3), and each has this word placed once, so it
// matches about 10 % of the rows: about 50,000 of 500,000.
const std::string commonWord = "marigold"; // in every extracted text: ~10 %
// The words of the typed search "screenshots with wifi password", kept out of the common words
// and placed together like the rare word, so that they too match about 1 % of the rows.
const std::string rarePhrase = "wifi password";

// One kind of file: its extension, its category, and its weight, the share of records pickKind
// gives it relative to the sum of all weights.
struct Kind {
    const char* ext;
    FileCategory category;
    int weight;
};
// The weights sum to 61, so jpg, with 12, makes about 20 % of the records and dmg, deb and app
// about 1.6 % each.
const std::vector<Kind> kinds {{"pdf", FileCategory::documents, 9},
    {"txt", FileCategory::documents, 6}, {"docx", FileCategory::documents, 4},
    {"md", FileCategory::documents, 3}, {"jpg", FileCategory::images, 12},
    {"png", FileCategory::images, 8}, {"heic", FileCategory::images, 3},
    {"mov", FileCategory::videos, 3}, {"mp4", FileCategory::videos, 3},
    {"mp3", FileCategory::music, 4}, {"zip", FileCategory::archives, 3},
    {"dmg", FileCategory::archives, 1}, {"deb", FileCategory::archives, 1},
    {"app", FileCategory::apps, 1}};
// Only records under the Downloads root get a source (see syntheticRecord).
const std::vector<std::string> roots {"/home/user/Documents", "/home/user/Downloads",
    "/home/user/Pictures", "/home/user/Desktop", "/home/user/Videos", "/home/user/Music"};
const std::vector<std::string> knownSources {
    "gmail", "google-drive", "slack", "whatsapp", "github", "dropbox", "discord", "outlook"};
const std::vector<std::string> webHosts {"www.example.com", "files.uni-warszawa.edu.pl",
    "shop.example.co.uk", "docs.example.org", "bank.example.pl"};

// Weighted choice: rolls a number in [0, total) and walks the kinds, subtracting each weight until
// the roll falls below one. With a roll of 20: pdf leaves 11, txt leaves 5, docx leaves 1, and 1 <
// 3 picks md.
const Kind& pickKind(std::mt19937& random)
{
    // Summed once, at the first call, as a function-local static.
    static const int total = [] {
        int sum = 0;
        for (const auto& kind : kinds)
            sum += kind.weight;
        return sum;
    }();
    int roll = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const auto& kind : kinds) {
        if (roll < kind.weight)
            return kind;
        roll -= kind.weight;
    }
    return kinds.front();
}

// Uniform choice from the list; the list must not be empty, since size() - 1 is the upper bound.
const std::string& pick(std::mt19937& random, const std::vector<std::string>& list)
{
    return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
}

// Record `index` of the synthetic library, the same on every run.
FileRecord syntheticRecord(int index)
{
    // The generator is seeded from the index alone, so a record does not depend on which others
    // were made before it, and syntheticRecords(from, to) over any slice yields the same records
    // as one pass over the whole range.
    std::mt19937 random(static_cast<std::uint32_t>(index) * 2654435761u + 17);
    std::uniform_real_distribution<double> unit(0, 1);
    const Kind& kind = pickKind(random);
    FileRecord record;
    const std::string& root = pick(random, roots);
    std::string folder = root;
    // Zero to two extra folder levels, each a word from the list.
    for (int depth = std::uniform_int_distribution<int>(0, 2)(random); depth > 0; --depth)
        folder += "/" + pick(random, words);
    // About 30 % of PNGs are screenshots, flagged and named with the "Screenshot from" prefix.
    const bool screenshot = std::string(kind.ext) == "png" && unit(random) < 0.3;
    std::string stem = screenshot ? "Screenshot from 2025-" : "";
    const int wordCount = std::uniform_int_distribution<int>(1, 3)(random);
    for (int w = 0; w < wordCount; ++w)
        stem += (w == 0 ? "" : (unit(random) < 0.5 ? " " : "-")) + pick(random, words);
    // About 0.5 % of names get the rare word; texts add about 0.5 % more (a tenth of the rows, 5 %
    // of those), for the ~1 % in total.
    if (unit(random) < 0.005)
        stem += " " + rareWord;
    // Placed like the rare word: about 0.5 % of names here and about 0.5 % through texts.
    if (unit(random) < 0.005)
        stem += " " + rarePhrase;
    // The index is part of every name, so no two records share a name or a path.
    record.name = stem + " " + std::to_string(index) + "." + kind.ext;
    record.path = folder + "/" + record.name;
    record.fileExtension = kind.ext;
    record.category = kind.category;
    record.isScreenshot = screenshot;
    // Log-uniform size from 10 bytes up to 10·e^18, about 656 MB, so each order of magnitude is
    // about equally common.
    record.size = static_cast<std::int64_t>(std::exp(unit(random) * 18) * 10);
    // Spread evenly over the five years before a fixed instant.
    record.modifiedAt = 1'767'225'600 - unit(random) * 5 * 365 * 86400;
    // Half the records also get an addedAt up to 30 days after their modification.
    if (unit(random) < 0.5)
        record.addedAt = record.modifiedAt + unit(random) * 30 * 86400;
    record.createdAt = record.modifiedAt;
    // Of the Downloads records, about 35 % get a known source name and about 35 % the web source
    // with a host and URL; the rest have none.
    if (root.ends_with("Downloads") && unit(random) < 0.7) {
        if (unit(random) < 0.5) {
            record.source = pick(random, knownSources);
        } else {
            record.source = "web";
            record.sourceHost = pick(random, webHosts);
            record.sourceURL = "https://" + *record.sourceHost + "/file";
        }
    }
    return record;
}

// Every tenth record has 2-20 KB of text: always the common word, sometimes the rare word and
// the rare phrase.
std::optional<std::string> syntheticText(int index)
{
    // Only indexes ending in 3 have text: 3, 13, 23 and so on.
    if (index % 10 != 3)
        return std::nullopt;
    // A seed formula unlike syntheticRecord's, so a text's draws do not repeat its record's.
    std::mt19937 random(static_cast<std::uint32_t>(index) * 40503u + 7);
    std::uniform_real_distribution<double> unit(0, 1);
    // Target length in characters; the loop appends whole words, so the text ends just past it.
    const std::size_t length = std::uniform_int_distribution<std::size_t>(2000, 20000)(random);
    std::string text;
    // The common word goes in at the first word boundary at or after this position.
    const std::size_t commonAt = std::uniform_int_distribution<std::size_t>(0, length)(random);
    const bool rare = unit(random) < 0.05;
    const bool rarePhraseHere = unit(random) < 0.05;
    while (text.size() < length) {
        // The find keeps each placed word to a single occurrence per text.
        if (text.size() >= commonAt && text.find(commonWord) == std::string::npos)
            text += commonWord + " ";
        // The rare word lands in the second half of the text and the phrase after its first third,
        // the phrase ending a line.
        if (rare && text.size() > length / 2 && text.find(rareWord) == std::string::npos)
            text += rareWord + " ";
        if (rarePhraseHere && text.size() > length / 3
            && text.find(rarePhrase) == std::string::npos)
            text += rarePhrase + "\n";
        // About 8 % of words end a line, giving the text multi-line structure.
        text += pick(random, words) + (unit(random) < 0.08 ? "\n" : " ");
    }
    return text;
}

// Records for the half-open range [from, to).
std::vector<FileRecord> syntheticRecords(int from, int to)
{
    std::vector<FileRecord> records;
    records.reserve(static_cast<std::size_t>(to - from));
    for (int index = from; index < to; ++index)
        records.push_back(syntheticRecord(index));
    return records;
}

// For an even count this takes the upper of the two middle values, not their mean: {1, 2, 3, 4}
// gives 3. An empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One unmeasured call first, then `repeat` timed calls; a repeat of 0 leaves no times and yields
// 0.
double medianOf(int repeat, const std::function<void()>& work)
{
    work(); // warm the page cache and the statement caches
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(millisecondsSince(start));
    }
    return median(times);
}

// The same statement and batches as IndexStore::upsert, through the bare C interface.
double bareUpsertSeconds(const std::string& path, const std::vector<FileRecord>& records)
{
    // Opens read-write without create, so the file must already exist with its schema;
    // benchmarkUpserts makes it through an IndexStore first.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Both settings apply to this connection only.
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 10000", nullptr,
        nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    const std::string& sql = IndexStore::upsertStatement();
    // The persistent flag tells SQLite that the statement will be stepped many times.
    sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
        &statement, nullptr);
    // SQLITE_STATIC means SQLite does not copy the bytes, so each bound string must outlive the
    // step: the record's fields live in `records`, and `keywords` and `category` live until the
    // end of the loop body, after the step and reset.
    auto text = [&](int position, const std::optional<std::string>& value) {
        if (value)
            sqlite3_bind_text(
                statement, position, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(statement, position);
    };
    auto real = [&](int position, const std::optional<double>& value) {
        if (value)
            sqlite3_bind_double(statement, position, *value);
        else
            sqlite3_bind_null(statement, position);
    };
    // Timing starts after opening and preparing, matching storeUpsertSeconds, whose store is
    // opened before its clock starts.
    const auto start = Clock::now();
    // One BEGIN IMMEDIATE / COMMIT per 500 records: 1,234 records make batches 0–499, 500–999 and
    // 1000–1233.
    for (std::size_t batch = 0; batch < records.size(); batch += 500) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (std::size_t i = batch; i < std::min(records.size(), batch + 500); ++i) {
            const FileRecord& record = records[i];
            // The keyword text is computed inside the timed loop, so the bare side pays that cost
            // as the store does.
            const auto keywords = IndexStore::keywordText(record.name, std::nullopt, {});
            const std::string category(record.category.rawValue());
            // Positions 1 to 16 must follow the parameter order of IndexStore::upsertStatement().
            text(1, record.path);
            text(2, record.name);
            text(3, record.fileExtension);
            text(4, record.contentType);
            text(5, category);
            sqlite3_bind_int64(statement, 6, record.size);
            real(7, record.createdAt);
            real(8, record.modifiedAt);
            real(9, record.addedAt);
            real(10, record.effectiveDate());
            sqlite3_bind_int(statement, 11, record.isScreenshot ? 1 : 0);
            sqlite3_bind_int(statement, 12, record.isCloudOnly ? 1 : 0);
            text(13, record.sourceURL);
            text(14, record.source);
            text(15, record.sourceHost);
            text(16, keywords);
            if (sqlite3_step(statement) != SQLITE_DONE)
                std::fprintf(stderr, "bare upsert failed: %s\n", sqlite3_errmsg(db));
            // Reset lets the statement be stepped again; the next record rebinds every position.
            sqlite3_reset(statement);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double seconds = millisecondsSince(start) / 1000;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return seconds;
}

// Each batch is copied into its own vector inside the timed region, so that copying counts toward
// the store's time.
double storeUpsertSeconds(IndexStore& store, const std::vector<FileRecord>& records)
{
    const auto start = Clock::now();
    for (std::size_t batch = 0; batch < records.size(); batch += 500) {
        store.upsert(std::vector<FileRecord>(records.begin() + static_cast<long>(batch),
            records.begin() + static_cast<long>(std::min(records.size(), batch + 500))));
    }
    return millisecondsSince(start) / 1000;
}

void benchmarkUpserts(const std::vector<int>& sizes)
{
    std::printf("\n== upsert, batches of 500 (each into a new database) ==\n");
    for (int rows : sizes) {
        const auto records = syntheticRecords(0, rows);
        // A fresh temporary folder per size, removed with its files when the iteration ends.
        QTemporaryDir directory;
        double bare = 0;
        double store = 0;
        // Two rounds in alternating order; the faster of each side counts.
        for (int round = 0; round < 2; ++round) {
            const std::string barePath
                = directory.filePath(QString("bare-%1.sqlite").arg(round)).toStdString();
            const std::string storePath
                = directory.filePath(QString("store-%1.sqlite").arg(round)).toStdString();
            // A temporary store builds the schema in the file and closes at once, so the bare
            // loop's open without create finds the tables.
            IndexStore(barePath, IndexStore::Options {}); // the same schema, then closed
            auto runBare = [&] {
                const double seconds = bareUpsertSeconds(barePath, records);
                // Zero marks "not measured yet"; afterwards the faster of the two rounds is kept.
                bare = bare == 0 ? seconds : std::min(bare, seconds);
            };
            auto runStore = [&] {
                IndexStore index(storePath);
                const double seconds = storeUpsertSeconds(index, records);
                store = store == 0 ? seconds : std::min(store, seconds);
            };
            // The order alternates so neither side always runs first, with colder or warmer
            // caches.
            if (round == 0) {
                runBare();
                runStore();
            } else {
                runStore();
                runBare();
            }
            // Removed between rounds so the second round also writes into new databases.
            std::filesystem::remove(barePath);
            std::filesystem::remove(storePath);
        }
        // The target is printed, not enforced: a store time of 13 s against a bare 10 s gives
        // 1.30, just within it.
        std::printf("%7d rows: store %8.0f rows/s (%.2f s), bare loop %8.0f rows/s (%.2f s), "
                    "store/bare time %.2f (target <= 1.30)\n",
            rows, rows / store, store, rows / bare, bare, store / bare);
    }
}

void buildSearchDatabase(const std::string& path, int rows)
{
    {
        // The store is opened in its own scope, so it is closed before the files are removed
        // below.
        IndexStore store(path);
        // A database holding exactly `rows` rows is reused as it is; any other count causes a
        // rebuild.
        if (store.count() == rows)
            return;
        std::printf("building the search database: %d rows at %s\n", rows, path.c_str());
    }
    // The WAL and shared-memory files go too, so the rebuilt database starts empty.
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    IndexStore store(path);
    const auto start = Clock::now();
    // Records are generated 5,000 at a time to bound memory; as 5,000 is a multiple of 10, each
    // full chunk holds 500 texts.
    for (int from = 0; from < rows; from += 5000) {
        const int to = std::min(rows, from + 5000);
        const auto records = syntheticRecords(from, to);
        for (std::size_t batch = 0; batch < records.size(); batch += 500) {
            store.upsert(std::vector<FileRecord>(records.begin() + static_cast<long>(batch),
                records.begin() + static_cast<long>(std::min(records.size(), batch + 500))));
        }
        // Texts are stored only after their chunk's records are upserted, keyed by path and
        // modification time.
        std::vector<IndexStore::TextUpdate> texts;
        for (int index = from; index < to; ++index) {
            if (auto text = syntheticText(index))
                texts.push_back({records[static_cast<std::size_t>(index - from)].path,
                    records[static_cast<std::size_t>(index - from)].modifiedAt,
                    ExtractedContent {std::move(text), {}}});
        }
        store.updateText(texts);
        // Progress every 50,000 rows; a last partial chunk prints only when `rows` is itself a
        // multiple of 50,000.
        if (to % 50000 == 0)
            std::printf("  %d rows, %.0f s\n", to, millisecondsSince(start) / 1000);
    }
}

// The rows of a text search without any excerpt: the baseline of the excerpt cost.
std::vector<FileRecord> searchWithoutExcerpts(
    IndexStore& store, const SearchQuery& query, FileSort sort, int limit)
{
    // Built from the same filter, column list and order as the real search, but with no excerpt
    // column; the limit is bound as the last argument.
    SearchFilter filter = searchFilter(query);
    const std::string sql = "SELECT " + searchColumns + " FROM " + filter.from
        + filter.whereClause() + " ORDER BY " + searchOrder(sort, filter.usesFullText) + " LIMIT ?";
    filter.arguments.emplace_back(limit);
    return store.pool().read(
        [&](DatabaseConnection& db) { return fetchFileRecords(db, sql, filter.arguments); });
}

// The single statement that computes an excerpt for every match before the limit.
std::vector<FileRecord> searchSingleStatement(
    IndexStore& store, const SearchQuery& query, FileSort sort, int limit)
{
    // The complete statement from searchSQL, with excerpts computed within it.
    const auto statement = searchSQL(query, sort, limit);
    return store.pool().read([&](DatabaseConnection& db) {
        return fetchFileRecords(db, statement.sql, statement.arguments);
    });
}

void benchmarkSearches(const std::string& path, int repeat)
{
    IndexStore store(path);
    // Used only to parse the typed phrase further down.
    const QueryParser parser;
    std::printf("\n== searches on %lld rows (median of %d, limit 200) ==\n",
        static_cast<long long>(store.count()), repeat);
    // One pass for the ~1 % word and one for the ~10 % word.
    for (const auto& [label, word] :
        {std::pair<const char*, std::string> {"~1 %", rareWord}, {"~10 %", commonWord}}) {
        SearchQuery term;
        term.terms = {word};
        SearchQuery termAndCategory = term;
        // The same term narrowed to documents, sorted by newest instead of relevance.
        termAndCategory.kinds = {FileKind::category(FileCategory::documents)};
        // A summary with 0 samples serves here only for its count of matching rows.
        const auto matches = store.summary(term, 0).count;
        // 5,000 matches in 500,000 rows print as 1.00 %.
        std::printf("-- term \"%s\" (%s): %lld matching rows (%.2f %%)\n", word.c_str(), label,
            static_cast<long long>(matches), 100.0 * matches / store.count());
        const double relevance
            = medianOf(repeat, [&] { store.search(term, FileSort::relevance, 200); });
        std::printf("   search, relevance                   %8.2f ms\n", relevance);
        std::printf("   search + documents, newest          %8.2f ms\n",
            medianOf(repeat, [&] { store.search(termAndCategory, FileSort::newest, 200); }));
        std::printf("   summary (6 samples)                 %8.2f ms\n",
            medianOf(repeat, [&] { store.summary(term, 6); }));
        std::printf("   source counts by host               %8.2f ms\n",
            medianOf(repeat, [&] { store.sourceCounts(term, true); }));
        const double bare = medianOf(
            repeat, [&] { searchWithoutExcerpts(store, term, FileSort::relevance, 200); });
        const double single = medianOf(
            repeat, [&] { searchSingleStatement(store, term, FileSort::relevance, 200); });
        // Each excerpt cost is the ratio to the excerpt-free search: relevance 12 ms over bare 10
        // ms gives 1.20, the target at 10 %.
        std::printf("   relevance without excerpts          %8.2f ms; with excerpts %.2fx "
                    "(target <= 1.20 at 10 %%); one statement with excerpts %.2fx\n",
            bare, relevance / bare, single / bare);
    }
    // The parser turns "screenshots" into a kind and keeps the other words as terms; phraseOnly
    // keeps the terms alone, so its count shows how many rows the words match before the
    // screenshot filter.
    const SearchQuery screenshots = parser.parse("screenshots with wifi password");
    SearchQuery phraseOnly;
    phraseOnly.terms = screenshots.terms;
    const auto phraseMatches = store.summary(phraseOnly, 0).count;
    std::printf("-- \"screenshots with wifi password\": %zu kinds, %zu terms; the terms match %lld "
                "rows (%.2f %%), %lld of them screenshots\n",
        screenshots.kinds.size(), screenshots.terms.size(), static_cast<long long>(phraseMatches),
        100.0 * phraseMatches / store.count(),
        static_cast<long long>(store.summary(screenshots, 0).count));
    std::printf("   search, relevance                   %8.2f ms\n",
        medianOf(repeat, [&] { store.search(screenshots, FileSort::relevance, 200); }));
    std::printf("-- whole library\n");
    std::printf("   source counts by source             %8.2f ms\n",
        medianOf(repeat, [&] { store.sourceCounts(SearchQuery {}, false); }));
    // The statistics the store keeps, against a full scan of the table; the ratio shows how many
    // times faster the kept figures are.
    const double kept = medianOf(repeat, [&] { store.stats(); });
    const double scanned = medianOf(repeat, [&] { store.pool().read(IndexStore::scannedStats); });
    std::printf("   statistics                          %8.2f ms; by a scan of the table (before) "
                "%.2f ms, %.0fx\n",
        kept, scanned, scanned / kept);
}

// The queue reads as they were before the queues had their own indexes and a kept count: the
// planner's choice for the text batch, a sort of every waiting medium, a count by a scan.
const std::string textQueueBefore
    = "textStatus = 0 AND isCloudOnly = 0\n"
      "AND (category = 'images' OR ext IN ('pdf', 'txt', 'md', 'markdown', 'csv', 'tsv'))";
// A library of `rows` synthetic files late in its first text pass: the newest 90 % of the files
// waiting for text have their text, so the rows that never wait (documents without readable
// text, videos, archives) stand before the rest in date order. Every tenth text has words.
void benchmarkQueues(const std::vector<int>& sizes, int repeat)
{
    // The text-queue read as it was before: the old condition, ordered by screenshot flag and
    // date, ten rows.
    const std::string pendingTextBefore = "SELECT " + searchColumns + " FROM file\nWHERE "
        + textQueueBefore + "\nORDER BY isScreenshot DESC, effectiveDate DESC LIMIT 10";
    // The old count, which scans the table under the same condition.
    const std::string pendingCountBefore = "SELECT COUNT(*) FROM file WHERE " + textQueueBefore;
    // The old media-queue read: a sort of every waiting medium, a hundred rows.
    const std::string pendingMediaBefore = "SELECT " + searchColumns
        + " FROM file\nWHERE mediaStatus = 0 AND isCloudOnly = 0 AND category IN ('images', "
          "'videos', 'music')\nORDER BY effectiveDate DESC LIMIT 100";
    std::printf("\n== work queues late in a first pass (median of %d) ==\n", repeat);
    for (int rows : sizes) {
        QTemporaryDir directory;
        // Each size gets its own database in a temporary folder, without texts.
        IndexStore store(directory.filePath("queues.sqlite").toStdString());
        const auto records = syntheticRecords(0, rows);
        for (std::size_t batch = 0; batch < records.size(); batch += 500) {
            store.upsert(std::vector<FileRecord>(records.begin() + static_cast<long>(batch),
                records.begin() + static_cast<long>(std::min(records.size(), batch + 500))));
        }
        // Marks the newest 90 % of the rows waiting for text as done; with 305 waiting, 305 * 9 /
        // 10 = 274 by integer division are marked and the 31 oldest stay waiting.
        store.pool().write([](DatabaseConnection& db) {
            db.execute("UPDATE file SET textStatus = 1 WHERE id IN (SELECT id FROM file WHERE "
                + textQueueBefore
                + " ORDER BY effectiveDate DESC LIMIT (SELECT COUNT(*) * 9 / 10 FROM file WHERE "
                + textQueueBefore + "))");
        });
        // The store's own count of rows still waiting for text, after the update above.
        const auto waiting = store.pendingTextCount();
        // Counted directly in SQL; an absent value prints as 0.
        const auto media = store.pool().read([](DatabaseConnection& db) {
            return db.fetchValue("SELECT COUNT(*) FROM file WHERE mediaStatus = 0")->toInteger();
        });
        auto readBefore = [&](const std::string& sql) {
            store.pool().read(
                [&](DatabaseConnection& db) { return fetchFileRecords(db, sql, {}); });
        };
        // The current reads: a text batch of 10 and the waiting count, timed together.
        const double text = medianOf(repeat, [&] {
            store.pendingText(10);
            store.pendingTextCount();
        });
        // The same pair of reads through the old statements, for comparison.
        const double textBefore = medianOf(repeat, [&] {
            readBefore(pendingTextBefore);
            store.pool().read(
                [&](DatabaseConnection& db) { return db.fetchValue(pendingCountBefore); });
        });
        const double mediaNow = medianOf(repeat, [&] { store.pendingMedia(100); });
        const double mediaBefore = medianOf(repeat, [&] { readBefore(pendingMediaBefore); });
        std::printf("%7d rows, %lld waiting for text, %lld for media:\n", rows,
            static_cast<long long>(waiting), static_cast<long long>(media.value_or(0)));
        // Per-file figures divide by the batch size: 10 for text, 100 for media.
        std::printf("   text batch of 10 and count          %8.3f ms = %.4f ms/file; before %.3f "
                    "ms = %.4f ms/file\n",
            text, text / 10, textBefore, textBefore / 10);
        std::printf("   media batch of 100                  %8.3f ms = %.4f ms/file; before %.3f "
                    "ms = %.4f ms/file\n",
            mediaNow, mediaNow / 100, mediaBefore, mediaBefore / 100);
    }
}

// Splits on commas; a missing comma makes find return npos, which min clamps to the end, so the
// last piece is taken too. "100000,500000" gives {100000, 500000}; an empty piece, as in "1,,2",
// makes std::stoi throw.
std::vector<int> parseList(const std::string& text)
{
    std::vector<int> values;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        values.push_back(std::stoi(text.substr(start, end - start)));
        start = end + 1;
    }
    return values;
}

} // namespace

int main(int argc, char** argv)
{
    int rows = 500'000;
    int repeat = 11;
    std::string path;
    std::vector<int> upsertRows {100'000, 500'000};
    std::vector<int> queueRows {1'000, 100'000};
    bool skipUpsert = false;
    // An option that needs a value only matches when another argument follows it; anything else
    // ends in the usage message.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--db" && hasValue)
            path = argv[++i];
        else if (argument == "--rows" && hasValue)
            rows = std::stoi(argv[++i]);
        else if (argument == "--repeat" && hasValue)
            repeat = std::stoi(argv[++i]);
        else if (argument == "--upsert-rows" && hasValue)
            upsertRows = parseList(argv[++i]);
        else if (argument == "--queue-rows" && hasValue)
            queueRows = parseList(argv[++i]);
        else if (argument == "--skip-upsert")
            skipUpsert = true;
        else {
            std::fprintf(stderr,
                "usage: StoreBench [--db PATH] [--rows N] [--upsert-rows A,B] "
                "[--queue-rows A,B] [--repeat R] [--skip-upsert]\n");
            return 2;
        }
    }
    // The default name carries the row count and the library version: 500,000 rows give
    // bench-store-500000-v2.sqlite.
    if (path.empty())
        path = "bench-store-" + std::to_string(rows) + "-v" + std::to_string(libraryVersion)
            + ".sqlite";
    // Upserts and queues run in temporary databases; the search database is then built or reused
    // before the searches run on it.
    if (!skipUpsert)
        benchmarkUpserts(upsertRows);
    benchmarkQueues(queueRows, repeat);
    buildSearchDatabase(path, rows);
    benchmarkSearches(path, repeat);
    return 0;
}
