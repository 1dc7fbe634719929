/*
 * Builds the inspector's one-file value from a record, putting its thumbnail facts together with
 * its display texts and download details.
 */
#include "app/model/window/InspectorFile.h"

#include "app/model/text/FileDisplay.h"

namespace ambrel {

InspectorFile InspectorFile::of(const FileRecord& file)
{
    // One sourceText result sets both hasDownload and source; without an address, the link is an
    // empty AddressLink.
    const std::optional<QString> source = sourceText(file);
    return {
        ThumbnailFacts::of(file),
        QString::fromStdString(file.path),
        QString::fromStdString(file.name),
        inspectorTitleLine(file),
        file.category == FileCategory::videos ? QVariant(false) : QVariant(), // fillsThumbnail
        abbreviatedFolderPath(file),
        source.has_value(),
        source.value_or(QString()),
        addressLink(file.sourceURL).value_or(AddressLink {}),
    };
}

} // namespace ambrel
