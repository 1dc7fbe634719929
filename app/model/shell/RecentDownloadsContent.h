#pragma once

// RecentDownloadsContent: the words of the tray's list of recent downloads and the caption of
// each of its rows.

#include "core/FileRecord.h"
#include "search/Calendar.h"

#include <QObject>
#include <QString>

namespace ambrel {

// The list's fixed texts, as QML reads them (`menu.words.header`, ...) and the tray's own menu
// takes them.
struct RecentDownloadsWords {
    Q_GADGET
    Q_PROPERTY(QString header MEMBER header CONSTANT)
    Q_PROPERTY(QString openFolderHelp MEMBER openFolderHelp CONSTANT)
    Q_PROPERTY(QString empty MEMBER empty CONSTANT)
    Q_PROPERTY(QString showInAmbrel MEMBER showInAmbrel CONSTANT)
    Q_PROPERTY(QString showInFileManager MEMBER showInFileManager CONSTANT)
    Q_PROPERTY(QString openAmbrel MEMBER openAmbrel CONSTANT)
    Q_PROPERTY(QString quickSearch MEMBER quickSearch CONSTANT)
    Q_PROPERTY(QString settings MEMBER settings CONSTANT)
    Q_PROPERTY(QString quit MEMBER quit CONSTANT)

public:
    QString header;
    QString openFolderHelp;
    QString empty;
    QString showInAmbrel;
    QString showInFileManager;
    QString openAmbrel;
    QString quickSearch;
    QString settings;
    QString quit;
};

} // namespace ambrel

namespace ambrel::RecentDownloadsContent {

RecentDownloadsWords words();

// Up to three parts joined by " · ": when the file arrived (its modification date when the
// file system records no arrival) relative to `now`, its size, and its download source when it
// has one.
QString caption(const FileRecord& record, double now, const Calendar& calendar);

} // namespace ambrel::RecentDownloadsContent
