/*
 * Builds a TidyFile from a FileRecord, converting its strings and filling the folder and size
 * texts.
 */
#include "app/model/tidy/TidyFile.h"

#include "app/model/text/FileDisplay.h"

namespace ambrel {

TidyFile TidyFile::of(const FileRecord& file)
{
    // An unset optional becomes an invalid QVariant, which QML reads as undefined.
    const auto optional = [](const auto& value) -> QVariant {
        if (!value)
            return {};
        return QVariant::fromValue(*value);
    };
    return {
        ThumbnailFacts::of(file),
        QString::fromStdString(file.path),
        QString::fromStdString(file.name),
        file.size,
        optional(file.pixelWidth),
        optional(file.pixelHeight),
        abbreviatedFolderPath(file),
        ambrel::sizeText(file),
    };
}

} // namespace ambrel
