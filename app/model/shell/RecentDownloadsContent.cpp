#include "app/model/shell/RecentDownloadsContent.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/FileDisplay.h"

#include <QStringList>

namespace ambrel::RecentDownloadsContent {

QVariantMap words()
{
    return {
        {QStringLiteral("header"), localized("Recent Downloads")},
        {QStringLiteral("openFolderHelp"), localized("Open the Downloads folder")},
        {QStringLiteral("empty"), localized("Nothing in Downloads yet")},
        {QStringLiteral("showInAmbrel"), localized("Show in Ambrel")},
        {QStringLiteral("showInFileManager"), localized("Show in File Manager")},
        {QStringLiteral("openAmbrel"), localized("Open Ambrel")},
        {QStringLiteral("quickSearch"), localized("Quick Search…")},
        {QStringLiteral("settings"), localized("Settings…")},
        {QStringLiteral("quit"), localized("Quit Ambrel")},
    };
}

QString caption(const FileRecord& record, double now, const Calendar& calendar)
{
    QStringList parts {relativeDateText(record.addedAt.value_or(record.modifiedAt), now, calendar),
        sizeText(record)};
    if (const auto source = sourceText(record))
        parts << *source;
    return parts.join(QStringLiteral(" · "));
}

} // namespace ambrel::RecentDownloadsContent
