// The write operations of IndexStore. Each runs as one write transaction, a batch's files in a
// few statements of many files each (BatchStatement); an empty list opens no transaction.

#include "core/ImageTagLexicon.h"
#include "index/store/FileTally.h"
#include "index/store/IndexStore.h"
#include "index/store/WorkQueueSQL.h"
#include "search/SearchKeywords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <set>
#include <string_view>

namespace ambrel {

namespace {

// Every derived column survives only while the stored modification time is unchanged; the
// keywords also need the same name, and the content digest the same size.
const std::string upsertHead
    = "INSERT INTO file (path, name, ext, contentType, category, size, createdAt, modifiedAt, "
      "addedAt,\n"
      "                  effectiveDate, isScreenshot, isCloudOnly, sourceURL, source, sourceHost, "
      "keywords)\n"
      "VALUES ";
const std::string upsertRow = "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::size_t upsertColumns = 16;
const std::string upsertTail
    = "\n"
      "ON CONFLICT(path) DO UPDATE SET\n"
      "    name = excluded.name, ext = excluded.ext, contentType = excluded.contentType,\n"
      "    category = excluded.category, size = excluded.size, createdAt = excluded.createdAt,\n"
      "    addedAt = excluded.addedAt, effectiveDate = excluded.effectiveDate,\n"
      "    isScreenshot = excluded.isScreenshot, isCloudOnly = excluded.isCloudOnly,\n"
      "    sourceURL = excluded.sourceURL, source = excluded.source, sourceHost = "
      "excluded.sourceHost,\n"
      "    contentText = CASE WHEN file.modifiedAt = excluded.modifiedAt THEN file.contentText "
      "ELSE NULL END,\n"
      "    pixelWidth = CASE WHEN file.modifiedAt = excluded.modifiedAt THEN file.pixelWidth ELSE "
      "NULL END,\n"
      "    pixelHeight = CASE WHEN file.modifiedAt = excluded.modifiedAt THEN file.pixelHeight "
      "ELSE NULL END,\n"
      "    duration = CASE WHEN file.modifiedAt = excluded.modifiedAt THEN file.duration ELSE "
      "NULL END,\n"
      "    deviceMake = CASE WHEN file.modifiedAt = excluded.modifiedAt THEN file.deviceMake ELSE "
      "NULL END,\n"
      "    deviceModel = CASE WHEN file.modifiedAt = excluded.modifiedAt THEN file.deviceModel "
      "ELSE NULL END,\n"
      "    mediaStatus = CASE WHEN file.modifiedAt = excluded.modifiedAt THEN file.mediaStatus "
      "ELSE 0 END,\n"
      "    tags = CASE WHEN file.modifiedAt = excluded.modifiedAt THEN file.tags ELSE NULL END,\n"
      "    keywords = CASE WHEN file.modifiedAt = excluded.modifiedAt AND file.name = "
      "excluded.name\n"
      "                    THEN file.keywords ELSE excluded.keywords END,\n"
      "    textStatus = CASE WHEN file.modifiedAt = excluded.modifiedAt THEN file.textStatus "
      "ELSE 0 END,\n"
      "    contentHash = CASE WHEN file.modifiedAt = excluded.modifiedAt AND file.size = "
      "excluded.size\n"
      "                       THEN file.contentHash ELSE NULL END,\n"
      "    featurePrint = CASE WHEN file.modifiedAt = excluded.modifiedAt THEN file.featurePrint "
      "ELSE NULL END,\n"
      "    modifiedAt = excluded.modifiedAt";

// A statement written for a batch: `head`, then `row` once per file joined by ", ", then
// `tail`. A batch runs in chunks of powers of two up to chunkLimit files, largest first, so that
// a handful of statement texts serve every batch size. The full-text table writes out what it
// holds in memory at every statement's start and end (a statement that fires triggers opens a
// savepoint), so a statement per file left a tiny segment per file to be merged again and
// again: a cost per file that grew with the index and was most of a first scan's write.
class BatchStatement {
public:
    static constexpr std::size_t chunkLimit = 512;

    BatchStatement(
        std::string_view head, std::string_view row, std::string_view tail, std::size_t columns)
        : columns_(columns)
    {
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            std::string sql(head);
            for (std::size_t file = 0; file < (std::size_t(1) << i); ++file)
                (sql += file == 0 ? "" : ", ") += row;
            texts_[i] = sql + std::string(tail);
        }
    }

    // The text for `rows` files; `rows` is a power of two up to the limit.
    const std::string& text(std::size_t rows) const
    {
        return texts_.at(static_cast<std::size_t>(std::countr_zero(rows)));
    }

    // Calls `visit(text, arguments)` for each chunk of a batch of `count` files in order, with
    // the chunk's statement text and the arguments `bind(file, arguments)` gave for its files.
    template<typename Bind, typename Visit>
    void forEachChunk(
        const DatabaseConnection& db, std::size_t count, Bind&& bind, Visit&& visit) const
    {
        std::size_t largest = chunkLimit;
        while (largest > 1 && largest * columns_ > db.argumentLimit())
            largest /= 2;
        SqlArguments arguments;
        for (std::size_t first = 0; first < count;) {
            std::size_t rows = largest;
            while (rows > count - first)
                rows /= 2;
            arguments.clear();
            arguments.reserve(rows * columns_);
            for (std::size_t file = first; file < first + rows; ++file)
                bind(file, arguments);
            visit(text(rows), arguments);
            first += rows;
        }
    }

    // Runs the statement over a batch of `count` files, bound as forEachChunk binds them.
    template<typename Bind>
    void execute(DatabaseConnection& db, std::size_t count, Bind&& bind) const
    {
        forEachChunk(db, count, bind, [&](const std::string& sql, const SqlArguments& arguments) {
            db.execute(sql, arguments);
        });
    }

private:
    std::array<std::string, std::countr_zero(chunkLimit) + 1> texts_;
    std::size_t columns_;
};

const BatchStatement& upsertStatements()
{
    static const BatchStatement statements(upsertHead, upsertRow, upsertTail, upsertColumns);
    return statements;
}

// Each path with every row beneath it: the rows of a batch are found first, then deleted.
const BatchStatement& removeStatements()
{
    static const BatchStatement statements("WITH gone(path, lower, upper) AS (VALUES ", "(?, ?, ?)",
        ")\n"
        "DELETE FROM file WHERE id IN (\n"
        "    SELECT file.id FROM gone JOIN file ON file.path = gone.path\n"
        "    UNION ALL SELECT file.id FROM gone JOIN file\n"
        "        ON file.path >= gone.lower AND file.path < gone.upper)",
        3);
    return statements;
}

const BatchStatement& removeExactlyStatements()
{
    static const BatchStatement statements("DELETE FROM file WHERE path IN (", "?", ")", 1);
    return statements;
}

// Results are stored only while the row still has the modification time read with the
// pending batch; a file rewritten meanwhile keeps waiting for its new content. A row takes one
// result of a statement: a batch's results for the same file and time are cut to the last.
const BatchStatement& updateMediaStatements()
{
    static const BatchStatement statements(
        "WITH result(path, modifiedAt, pixelWidth, pixelHeight, duration, deviceMake, "
        "deviceModel,\n"
        "            mediaStatus) AS (VALUES ",
        "(?, ?, ?, ?, ?, ?, ?, ?)",
        ")\n"
        "UPDATE file SET pixelWidth = result.pixelWidth, pixelHeight = result.pixelHeight,\n"
        "    duration = result.duration, deviceMake = result.deviceMake,\n"
        "    deviceModel = result.deviceModel, mediaStatus = result.mediaStatus\n"
        "FROM result WHERE file.path = result.path AND file.modifiedAt = result.modifiedAt",
        8);
    return statements;
}

// The text results of a batch that will be stored, under the rule of media results: each
// one's position in the batch, its file's stored name (for the keywords) and whether the file
// waits in the text queue.
const BatchStatement& textTargetStatements()
{
    static const BatchStatement statements("WITH result(position, path, modifiedAt) AS (VALUES ",
        "(?, ?, ?)",
        ")\n"
        "SELECT result.position, file.name, "
            + WorkQueueSQL::textCondition("file.")
            + "\n"
              "FROM result JOIN file ON file.path = result.path AND file.modifiedAt = "
              "result.modifiedAt",
        3);
    return statements;
}

const BatchStatement& updateTextStatements()
{
    static const BatchStatement statements(
        "WITH result(path, modifiedAt, contentText, tags, keywords, textStatus) AS (VALUES ",
        "(?, ?, ?, ?, ?, ?)",
        ")\n"
        "UPDATE file SET contentText = result.contentText, tags = result.tags,\n"
        "    keywords = result.keywords, textStatus = result.textStatus\n"
        "FROM result WHERE file.path = result.path AND file.modifiedAt = result.modifiedAt",
        6);
    return statements;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether a piece of text can give keyword forms: only words with a "-" or a "ł" do, and
// lower-casing makes "ł" of nothing but "Ł".
bool mayHoldKeywords(std::string_view piece)
{
    return piece.find('-') != std::string_view::npos
        || piece.find("\u0142") != std::string_view::npos
        || piece.find("\u0141") != std::string_view::npos;
}

// The pieces of a name or text that can give keyword forms, in order, joined by spaces: the
// keywords of the result are those of the whole text, at a fraction of the cost for a long
// text. The text is cut only at ASCII white space between two ASCII bytes: such a space is a
// word break, a character of its own, and a bound of the only context lower-casing looks at
// (a final sigma), so each piece splits into words and is lower-cased as it is in the whole.
std::string keywordCandidates(std::string_view text)
{
    std::string result;
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        const std::string_view piece = text.substr(start, end - start);
        if (mayHoldKeywords(piece)) {
            if (!result.empty())
                result += ' ';
            result += piece;
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool cut = isAsciiSpace(text[i])
            && (i == 0 || static_cast<unsigned char>(text[i - 1]) < 0x80)
            && (i + 1 == text.size() || static_cast<unsigned char>(text[i + 1]) < 0x80);
        if (cut) {
            take(i);
            start = i + 1;
        }
    }
    take(text.size());
    return result;
}

std::optional<std::string> joinedTags(const std::vector<std::string>& tags)
{
    if (tags.empty())
        return std::nullopt;
    std::string joined;
    for (const auto& tag : tags)
        joined += (joined.empty() ? "" : ",") + tag;
    return joined;
}

} // namespace

const std::string& IndexStore::upsertStatement()
{
    return upsertStatements().text(1);
}

std::pair<std::string, std::string> IndexStore::subtreeRange(const std::string& folder)
{
    std::string base = folder;
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    return {base + "/", base + "0"};
}

std::optional<std::string> IndexStore::keywordText(const std::string& name,
    const std::optional<std::string>& text, const std::vector<std::string>& tags)
{
    std::string result = ImageTagLexicon::searchText(tags);
    // Most names and texts have no piece that can give keyword forms: skip the word rules then.
    const std::string nameCandidates = keywordCandidates(name);
    const std::string textCandidates = text ? keywordCandidates(*text) : std::string();
    const std::string keywords = nameCandidates.empty() && textCandidates.empty()
        ? std::string()
        : SearchKeywords::keywords({nameCandidates, textCandidates});
    if (!keywords.empty())
        result += (result.empty() ? "" : " ") + keywords;
    if (result.empty())
        return std::nullopt;
    return result;
}

void IndexStore::TextUpdate::prepareKeywords()
{
    const std::size_t slash = path.rfind('/');
    keywordsName = slash == std::string::npos ? path : path.substr(slash + 1);
    keywords = content ? keywordText(*keywordsName, content->text, content->tags)
                       : keywordText(*keywordsName, std::nullopt, {});
}

void IndexStore::upsert(const std::vector<FileRecord>& records)
{
    if (records.empty())
        return;
    pool_->write([&](DatabaseConnection& db) {
        upsertStatements().execute(db, records.size(), [&](std::size_t i, SqlArguments& arguments) {
            const FileRecord& record = records[i];
            arguments.insert(arguments.end(),
                {record.path, record.name, record.fileExtension, record.contentType,
                    record.category.rawValue(), record.size, record.createdAt, record.modifiedAt,
                    record.addedAt, record.effectiveDate(), record.isScreenshot, record.isCloudOnly,
                    record.sourceURL, record.source, record.sourceHost,
                    keywordText(record.name, std::nullopt, {})});
        });
    });
}

void IndexStore::remove(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    pool_->write([&](DatabaseConnection& db) {
        removeStatements().execute(db, paths.size(), [&](std::size_t i, SqlArguments& arguments) {
            auto [lower, upper] = subtreeRange(paths[i]);
            arguments.insert(arguments.end(), {paths[i], std::move(lower), std::move(upper)});
        });
    });
}

void IndexStore::removeExactly(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    pool_->write([&](DatabaseConnection& db) {
        removeExactlyStatements().execute(db, paths.size(),
            [&](std::size_t i, SqlArguments& arguments) { arguments.push_back(paths[i]); });
    });
}

void IndexStore::updateSize(std::int64_t size, const std::string& path)
{
    pool_->write([&](DatabaseConnection& db) {
        db.execute("UPDATE file SET size = ? WHERE path = ?", {size, path});
    });
}

void IndexStore::updateMedia(const std::vector<MediaUpdate>& entries)
{
    if (entries.empty())
        return;
    // Of the results for the same file and time, the last is what one by one would leave.
    std::vector<const MediaUpdate*> kept;
    std::set<std::pair<std::string_view, double>> seen;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (seen.emplace(entry->path, entry->modifiedAt).second)
            kept.push_back(&*entry);
    }
    std::reverse(kept.begin(), kept.end());
    pool_->write([&](DatabaseConnection& db) {
        updateMediaStatements().execute(
            db, kept.size(), [&](std::size_t i, SqlArguments& arguments) {
                const MediaUpdate& entry = *kept[i];
                const MediaMetadata metadata = entry.metadata.value_or(MediaMetadata {});
                arguments.insert(arguments.end(),
                    {entry.path, entry.modifiedAt, metadata.pixelWidth, metadata.pixelHeight,
                        metadata.duration, metadata.deviceMake, metadata.deviceModel,
                        entry.metadata ? 1 : 2});
            });
    });
}

void IndexStore::updateText(const std::vector<TextUpdate>& entries)
{
    if (entries.empty())
        return;
    pool_->write([&](DatabaseConnection& db) { writeText(db, {&entries, 1}); });
}

std::vector<std::int64_t> IndexStore::updateTextInBatches(
    const std::vector<std::vector<TextUpdate>>& batches)
{
    if (batches.empty())
        return {};
    return pool_->write([&](DatabaseConnection& db) { return writeText(db, batches); });
}

std::vector<std::int64_t> IndexStore::writeText(
    DatabaseConnection& db, std::span<const std::vector<TextUpdate>> batches)
{
    std::vector<const TextUpdate*> entries;
    std::vector<std::size_t> batchOf;
    for (std::size_t batch = 0; batch < batches.size(); ++batch) {
        for (const auto& entry : batches[batch]) {
            entries.push_back(&entry);
            batchOf.push_back(batch);
        }
    }

    // The stored name and queue state of each result's file while the result applies (the file
    // is stored, with the time it was read at).
    struct Target {
        std::string name;
        bool queued = false;
    };
    std::vector<std::optional<Target>> targets(entries.size());
    textTargetStatements().forEachChunk(
        db, entries.size(),
        [&](std::size_t i, SqlArguments& arguments) {
            arguments.insert(
                arguments.end(), {std::int64_t(i), entries[i]->path, entries[i]->modifiedAt});
        },
        [&](const std::string& sql, const SqlArguments& arguments) {
            db.forEachRow(sql, arguments, [&](const SqlRow& row) {
                targets.at(std::size_t(row.value(0).toInteger().value_or(-1))) = Target {
                    row.value(1).toText().value_or(""), row.value(2).toInteger().value_or(0) != 0};
            });
        });

    // A file leaves the text queue with the first batch that has a result for it; of its results,
    // the last is what one by one would leave, and the only one written.
    std::vector<std::int64_t> leaving(batches.size(), 0);
    std::set<std::string_view> left;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (targets[i] && targets[i]->queued && left.insert(entries[i]->path).second)
            ++leaving[batchOf[i]];
    }
    std::vector<std::size_t> written;
    std::set<std::string_view> seen;
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (targets[i] && seen.insert(entries[i]->path).second)
            written.push_back(i);
    }
    std::reverse(written.begin(), written.end());

    updateTextStatements().execute(db, written.size(), [&](std::size_t i, SqlArguments& arguments) {
        const TextUpdate& entry = *entries[written[i]];
        const std::string& storedName = targets[written[i]]->name;
        // The text is copied once, into its argument: a commit's texts are held together.
        static const ExtractedContent nothing {};
        const ExtractedContent& content = entry.content ? *entry.content : nothing;
        arguments.emplace_back(entry.path);
        arguments.emplace_back(entry.modifiedAt);
        arguments.emplace_back(content.text);
        arguments.emplace_back(joinedTags(content.tags));
        arguments.emplace_back(entry.keywordsName == storedName
                ? entry.keywords
                : keywordText(storedName, content.text, content.tags));
        arguments.emplace_back(entry.content ? 1 : 2);
    });

    // The queue's length after each batch: the running total after all, plus the files the
    // later batches took out of it.
    std::vector<std::int64_t> waiting(batches.size());
    std::int64_t later = FileTally::textQueueLength(db);
    for (std::size_t batch = batches.size(); batch-- > 0;) {
        waiting[batch] = later;
        later += leaving[batch];
    }
    return waiting;
}

void IndexStore::removeAll()
{
    pool_->write([](DatabaseConnection& db) { db.execute("DELETE FROM file"); });
}

} // namespace ambrel
