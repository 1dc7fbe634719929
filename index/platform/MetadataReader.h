#pragma once
// Turns one file-system item into the FileRecord the index stores: which items are indexed at
// all (regular files and packages, never symbolic links or plain folders), their category (with
// a look at the first bytes of .ts/.mts files), screenshots by name, and the download source from
// the where-from extended attributes. Stateless; every operation is synchronous, touches only
// the file system and may run on any thread.
//
// Our own reads of file contents open with O_NOATIME where the kernel allows, so indexing does
// not make files look recently used.

#include "core/ContentType.h"
#include "core/FileRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace ambrel {

// The 13 values every reader of an item gets in one batch (from one statx call, plus the
// content type). Every value may be absent; an absent flag counts as not true.
struct ResourceValues {
    std::optional<std::string> name;
    std::optional<bool> isDirectory;
    std::optional<bool> isRegularFile;
    std::optional<bool> isPackage; // a folder shown as one file, by its extension
    std::optional<bool> isSymbolicLink;
    std::optional<bool> isHidden; // the name starts with "."
    std::optional<ContentType> contentType;
    std::optional<std::int64_t> fileSize;
    std::optional<double> creationDate; // birth time, where the file system records one
    std::optional<double> contentModificationDate;
    std::optional<double> addedToDirectoryDate; // the birth time too: when it arrived here
    std::optional<bool> isUbiquitousItem; // never true: no cloud placeholders on Linux
    std::optional<std::string> ubiquitousItemDownloadingStatus;
};

class MetadataReader {
public:
    enum class ResourceKey {
        name,
        isDirectory,
        isRegularFile,
        isPackage,
        isSymbolicLink,
        isHidden,
        contentType,
        fileSize,
        creationDate,
        contentModificationDate,
        addedToDirectoryDate,
        isUbiquitousItem,
        ubiquitousItemDownloadingStatus,
    };
    // The keys of ResourceValues, which resourceValues() always reads together.
    static const std::array<ResourceKey, 13>& resourceKeys();

    // "ts" and "mts": video extensions also used by TypeScript sources.
    static const std::set<std::string>& transportStreamExtensions();
    // Names that mark a screenshot, tried in order (case-sensitive, canonical equivalence).
    static const std::vector<std::string>& screenshotPrefixes();
    // Where-from attributes, read in this order into the where-from list.
    static constexpr std::array<const char*, 2> whereFromAttributes {
        "user.xdg.origin.url", "user.xdg.referrer.url"};

    // The resource values of the item at `path` (a final symbolic link is not followed), or
    // nothing when it cannot be read.
    static std::optional<ResourceValues> resourceValues(const std::string& path);
    // The same for `name` inside the open folder `directoryFd`, without the content type, so a
    // caller that already knows the file can skip that read; see addContentType.
    static std::optional<ResourceValues> statValues(int directoryFd, const std::string& name);
    // What statValues reads, for callers that looked at the raw status first.
    static bool readStatus(int directoryFd, const char* name, struct statx& status);
    static ResourceValues valuesOf(const struct statx& status, const std::string& name);
    // Seconds since 1970 of a status time.
    static double seconds(const statx_timestamp& time)
    {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
    }
    // Fills in the content type: the package type of a package; for a regular file the type
    // shared-mime-info gives its name, and only when the name gives nothing, its first bytes.
    static void addContentType(ResourceValues& values, int directoryFd, const std::string& name);

    // The record of the item, or nothing when the item is not indexed (a symbolic link, a plain
    // folder, a device or socket, a package whose category is `other`). Never fails.
    static std::optional<FileRecord> read(const std::string& path, const ResourceValues& values);
    // read() of freshly read values, or nothing when they cannot be read.
    static std::optional<FileRecord> readFetchingValues(const std::string& path);

    // Bytes the contents of a package folder occupy on disk, hidden items and nested packages
    // included, the folder's own entry not; 0 when nothing can be read.
    static std::int64_t allocatedSize(const std::string& folder);

    // True when the first bytes hold MPEG transport-stream sync bytes (188-byte packets, or
    // 192-byte packets with a 4-byte prefix). False when fewer than 193 bytes can be read.
    static bool looksLikeTransportStream(const std::string& path);
    // The bytes of an extended attribute, without following a final symbolic link; nothing when
    // it is missing, empty or changes while it is read.
    static std::optional<std::string> extendedAttribute(const char* name, const std::string& path);
    // The where-from list: the non-empty where-from attributes, in order.
    static std::vector<std::string> whereFroms(const std::string& path);
    // Whether a file name marks a screenshot.
    static bool isScreenshot(const std::string& path, const std::string& name);
};

} // namespace ambrel
