/*
 * Supplies the tray's recent-downloads list: words() translates its fixed texts on each call, and
 * caption builds the one-line description under each row.
 */
#include "app/model/shell/RecentDownloadsContent.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/FileDisplay.h"

#include <QStringList>

namespace ambrel::RecentDownloadsContent {

RecentDownloadsWords words()
{
    RecentDownloadsWords words;
    words.header = localized("Recent Downloads");
    words.openFolderHelp = localized("Open the Downloads folder");
    words.empty = localized("Nothing in Downloads yet");
    words.showInAmbrel = localized("Show in Ambrel");
    words.showInFileManager = localized("Show in File Manager");
    words.openAmbrel = localized("Open Ambrel");
    words.quickSearch = localized("Quick Search…");
    words.settings = localized("Settings…");
    words.quit = localized("Quit Ambrel");
    return words;
}

QString caption(const FileRecord& record, double now, const Calendar& calendar)
{
    // The date falls back to modifiedAt when addedAt is absent. Date and size are always present,
    // so a caption has two parts, or three when sourceText returns a source.
    QStringList parts {relativeDateText(record.addedAt.value_or(record.modifiedAt), now, calendar),
        sizeText(record)};
    if (const auto source = sourceText(record))
        parts << *source;
    return parts.join(QStringLiteral(" · "));
}

} // namespace ambrel::RecentDownloadsContent
