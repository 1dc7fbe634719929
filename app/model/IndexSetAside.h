#pragma once
// Setting a damaged index aside instead of deleting it: the database file and its -wal and -shm
// files are renamed to "<path>.broken-<time>" (with the same suffixes), so nothing the user had
// is lost and a fresh index can be made at the path. A name already taken is never overwritten.

#include <string>

namespace ambrel::IndexSetAside {

// The file at `path` begins with the header of an SQLite database.
bool isSQLiteFile(const std::string& path);

// Renames the files that exist; `time` is the local time as "yyyyMMdd-HHmmss". Returns the base
// name used ("<path>.broken-<time>", or with "-2", "-3" … when that one is taken).
std::string setAside(const std::string& path, const std::string& time);

} // namespace ambrel::IndexSetAside
