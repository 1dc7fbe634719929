/*
 * Marks every descriptor above standard error close-on-exec, with one close_range call where the
 * kernel knows the flag, else one by one from /proc/self/fd.
 */
#include "app/platform/InheritedDescriptors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ambrel {

void keepInheritedDescriptorsFromChildren()
{
    // ~0U as the upper bound covers every descriptor from 3 up.
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // Kernels before 5.11 know no such flag: each open descriptor, as /proc lists them.
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        // Skips ".", "..", the standard three and the listing's own descriptor, which closedir
        // closes.
        if (end == entry->d_name || *end != '\0' || number <= STDERR_FILENO || number > INT_MAX
            || number == own)
            continue;
        const int flags = ::fcntl(int(number), F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(int(number), F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(folder);
}

} // namespace ambrel
