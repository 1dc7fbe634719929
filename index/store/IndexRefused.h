#pragma once
// IndexRefused: a file at the index's path that this version must neither read nor write, and
// says why: an index made by a newer Ambrel (it records a migration this version does not know,
// so rows written now would follow an older schema), or an SQLite database of another program
// (it has tables but no record of Ambrel's migrations). The store refuses it before anything is
// written to it, so the file stays as it was, byte for byte. Not damaged: the file is never set
// aside for it.

#include "index/sql/DatabaseError.h"

#include <string>

namespace ambrel {

class IndexRefused : public DatabaseError {
public:
    enum class Reason { newer, foreign };

    IndexRefused(Reason reason, const std::string& path);

    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

} // namespace ambrel
