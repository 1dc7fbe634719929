// The write operations of IndexStore. Each runs as one write transaction with one prepared
// statement reused for every element; an empty list opens no transaction.

#include "core/ImageTagLexicon.h"
#include "index/store/FileTally.h"
#include "index/store/IndexStore.h"
#include "search/SearchKeywords.h"

#include <array>
#include <bit>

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

// The largest number of files one upsert statement takes: a batch is written in chunks of
// powers of two up to this, largest first, so that a handful of statement texts serve every
// batch size. The full-text table writes out what it holds in memory at every statement's
// start and end (a statement that fires triggers opens a savepoint), so a statement per file
// left a tiny segment per file to be merged again and again: a cost per file that grew with
// the index and was most of a first scan's write.
constexpr std::size_t upsertChunkLimit = 512;

// The upsert of `rows` files in one statement; `rows` is a power of two up to the limit.
const std::string& upsertSQLFor(std::size_t rows)
{
    static const auto texts = [] {
        std::array<std::string, std::countr_zero(upsertChunkLimit) + 1> result;
        for (std::size_t i = 0; i < result.size(); ++i) {
            std::string sql = upsertHead;
            for (std::size_t row = 0; row < (std::size_t(1) << i); ++row)
                sql += (row == 0 ? "" : ", ") + upsertRow;
            result[i] = sql + upsertTail;
        }
        return result;
    }();
    return texts.at(static_cast<std::size_t>(std::countr_zero(rows)));
}

// The largest chunk whose arguments fit the connection's limit.
std::size_t largestUpsertChunk(const DatabaseConnection& db)
{
    const std::size_t limit = db.argumentLimit();
    std::size_t rows = upsertChunkLimit;
    while (rows > 1 && rows * upsertColumns > limit)
        rows /= 2;
    return rows;
}

const std::string deleteSQL = "DELETE FROM file WHERE path = ? OR (path >= ? AND path < ?)";

// Results are stored only while the row still has the modification time read with the
// pending batch; a file rewritten meanwhile keeps waiting for its new content.
const std::string updateMediaSQL
    = "UPDATE file SET pixelWidth = ?, pixelHeight = ?, duration = ?, deviceMake = ?, "
      "deviceModel = ?,\n"
      "                mediaStatus = ?\n"
      "WHERE path = ? AND modifiedAt = ?";

const std::string updateTextSQL = "UPDATE file SET contentText = ?, tags = ?, keywords = ?, "
                                  "textStatus = ? WHERE path = ? AND modifiedAt = ?";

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
    return upsertSQLFor(1);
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
        const std::size_t largest = largestUpsertChunk(db);
        SqlArguments arguments;
        std::size_t next = 0;
        while (next < records.size()) {
            std::size_t rows = largest;
            while (rows > records.size() - next)
                rows /= 2;
            arguments.clear();
            arguments.reserve(rows * upsertColumns);
            for (std::size_t i = next; i < next + rows; ++i) {
                const FileRecord& record = records[i];
                arguments.insert(arguments.end(),
                    {record.path, record.name, record.fileExtension, record.contentType,
                        record.category.rawValue(), record.size, record.createdAt,
                        record.modifiedAt, record.addedAt, record.effectiveDate(),
                        record.isScreenshot, record.isCloudOnly, record.sourceURL, record.source,
                        record.sourceHost, keywordText(record.name, std::nullopt, {})});
            }
            db.execute(upsertSQLFor(rows), arguments);
            next += rows;
        }
    });
}

void IndexStore::remove(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    pool_->write([&](DatabaseConnection& db) {
        for (const auto& path : paths) {
            const auto [lower, upper] = subtreeRange(path);
            db.execute(deleteSQL, {path, lower, upper});
        }
    });
}

void IndexStore::removeExactly(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    pool_->write([&](DatabaseConnection& db) {
        for (const auto& path : paths)
            db.execute("DELETE FROM file WHERE path = ?", {path});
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
    pool_->write([&](DatabaseConnection& db) {
        for (const auto& entry : entries) {
            const MediaMetadata metadata = entry.metadata.value_or(MediaMetadata {});
            db.execute(updateMediaSQL,
                {metadata.pixelWidth, metadata.pixelHeight, metadata.duration, metadata.deviceMake,
                    metadata.deviceModel, entry.metadata ? 1 : 2, entry.path, entry.modifiedAt});
        }
    });
}

void IndexStore::updateText(const std::vector<TextUpdate>& entries)
{
    if (entries.empty())
        return;
    pool_->write([&](DatabaseConnection& db) { writeText(db, entries); });
}

std::vector<std::int64_t> IndexStore::updateTextInBatches(
    const std::vector<std::vector<TextUpdate>>& batches)
{
    if (batches.empty())
        return {};
    return pool_->write([&](DatabaseConnection& db) {
        std::vector<std::int64_t> waiting;
        for (const auto& batch : batches) {
            writeText(db, batch);
            waiting.push_back(FileTally::textQueueLength(db));
        }
        return waiting;
    });
}

void IndexStore::writeText(DatabaseConnection& db, const std::vector<TextUpdate>& entries)
{
    for (const auto& entry : entries) {
        auto name = db.fetchValue("SELECT name FROM file WHERE path = ?", {entry.path});
        if (!name)
            continue; // the file left the index while its text was read
        const auto& content = entry.content;
        const std::optional<std::string> text = content ? content->text : std::nullopt;
        const std::vector<std::string> tags = content ? content->tags : std::vector<std::string> {};
        const std::string storedName = name->toText().value_or("");
        db.execute(updateTextSQL,
            {text, joinedTags(tags),
                entry.keywordsName == storedName ? entry.keywords
                                                 : keywordText(storedName, text, tags),
                content ? 1 : 2, entry.path, entry.modifiedAt});
    }
}

void IndexStore::removeAll()
{
    pool_->write([](DatabaseConnection& db) { db.execute("DELETE FROM file"); });
}

} // namespace ambrel
