#pragma once

// DisplayText: every word the screens show about the library — titles of categories, kinds,
// collections, clean-up cards and their reasons, list filters and sort orders, source names,
// date-window titles, durations and the counts of files, sources, groups and copies — so that
// toasts, navigation titles and every screen say the same thing in the same words.
//
// Texts are looked up in the application's string table for the current locale with the
// English text as key ("%lld files"); with no entry the English text is shown. Inserted whole
// numbers carry the locale's digit grouping; inserted texts (host names, saved-search names,
// file names, byte counts) are inserted unchanged and never read as placeholders themselves.
// Every function may be called from any thread.

#include "core/FileCategory.h"
#include "core/FileKind.h"
#include "core/FileSort.h"
#include "index/sql/DatabaseError.h"
#include "index/tidy/CleanupCard.h"
#include "index/tidy/CleanupItem.h"
#include "search/Calendar.h"
#include "search/DateFilter.h"
#include "search/DeviceFilter.h"
#include "search/ListFilter.h"
#include "search/ShelfCollection.h"
#include "search/SourceFilter.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string_view>

namespace ambrel {

// The string-table lookup. `key` is the English text, UTF-8; "%@" in it stands for an inserted
// text and "%lld" for an inserted whole number.
QString localized(const char* key);
QString localizedWithText(const char* key, const QString& text);
// With several texts, filling the "%@"s in order.
QString localizedWithTexts(const char* key, const QStringList& texts);
QString localizedWithCount(const char* key, std::int64_t count);
// As above, with the number already written out.
QString localizedWithNumber(const char* key, const QString& number);

// A whole number with the locale's digit grouping ("12,345").
QString countNumberText(std::int64_t count);

// Titles of the seven categories ("Images") and the browser's sub-heading ("All Images";
// "All Files" for other).
QString localizedTitle(FileCategory category);
QString allTitle(FileCategory category);

// The total running time of a list: "1 hr to watch" for videos, "20 min to listen" for music,
// from a minute upwards; nothing for shorter or unknown totals and for other categories.
std::optional<QString> durationHint(FileCategory category, double seconds);

// A number of seconds in the largest of hours and minutes that it reaches, rounded to a whole
// number of that unit: "45 min", "1 hr", "3 hr". Defined for every value: NaN reads as 0 and
// an infinite one as "∞ hr".
QString durationText(double seconds);

// The minimum-duration chip: "≥ 1 min" for 90 seconds, whole minutes truncated toward zero.
// Defined for every value: NaN reads as 0, an infinite one as "≥ ∞ min", and a value beyond a
// machine integer is written out in full.
QString minimumDurationText(double seconds);

// What a search asks for, in the plural: "Images", "PDF files", "Screen recordings".
QString localizedPluralTitle(const FileKind& kind);

QString localizedTitle(ShelfCollection collection);

// A clean-up card's title ("Old Installers") and its one explaining sentence.
QString localizedTitle(CleanupCard::Kind kind);
QString localizedDetail(CleanupCard::Kind kind);

// Why a clean-up item is proposed: "Safari is installed", "Downloaded 3 weeks ago",
// "Recorded in March 2024". Relative dates are measured from `now` in `calendar`'s zone; the
// short form reads the system clock and the user's calendar.
QString reasonLabel(const CleanupItem::Reason& reason);
QString reasonLabel(const CleanupItem::Reason& reason, double now, const Calendar& calendar);

QString localizedTitle(ListFilter::DateRange range);
QString localizedTitle(ListFilter::SizeRange range);
QString localizedTitle(FileSort sort);

// A download source by its id: "Any website" for "web", "Browser extensions" for
// "extensions", a known source's own name, else the id itself.
QString sourceDisplayName(std::string_view id);

// "From Gmail", "From example.com", "Downloaded".
QString chipTitle(const SourceFilter& source);

// "Shot on iPhone", "From a camera".
QString localizedTitle(const DeviceFilter& device);

// The title of a date window by what it was made from: "Past week", "Last 3 months",
// "March 2024", "2023", "3 days ago"; a custom window shows its own label.
QString localizedTitle(const DateFilter& filter);

// A month of a year as the locale writes it stand-alone, capitalized: "March 2024". A month
// outside 1...12 shows the present month instead.
QString monthYearTitle(int month, int year);

// How far `date` lies from `now`, in the largest calendar unit that is not zero — years,
// months, weeks, days, hours, minutes, seconds: "3 weeks ago", "in 2 days", "in 0 seconds".
QString relativeDateText(double date, double now, const Calendar& calendar);

// The counts. Exactly 1 gives the singular; every other count, 0 and negatives included,
// the plural with the grouped number ("0 files", "1,204 files"). Defined over the whole range.
QString fileCountText(std::int64_t count);
QString sourceCountText(std::int64_t count);
QString groupCountText(std::int64_t count);
QString lookAlikeGroupCountText(std::int64_t count);
QString extraCopiesText(std::int64_t count);
// Always the plural form: it counts the copies of a group, which are never fewer than two.
QString copiesText(std::int64_t count);

// What went wrong with the index, in words a person reads: "The index is busy; try again in a
// moment." Never the database's own message.
QString failureCauseText(FailureCause cause);
// The sentence a move to the Trash adds for the files it left in place because they (or the
// copy kept in their place) changed since they were listed: "2 files changed since the search
// and were skipped."
QString skippedAsChangedText(std::int64_t count);

} // namespace ambrel
