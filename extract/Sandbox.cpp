/*
 * Sets up the helper's confinement and reports which layers took hold. `closeInheritedDescriptors`
 * lists /proc/self/fd through `numberedEntries` and closes all but standard error and the socket,
 * falling back to close_range by ranges when that list is empty. `confine` refuses outright when
 * more than one thread runs, then sets the limits and no_new_privs, and adds the Landlock rules
 * and the seccomp filter only when no_new_privs took hold. Each outcome goes into a `Layers`,
 * which `describe` turns into one line.
 */
#include "extract/Sandbox.h"

#include "extract/FileSystemRules.h"
#include "extract/SystemCallFilter.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace ambrel::Sandbox {
namespace {

// The numbers a folder of /proc lists (descriptors, threads), but the descriptor that reads it;
// empty when it cannot be read.
std::vector<int> numberedEntries(const char* path)
{
    std::vector<int> found;
    DIR* folder = ::opendir(path);
    if (!folder)
        return found;
    // While the folder is read, its own descriptor is listed in /proc/self/fd. Skipping it keeps
    // callers from closing the descriptor readdir still needs.
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        // Only names that strtol consumes whole count: "." and ".." leave `end` at the name's
        // start and are skipped.
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && number >= 0 && number <= INT_MAX
            && number != own)
            found.push_back(static_cast<int>(number));
    }
    ::closedir(folder);
    return found;
}

} // namespace

std::string Layers::describe() const
{
    auto onOff = [](bool on) { return std::string(on ? "on" : "off"); };
    std::string text = "sandbox: inherited descriptors "
        + (closedDescriptors < 0 ? std::string("closed by range")
                                 : "closed (" + std::to_string(closedDescriptors) + ")");
    text += "; core files and large files " + onOff(limits);
    text += "; no_new_privs " + onOff(noNewPrivileges);
    text += "; landlock "
        + (landlockVersion > 0 ? "on (version " + std::to_string(landlockVersion) + ")"
                               : std::string("off (not offered by the kernel)"));
    text += "; seccomp " + onOff(systemCallFilter);
    text += "; temporary folder "
        + (temporaryFolder.empty() ? std::string("none") : temporaryFolder);
    return text;
}

int closeInheritedDescriptors(int socket)
{
    // If standard input was closed, open returns 0 and the descriptor already is standard input,
    // so it is neither duplicated nor closed.
    const int quiet = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (quiet >= 0 && quiet != STDIN_FILENO) {
        ::dup2(quiet, STDIN_FILENO);
        ::close(quiet);
    }
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    const std::vector<int> open = numberedEntries("/proc/self/fd");
    // Standard input was just pointed at /dev/null, so a readable /proc lists at least descriptor
    // 0; an empty list means /proc could not be read.
    if (open.empty()) {
        // Without /proc: close the ranges around the socket, on kernels that can.
        const unsigned low = STDERR_FILENO + 1;
        // With socket 5 this closes 3–4 and 6 upward. With socket 3, `kept > low` is false and
        // only 4 upward is closed. With a socket of 2 or below, everything from 3 up is closed.
        const auto kept = static_cast<unsigned>(socket);
        if (socket > STDERR_FILENO) {
            if (kept > low)
                ::syscall(SYS_close_range, low, kept - 1, 0);
            ::syscall(SYS_close_range, kept + 1, ~0u, 0);
        } else {
            ::syscall(SYS_close_range, low, ~0u, 0);
        }
        return -1;
    }
    int closed = 0;
    for (const int descriptor : open) {
        // Descriptors 0 to 2 and the socket are kept, and only closes that succeed are counted.
        if (descriptor > STDERR_FILENO && descriptor != socket && ::close(descriptor) == 0)
            ++closed;
    }
    return closed;
}

int threadCount()
{
    return static_cast<int>(numberedEntries("/proc/self/task").size());
}

Layers confine(const std::string& writableFolder)
{
    Layers layers;
    layers.temporaryFolder = writableFolder;
    if (const int threads = threadCount(); threads > 1) {
        layers.refusal = std::to_string(threads)
            + " threads before the sandbox is set up, where there must be one: its file-system "
              "rules would not bind the others";
        return layers;
    }
    const rlimit noCore {0, 0};
    // An unprivileged process cannot raise its hard limit, so both limits become the smaller of
    // the current hard limit and `fileSizeLimit`. For example, a hard limit of 1 MiB gives 1 MiB,
    // and an unlimited one gives 16 MiB. Lowering the hard limit means it cannot be raised back
    // later.
    rlimit smallFiles {fileSizeLimit, fileSizeLimit};
    if (rlimit current {}; ::getrlimit(RLIMIT_FSIZE, &current) == 0)
        smallFiles.rlim_max = smallFiles.rlim_cur
            = std::min<rlim_t>(current.rlim_max, fileSizeLimit);
    // A write past the size limit fails with EFBIG instead of ending the helper: standard
    // error may be a long log file.
    std::signal(SIGXFSZ, SIG_IGN);
    // The && means the file-size limit is not tried when the core limit fails, and `limits` is
    // true only when both were set.
    layers.limits
        = ::setrlimit(RLIMIT_CORE, &noCore) == 0 && ::setrlimit(RLIMIT_FSIZE, &smallFiles) == 0;
    layers.noNewPrivileges = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
    if (layers.noNewPrivileges) {
        if (FileSystemRules::restrict(writableFolder))
            layers.landlockVersion = FileSystemRules::kernelVersion();
        // The filter comes last because its allowed list has no Landlock calls, so installing it
        // first would block the file-system rules. It is installed even when Landlock failed.
        layers.systemCallFilter = SystemCallFilter::install();
    }
    return layers;
}

} // namespace ambrel::Sandbox
