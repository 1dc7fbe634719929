// kernel-without-layers WHAT ERRORS PROGRAM ARGUMENTS...
// Runs PROGRAM as it would run on a kernel that lacks sandbox layers: WHAT is "landlock"
// (Landlock not offered, as on a kernel too old or booted without it), "seccomp" (no
// system-call filters) or "both". PROGRAM's standard error goes to the file ERRORS.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <linux/seccomp.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(
            stderr, "usage: kernel-without-layers landlock|seccomp|both ERRORS PROGRAM...\n");
        return 2;
    }
    const bool landlock = std::strcmp(argv[1], "seccomp") != 0;
    const bool seccomp = std::strcmp(argv[1], "landlock") != 0;
    const int errors = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (errors < 0 || ::dup2(errors, STDERR_FILENO) < 0)
        return 2;

    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    bool ok = filter != nullptr;
    if (ok && landlock) {
        for (const int call : {SCMP_SYS(landlock_create_ruleset), SCMP_SYS(landlock_add_rule),
                 SCMP_SYS(landlock_restrict_self)})
            ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), call, 0) == 0;
    }
    if (ok && seccomp) {
        ok = seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(seccomp), 0) == 0
            && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EINVAL), SCMP_SYS(prctl), 1,
                   SCMP_A0(SCMP_CMP_EQ, PR_SET_SECCOMP))
                == 0;
    }
    ok = ok && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && seccomp_load(filter) == 0;
    if (!ok) {
        std::fprintf(stderr, "kernel-without-layers: could not hide the layers\n");
        return 2;
    }
    ::execv(argv[3], argv + 3);
    std::fprintf(stderr, "kernel-without-layers: %s: %s\n", argv[3], std::strerror(errno));
    return 2;
}
