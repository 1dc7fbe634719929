#include "index/platform/FreedesktopTrash.h"

#include "index/platform/SmallFile.h"

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel {
namespace {

std::string parentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// mkdir -p: every missing folder of `path` is made with `mode` (less the umask).
bool makeFolders(const std::string& path, mode_t mode)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode);
    const std::string parent = parentOf(path);
    if (parent != path && !makeFolders(parent, mode))
        return false;
    return ::mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

// "report 2.pdf" for the second try of "report.pdf"; a leading dot does not start an extension.
std::string candidateName(const std::string& name, int attempt)
{
    if (attempt == 1)
        return name;
    const auto dot = name.rfind('.');
    const std::string number = " " + std::to_string(attempt);
    if (dot == std::string::npos || dot == 0)
        return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

std::string deletionDate()
{
    const std::time_t now = std::time(nullptr);
    struct tm local { };
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

int renameNoReplace(const std::string& from, const std::string& to)
{
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

} // namespace

FreedesktopTrash::FreedesktopTrash(std::string trashDir)
    : dir_(withoutTrailingSlashes(std::move(trashDir)))
{
}

std::string FreedesktopTrash::homeTrashPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return withoutTrailingSlashes(dataHome) + "/Trash";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/Trash";
}

bool FreedesktopTrash::ensureFolders() const
{
    return makeFolders(dir_, 0700) && makeFolders(dir_ + "/files", 0700)
        && makeFolders(dir_ + "/info", 0700);
}

std::optional<std::string> FreedesktopTrash::moveToTrash(
    const std::string& givenPath, int* error) const
{
    const auto fail = [&](int code) -> std::optional<std::string> {
        if (error)
            *error = code;
        return std::nullopt;
    };
    const std::string path = withoutTrailingSlashes(givenPath);
    struct stat item { };
    if (path.empty() || path[0] != '/')
        return fail(EINVAL);
    if (::lstat(path.c_str(), &item) != 0)
        return fail(errno);
    if (!ensureFolders())
        return fail(errno ? errno : EIO);
    struct stat files { };
    if (::stat((dir_ + "/files").c_str(), &files) != 0)
        return fail(errno);
    if (files.st_dev != item.st_dev) {
        // Another file system: its own Trash at its top folder, which Qt knows how to find.
        QString inTrash;
        if (!QFile::moveToTrash(QFile::decodeName(QByteArray::fromStdString(path)), &inTrash))
            return fail(EXDEV);
        return QFile::encodeName(inTrash).toStdString();
    }

    const std::string name = nameOf(path);
    const std::string info = "[Trash Info]\nPath="
        + QByteArray::fromStdString(path).toPercentEncoding("/").toStdString()
        + "\nDeletionDate=" + deletionDate() + "\n";
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string candidate = candidateName(name, attempt);
        const std::string infoPath = dir_ + "/info/" + candidate + ".trashinfo";
        // The record is made first and exclusively: it reserves the name against other programs
        // trashing at the same moment.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fail(errno);
        const bool written = writeAll(fd, info);
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            const int code = errno ? errno : EIO;
            ::unlink(infoPath.c_str());
            return fail(code);
        }
        const std::string target = dir_ + "/files/" + candidate;
        if (renameNoReplace(path, target) == 0)
            return target;
        const int code = errno;
        ::unlink(infoPath.c_str());
        if (code != EEXIST && code != ENOTEMPTY)
            return fail(code);
    }
    return fail(EEXIST);
}

std::optional<std::string> FreedesktopTrash::originalPathFromInfo(
    const QByteArray& info, const std::string& topDir)
{
    bool inGroup = false;
    bool sawGroup = false;
    for (const QByteArray& rawLine : info.split('\n')) {
        const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
        if (line.startsWith('[')) {
            inGroup = line == "[Trash Info]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup || !line.startsWith("Path="))
            continue;
        const QByteArray path = QByteArray::fromPercentEncoding(line.mid(5));
        if (path.isEmpty() || path.contains('\0'))
            return std::nullopt;
        if (path.startsWith('/'))
            return path.toStdString();
        return withoutTrailingSlashes(topDir) + "/" + path.toStdString();
    }
    return std::nullopt;
}

FreedesktopTrash::PutBack FreedesktopTrash::putBack(
    const std::string& givenTrashedPath, const std::string& givenOriginalPath)
{
    const std::string trashedPath = withoutTrailingSlashes(givenTrashedPath);
    const std::string originalPath = withoutTrailingSlashes(givenOriginalPath);
    const std::string filesDir = parentOf(trashedPath);
    if (nameOf(filesDir) != "files" || originalPath.empty() || originalPath[0] != '/')
        return PutBack::otherOriginal;
    const std::string trashDir = parentOf(filesDir);
    const std::string infoPath = trashDir + "/info/" + nameOf(trashedPath) + ".trashinfo";

    struct stat status { };
    if (::lstat(trashedPath.c_str(), &status) != 0)
        return PutBack::missing;

    // A relative record is relative to the top folder of the Trash's file system: the parent of
    // ".Trash-UID", or the grandparent of ".Trash/UID".
    std::string topDir = parentOf(trashDir);
    if (nameOf(topDir) == ".Trash")
        topDir = parentOf(topDir);
    const auto info = readSmallFile(infoPath, 64 * 1024);
    if (!info)
        return PutBack::otherOriginal;
    const auto recorded = originalPathFromInfo(*info, topDir);
    if (!recorded || *recorded != originalPath)
        return PutBack::otherOriginal;

    if (::lstat(originalPath.c_str(), &status) == 0)
        return PutBack::occupied;
    if (errno != ENOENT)
        return PutBack::failed;
    if (!makeFolders(parentOf(originalPath), 0777))
        return PutBack::failed;
    if (renameNoReplace(trashedPath, originalPath) != 0) {
        if (errno == EEXIST || errno == ENOTEMPTY)
            return PutBack::occupied;
        return errno == ENOENT ? PutBack::missing : PutBack::failed;
    }
    ::unlink(infoPath.c_str());
    return PutBack::restored;
}

} // namespace ambrel
