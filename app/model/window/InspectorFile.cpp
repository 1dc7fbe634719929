#include "app/model/window/InspectorFile.h"

#include "app/model/text/FileDisplay.h"

namespace ambrel {

InspectorFile InspectorFile::of(const FileRecord& file)
{
    const std::optional<QString> source = sourceText(file);
    const std::string_view category = file.category.rawValue();
    return {
        .path = QString::fromStdString(file.path),
        .url = QString::fromStdString(file.url()),
        .name = QString::fromStdString(file.name),
        .titleLine = inspectorTitleLine(file),
        .contentType
        = file.contentType ? QVariant(QString::fromStdString(*file.contentType)) : QVariant(),
        .category = QString::fromUtf8(category.data(), static_cast<qsizetype>(category.size())),
        .isScreenshot = file.isScreenshot,
        .modifiedAt = file.modifiedAt,
        .fillsThumbnail = file.category == FileCategory::videos ? QVariant(false) : QVariant(),
        .folder = abbreviatedFolderPath(file),
        .hasDownload = source.has_value(),
        .source = source.value_or(QString()),
        .address = addressLink(file.sourceURL).value_or(AddressLink {}),
    };
}

} // namespace ambrel
