// The string-table lookup, the counts and the titles of the display vocabulary. Dates and
// durations are in DisplayTextDates.cpp.

#include "app/model/text/DisplayText.h"

#include "core/KnownSource.h"

#include <QCoreApplication>
#include <QLocale>

#include <array>

namespace ambrel {

namespace {

// The one translation context of the application's texts.
constexpr const char* textContext = "Ambrel";

// The looked-up pattern with its `placeholder`s replaced by `values` in order. One pass over
// the pattern only, so a value that itself holds "%@" or "%lld" is shown as it is.
QString filled(const QString& pattern, QLatin1String placeholder, const QStringList& values)
{
    // Each value replaces the next placeholder after the last one filled, and the search resumes
    // after the placeholder, never inside the inserted value. For "From %@" with {"a%@b"}, at is
    // 5, result becomes "From a%@b" and from becomes 7. Values left over when no placeholder
    // remains are dropped.
    QString result;
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = pattern.indexOf(placeholder, from);
        if (at < 0)
            break;
        result += pattern.mid(from, at - from) + value;
        from = at + placeholder.size();
    }
    // Placeholders with no value remain as literal text: "%@ and %@" with {"x"} gives "x and %@".
    return result + pattern.mid(from);
}

QString pluralText(std::int64_t count, const char* singular, const char* plural)
{
    // Exactly 1 selects the fixed singular text; every other count, 0 and negatives included, uses
    // the plural with the grouped number, so 1204 gives "1,204 files" in English.
    return count == 1 ? localized(singular) : localizedWithCount(plural, count);
}

struct CategoryTexts {
    const char* title;
    const char* allTitle;
};

// In FileCategory's declaration order.
constexpr std::array<CategoryTexts, 7> categoryTexts {{
    {"Images", "All Images"},
    {"Videos", "All Videos"},
    {"Music", "All Music"},
    {"Documents", "All Documents"},
    {"Archives", "All Archives"},
    {"Apps", "All Apps"},
    {"Other", "All Files"},
}};

// In ShelfCollection's declaration order.
constexpr std::array<const char*, 19> collectionTitles {
    "Screenshots",
    "From iPhone",
    "Downloaded",
    "Over 10 MB",
    "Screen Recordings",
    "From iPhone",
    "Downloaded",
    "Long Videos",
    "Downloaded",
    "Long Recordings",
    "Over a Year Old",
    "PDFs",
    "Presentations",
    "Spreadsheets",
    "Downloaded",
    "Installers",
    "Downloaded",
    "Over 100 MB",
    "Over a Year Old",
};

struct CardTexts {
    const char* title;
    const char* detail;
};

// In CleanupCard::Kind's declaration order.
constexpr std::array<CardTexts, 5> cardTexts {{
    {"Old Installers",
        "Disk images and packages for apps you already installed, or that have been sitting "
        "around for weeks."},
    {"Old Screenshots", "Screenshots more than a month old."},
    {"Big Old Videos", "Videos over 200 MB from more than six months ago."},
    {"Forgotten Downloads", "Downloads you have not opened in three months."},
    {"Unused Apps", "Apps you installed and have not opened in six months."},
}};

constexpr std::array<const char*, 5> dateRangeTitles {
    "Today", "Past week", "Past month", "Past year", "Older than a year"};

constexpr std::array<const char*, 5> sizeRangeTitles {
    "Under 1 MB", "1\u201310 MB", "10\u2013100 MB", "100 MB \u2013 1 GB", "Over 1 GB"};

constexpr std::array<const char*, 7> sortTitles {"Best match", "Newest first", "Oldest first",
    "Name", "Largest first", "Smallest first", "Kind"};

// The row of an enumeration's case in a table kept in declaration order.
template<typename Array, typename Index> const auto& entry(const Array& table, Index index)
{
    // std::array's operator[] does no bounds check, so an index outside the table is undefined
    // behavior.
    return table[static_cast<std::size_t>(index)];
}

} // namespace

QString localized(const char* key)
{
    // With no entry for the current locale, translate gives back the key, so the English text is
    // shown.
    return QCoreApplication::translate(textContext, key);
}

QString localizedWithText(const char* key, const QString& text)
{
    return localizedWithTexts(key, {text});
}

QString localizedWithTexts(const char* key, const QStringList& texts)
{
    // The key is translated before it is filled, so the string table is matched on the pattern
    // with its "%@" still in place and not on the filled text.
    return filled(localized(key), QLatin1String("%@"), texts);
}

QString localizedWithCount(const char* key, std::int64_t count)
{
    return localizedWithNumber(key, countNumberText(count));
}

QString localizedWithNumber(const char* key, const QString& number)
{
    return filled(localized(key), QLatin1String("%lld"), {number});
}

QString countNumberText(std::int64_t count)
{
    // Uses the default locale current at the time of the call, so the digit grouping follows any
    // later locale change.
    return QLocale().toString(static_cast<qlonglong>(count));
}

QString localizedTitle(FileCategory category)
{
    return localized(entry(categoryTexts, category.value()).title);
}

QString allTitle(FileCategory category)
{
    return localized(entry(categoryTexts, category.value()).allTitle);
}

QString localizedPluralTitle(const FileKind& kind)
{
    switch (kind.which()) {
    case FileKind::Case::category:
        // A category case that carries no value shows the title of other.
        return localizedTitle(kind.categoryValue().value_or(FileCategory::other));
    case FileKind::Case::fileExtension:
        // The extension is upper-cased, so "pdf" gives "PDF files".
        return localizedWithText(
            "%@ files", QString::fromStdString(kind.extensionValue().value_or("")).toUpper());
    case FileKind::Case::screenshot:
        return localized("Screenshots");
    case FileKind::Case::screenRecording:
        return localized("Screen recordings");
    case FileKind::Case::installer:
        return localized("Installers");
    case FileKind::Case::word:
        return localized("Word documents");
    case FileKind::Case::spreadsheet:
        return localized("Spreadsheets");
    case FileKind::Case::presentation:
        return localized("Presentations");
    }
    // Reached only by a value outside the listed cases.
    return {};
}

QString localizedTitle(ShelfCollection collection)
{
    return localized(entry(collectionTitles, ShelfCollection::Value(collection)));
}

QString localizedTitle(CleanupCard::Kind kind)
{
    return localized(entry(cardTexts, kind).title);
}

QString localizedDetail(CleanupCard::Kind kind)
{
    return localized(entry(cardTexts, kind).detail);
}

QString localizedTitle(ListFilter::DateRange range)
{
    return localized(entry(dateRangeTitles, range));
}

QString localizedTitle(ListFilter::SizeRange range)
{
    return localized(entry(sizeRangeTitles, range));
}

QString localizedTitle(FileSort sort)
{
    return localized(entry(sortTitles, sort.value()));
}

QString sourceDisplayName(std::string_view id)
{
    // "web" and "extensions" are checked before the known sources, so those ids never reach
    // KnownSource::displayName.
    if (id == KnownSource::webSourceID)
        return localized("Any website");
    if (id == "extensions")
        return localized("Browser extensions");
    return QString::fromStdString(KnownSource::displayName(id));
}

QString chipTitle(const SourceFilter& source)
{
    switch (source.kind) {
    case SourceFilter::Case::known:
        // A known source is named through sourceDisplayName, while a website's value is inserted
        // as it is.
        return localizedWithText("From %@", sourceDisplayName(source.value));
    case SourceFilter::Case::website:
        return localizedWithText("From %@", QString::fromStdString(source.value));
    case SourceFilter::Case::anyDownload:
        // anyDownload leaves the switch and, like any value outside the cases, reads "Downloaded".
        break;
    }
    return localized("Downloaded");
}

QString localizedTitle(const DeviceFilter& device)
{
    // Only a named device inserts its value; every other kind reads "From a camera".
    if (device.kind == DeviceFilter::Case::named)
        return localizedWithText("Shot on %@", QString::fromStdString(device.value));
    return localized("From a camera");
}

QString fileCountText(std::int64_t count)
{
    return pluralText(count, "1 file", "%lld files");
}

QString failureCauseText(FailureCause cause)
{
    switch (cause) {
    case FailureCause::busy:
        return localized("The index is busy; try again in a moment.");
    case FailureCause::full:
        return localized("The disk is full.");
    case FailureCause::readOnly:
        return localized("The index cannot be written to.");
    case FailureCause::damaged:
        return localized("The index is damaged.");
    // other and any unlisted cause fall through to the general sentence below.
    case FailureCause::other:
        break;
    }
    return localized("The index could not be read or written.");
}

QString skippedAsChangedText(std::int64_t count)
{
    // Other counts insert the filled fileCountText as a text: 2 gives "2 files changed since the
    // search and were skipped."
    return count == 1
        ? localized("1 file changed since the search and was skipped.")
        : localizedWithText("%@ changed since the search and were skipped.", fileCountText(count));
}

QString sourceCountText(std::int64_t count)
{
    return pluralText(count, "1 source", "%lld sources");
}

QString groupCountText(std::int64_t count)
{
    return pluralText(count, "1 group", "%lld groups");
}

QString lookAlikeGroupCountText(std::int64_t count)
{
    return pluralText(count, "1 look-alike group", "%lld look-alike groups");
}

QString extraCopiesText(std::int64_t count)
{
    return pluralText(count, "1 extra copy", "%lld extra copies");
}

QString copiesText(std::int64_t count)
{
    // Uses the plural even for 1, since a group's copies are never fewer than two.
    return localizedWithCount("%lld copies", count);
}

} // namespace ambrel
