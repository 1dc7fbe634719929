#include "index/store/IndexRefused.h"

namespace ambrel {

namespace {

std::string messageFor(IndexRefused::Reason reason, const std::string& path)
{
    if (reason == IndexRefused::Reason::newer)
        return "the index at " + path + " was made by a newer Ambrel";
    return "the file at " + path + " is not an Ambrel index";
}

} // namespace

IndexRefused::IndexRefused(Reason reason, const std::string& path)
    : DatabaseError(Kind::Other, 0, messageFor(reason, path))
    , reason_(reason)
{
}

} // namespace ambrel
