/*
 * Builds what the inspector shows for a selection: its state, the placeholder for several files or
 * none, and for one file the title line, the Information and Details rows, and the device,
 * duration and date texts. It also builds the web address link and the text section. Details
 * prefer the record's own fields and fall back to metadata read from the file. Dates go through
 * ICU, with one formatter kept per thread for each locale and time zone pair.
 */
#include "app/model/window/InspectorContent.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/FileDisplay.h"
#include "core/ImageTagLexicon.h"
#include "search/ByteSize.h"

#include <QLocale>
#include <QUrl>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <memory>

namespace ambrel {

namespace {

std::string icuLocaleName()
{
    // A default-constructed QLocale is the current default locale. The C locale is given to ICU as
    // "en_US_POSIX", and any other locale by its Qt name.
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return "en_US_POSIX";
    return locale.name().toStdString();
}

// A medium date with a short time per locale and zone, made once per thread.
const icu::DateFormat* dateTimeFormatter(const std::string& locale, const std::string& zone)
{
    // Each thread keeps its own map, so no formatter is used from two threads. The map gains one
    // entry per distinct locale and zone pair and is never emptied.
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<icu::DateFormat>>
        formatters;
    // operator[] inserts an empty pointer the first time a pair is seen. If creation fails, the
    // entry stays empty and creation is tried again on the next call.
    auto& formatter = formatters[{locale, zone}];
    if (!formatter) {
        formatter.reset(icu::DateFormat::createDateTimeInstance(
            icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale(locale.c_str())));
        // adoptTimeZone takes ownership of the zone, so it is not deleted here.
        if (formatter)
            formatter->adoptTimeZone(
                icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    }
    return formatter.get();
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

template<typename T>
std::optional<T> either(const std::optional<T>& first, const std::optional<T>& second)
{
    // The first wins whenever it holds a value, even a zero one.
    return first ? first : second;
}

} // namespace

InspectorState inspectorState(bool hasSelectedFile, std::size_t selectedPathCount)
{
    if (hasSelectedFile)
        return InspectorState::file;
    // A found file wins over the count. Zero paths, or one path whose record was not found, gives
    // nothing.
    return selectedPathCount >= 2 ? InspectorState::several : InspectorState::nothing;
}

InspectorPlaceholder severalFilesPlaceholder(const std::vector<FileRecord>& found)
{
    std::int64_t bytes = 0;
    // Only records that were found add to the size; the count is of those records too.
    for (const FileRecord& file : found)
        bytes += file.size;
    return {fileCountText(static_cast<std::int64_t>(found.size())),
        QStringLiteral("square.stack.3d.up"), QString::fromStdString(ByteSize::format(bytes))};
}

InspectorPlaceholder noSelectionPlaceholder()
{
    return {localized("No Selection"), QStringLiteral("info.circle"),
        localized("Select a file to see its details.")};
}

QString inspectorTitleLine(const FileRecord& file)
{
    return localizedWithTexts("%@ \u00B7 %@", {kindText(file), sizeText(file)});
}

std::vector<InspectorRow> informationRows(const FileRecord& file, const Calendar& calendar)
{
    std::vector<InspectorRow> rows;
    rows.push_back({localized("Kind"), kindText(file)});
    // A positive size also gets its exact byte count in parentheses. Zero or a negative size shows
    // the size text alone.
    rows.push_back({localized("Size"),
        file.size > 0
            ? localizedWithTexts("%@ (%@ bytes)", {sizeText(file), countNumberText(file.size)})
            : sizeText(file)});
    // Created and Added appear only when known; Modified always appears.
    if (file.createdAt)
        rows.push_back({localized("Created"), inspectorDateText(*file.createdAt, calendar)});
    rows.push_back({localized("Modified"), inspectorDateText(file.modifiedAt, calendar)});
    if (file.addedAt)
        rows.push_back({localized("Added"), inspectorDateText(*file.addedAt, calendar)});
    return rows;
}

std::vector<InspectorRow> detailRows(
    const FileRecord& file, const std::optional<MediaMetadata>& media)
{
    // Metadata not yet read behaves as empty metadata, so only the record's fields count.
    const MediaMetadata read = media.value_or(MediaMetadata {});
    const auto width = either(file.pixelWidth, read.pixelWidth);
    const auto height = either(file.pixelHeight, read.pixelHeight);
    const auto duration = either(file.duration, read.duration);
    const auto device = deviceName(
        either(file.deviceMake, read.deviceMake), either(file.deviceModel, read.deviceModel));

    std::vector<InspectorRow> rows;
    // Both sides are needed; a width without a height gives no Dimensions row.
    if (width && height)
        rows.push_back(
            {localized("Dimensions"), QStringLiteral("%1 \u00D7 %2").arg(*width).arg(*height)});
    if (duration) {
        // A duration that is not a finite number gives no text, and the row is left out.
        if (auto shown = inspectorDurationText(*duration))
            rows.push_back({localized("Duration"), *shown});
    }
    if (device)
        rows.push_back({localized("Device"), *device});
    // The page count comes only from the metadata, never from the record.
    if (read.pageCount)
        rows.push_back({localized("Pages"), countNumberText(*read.pageCount)});
    if (!file.tags.empty()) {
        QStringList names;
        // Each stored tag is shown by its lexicon display name, in the stored order.
        for (const std::string& tag : file.tags)
            names << text(ImageTagLexicon::displayName(tag));
        rows.push_back({localized("Tags"), names.join(QStringLiteral(", "))});
    }
    return rows;
}

std::optional<QString> deviceName(
    const std::optional<std::string>& make, const std::optional<std::string>& model)
{
    // With neither known, the result is none.
    if (!make)
        return model ? std::optional<QString>(text(*model)) : std::nullopt;
    if (!model)
        return text(*make);
    const QString makeText = text(*make);
    const QString modelText = text(*model);
    // The test is whether the make's text appears in the model's text, ignoring case. For example,
    // make "Canon" and model "Canon EOS R5" gives the model alone, and "Apple" with "iPhone 15"
    // gives "iPhone 15". An empty make is found in every model.
    if (modelText.contains(makeText, Qt::CaseInsensitive) || *make == "Apple")
        return modelText;
    return makeText + QLatin1Char(' ') + modelText;
}

std::optional<QString> inspectorDurationText(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    // Whole seconds; a longer span than any file plays is capped rather than overflowing.
    const auto total = static_cast<long long>(std::min(std::max(seconds, 0.0), 1e15) + 0.5);
    // Negative input counts as zero, and the +0.5 rounds to the nearest second, e.g. 3725.4 gives
    // 1 hour, 2 minutes, 5 seconds.
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    const long long rest = total % 60;
    // The long form is chosen from the unrounded seconds. So 3599.6 rounds to a total of 3600 but
    // still shows "60:00".
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    // Minutes are not padded and not capped at 59 here: 65 gives "1:05" and 125 gives "2:05".
    return QStringLiteral("%1:%2").arg(total / 60).arg(rest, 2, 10, QLatin1Char('0'));
}

QString inspectorDateText(double date, const Calendar& calendar)
{
    // ICU places instants within a few million years; anything further is no real date.
    if (!std::isfinite(date) || std::fabs(date) > 8.0e13)
        return {};
    const icu::DateFormat* formatter = dateTimeFormatter(icuLocaleName(), calendar.timeZoneId());
    // If ICU could not make a formatter, the date shows as empty text.
    if (!formatter)
        return {};
    icu::UnicodeString formatted;
    // ICU counts milliseconds, so the seconds are multiplied by 1000.
    formatter->format(date * 1000.0, formatted);
    // UnicodeString holds UTF-16 like QString, so its buffer is copied over directly.
    return QString(reinterpret_cast<const QChar*>(formatted.getBuffer()), formatted.length());
}

std::optional<AddressLink> addressLink(const std::optional<std::string>& sourceURL)
{
    if (!sourceURL)
        return std::nullopt;
    const QString whole = text(*sourceURL);
    // StrictMode makes malformed text give an invalid URL, which the check below turns into no
    // link.
    const QUrl url(whole, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only web addresses open with a click: a link must never run a local file or a handler.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    const QString host = url.host();
    // The link shows the host, or the whole text when there is no host. It opens the fully encoded
    // form, and the original text is kept as the tool tip.
    return AddressLink {host.isEmpty() ? whole : host, url.toString(QUrl::FullyEncoded), whole};
}

std::optional<QString> inspectorText(const std::optional<std::string>& stored)
{
    // Empty stored text is treated like no text, so the section is left out.
    if (!stored || stored->empty())
        return std::nullopt;
    return text(*stored);
}

} // namespace ambrel
