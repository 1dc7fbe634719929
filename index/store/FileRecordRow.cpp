/*
 * Decodes query rows into FileRecord values. One template, recordFromRow, reads columns by bare
 * name and serves both copied rows (SqlRow) and in-place cursors (SqlCursor), so the two entry
 * points decode identically. splitTags and snippetFromColumn tidy the text columns along the way.
 * fetchFileRecords streams a statement's rows through the cursor form.
 */
#include "index/store/FileRecordRow.h"

namespace ambrel {

// SQLite names each selected column by its bare name ("path", not "file.path"), which is what
// recordFromRow asks for. "snippet" is not in this list, so a query that wants an excerpt selects
// it itself.
const std::string searchColumns
    = "file.path, file.name, file.ext, file.contentType, file.category, file.size, "
      "file.createdAt, file.modifiedAt,\n"
      "file.addedAt, file.isScreenshot, file.isCloudOnly, file.sourceURL, file.source, "
      "file.sourceHost,\n"
      "file.pixelWidth, file.pixelHeight, file.duration, file.deviceMake, file.deviceModel, "
      "file.tags,\n"
      "(file.contentText IS NOT NULL AND file.contentText != '') AS hasText";

std::optional<FileCategory> fileCategoryFromColumn(std::string_view text)
{
    return FileCategory::fromRawValue(text);
}

namespace {

std::vector<std::string> splitTags(const std::optional<std::string>& text)
{
    std::vector<std::string> tags;
    if (!text)
        return tags;
    std::size_t start = 0;
    // The test is `<=` so the piece after the last comma is still read. For "a,,b" the pieces are
    // "a", an empty one that is skipped, and "b". For "" or "," the result is no tags.
    while (start <= text->size()) {
        std::size_t end = text->find(',', start);
        if (end == std::string::npos)
            end = text->size();
        if (end > start)
            tags.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    return tags;
}

} // namespace

std::optional<std::string> snippetFromColumn(const std::optional<std::string>& marked)
{
    // Text without a start marker gives no excerpt at all, rather than an unmarked copy of the
    // column.
    if (!marked || marked->find('\x02') == std::string::npos)
        return std::nullopt;
    std::string text;
    text.reserve(marked->size());
    for (char c : *marked) {
        if (c == '\x02' || c == '\x03')
            continue;
        // Line feeds become spaces so the excerpt reads as one line.
        text += c == '\n' ? ' ' : c;
    }
    return text;
}

namespace {

template<typename Row> FileRecord recordFromRow(const Row& row)
{
    FileRecord record;
    record.path = row.text("path");
    record.name = row.text("name");
    record.fileExtension = row.text("ext");
    record.contentType = row.optionalText("contentType");
    // An unknown or misspelled stored category decodes as `other` instead of failing the whole
    // row.
    record.category = fileCategoryFromColumn(row.text("category")).value_or(FileCategory::other);
    record.size = row.integer("size");
    record.createdAt = row.optionalReal("createdAt");
    record.modifiedAt = row.real("modifiedAt");
    record.addedAt = row.optionalReal("addedAt");
    record.isScreenshot = row.integer("isScreenshot") != 0;
    record.isCloudOnly = row.integer("isCloudOnly") != 0;
    record.sourceURL = row.optionalText("sourceURL");
    record.source = row.optionalText("source");
    record.sourceHost = row.optionalText("sourceHost");
    record.pixelWidth = row.optionalInteger("pixelWidth");
    record.pixelHeight = row.optionalInteger("pixelHeight");
    record.duration = row.optionalReal("duration");
    record.deviceMake = row.optionalText("deviceMake");
    record.deviceModel = row.optionalText("deviceModel");
    // Read as optional, so a row without the computed column decodes with hasText false.
    record.hasText = row.optionalInteger("hasText").value_or(0) != 0;
    record.tags = splitTags(row.optionalText("tags"));
    record.snippet = snippetFromColumn(row.optionalText("snippet"));
    return record;
}

} // namespace

FileRecord fileRecordFromRow(const SqlRow& row)
{
    return recordFromRow(row);
}

FileRecord fileRecordFromRow(const SqlCursor& row)
{
    return recordFromRow(row);
}

std::vector<FileRecord> fetchFileRecords(
    DatabaseConnection& db, const std::string& sql, const SqlArguments& arguments)
{
    // Each row is decoded where it stands: a SqlRow would copy every column of it first.
    std::vector<FileRecord> records;
    db.forEachRowInPlace(
        sql, arguments, [&](const SqlCursor& row) { records.push_back(fileRecordFromRow(row)); });
    return records;
}

} // namespace ambrel
