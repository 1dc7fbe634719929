#pragma once

// RecentDownloadsContent: the words of the tray's list of recent downloads and the caption of
// each of its rows.

#include "core/FileRecord.h"
#include "search/Calendar.h"

#include <QString>
#include <QVariantMap>

namespace ambrel::RecentDownloadsContent {

// header, openFolderHelp, empty, showInAmbrel, showInFileManager, openAmbrel, quickSearch,
// settings, quit.
QVariantMap words();

// Up to three parts joined by " · ": when the file arrived (its modification date when the
// file system records no arrival) relative to `now`, its size, and its download source when it
// has one.
QString caption(const FileRecord& record, double now, const Calendar& calendar);

} // namespace ambrel::RecentDownloadsContent
