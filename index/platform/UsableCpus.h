#pragma once
// How many CPUs this process may use, for sizing helper processes and worker threads: the CPUs
// in its affinity mask (taskset, a cgroup cpuset, a container's CPU list), lowered by a cgroup CPU
// quota where one is set. The machine's online CPUs would crowd a process kept to two CPUs with
// a thread or helper for each of the eight it cannot run on.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

class UsableCpus {
public:
    // The count for this process, at least 1. Worked out at the first call and kept: what it
    // sizes is started once.
    static unsigned count();

    // The same, read afresh from the calling thread's affinity mask and the process's cgroups.
    static unsigned measure();

    // The text of a file under the cgroup mount (/sys/fs/cgroup), named relative to it
    // ("user.slice/cpu.max", "cpu/cpu.cfs_quota_us"); none when it cannot be read.
    using CgroupFileReader = std::function<std::optional<std::string>(const std::string& path)>;

    // `cpusInMask` (0: unknown, taken as 1) lowered by the tightest quota along the process's
    // cgroups, from the cgroup itself up to the root. `procSelfCgroup` is the text of
    // /proc/self/cgroup: its "0::/path" line names the unified (v2) cgroup, whose levels are
    // read from "<level>/cpu.max"; its line with the cpu controller names the v1 one, read from
    // "cpu/<level>/cpu.cfs_quota_us" and "cpu.cfs_period_us". A missing, unreadable or odd file
    // sets no limit; a fraction of a CPU counts as a whole one.
    static unsigned fromMaskAndCgroups(
        unsigned cpusInMask, std::string_view procSelfCgroup, const CgroupFileReader& read);
};

} // namespace ambrel
