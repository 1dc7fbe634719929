#pragma once
// Running totals of the `file` table, kept in the table `fileTally` by triggers on every insert,
// delete and relevant update of a row, so that the library statistics and the length of the text
// queue are read in one small lookup instead of a scan of every row.
//
// `fileTally` (name TEXT PRIMARY KEY, files INTEGER NOT NULL, bytes INTEGER NOT NULL): one row
// per category ever stored ("category:" followed by the raw category), and the rows
// "screenshots", "largeFiles", "downloads" and "textQueue", each with the number of rows and the
// sum of their sizes. The triggers file_tally_ai, file_tally_ad and file_tally_au keep it in
// step with every statement on `file` (SQL run on the pool's connections included); only
// statements that skip triggers would let it drift (INSERT OR REPLACE, which this system does
// not use, and dropping the table). A change of the conditions below needs a migration that
// creates the triggers and totals anew.

#include "core/LibraryStats.h"
#include "index/sql/DatabaseConnection.h"

#include <cstdint>
#include <set>
#include <string>

namespace ambrel {

struct FileTally {
    // Creates the table and its triggers and fills it from the rows present.
    static void create(DatabaseConnection& db);

    // The statistics of IndexStore::stats from the totals: categories without rows and
    // categories this version does not know are left out.
    static LibraryStats stats(DatabaseConnection& db);
    // The number of files waiting for text (the rows of WorkQueueSQL::textCondition).
    static std::int64_t textQueueLength(DatabaseConnection& db);
    // The files and bytes of the categories together, each named by its raw value.
    static LibraryStats::Bucket categoryTotals(
        DatabaseConnection& db, const std::set<std::string>& categories);
};

} // namespace ambrel
