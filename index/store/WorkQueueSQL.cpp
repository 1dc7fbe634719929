#include "index/store/WorkQueueSQL.h"

#include <initializer_list>

namespace ambrel::WorkQueueSQL {

namespace {

// "(c = 'a' OR c = 'b' ...)" rather than "c IN ('a', 'b' ...)": SQLite evaluates an IN list of
// more than two values through a temporary table, built anew for every row that a partial index
// or a trigger tests, which would multiply the cost of writing rows.
std::string anyOf(const std::string& column, std::initializer_list<const char*> values)
{
    std::string sql;
    for (const char* value : values)
        sql += (sql.empty() ? "(" : " OR ") + column + " = '" + value + "'";
    return sql + ")";
}

} // namespace

std::string textCondition(std::string_view row)
{
    const std::string r(row);
    return r + "textStatus = 0 AND " + r + "isCloudOnly = 0\nAND (" + r + "category = 'images' OR "
        + anyOf(r + "ext", {"pdf", "txt", "md", "markdown", "csv", "tsv"}) + ")";
}

std::string mediaCondition(std::string_view row)
{
    const std::string r(row);
    return r + "mediaStatus = 0 AND " + r + "isCloudOnly = 0 AND "
        + anyOf(r + "category", {"images", "videos", "music"});
}

std::string duplicateCandidateCondition()
{
    return "isCloudOnly = 0 AND category != 'apps'";
}

} // namespace ambrel::WorkQueueSQL
