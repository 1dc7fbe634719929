/*
 * Resolves the user's home and data folders: an environment variable wins only when it holds an
 * absolute path, then the password database, then the root folder.
 */
#include "core/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace ambrel::UserFolders {

std::string home()
{
    if (const char* value = std::getenv("HOME"); value && value[0] == '/')
        return value;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0])
        return entry->pw_dir;
    return "/";
}

std::string dataHome()
{
    if (const char* value = std::getenv("XDG_DATA_HOME"); value && value[0] == '/')
        return value;
    const std::string base = home();
    // A root home gives "/.local/share", not "//.local/share".
    return (base == "/" ? std::string() : base) + "/.local/share";
}

} // namespace ambrel::UserFolders
