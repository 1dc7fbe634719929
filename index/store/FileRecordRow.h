#pragma once
// The record column list and the one decoder from a result row to a FileRecord, shared by the
// store's reads and searches and by the tidy engine's own queries.

#include "core/FileCategory.h"
#include "core/FileRecord.h"
#include "index/sql/DatabaseConnection.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

// The select list of one record: 21 columns, `hasText` computed from the stored text (the text
// itself is never selected). Four lines separated by line feeds.
extern const std::string searchColumns;

// Exact, case-sensitive match against the seven category raw strings.
std::optional<FileCategory> fileCategoryFromColumn(std::string_view text);

// Builds a record from a row by column name: a category matching none becomes `other`; tags
// are split at "," without empty pieces; an excerpt holding a match marker (U+0002) loses its
// markers (U+0002, U+0003) and has its line feeds made spaces, one without gives none; optional
// columns the row lacks read as absent. Throws DatabaseError when a required column is missing
// or holds a value of another type.
FileRecord fileRecordFromRow(const SqlRow& row);
FileRecord fileRecordFromRow(const SqlCursor& row);

// The record's excerpt from the marked text of the "snippet" column: markers removed and line
// feeds made spaces; none when the text holds no match marker.
std::optional<std::string> snippetFromColumn(const std::optional<std::string>& marked);

// Runs a statement inside the caller's read and decodes every row, in row order.
std::vector<FileRecord> fetchFileRecords(
    DatabaseConnection& db, const std::string& sql, const SqlArguments& arguments);

} // namespace ambrel
