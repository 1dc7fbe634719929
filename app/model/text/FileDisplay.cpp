/*
 * Turns a file record into the texts and names the views show: sizes, ICU-formatted dates, MIME
 * kinds and icon names, source names and symbols, and home-relative folder paths. Dates go through
 * a per-thread cache of ICU formatters keyed by locale, time zone and whether a time is shown.
 * Folder abbreviation is string work on the path alone.
 */
#include "app/model/text/FileDisplay.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/SourceLook.h"
#include "core/FileKind.h"
#include "core/KnownSource.h"
#include "search/ByteSize.h"

#include <QDir>
#include <QLocale>
#include <QMimeDatabase>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace ambrel {

namespace {

// The user's locale as ICU names it; the C locale formats as plain US English.
std::string icuLocaleName()
{
    // The locale is read on every call, so the next formatted date follows a change of the default
    // QLocale. The C locale maps to en_US_POSIX instead of its own name.
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return "en_US_POSIX";
    return locale.name().toStdString();
}

// A medium date (with a short time, or none) per locale, zone and style, made once per thread:
// making one costs about a millisecond, and a screen formats a date for every card.
const icu::DateFormat* dateFormatter(
    const std::string& locale, const std::string& zone, bool withTime)
{
    // Being thread_local, the map needs no mutex, and each thread's formatters live until that
    // thread ends. operator[] inserts an empty slot on first use, and a slot that ICU left null is
    // built again on the next call.
    thread_local std::map<std::tuple<std::string, std::string, bool>,
        std::unique_ptr<icu::DateFormat>>
        formatters;
    auto& formatter = formatters[{locale, zone, withTime}];
    if (!formatter) {
        const icu::Locale icuLocale(locale.c_str());
        formatter.reset(withTime
                ? icu::DateFormat::createDateTimeInstance(
                    icu::DateFormat::kMedium, icu::DateFormat::kShort, icuLocale)
                : icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale));
        if (formatter)
            formatter->adoptTimeZone(
                icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    }
    return formatter.get();
}

QString fromUnicode(const icu::UnicodeString& text)
{
    // Both sides hold UTF-16 code units, so the buffer is copied without conversion.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString pathText(std::string_view path)
{
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

} // namespace

QString sizeText(const FileRecord& record)
{
    if (record.size == 0 && record.category == FileCategory::apps)
        return QStringLiteral("\u2014");
    return QString::fromStdString(ByteSize::format(record.size));
}

QString dateText(const FileRecord& record)
{
    return dateText(record, Calendar::current());
}

QString dateText(const FileRecord& record, const Calendar& calendar)
{
    return abbreviatedDateText(record.effectiveDate(), calendar);
}

QString abbreviatedDateText(double instant, const Calendar& calendar, bool withTime)
{
    // ICU places instants within a few million years; anything further is no real date.
    if (!std::isfinite(instant) || std::fabs(instant) > 8.0e13)
        return {};
    const icu::DateFormat* formatter
        = dateFormatter(icuLocaleName(), calendar.timeZoneId(), withTime);
    if (!formatter)
        return {};
    icu::UnicodeString text;
    // ICU counts milliseconds and the instant is in seconds, so 1.7e9 s becomes 1.7e12 ms.
    formatter->format(instant * 1000.0, text);
    return fromUnicode(text);
}

QString kindText(const FileRecord& record)
{
    if (record.isScreenshot)
        return localized("Screenshot");
    if (record.contentType) {
        const QMimeType type
            = QMimeDatabase().mimeTypeForName(QString::fromStdString(*record.contentType));
        // A known type without a description falls through to the extension.
        if (type.isValid() && !type.comment().isEmpty())
            return type.comment();
    }
    if (!record.fileExtension.empty())
        return QString::fromStdString(record.fileExtension).toUpper();
    return localized("Document");
}

std::optional<QString> sourceText(const FileRecord& record)
{
    if (!record.source)
        return std::nullopt;
    // A known source other than the generic web one is named from its id. A web download shows its
    // recorded host.
    if (*record.source != KnownSource::webSourceID)
        return sourceDisplayName(*record.source);
    if (record.sourceHost)
        return QString::fromStdString(*record.sourceHost);
    return localized("Website");
}

std::optional<QString> sourceSymbol(const FileRecord& record)
{
    if (record.source) {
        // Web downloads get the globe here. Every other id goes through the SourceLook tables,
        // which fall back to the download arrow.
        if (*record.source == KnownSource::webSourceID)
            return QStringLiteral("globe");
        return ambrel::sourceSymbol(SourceFilter::known(*record.source));
    }
    // Without a source, the capture decides, in this order: a model containing "iPhone" in any
    // case, then any make, then the screenshot flag, then a video name with a screen-recording
    // prefix.
    if (record.deviceModel
        && QString::fromStdString(*record.deviceModel)
               .contains(QStringLiteral("iPhone"), Qt::CaseInsensitive))
        return QStringLiteral("iphone");
    if (record.deviceMake)
        return QStringLiteral("camera");
    if (record.isScreenshot)
        return QStringLiteral("camera.viewfinder");
    if (record.category == FileCategory::videos) {
        for (const auto& prefix : FileKind::screenRecordingPrefixes()) {
            if (record.name.starts_with(prefix))
                return QStringLiteral("record.circle");
        }
    }
    return std::nullopt;
}

QStringList iconNames(const FileRecord& record)
{
    QStringList names;
    if (record.contentType) {
        const QMimeType type
            = QMimeDatabase().mimeTypeForName(QString::fromStdString(*record.contentType));
        if (type.isValid()) {
            // The generic icon is added only when it differs from the specific one, so no name
            // repeats. The final fallback keeps the list from ever being empty.
            names << type.iconName();
            if (type.genericIconName() != type.iconName())
                names << type.genericIconName();
        }
    }
    names << QStringLiteral("application-x-generic");
    return names;
}

QString abbreviatedFolderPath(const FileRecord& record)
{
    return abbreviatedFolderPath(record.path, QDir::homePath().toStdString());
}

QString abbreviatedFolderPath(std::string_view path, std::string_view home)
{
    const std::string_view folder = parentFolder(path);
    if (home.ends_with('/'))
        home.remove_suffix(1);
    if (folder == home)
        return QStringLiteral("~");
    // The character after the home prefix must be "/", so "/home/ann/Docs" gives "~/Docs". The
    // slash is kept after the tilde.
    if (folder.starts_with(home) && folder.size() > home.size() && folder[home.size()] == '/')
        return QStringLiteral("~") + pathText(folder.substr(home.size()));
    return pathText(folder);
}

std::string_view parentFolder(std::string_view path)
{
    // Trailing slashes are dropped, but a lone "/" is kept: "/a/b/" gives "/a", and "/" gives "/".
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    if (slash == 0)
        return path.substr(0, 1);
    return path.substr(0, slash);
}

} // namespace ambrel
