#include "index/platform/MetadataReader.h"

#include "core/FileCategory.h"
#include "core/SourceResolver.h"
#include "core/TextCase.h"
#include "index/platform/QuietFile.h"

#include <QFile>
#include <QMimeDatabase>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <unordered_map>

namespace ambrel {
namespace {

// Year 1 of the common era, for an item without any date.
constexpr double distantPast = -62135596800.0;
// How much of a file a content sniff reads: what shared-mime-info's magic rules look at.
constexpr std::size_t sniffLength = 16384;
constexpr std::size_t transportStreamProbe = 580;
// The buffer an extended attribute's value, or the list of names, is first read into.
constexpr std::size_t firstAttributeRead = 1024;

std::string lastComponent(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of a name, lower-cased: after the last ".", unless that dot starts the name.
std::string extensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return lowerCased(std::string_view(name).substr(dot + 1));
}

ContentType contentTypeOf(const QMimeType& mime)
{
    // allAncestors() walks the database each time; a type's ancestors never change.
    static std::mutex mutex;
    static std::unordered_map<QString, ContentType> cache;
    std::lock_guard lock(mutex);
    const QString name = mime.name();
    if (const auto found = cache.find(name); found != cache.end())
        return found->second;
    std::vector<std::string> ancestors;
    for (const QString& ancestor : mime.allAncestors())
        ancestors.push_back(ancestor.toStdString());
    ContentType type(name.toStdString(), std::move(ancestors));
    cache.emplace(name, type);
    return type;
}

// The category of a content type, which depends on the type alone: a scan meets the same few
// dozen types again and again, and each classification walks the conformance table.
FileCategory categoryOf(const std::optional<ContentType>& type)
{
    if (!type)
        return FileCategory::classify(type);
    std::string key = type->name();
    for (const auto& ancestor : type->ancestors())
        key += '\n' + ancestor;
    static std::mutex mutex;
    static std::unordered_map<std::string, FileCategory> cache;
    std::lock_guard lock(mutex);
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    const FileCategory category = FileCategory::classify(type);
    cache.emplace(std::move(key), category);
    return category;
}

// The content type a name's globs give, worked out once per distinct ending. A scan asks for
// the same few hundred endings again and again, and each answer walks the whole glob list. Every
// glob that starts with "*." can only match at or after the name's first dot, so the answer for
// a name is the answer for its ending from the first dot on, unless one of the few other globs
// (whole names such as "Makefile", beginnings such as "README*", endings such as "*~") could
// match it: such a name, and a name of other than ASCII characters (which the globs' case
// folding could turn into ASCII letters), is looked up on its own.
class NameTypes {
public:
    explicit NameTypes(const QMimeDatabase& database)
        : database_(database)
    {
        for (const QMimeType& type : database.allMimeTypes()) {
            for (const QString& pattern : type.globPatterns()) {
                if (!pattern.startsWith(QLatin1String("*.")))
                    otherGlobs_.push_back(pattern.toLower().toStdString());
            }
        }
    }

    QMimeType typeOf(const std::string& fileName, const QString& qtName)
    {
        const std::size_t dot = fileName.find('.');
        if (dot == std::string::npos || !ownEnding(fileName))
            return lookUp(fileName, qtName);
        std::string ending = fileName.substr(dot);
        std::lock_guard lock(mutex_);
        if (const auto found = byEnding_.find(ending); found != byEnding_.end())
            return found->second;
        QMimeType type = lookUp(fileName, qtName);
        // A home of a million files has a few thousand endings; names that are nearly all
        // ending (dots early in generated names) stop adding once the table is this long.
        if (byEnding_.size() < maxEndings)
            byEnding_.emplace(std::move(ending), type);
        return type;
    }

private:
    // Whether only the globs that start with "*." can match the name.
    bool ownEnding(const std::string& fileName) const
    {
        if (std::any_of(fileName.begin(), fileName.end(),
                [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return false;
        return std::none_of(otherGlobs_.begin(), otherGlobs_.end(), [&](const std::string& glob) {
            return ::fnmatch(glob.c_str(), fileName.c_str(), FNM_CASEFOLD) == 0;
        });
    }

    QMimeType lookUp(const std::string& fileName, const QString& qtName) const
    {
        QMimeType mime = database_.mimeTypeForFile(qtName, QMimeDatabase::MatchExtension);
        if (MetadataReader::transportStreamExtensions().contains(extensionOf(fileName))) {
            // ".ts" names both MPEG transport streams and translation sources; take the video
            // reading, whose first bytes read() checks.
            for (const QMimeType& candidate : database_.mimeTypesForFileName(qtName)) {
                if (candidate.name().startsWith(QLatin1String("video/")))
                    mime = candidate;
            }
        }
        return mime;
    }

    static constexpr std::size_t maxEndings = 20000;
    const QMimeDatabase& database_;
    std::vector<std::string> otherGlobs_; // lower-cased
    std::mutex mutex_;
    std::unordered_map<std::string, QMimeType> byEnding_;
};

bool startsWithBytes(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

const std::array<MetadataReader::ResourceKey, 13>& MetadataReader::resourceKeys()
{
    using enum ResourceKey;
    static const std::array<ResourceKey, 13> keys {name, isDirectory, isRegularFile, isPackage,
        isSymbolicLink, isHidden, contentType, fileSize, creationDate, contentModificationDate,
        addedToDirectoryDate, isUbiquitousItem, ubiquitousItemDownloadingStatus};
    return keys;
}

const std::set<std::string>& MetadataReader::transportStreamExtensions()
{
    static const std::set<std::string> extensions {"ts", "mts"};
    return extensions;
}

const std::vector<std::string>& MetadataReader::screenshotPrefixes()
{
    static const std::vector<std::string> prefixes {
        "Screenshot ",
        "Screen Shot ",
        "Zrzut ekranu ",
        "Bildschirmfoto ",
        "Capture d\u2019\u00e9cran ",
        "Capture d'\u00e9cran ",
        "Captura de pantalla ",
        "Schermata ",
        "Schermafbeelding ",
        "Sk\u00e4rmavbild ",
        "Sn\u00edmek obrazovky ",
        "CleanShot ",
        // What the Linux desktops' own tools name their captures.
        "Screenshot from ",
        "Screenshot_",
    };
    return prefixes;
}

bool MetadataReader::readStatus(int directoryFd, const char* name, struct statx& status)
{
    return statx(directoryFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
               STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &status)
        == 0;
}

ResourceValues MetadataReader::valuesOf(const struct statx& status, const std::string& name)
{
    ResourceValues values;
    values.name = lastComponent(name);
    const mode_t type = status.stx_mode & S_IFMT;
    values.isDirectory = type == S_IFDIR;
    values.isRegularFile = type == S_IFREG;
    values.isSymbolicLink = type == S_IFLNK;
    values.isPackage = type == S_IFDIR && ContentType::packageType(extensionOf(*values.name));
    values.isHidden = values.name->starts_with('.');
    values.fileSize = static_cast<std::int64_t>(status.stx_size);
    if (status.stx_mask & STATX_MTIME)
        values.contentModificationDate = seconds(status.stx_mtime);
    if (status.stx_mask & STATX_BTIME) {
        values.creationDate = seconds(status.stx_btime);
        values.addedToDirectoryDate = values.creationDate;
    }
    values.isUbiquitousItem = false;
    return values;
}

std::optional<ResourceValues> MetadataReader::statValues(int directoryFd, const std::string& name)
{
    struct statx status { };
    if (!readStatus(directoryFd, name.c_str(), status))
        return std::nullopt;
    return valuesOf(status, name);
}

void MetadataReader::addContentType(
    ResourceValues& values, int directoryFd, const std::string& name)
{
    const std::string fileName = values.name.value_or(lastComponent(name));
    if (values.isPackage.value_or(false)) {
        values.contentType = ContentType::packageType(extensionOf(fileName));
        return;
    }
    if (!values.isRegularFile.value_or(false))
        return;
    static const QMimeDatabase database;
    static NameTypes nameTypes(database);
    const QString qtName = QFile::decodeName(fileName.c_str());
    QMimeType mime = nameTypes.typeOf(fileName, qtName);
    if (mime.isDefault()
        && extensionOf(fileName) == ContentType::selfExtractingInstallerExtension) {
        // Read by its contents it would be a shell script or a program.
        values.contentType = ContentType(std::string(ContentType::selfExtractingInstallerName));
        return;
    }
    if (mime.isDefault()) {
        const QuietFile file(directoryFd, name);
        if (const auto head = file.readPrefix(sniffLength))
            mime = database.mimeTypeForData(
                QByteArray::fromRawData(head->data(), static_cast<qsizetype>(head->size())));
    }
    if (mime.isValid())
        values.contentType = contentTypeOf(mime);
}

std::optional<ResourceValues> MetadataReader::resourceValues(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    auto values = statValues(AT_FDCWD, trimmed);
    if (values)
        addContentType(*values, AT_FDCWD, trimmed);
    return values;
}

std::optional<FileRecord> MetadataReader::read(
    const std::string& path, const ResourceValues& values)
{
    if (values.isSymbolicLink.value_or(false))
        return std::nullopt;
    const bool isPackage = values.isPackage.value_or(false);
    if (values.isDirectory.value_or(false)) {
        if (!isPackage)
            return std::nullopt;
    } else if (!isPackage && !values.isRegularFile.value_or(false)) {
        return std::nullopt;
    }
    FileCategory category = categoryOf(values.contentType);
    if (isPackage && category == FileCategory::other)
        return std::nullopt;

    FileRecord record;
    record.path = path;
    if (record.path.size() > 1 && record.path.back() == '/')
        record.path.pop_back();
    record.name = values.name.value_or(lastComponent(record.path));
    record.fileExtension = extensionOf(lastComponent(record.path));
    record.isCloudOnly = values.isUbiquitousItem.value_or(false)
        && values.ubiquitousItemDownloadingStatus == std::optional<std::string>("notDownloaded");
    if (category == FileCategory::videos
        && transportStreamExtensions().contains(record.fileExtension)) {
        if (record.isCloudOnly || !looksLikeTransportStream(record.path))
            category = FileCategory::other;
    }
    const auto origins = whereFroms(record.path);
    if (const auto resolution = SourceResolver::resolve(origins)) {
        record.sourceURL = resolution->url;
        record.source = resolution->source;
        record.sourceHost = resolution->host;
    }
    if (values.contentType)
        record.contentType = values.contentType->name();
    record.category = category;
    record.size = isPackage ? 0 : values.fileSize.value_or(0);
    record.createdAt = values.creationDate;
    record.modifiedAt
        = values.contentModificationDate.value_or(values.creationDate.value_or(distantPast));
    record.addedAt = values.addedToDirectoryDate;
    record.isScreenshot
        = category == FileCategory::images && isScreenshot(record.path, record.name);
    return record;
}

std::optional<FileRecord> MetadataReader::readFetchingValues(const std::string& path)
{
    const auto values = resourceValues(path);
    if (!values)
        return std::nullopt;
    return read(path, *values);
}

std::int64_t MetadataReader::allocatedSize(const std::string& folder)
{
    // Folders still to read wait as paths, not open descriptors: a wide package would otherwise
    // hold one descriptor per waiting folder and run the process out of them.
    std::int64_t total = 0;
    std::vector<std::string> pending {folder};
    bool top = true;
    while (!pending.empty()) {
        const std::string path = std::move(pending.back());
        pending.pop_back();
        const int fd = QuietFile::openFolder(AT_FDCWD, path, top);
        top = false;
        if (fd < 0)
            continue;
        DIR* dir = fdopendir(fd);
        if (!dir) {
            close(fd);
            continue;
        }
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            struct statx status { };
            if (statx(dirfd(dir), entry->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                    STATX_TYPE | STATX_BLOCKS, &status)
                != 0)
                continue;
            if (S_ISDIR(status.stx_mode))
                pending.push_back(path == "/" ? path + entry->d_name : path + "/" + entry->d_name);
            else if (status.stx_mask & STATX_BLOCKS)
                total += static_cast<std::int64_t>(status.stx_blocks) * 512;
        }
        closedir(dir);
    }
    return total;
}

bool MetadataReader::looksLikeTransportStream(const std::string& path)
{
    const auto head = QuietFile(AT_FDCWD, path).readPrefix(transportStreamProbe);
    if (!head || head->size() < 193)
        return false;
    auto syncBytesAt = [&](std::initializer_list<std::size_t> offsets) {
        for (const std::size_t offset : offsets) {
            if (offset < head->size() && static_cast<unsigned char>((*head)[offset]) != 0x47)
                return false;
        }
        return true;
    };
    return syncBytesAt({0, 188, 376}) || syncBytesAt({4, 196, 388});
}

std::optional<std::string> MetadataReader::extendedAttribute(
    const char* name, const std::string& path)
{
    // Each call looks the whole path up again: most values fit the first try's buffer, and only
    // a longer one is measured before it is read.
    std::string bytes(firstAttributeRead, '\0');
    ssize_t size = lgetxattr(path.c_str(), name, bytes.data(), bytes.size());
    if (size < 0 && errno == ERANGE) {
        size = lgetxattr(path.c_str(), name, nullptr, 0);
        if (size <= 0)
            return std::nullopt;
        bytes.assign(static_cast<std::size_t>(size), '\0');
        if (lgetxattr(path.c_str(), name, bytes.data(), bytes.size()) != size)
            return std::nullopt;
    }
    if (size <= 0)
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

std::vector<std::string> MetadataReader::whereFroms(const std::string& path)
{
    std::vector<std::string> list;
    // Most files carry no extended attribute at all. Each read by path looks the whole path up
    // again, so one listing tells which of the attributes are there to read; when the listing
    // fails (or outgrows its buffer between its measure and its read), each attribute is read
    // as it is.
    std::optional<std::string> names(std::in_place, firstAttributeRead, '\0');
    ssize_t size = llistxattr(path.c_str(), names->data(), names->size());
    if (size == 0)
        return list;
    if (size < 0 && errno == ERANGE) {
        size = llistxattr(path.c_str(), nullptr, 0);
        if (size == 0)
            return list;
        if (size > 0) {
            names->assign(static_cast<std::size_t>(size), '\0');
            size = llistxattr(path.c_str(), names->data(), names->size());
        }
    }
    if (size >= 0)
        names->resize(static_cast<std::size_t>(size));
    else
        names.reset();
    auto listed = [&names](const char* attribute) {
        if (!names)
            return true;
        for (std::size_t at = 0; at < names->size();) {
            const std::size_t end = std::min(names->find('\0', at), names->size());
            if (names->compare(at, end - at, attribute) == 0)
                return true;
            at = end + 1;
        }
        return false;
    };
    for (const char* attribute : whereFromAttributes) {
        if (!listed(attribute))
            continue;
        auto value = extendedAttribute(attribute, path);
        if (!value)
            continue;
        // Some writers include the C string's terminator.
        while (!value->empty() && value->back() == '\0')
            value->pop_back();
        if (!value->empty())
            list.push_back(std::move(*value));
    }
    return list;
}

bool MetadataReader::isScreenshot([[maybe_unused]] const std::string& path, const std::string& name)
{
    // No screen-capture attribute exists on Linux: the name decides.
    const auto& prefixes = screenshotPrefixes();
    for (const auto& prefix : prefixes) {
        if (startsWithBytes(name, prefix))
            return true;
    }
    const bool ascii = std::all_of(
        name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return false;
    // Accented letters may be stored decomposed: compare in the composed form.
    const QString composed = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                                 .normalized(QString::NormalizationForm_C);
    for (const auto& prefix : prefixes) {
        if (composed.startsWith(QString::fromStdString(prefix)))
            return true;
    }
    return false;
}

} // namespace ambrel
