#pragma once
// IndexRefused: a file at the index's path that this process must not write, and says why: an
// index made by a newer Ambrel (it records a migration this version does not know, so rows
// written now would follow an older schema), an SQLite database of another program (it has
// tables but no record of Ambrel's migrations), or a file this process may not write (its
// permissions, its owner, a read-only file system): opened anyway, it would be shown as it
// stands and never grow, every write failing out of sight. The store refuses it before anything
// is written to it or beside it, so the file stays as it was, byte for byte. Not damaged: the
// file is never set aside for it.

#include "index/sql/DatabaseError.h"

#include <string>

namespace ambrel {

class IndexRefused : public DatabaseError {
public:
    enum class Reason { newer, foreign, unwritable };

    // `detail`: for an unwritable file, why it cannot be written, in a person's words
    // ("it is read-only", "it belongs to another user (nobody)").
    IndexRefused(Reason reason, const std::string& path, std::string detail = {});

    Reason reason() const { return reason_; }
    const std::string& detail() const { return detail_; }

private:
    Reason reason_;
    std::string detail_;
};

} // namespace ambrel
