#pragma once
// The one error type of the SQL access layer. Its kind tells a caller what it may do about it:
// only a corrupt database is a reason to set the file aside; a busy one is waited for or retried.

#include <stdexcept>
#include <string>

struct sqlite3;

namespace ambrel {

class DatabaseError : public std::runtime_error {
public:
    enum class Kind {
        Corrupt, // the file is damaged or is not an SQLite database
        Busy, // another connection or process holds a lock that did not clear in time
        Other, // anything else: I/O, permissions, constraint, SQL or decoding errors
    };

    DatabaseError(Kind kind, int code, const std::string& message);

    // Builds the error of a failed SQLite call from its result code and the connection's message.
    static DatabaseError fromSQLite(int code, sqlite3* db, const std::string& context = {});
    static Kind kindOf(int code);

    Kind kind() const { return kind_; }
    // SQLite's extended result code, or 0 for errors raised by the access layer itself.
    int code() const { return code_; }
    // The statement was stopped on purpose (DatabaseConnection::stopWhen), not by a fault.
    bool interrupted() const;

private:
    Kind kind_;
    int code_;
};

// What a person can be told of a failed store operation, in place of the database's own words.
enum class FailureCause {
    busy, // another program or task holds the index; trying again later helps
    full, // no room left on the disk
    readOnly, // the index or its folder cannot be written
    damaged, // the index file is damaged
    other,
};

// The cause of a DatabaseError, or of a file-system error met on the way to the store.
FailureCause failureCause(const std::exception& error);

} // namespace ambrel
