#include "extract/PrivateTempFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel {
namespace {

namespace fs = std::filesystem;

// A folder that only this user can enter, made when missing; false for anything else at that
// path (a link, another user's folder, one others may write to).
bool isPrivateFolder(const std::string& path, bool make)
{
    if (make && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::getuid() && (status.st_mode & 0077) == 0;
}

// Where the helpers' folders live, or empty.
std::string helpersFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && isPrivateFolder(runtime, false)) {
        const std::string folder = std::string(runtime) + "/ambrel-extract";
        return isPrivateFolder(folder, true) ? folder : std::string();
    }
    const std::string folder = "/tmp/ambrel-extract-" + std::to_string(::getuid());
    return isPrivateFolder(folder, true) ? folder : std::string();
}

bool isGone(const std::string& name)
{
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos
        || name.size() > 9)
        return false;
    return ::kill(static_cast<pid_t>(std::stol(name)), 0) != 0 && errno == ESRCH;
}

} // namespace

PrivateTempFolder::PrivateTempFolder()
{
    const std::string parent = helpersFolder();
    if (parent.empty())
        return;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(parent, error)) {
        // Only ended helpers' folders: their owners can no longer write to them.
        if (isGone(entry.path().filename().string()))
            fs::remove_all(entry.path(), error);
    }
    // A folder with this process's number is one a helper that ended left behind.
    const std::string own = parent + "/" + std::to_string(::getpid());
    fs::remove_all(own, error);
    if (::mkdir(own.c_str(), 0700) == 0)
        path_ = own;
}

PrivateTempFolder::~PrivateTempFolder()
{
    if (path_.empty())
        return;
    std::error_code error;
    fs::remove_all(path_, error);
}

} // namespace ambrel
