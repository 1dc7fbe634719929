/*
 * Derives an application identifier from a path. A regular .desktop file gets its desktop file ID
 * relative to an XDG applications folder. A regular .appimage file (any case) gets its name
 * without that suffix. A directory gets the CFBundleIdentifier string of its Contents/Info.plist.
 * of() chooses the case from stat; defaultDataDirs supplies the folders that desktopFileId matches
 * against, and fromInfoPlist parses the plist XML.
 */
#include "index/tidy/BundleIdentifier.h"

#include "index/platform/PathText.h"
#include "index/platform/SmallFile.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <cstdlib>
#include <sys/stat.h>

namespace ambrel::BundleIdentifier {
namespace {

// With ignoreCase, both sides pass through unsigned char before tolower, so bytes above 127 stay
// defined. "X.AppImage" matches ".appimage" only with ignoreCase.
bool endsWith(const std::string& text, std::string_view suffix, bool ignoreCase = false)
{
    if (text.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char a = text[text.size() - suffix.size() + i];
        char b = suffix[i];
        if (ignoreCase) {
            a = char(std::tolower(static_cast<unsigned char>(a)));
            b = char(std::tolower(static_cast<unsigned char>(b)));
        }
        if (a != b)
            return false;
    }
    return true;
}

// Plist files are small; anything larger is not one.
constexpr qint64 maximumPlistSize = 4 * 1024 * 1024;

} // namespace

std::vector<std::string> defaultDataDirs()
{
    std::vector<std::string> dirs;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // XDG_DATA_HOME counts only when absolute; otherwise HOME/.local/share is used, and with
    // neither variable set there is no user folder.
    if (dataHome && dataHome[0] == '/')
        dirs.emplace_back(dataHome);
    else if (home)
        dirs.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dataDirs && dataDirs[0] ? dataDirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // Using <= lets the segment after the last colon be read. Empty and relative entries are
    // skipped, so "/a::b:/c" gives "/a" and "/c".
    while (start <= list.size()) {
        const auto end = std::min(list.find(':', start), list.size());
        if (end > start && list[start] == '/')
            dirs.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

std::string desktopFileId(const std::string& path, const std::vector<std::string>& dataDirs)
{
    std::string id = std::string(PathText::lastComponent(path));
    // The first matching folder wins, so order matters; defaultDataDirs puts the user folder
    // first.
    for (std::string dir : dataDirs) {
        // Trailing slashes are trimmed so "/usr/share/" still forms "/usr/share/applications/"; a
        // lone "/" is kept.
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        const std::string prefix = dir + "/applications/";
        // The path must be longer than the prefix, so a name must follow it. For example,
        // "/usr/share/applications/kde/org.x.desktop" becomes "kde-org.x".
        if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) {
            id = path.substr(prefix.size());
            for (char& c : id) {
                if (c == '/')
                    c = '-';
            }
            break;
        }
    }
    if (endsWith(id, ".desktop"))
        id.resize(id.size() - 8);
    return id;
}

// Only keys directly inside the top dict are read. A key whose text is CFBundleIdentifier marks
// the next element, which must be a non-empty string after trimming. Any other root element, or a
// non-dict child of the root, gives nothing.
std::optional<std::string> fromInfoPlist(const QByteArray& plist)
{
    QXmlStreamReader xml(plist);
    int depth = 0; // of elements: plist = 1, its dict = 2, that dict's keys = 3
    bool identifierKey = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && xml.name() != u"plist")
                return std::nullopt;
            if (depth == 2 && xml.name() != u"dict")
                return std::nullopt;
            if (depth != 3)
                continue;
            if (xml.name() == u"key") {
                identifierKey = xml.readElementText() == u"CFBundleIdentifier";
                // readElementText leaves the reader on the end element, so the EndElement branch
                // never sees it; decrementing here keeps depth in step.
                --depth; // readElementText consumed the end element
            } else if (identifierKey) {
                if (xml.name() != u"string")
                    return std::nullopt;
                const auto text = xml.readElementText().trimmed();
                if (xml.hasError() || text.isEmpty())
                    return std::nullopt;
                return text.toStdString();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Ending any value element at depth 3 clears the flag, so the mark applies only to the
            // element right after its key.
            if (depth == 3)
                identifierKey = false;
            --depth;
        }
    }
    // Reaching the end, including on malformed XML, without a string value gives no identifier.
    return std::nullopt;
}

std::optional<std::string> of(const std::string& path)
{
    struct stat status { };
    // stat follows symlinks, so a link to a .desktop file or a bundle is treated like its target.
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    if (S_ISREG(status.st_mode) && endsWith(path, ".desktop"))
        return desktopFileId(path, defaultDataDirs());
    if (S_ISREG(status.st_mode) && endsWith(path, ".appimage", true)) {
        const std::string name = std::string(PathText::lastComponent(path));
        // 9 is the length of ".appimage": "Tool.AppImage" gives "Tool".
        return name.substr(0, name.size() - 9);
    }
    if (S_ISDIR(status.st_mode)) {
        struct stat plistStatus { };
        const std::string plistPath = path + "/Contents/Info.plist";
        // Size is checked before reading, and readSmallFile gets the same 4 MiB limit; a failed
        // read gives no identifier.
        if (::stat(plistPath.c_str(), &plistStatus) != 0 || !S_ISREG(plistStatus.st_mode)
            || plistStatus.st_size > maximumPlistSize)
            return std::nullopt;
        const auto plist = readSmallFile(plistPath, maximumPlistSize);
        return plist ? fromInfoPlist(*plist) : std::nullopt;
    }
    // Any other file type, or a regular file with another suffix, has no identifier.
    return std::nullopt;
}

} // namespace ambrel::BundleIdentifier
