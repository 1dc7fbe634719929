#include "extract/SystemCallFilter.h"

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace ambrel::SystemCallFilter {
namespace {

// Allowed whatever their arguments. The decoders (Tesseract, Poppler, FFmpeg, exiv2, libheif,
// OpenCV), Qt, glibc and the sanitizers' runtime were watched reading the test corpus; what
// they asked for is here, grouped by purpose. Names the architecture lacks are skipped.
constexpr const char* allowed[] = {
    // memory
    "brk",
    "mmap",
    "munmap",
    "mremap",
    "mprotect",
    "madvise",
    "mincore",
    "msync",
    "get_mempolicy",
    "membarrier",
    // reading files (where is the file-system rules' business) and the temporary folder
    "read",
    "pread64",
    "readv",
    "preadv",
    "preadv2",
    "write",
    "pwrite64",
    "writev",
    "pwritev",
    "pwritev2",
    "lseek",
    "open",
    "openat",
    "close",
    "close_range",
    "stat",
    "fstat",
    "lstat",
    "newfstatat",
    "statx",
    "statfs",
    "fstatfs",
    "access",
    "faccessat",
    "faccessat2",
    "readlink",
    "readlinkat",
    "getdents",
    "getdents64",
    "getcwd",
    "fadvise64",
    "readahead",
    "ftruncate",
    "fallocate",
    "fsync",
    "fdatasync",
    "unlink",
    "unlinkat",
    "mkdir",
    "mkdirat",
    "rmdir",
    "rename",
    "renameat",
    "renameat2",
    "dup",
    "dup2",
    "dup3",
    "flock",
    "umask",
    // the socket the helper answers on, event loops and pipes of its own
    "recvfrom",
    "sendto",
    "recvmsg",
    "poll",
    "ppoll",
    "select",
    "pselect6",
    "epoll_create",
    "epoll_create1",
    "epoll_ctl",
    "epoll_wait",
    "epoll_pwait",
    "epoll_pwait2",
    "eventfd",
    "eventfd2",
    "pipe",
    "pipe2",
    "timerfd_create",
    "timerfd_settime",
    "timerfd_gettime",
    // threads and their synchronisation
    "futex",
    "futex_waitv",
    "set_robust_list",
    "get_robust_list",
    "rseq",
    "set_tid_address",
    "exit",
    "exit_group",
    "sched_yield",
    "sched_getaffinity",
    "sched_setaffinity",
    "sched_getparam",
    "sched_getscheduler",
    "sched_get_priority_max",
    "sched_get_priority_min",
    "getcpu",
    "arch_prctl",
    // signals within the process
    "rt_sigaction",
    "rt_sigprocmask",
    "rt_sigreturn",
    "rt_sigtimedwait",
    "rt_sigsuspend",
    "sigaltstack",
    "restart_syscall",
    // time, identity and facts about the machine
    "clock_gettime",
    "clock_getres",
    "clock_nanosleep",
    "nanosleep",
    "gettimeofday",
    "time",
    "times",
    "getpid",
    "getppid",
    "gettid",
    "getuid",
    "geteuid",
    "getgid",
    "getegid",
    "getresuid",
    "getresgid",
    "getgroups",
    "getpgrp",
    "getpriority",
    "getrlimit",
    "getrusage",
    "sysinfo",
    "uname",
    "getrandom",
};

bool allow(scmp_filter_ctx filter, const char* name)
{
    const int call = seccomp_syscall_resolve_name(name);
    return call == __NR_SCMP_ERROR || seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0;
}

// Allowed when the argument at `position` is one of `values`.
bool allowFor(scmp_filter_ctx filter, const char* name, unsigned position,
    std::initializer_list<scmp_datum_t> values)
{
    const int call = seccomp_syscall_resolve_name(name);
    if (call == __NR_SCMP_ERROR)
        return true;
    for (const scmp_datum_t value : values) {
        const scmp_arg_cmp condition {position, SCMP_CMP_EQ, value, 0};
        if (seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, 1, &condition) != 0)
            return false;
    }
    return true;
}

bool addRules(scmp_filter_ctx filter)
{
    for (const char* name : allowed) {
        if (!allow(filter, name))
            return false;
    }
    const auto self = static_cast<scmp_datum_t>(::getpid());
    // New threads, not new processes. clone3 passes its flags in memory a filter cannot read:
    // "not offered" makes the C library fall back to clone.
    const scmp_datum_t thread = CLONE_THREAD;
    const scmp_arg_cmp newThread {0, SCMP_CMP_MASKED_EQ, thread, thread};
    // Reading its own limits (no new value); changing them, or anyone else's, is refused.
    const scmp_arg_cmp ownLimitsRead[] {{0, SCMP_CMP_EQ, 0, 0}, {2, SCMP_CMP_EQ, 0, 0}};
    return seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1, &newThread) == 0
        && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0
        && seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 2, ownLimitsRead)
        == 0
        // Signals to itself only (abort, a thread's cancellation).
        && allowFor(filter, "kill", 0, {self})
        && allowFor(filter, "tgkill", 0, {self})
        // Naming threads and asking whether it may dump.
        && allowFor(filter, "prctl", 0, {PR_SET_NAME, PR_GET_NAME, PR_GET_DUMPABLE})
        // Descriptor flags; not F_SETOWN and the like, which aim signals at other processes.
        && allowFor(filter, "fcntl", 1,
            {F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_DUPFD, F_DUPFD_CLOEXEC, F_ADD_SEALS,
                F_GET_SEALS})
        // Whether standard error is a terminal, and bytes waiting on a descriptor; nothing that
        // writes into a terminal or drives a device.
        && allowFor(filter, "ioctl", 1, {TCGETS, FIONREAD});
}

} // namespace

bool install()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter)
        return false;
    bool ok = addRules(filter);
    // Threads that run already get the filter too; kernels too old for that keep it to this one.
    if (ok && seccomp_api_get() >= 2)
        seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1);
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}

} // namespace ambrel::SystemCallFilter
