#include "index/platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ambrel {
namespace {

// From the kernel's ioprio interface, which glibc does not wrap.
constexpr int ioprioWhoProcess = 1;
constexpr int ioprioClassShift = 13;
constexpr int ioprioClassBestEffort = 2;
constexpr int ioprioClassIdle = 3;

} // namespace

void lowerCallingThreadPriority(ThreadPriority priority)
{
    // On Linux both calls apply to the calling thread alone when given 0.
    const bool background = priority == ThreadPriority::background;
    setpriority(PRIO_PROCESS, 0, background ? 19 : 10);
    const int ioprio = background ? (ioprioClassIdle << ioprioClassShift)
                                  : (ioprioClassBestEffort << ioprioClassShift) | 7;
    syscall(SYS_ioprio_set, ioprioWhoProcess, 0, ioprio);
}

} // namespace ambrel
