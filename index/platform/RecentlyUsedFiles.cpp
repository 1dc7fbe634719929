/*
 * Keeps a table from local path to newest recorded use, built from the recently-used XBEL file and
 * rebuilt only when that file's size or modification time changes. lastUse takes the mutex, calls
 * reloadIfChanged, then looks the path up. parse walks the XML, remembering the open bookmark's
 * local path and keeping the largest timestamp per path. parseTimestamp turns each ISO 8601 string
 * into Unix seconds.
 */
#include "index/platform/RecentlyUsedFiles.h"

#include "index/platform/SmallFile.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace ambrel {
namespace {

// Far above what years of use add up to; a larger file is not read.
constexpr qint64 maximumSize = 256 * 1024 * 1024;

std::optional<std::string> localPath(QStringView href)
{
    QByteArray url = href.toUtf8();
    if (url.startsWith("file:///"))
        url.remove(0, 7);
    else if (url.startsWith("file://localhost/"))
        url.remove(0, 16);
    else
        return std::nullopt;
    const QByteArray path = QByteArray::fromPercentEncoding(url);
    // A path that decodes to nothing or holds a NUL byte cannot name a file, so the bookmark gets
    // no path and its timestamps are ignored.
    if (path.isEmpty() || path.contains('\0'))
        return std::nullopt;
    return path.toStdString();
}

// Reads exactly count decimal digits starting at at into value; false when the text is too short
// or any byte is not a digit, so "2024" gives 2024 but "20a4" fails.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

RecentlyUsedFiles::RecentlyUsedFiles(std::string xbelPath)
    : path_(std::move(xbelPath))
{
}

std::string RecentlyUsedFiles::defaultPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return std::string(dataHome) + "/recently-used.xbel";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/recently-used.xbel";
}

std::optional<double> RecentlyUsedFiles::lastUse(const std::string& path)
{
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    const auto found = uses_.find(path);
    if (found == uses_.end())
        return std::nullopt;
    return found->second;
}

void RecentlyUsedFiles::reloadIfChanged()
{
    struct stat status { };
    // A missing list empties the table and forces a full read once it appears again.
    if (::stat(path_.c_str(), &status) != 0) {
        uses_.clear();
        loaded_ = false;
        return;
    }
    // Same size and same nanosecond modification time mean the table is current, so nothing is
    // re-read.
    if (loaded_ && status.st_size == loadedSize_ && status.st_mtim.tv_sec == loadedModified_.tv_sec
        && status.st_mtim.tv_nsec == loadedModified_.tv_nsec)
        return;
    const auto xbel = readSmallFile(path_, maximumSize);
    // A list that cannot be read or exceeds maximumSize gives an empty table that still counts as
    // loaded, so it is not retried until its status changes.
    uses_ = xbel ? parse(*xbel) : Uses {};
    loaded_ = true;
    loadedSize_ = status.st_size;
    loadedModified_ = status.st_mtim;
}

RecentlyUsedFiles::Uses RecentlyUsedFiles::parse(const QByteArray& xbel)
{
    Uses uses;
    QXmlStreamReader xml(xbel);
    std::optional<std::string> current; // the local path of the open <bookmark>, if any
    const auto note = [&](QStringView timestamp) {
        if (!current)
            return;
        const auto seconds = parseTimestamp(timestamp.toUtf8().toStdString());
        if (!seconds)
            return;
        // A path seen more than once keeps its largest timestamp, whichever attribute or element
        // it came from.
        auto [entry, inserted] = uses.try_emplace(*current, *seconds);
        if (!inserted && *seconds > entry->second)
            entry->second = *seconds;
    };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto attributes = xml.attributes();
            // Only a bookmark in no namespace opens an entry; application elements match in any
            // namespace but count only while a bookmark is open.
            if (xml.name() == u"bookmark" && xml.namespaceUri().isEmpty()) {
                current = localPath(attributes.value(QStringLiteral("href")));
                // A missing attribute gives an empty value, which parseTimestamp rejects.
                for (const char* name : {"added", "modified", "visited"})
                    note(attributes.value(QLatin1StringView(name)));
            } else if (xml.name() == u"application") {
                note(attributes.value(QStringLiteral("modified")));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"bookmark"
            && xml.namespaceUri().isEmpty()) {
            current.reset();
        }
    }
    return uses;
}

std::optional<double> RecentlyUsedFiles::parseTimestamp(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)
    struct tm parts { };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The 19 fixed characters "YYYY-MM-DDTHH:MM:SS" must all be in place before any suffix is
    // read.
    if (!digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-'
        || !digits(text, 5, 2, month) || text[7] != '-' || !digits(text, 8, 2, day)
        || text[10] != 'T' || !digits(text, 11, 2, hour) || text[13] != ':'
        || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::size_t at = 19;
    double fraction = 0;
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        ++at;
        const std::size_t start = at;
        // Each digit weighs a tenth of the one before: ".125" adds 0.1 + 0.02 + 0.005.
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
            fraction += (text[at] - '0') * scale;
        if (at == start)
            return std::nullopt;
    }
    int offset = 0;
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int offsetHours = 0, offsetMinutes = 0;
        if (!digits(text, at + 1, 2, offsetHours) || text.size() < at + 6 || text[at + 3] != ':'
            || !digits(text, at + 4, 2, offsetMinutes))
            return std::nullopt;
        // For "+02:00" offset is 7200; subtracting it turns 09:30+02:00 into 07:30 UTC.
        offset = (offsetHours * 3600 + offsetMinutes * 60) * (text[at] == '-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the fields as UTC, so 1970-01-01T01:00:00+01:00 gives 3600 - 3600 = 0 seconds.
    return double(::timegm(&parts)) - offset + fraction;
}

} // namespace ambrel
