#pragma once
// A read through a page cache of a few pages, the reader's own size put back after. For a read
// that visits each page about once (a pass over thousands of rows spread over the file): in a
// reader's full cache every page it read takes fresh memory, and pushes out pages the next reads
// want again.

#include "index/sql/DatabasePool.h"

#include <string>
#include <type_traits>

namespace ambrel {

template<typename Work>
auto readThroughSmallCache(DatabasePool& pool, const Work& work, int kibibytes = 256)
    -> std::invoke_result_t<const Work&, DatabaseConnection&>
{
    return pool.read([&](DatabaseConnection& db) {
        const std::string restore = "PRAGMA cache_size = "
            + std::to_string(db.fetchValue("PRAGMA cache_size")->toInteger().value_or(-2000));
        db.executeScript("PRAGMA cache_size = -" + std::to_string(kibibytes));
        struct Restore {
            DatabaseConnection& db;
            const std::string& restore;
            ~Restore()
            {
                try {
                    db.executeScript(restore);
                } catch (const DatabaseError&) {
                    // The connection reads through the small cache then.
                }
            }
        } restoring {db, restore};
        return work(db);
    });
}

} // namespace ambrel
