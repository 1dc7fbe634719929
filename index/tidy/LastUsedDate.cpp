/*
 * Finds when a file was last opened: fromAccessTime keeps the statx access time only when
 * accessCountsAsUse finds it more than accessSlack after the modification and birth times, and
 * `of` takes the later of that and the recently-used list.
 */
#include "index/tidy/LastUsedDate.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace ambrel::LastUsedDate {
namespace {

double seconds(const struct statx_timestamp& time)
{
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

} // namespace

bool accessCountsAsUse(double accessed, double modified, std::optional<double> born)
{
    // Strictly greater: with modified at 1000, an access at 1060 does not count but one at 1061
    // does.
    return accessed - modified > accessSlack && (!born || accessed - *born > accessSlack);
}

std::optional<double> fromAccessTime(const std::string& path)
{
    struct statx status { };
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW,
            STATX_ATIME | STATX_MTIME | STATX_BTIME, &status)
        != 0)
        return std::nullopt;
    // Access and modification times are required; without a birth time, that comparison is
    // skipped.
    if (!(status.stx_mask & STATX_ATIME) || !(status.stx_mask & STATX_MTIME))
        return std::nullopt;
    std::optional<double> born;
    if (status.stx_mask & STATX_BTIME)
        born = seconds(status.stx_btime);
    const double accessed = seconds(status.stx_atime);
    if (!accessCountsAsUse(accessed, seconds(status.stx_mtime), born))
        return std::nullopt;
    return accessed;
}

std::optional<double> of(const std::string& path, RecentlyUsedFiles& recent)
{
    const auto listed = recent.lastUse(path);
    const auto accessed = fromAccessTime(path);
    if (listed && accessed)
        return std::max(*listed, *accessed);
    // With only one source, that one is returned; with neither, none.
    return listed ? listed : accessed;
}

} // namespace ambrel::LastUsedDate
