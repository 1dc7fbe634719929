#include "index/platform/UsableCpus.h"

#include "index/platform/SmallFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <limits>
#include <sched.h>
#include <thread>
#include <vector>

namespace ambrel {

namespace {

std::string_view trimmedCgroupText(std::string_view text)
{
    constexpr std::string_view space = " \t\n";
    const std::size_t begin = text.find_first_not_of(space);
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

// A whole number that is all of `text`, or none.
std::optional<std::int64_t> cgroupNumber(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The CPUs that `quota` microseconds of run time in each `period` keep busy, a started one
// counted whole; none for a quota that is no limit (cgroup v1's -1) or makes no sense.
std::optional<unsigned> cpusOfQuota(
    std::optional<std::int64_t> quota, std::optional<std::int64_t> period)
{
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return std::nullopt;
    const std::int64_t cpus = *quota / *period + (*quota % *period != 0 ? 1 : 0);
    return unsigned(std::min<std::int64_t>(cpus, std::numeric_limits<unsigned>::max()));
}

// cgroup v2's cpu.max: "max 100000" (no limit) or "200000 100000" (two CPUs).
std::optional<unsigned> cpuMaxLimit(const std::optional<std::string>& file)
{
    if (!file)
        return std::nullopt;
    const std::string_view text = trimmedCgroupText(*file);
    const std::size_t gap = text.find(' ');
    if (gap == std::string_view::npos)
        return std::nullopt;
    return cpusOfQuota(cgroupNumber(text.substr(0, gap)), cgroupNumber(text.substr(gap + 1)));
}

// cgroup v1's cpu.cfs_quota_us (-1: no limit) over cpu.cfs_period_us.
std::optional<unsigned> cfsLimit(
    const std::optional<std::string>& quota, const std::optional<std::string>& period)
{
    if (!quota || !period)
        return std::nullopt;
    return cpusOfQuota(
        cgroupNumber(trimmedCgroupText(*quota)), cgroupNumber(trimmedCgroupText(*period)));
}

// Whether the comma-separated controller list of a /proc/self/cgroup line names `controller`.
bool listsController(std::string_view list, std::string_view controller)
{
    for (std::size_t begin = 0; begin <= list.size();) {
        const std::size_t end = std::min(list.find(',', begin), list.size());
        if (list.substr(begin, end - begin) == controller)
            return true;
        begin = end + 1;
    }
    return false;
}

// The path of the process's cgroup in the hierarchy of `controller`, or in the unified one
// (the line "0::/path") for none, from /proc/self/cgroup's lines "id:controllers:/path". None
// for a path that leaves the mount (a cgroup outside the process's cgroup namespace shows as
// "/../…"), whose files would be another cgroup's or none at all.
std::optional<std::string_view> cgroupPath(
    std::string_view procSelfCgroup, std::string_view controller)
{
    while (!procSelfCgroup.empty()) {
        const std::size_t lineEnd = std::min(procSelfCgroup.find('\n'), procSelfCgroup.size());
        const std::string_view line = procSelfCgroup.substr(0, lineEnd);
        procSelfCgroup.remove_prefix(std::min(lineEnd + 1, procSelfCgroup.size()));
        const std::size_t first = line.find(':');
        const std::size_t second = first == line.npos ? line.npos : line.find(':', first + 1);
        if (second == line.npos)
            continue;
        const std::string_view list = line.substr(first + 1, second - first - 1);
        if (controller.empty() ? !list.empty() : !listsController(list, controller))
            continue;
        const std::string path = std::string(line.substr(second + 1)) + '/';
        if (path.front() != '/' || path.find("/../") != std::string::npos)
            return std::nullopt;
        return line.substr(second + 1);
    }
    return std::nullopt;
}

// The folders of cgroup `path` ("/a/b"), deepest first, each ending in a slash but the root:
// "a/b/", "a/", "".
std::vector<std::string> cgroupLevels(std::string_view path)
{
    std::vector<std::string> levels;
    std::string level(path);
    for (;;) {
        while (!level.empty() && level.back() == '/')
            level.pop_back();
        const std::size_t start = level.find_first_not_of('/');
        levels.push_back(start == std::string::npos ? std::string() : level.substr(start) + '/');
        if (start == std::string::npos)
            return levels;
        level.resize(level.rfind('/'));
    }
}

// The text of a small file of the kernel's (/proc, /sys), none when it cannot be read.
std::optional<std::string> readKernelText(const std::string& path)
{
    const auto bytes = readSmallFile(path, 1 << 16);
    return bytes ? std::optional(bytes->toStdString()) : std::nullopt;
}

// The CPUs in the calling thread's affinity mask, 0 when it cannot be read. The mask is asked
// for in a set big enough for the kernel's CPU numbers, grown while the kernel finds it too small.
unsigned cpusInAffinityMask()
{
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 22); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr)
            return 0;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        const bool read = ::sched_getaffinity(0, size, set) == 0;
        const int error = errno;
        const unsigned count = read ? unsigned(CPU_COUNT_S(size, set)) : 0;
        CPU_FREE(set);
        if (read || error != EINVAL)
            return count;
    }
    return 0;
}

} // namespace

unsigned UsableCpus::fromMaskAndCgroups(
    unsigned cpusInMask, std::string_view procSelfCgroup, const CgroupFileReader& read)
{
    unsigned cpus = std::max(1u, cpusInMask);
    const auto lower = [&cpus](std::optional<unsigned> limit) {
        if (limit)
            cpus = std::min(*limit, cpus);
    };
    if (const auto unified = cgroupPath(procSelfCgroup, {})) {
        for (const std::string& level : cgroupLevels(*unified))
            lower(cpuMaxLimit(read(level + "cpu.max")));
    }
    // cgroup v1 mounts the cpu controller at cpu/ (or at cpu,cpuacct/ with cpu/ linked to it).
    if (const auto v1 = cgroupPath(procSelfCgroup, "cpu")) {
        for (const std::string& level : cgroupLevels(*v1)) {
            lower(cfsLimit(read("cpu/" + level + "cpu.cfs_quota_us"),
                read("cpu/" + level + "cpu.cfs_period_us")));
        }
    }
    return cpus;
}

unsigned UsableCpus::measure()
{
    unsigned inMask = cpusInAffinityMask();
    if (inMask == 0)
        inMask = std::thread::hardware_concurrency();
    const std::string procSelfCgroup = readKernelText("/proc/self/cgroup").value_or(std::string());
    return fromMaskAndCgroups(inMask, procSelfCgroup,
        [](const std::string& path) { return readKernelText("/sys/fs/cgroup/" + path); });
}

unsigned UsableCpus::count()
{
    static const unsigned cpus = measure();
    return cpus;
}

} // namespace ambrel
