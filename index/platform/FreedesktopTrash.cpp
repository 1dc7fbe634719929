#include "index/platform/FreedesktopTrash.h"

#include "index/platform/SmallFile.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ambrel {
namespace {

constexpr std::string_view infoSuffix = ".trashinfo";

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
// A name longer than `limit` bytes is shortened before its extension, at a character boundary:
// its record's name ("<name>.trashinfo") must fit the file system, and the record keeps the
// whole original path.
std::string candidateName(const std::string& name, int attempt, std::size_t limit)
{
    const std::string number = attempt == 1 ? std::string() : " " + std::to_string(attempt);
    const auto dot = name.rfind('.');
    std::string stem = name;
    std::string extension;
    // An "extension" taking most of the room is no extension worth keeping.
    if (dot != std::string::npos && dot != 0 && number.size() + name.size() - dot < limit / 2) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    const std::size_t room
        = std::max(limit, number.size() + extension.size()) - number.size() - extension.size();
    if (stem.size() > room) {
        std::size_t keep = room;
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xc0) == 0x80)
            --keep; // not inside a UTF-8 sequence
        stem.resize(keep);
    }
    return stem + number + extension;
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

// Where a folder lies: its device and, where the kernel tells, its mount. A rename works only
// within one mount, so a bind mount of a folder of the same device counts as another place.
struct Place {
    std::uint32_t deviceMajor = 0;
    std::uint32_t deviceMinor = 0;
    std::optional<std::uint64_t> mount;

    friend bool operator==(const Place&, const Place&) = default;
};

std::optional<Place> placeOf(const std::string& folder)
{
    struct statx status { };
    if (::statx(AT_FDCWD, folder.c_str(), AT_NO_AUTOMOUNT, STATX_MNT_ID, &status) != 0)
        return std::nullopt;
    Place place {status.stx_dev_major, status.stx_dev_minor, std::nullopt};
    if (status.stx_mask & STATX_MNT_ID)
        place.mount = status.stx_mnt_id;
    return place;
}

// The top folder of the file system holding `folder`: its highest ancestor in the same place.
std::string topFolderOf(const std::string& folder)
{
    const auto place = placeOf(folder);
    std::string top = folder;
    while (place && top != "/") {
        const std::string parent = parentOf(top);
        if (placeOf(parent) != place)
            break;
        top = parent;
    }
    return top;
}

// The user's Trash on the file system whose top folder is `top`, made when missing: the user's
// folder in an administrator's shared ".Trash" (a real folder with the sticky bit), else
// ".Trash-UID". A folder that is a link or belongs to someone else is never used: whoever
// planted it would receive the user's files.
std::optional<std::string> volumeTrashOf(const std::string& top)
{
    const uid_t user = ::getuid();
    const std::string base = top == "/" ? std::string() : top;
    std::vector<std::string> candidates;
    struct stat shared { };
    if (::lstat((base + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode)
        && (shared.st_mode & S_ISVTX))
        candidates.push_back(base + "/.Trash/" + std::to_string(user));
    candidates.push_back(base + "/.Trash-" + std::to_string(user));
    int code = 0;
    for (const std::string& candidate : candidates) {
        if (::mkdir(candidate.c_str(), 0700) != 0 && errno != EEXIST) {
            code = errno;
            continue;
        }
        struct stat status { };
        if (::lstat(candidate.c_str(), &status) == 0 && S_ISDIR(status.st_mode)
            && status.st_uid == user)
            return candidate;
        code = EACCES;
    }
    errno = code;
    return std::nullopt;
}

// Where the record of the place `trashedPath` lies, and the folder a relative record is
// relative to: the top folder of the Trash's file system, the parent of ".Trash-UID" or the
// grandparent of ".Trash/UID". None for a path outside any files/ folder of a Trash.
struct RecordPlace {
    std::string infoPath;
    std::string topDir;
};

std::optional<RecordPlace> recordPlaceOf(const std::string& trashedPath)
{
    const std::string filesDir = parentOf(trashedPath);
    if (nameOf(filesDir) != "files")
        return std::nullopt;
    const std::string trashDir = parentOf(filesDir);
    std::string topDir = parentOf(trashDir);
    if (nameOf(topDir) == ".Trash")
        topDir = parentOf(topDir);
    return RecordPlace {
        trashDir + "/info/" + nameOf(trashedPath) + std::string(infoSuffix), std::move(topDir)};
}

// The original path the record names; none when it cannot be read or names none.
std::optional<std::string> recordedOriginalPath(const RecordPlace& place)
{
    const auto info = readSmallFile(place.infoPath, 64 * 1024);
    if (!info)
        return std::nullopt;
    return FreedesktopTrash::originalPathFromInfo(*info, place.topDir);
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

std::optional<std::string> FreedesktopTrash::moveToTrash(const std::string& path, int* error) const
{
    // Another program may put an item at the reserved name without a record of its own; the
    // next name is tried then.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto reservation = reserve(path, error);
        if (!reservation)
            return std::nullopt;
        int code = 0;
        if (move(*reservation, &code))
            return reservation->trashedPath;
        release(*reservation);
        if (code != EEXIST && code != ENOTEMPTY) {
            if (error)
                *error = code;
            return std::nullopt;
        }
    }
    if (error)
        *error = EEXIST;
    return std::nullopt;
}

std::optional<FreedesktopTrash::Reservation> FreedesktopTrash::reserve(
    const std::string& givenPath, int* error) const
{
    const auto fail = [&](int code) -> std::optional<Reservation> {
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
    if (files.st_dev == item.st_dev)
        return place(path, path, error);

    // Another file system: its own Trash at its top folder, with the original path recorded
    // relative to that folder, so the record stays right wherever the volume is mounted next.
    const std::string top = topFolderOf(parentOf(path));
    const auto volumeTrash = volumeTrashOf(top);
    if (!volumeTrash)
        return fail(errno ? errno : EXDEV);
    const FreedesktopTrash trash(*volumeTrash);
    if (!trash.ensureFolders())
        return fail(errno ? errno : EIO);
    return trash.place(path, path.substr(top == "/" ? 1 : top.size() + 1), error);
}

bool FreedesktopTrash::move(const Reservation& reservation, int* error)
{
    if (renameNoReplace(reservation.path, reservation.trashedPath) == 0)
        return true;
    if (error)
        *error = errno;
    return false;
}

void FreedesktopTrash::release(const Reservation& reservation)
{
    ::unlink(reservation.infoPath.c_str());
}

void FreedesktopTrash::removeRecord(
    const std::string& givenTrashedPath, const std::string& originalPath)
{
    const std::string trashedPath = withoutTrailingSlashes(givenTrashedPath);
    const auto record = recordPlaceOf(trashedPath);
    if (!record)
        return;
    struct stat status { };
    if (::lstat(trashedPath.c_str(), &status) == 0 || errno != ENOENT)
        return;
    if (recordedOriginalPath(*record) == withoutTrailingSlashes(originalPath))
        ::unlink(record->infoPath.c_str());
}

bool FreedesktopTrash::recordNamesAnother(
    const std::string& trashedPath, const std::string& originalPath)
{
    const auto record = recordPlaceOf(withoutTrailingSlashes(trashedPath));
    if (!record)
        return false;
    struct stat status { };
    if (::lstat(record->infoPath.c_str(), &status) != 0 && errno == ENOENT)
        return false;
    return recordedOriginalPath(*record) != withoutTrailingSlashes(originalPath);
}

std::optional<FreedesktopTrash::Reservation> FreedesktopTrash::place(
    const std::string& path, const std::string& recordedPath, int* error) const
{
    const auto fail = [&](int code) -> std::optional<Reservation> {
        if (error)
            *error = code;
        return std::nullopt;
    };
    // Written by us rather than a library: every byte outside the unreserved set is
    // percent-encoded, so a name holding "%", a newline or bytes that are not UTF-8 comes back
    // exactly as it was.
    const std::string info = "[Trash Info]\nPath="
        + QByteArray::fromStdString(recordedPath).toPercentEncoding("/").toStdString()
        + "\nDeletionDate=" + deletionDate() + "\n";
    const std::string infoDir = dir_ + "/info";
    const long nameMax = ::pathconf(infoDir.c_str(), _PC_NAME_MAX);
    const std::size_t limit = (nameMax > 0 ? std::size_t(nameMax) : NAME_MAX) - infoSuffix.size();
    const std::string name = nameOf(path);
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string candidate = candidateName(name, attempt, limit);
        const std::string infoPath = infoDir + "/" + candidate + std::string(infoSuffix);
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
        // An item left without its record (by another program) keeps its name.
        struct stat status { };
        if (::lstat(target.c_str(), &status) == 0 || errno != ENOENT) {
            ::unlink(infoPath.c_str());
            continue;
        }
        return Reservation {path, target, infoPath};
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
        const std::string top = withoutTrailingSlashes(topDir);
        return (top == "/" ? std::string() : top) + "/" + path.toStdString();
    }
    return std::nullopt;
}

FreedesktopTrash::PutBack FreedesktopTrash::putBack(
    const std::string& trashedPath, const std::string& originalPath)
{
    const PutBack outcome = restore(trashedPath, originalPath);
    if (outcome == PutBack::restored)
        removeRecord(trashedPath, originalPath);
    return outcome;
}

FreedesktopTrash::PutBack FreedesktopTrash::restore(
    const std::string& givenTrashedPath, const std::string& givenOriginalPath)
{
    const std::string trashedPath = withoutTrailingSlashes(givenTrashedPath);
    const std::string originalPath = withoutTrailingSlashes(givenOriginalPath);
    const auto record = recordPlaceOf(trashedPath);
    if (!record || originalPath.empty() || originalPath[0] != '/')
        return PutBack::otherOriginal;

    struct stat status { };
    if (::lstat(trashedPath.c_str(), &status) != 0)
        return PutBack::missing;
    if (recordedOriginalPath(*record) != originalPath)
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
    return PutBack::restored;
}

} // namespace ambrel
