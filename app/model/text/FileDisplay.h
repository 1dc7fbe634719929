#pragma once

// FileDisplay: the words, symbol, icon names and folder path that every surface showing a file
// uses for one record — grid cards, list rows, home shelves, the tidy screens, the inspector,
// the quick-search panel and the tray list — so that a file reads the same everywhere. None of
// these touches the file itself; they depend only on the record, the locale, the time zone and
// the home folder. Every function may be called from any thread.
//
// QML reaches them through the views' FileDisplay singleton, which takes the list models' role
// values (size, category, modifiedAt, ...) as arguments.

#include "core/FileRecord.h"
#include "search/Calendar.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

// "—" for an application whose size is not measured yet (size 0), otherwise the byte count
// as every size is written ("1.2 MB", "Zero KB").
QString sizeText(const FileRecord& record);

// The effective date (added when not earlier than modified, else modified) as the locale's
// abbreviated date without a time ("Jan 5, 2024"), in the calendar's time zone; the short form
// uses the user's calendar.
QString dateText(const FileRecord& record);
QString dateText(const FileRecord& record, const Calendar& calendar);

// An instant as the locale's abbreviated date ("Jan 5, 2024"), followed by the short time when
// `withTime` ("Jan 5, 2024, 3:04 PM"), in the calendar's time zone; empty for an instant that is
// no real date (not finite, or millions of years away).
QString abbreviatedDateText(double instant, const Calendar& calendar, bool withTime = false);

// "Screenshot"; else the description of the record's MIME type ("PDF document"); else the
// extension in upper case ("XYZ"); else "Document".
QString kindText(const FileRecord& record);

// Where the file was downloaded from: a known source's name, a website's host or "Website";
// nothing for a file without a source.
std::optional<QString> sourceText(const FileRecord& record);

// The symbol shown beside a file's size: its download source's, else a phone or a camera for
// photos with a recording device, else the screenshot or screen-recording symbol; nothing for
// any other file.
std::optional<QString> sourceSymbol(const FileRecord& record);

// Icon-theme names for the file, best first: the MIME type's own icon ("application-pdf"), its
// generic icon ("x-office-document"), then the generic file icon. The views take the first
// the icon theme has.
QStringList iconNames(const FileRecord& record);

// The folder holding the record with the home folder written "~": "~/Downloads" for a file in
// ~/Downloads, "~" for one directly in the home folder. Only whole path components count, so
// with home /home/ann the folder /home/anna/Docs stays as it is. The short form uses the
// current user's home folder.
QString abbreviatedFolderPath(const FileRecord& record);
QString abbreviatedFolderPath(std::string_view path, std::string_view home);

// The folder part of a path, as removing the last component gives it: "/a/b/c" gives "/a/b",
// "/a" gives "/", a trailing "/" is ignored, and a path without any "/" gives "".
std::string_view parentFolder(std::string_view path);

} // namespace ambrel
