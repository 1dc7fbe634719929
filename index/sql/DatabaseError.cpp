/*
 * Builds DatabaseError values from failed SQLite calls and turns any error met on the way to the
 * store into the few causes a person can be told. fromSQLite takes the message and sorts the code
 * with kindOf. failureCause first uses that kind, then the SQLite primary code, then the errno
 * value of a std::system_error.
 */
#include "index/sql/DatabaseError.h"

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace ambrel {

DatabaseError::DatabaseError(Kind kind, int code, const std::string& message)
    : std::runtime_error(message)
    , kind_(kind)
    , code_(code)
{
}

DatabaseError::Kind DatabaseError::kindOf(int code)
{
    // Masking keeps the primary code of an extended result code, so an extended busy or corrupt
    // code still lands in its kind.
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

bool DatabaseError::interrupted() const
{
    return (code_ & 0xff) == SQLITE_INTERRUPT;
}

DatabaseError DatabaseError::fromSQLite(int code, sqlite3* db, const std::string& context)
{
    // A connection's own message can be more specific than the generic text for the code; without
    // a handle only the generic text is available.
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    if (!context.empty())
        message += " (" + context + ")";
    return DatabaseError(kindOf(code), code, message);
}

FailureCause failureCause(const std::exception& error)
{
    if (const auto* database = dynamic_cast<const DatabaseError*>(&error)) {
        switch (database->kind()) {
        case DatabaseError::Kind::Busy:
            return FailureCause::busy;
        case DatabaseError::Kind::Corrupt:
            return FailureCause::damaged;
        case DatabaseError::Kind::Other:
            break;
        }
        // Reached only for Kind::Other, since Busy and Corrupt have already returned.
        switch (database->code() & 0xff) {
        case SQLITE_FULL:
            return FailureCause::full;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_AUTH:
            return FailureCause::readOnly;
        default:
            return FailureCause::other;
        }
    }
    // Only errno values that name a full disk or a refused write are mapped; any other system
    // error and any other exception fall through to other.
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        switch (system->code().value()) {
        case ENOSPC:
        case EDQUOT:
            return FailureCause::full;
        case EACCES:
        case EPERM:
        case EROFS:
            return FailureCause::readOnly;
        default:
            break;
        }
    }
    return FailureCause::other;
}

} // namespace ambrel
