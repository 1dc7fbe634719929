/*
 * Builds an IndexRefused's message from its reason and the index's path and hands it to
 * DatabaseError as kind Other; only an unwritable file appends the detail.
 */
#include "index/store/IndexRefused.h"

#include <sqlite3.h>

#include <utility>

namespace ambrel {

namespace {

std::string messageFor(
    IndexRefused::Reason reason, const std::string& path, const std::string& detail)
{
    switch (reason) {
    case IndexRefused::Reason::newer:
        return "the index at " + path + " was made by a newer Ambrel";
    case IndexRefused::Reason::foreign:
        return "the file at " + path + " is not an Ambrel index";
    case IndexRefused::Reason::unwritable:
        break;
    }
    // Reached only for unwritable, whose detail follows the colon.
    return "the index at " + path + " cannot be written: " + detail;
}

} // namespace

// Only an unwritable file carries SQLITE_READONLY as its code; the others carry 0.
IndexRefused::IndexRefused(Reason reason, const std::string& path, std::string detail)
    : DatabaseError(Kind::Other, reason == Reason::unwritable ? SQLITE_READONLY : 0,
        messageFor(reason, path, detail))
    , reason_(reason)
    , detail_(std::move(detail))
{
}

} // namespace ambrel
