#include "index/sql/DatabaseError.h"

#include <sqlite3.h>

namespace ambrel {

DatabaseError::DatabaseError(Kind kind, int code, const std::string& message)
    : std::runtime_error(message)
    , kind_(kind)
    , code_(code)
{
}

DatabaseError::Kind DatabaseError::kindOf(int code)
{
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Kind::Corrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Kind::Busy;
    default:
        return Kind::Other;
    }
}

DatabaseError DatabaseError::fromSQLite(int code, sqlite3* db, const std::string& context)
{
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    if (!context.empty())
        message += " (" + context + ")";
    return DatabaseError(kindOf(code), code, message);
}

} // namespace ambrel
