#include "app/model/tidy/TidyFile.h"

#include "app/model/text/FileDisplay.h"

namespace ambrel {

TidyFile TidyFile::of(const FileRecord& file)
{
    const auto optional = [](const auto& value) -> QVariant {
        if (!value)
            return {};
        return QVariant::fromValue(*value);
    };
    return {
        QString::fromStdString(file.path),
        QString::fromStdString(file.url()),
        QString::fromStdString(file.name),
        file.contentType ? QVariant(QString::fromStdString(*file.contentType)) : QVariant(),
        QString::fromStdString(std::string(file.category.rawValue())),
        file.isScreenshot,
        file.modifiedAt,
        file.size,
        optional(file.pixelWidth),
        optional(file.pixelHeight),
        abbreviatedFolderPath(file),
        ambrel::sizeText(file),
    };
}

} // namespace ambrel
