/*
 * Builds the preview window's value for one file from its index record, and turns its kind into
 * the word QML compares against.
 */
#include "app/model/window/PreviewFile.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/FileDisplay.h"

namespace ambrel {

PreviewFile PreviewFile::of(const std::string& url, const FileRecord& file)
{
    // The picture facts come from the same ThumbnailFacts maker the thumbnails use; detail fills
    // the localized "%@ · %@" pattern with the kind text, then the size text.
    return {
        ThumbnailFacts::of(url, file),
        QString::fromStdString(file.path),
        QString::fromStdString(file.name),
        previewKind(file),
        localizedWithTexts("%@ \u00B7 %@", {kindText(file), sizeText(file)}),
    };
}

QString PreviewFile::kindName() const
{
    switch (kind) {
    case PreviewKind::picture:
        return QStringLiteral("picture");
    case PreviewKind::text:
        return QStringLiteral("text");
    case PreviewKind::icon:
        return QStringLiteral("icon");
    }
    // Reached only for a value outside the three enumerators, which gives an empty name.
    return {};
}

} // namespace ambrel
