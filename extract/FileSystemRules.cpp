#include "extract/FileSystemRules.h"

#include <cstdint>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ambrel::FileSystemRules {
namespace {

// Rights added after the first version; older kernel headers lack their names.
constexpr std::uint64_t referRight = 1ull << 13; // version 2
constexpr std::uint64_t truncateRight = 1ull << 14; // version 3

// Every file-system right the kernel of this version can refuse.
std::uint64_t handledRights(int version)
{
    std::uint64_t rights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE
        | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR
        | LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR
        | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK
        | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK
        | LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (version >= 2)
        rights |= referRight;
    if (version >= 3)
        rights |= truncateRight;
    return rights;
}

bool allowBeneath(int ruleset, const char* path, std::uint64_t rights, bool folder = true)
{
    const int descriptor = ::open(path, O_PATH | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (descriptor < 0)
        return false;
    landlock_path_beneath_attr rule {};
    rule.allowed_access = rights;
    rule.parent_fd = descriptor;
    const long added
        = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(descriptor);
    return added == 0;
}

} // namespace

int kernelVersion()
{
    const long version
        = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version > 0 ? static_cast<int>(version) : 0;
}

bool restrict(const std::string& writableFolder)
{
    const int version = kernelVersion();
    if (version == 0)
        return false;
    const std::uint64_t handled = handledRights(version);
    // The first fields of the ruleset's description are those of version 1; later versions
    // only add fields (network, scopes), which the kernel takes as unset when not passed.
    landlock_ruleset_attr attributes {};
    attributes.handled_access_fs = handled;
    const long ruleset = ::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0);
    if (ruleset < 0)
        return false;
    const int rules = static_cast<int>(ruleset);
    bool ok = allowBeneath(rules, "/", LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR);
    // Libraries told to be quiet write to /dev/null (the text recogniser's debug file).
    if (ok)
        allowBeneath(rules, "/dev/null", LANDLOCK_ACCESS_FS_WRITE_FILE, false);
    // A temporary folder that cannot be named leaves the helper with nowhere to write.
    if (ok && !writableFolder.empty())
        allowBeneath(rules, writableFolder.c_str(), handled & ~LANDLOCK_ACCESS_FS_EXECUTE);
    ok = ok && ::syscall(SYS_landlock_restrict_self, rules, 0) == 0;
    ::close(rules);
    return ok;
}

} // namespace ambrel::FileSystemRules
