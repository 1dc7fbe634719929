/*
 * Builds the QML-facing thumbnail facts from an index record, converting each field to a Qt type
 * in one place; the one-argument form shows the record under its own url.
 */
#include "app/model/text/ThumbnailFacts.h"

namespace ambrel {

ThumbnailFacts ThumbnailFacts::of(const FileRecord& file)
{
    return of(file.url(), file);
}

ThumbnailFacts ThumbnailFacts::of(const std::string& url, const FileRecord& file)
{
    // rawValue is a string_view and may not end in a terminator, so its size is passed to fromUtf8
    // explicitly.
    const std::string_view category = file.category.rawValue();
    return {
        .url = QString::fromStdString(url),
        .contentType
        = file.contentType ? QVariant(QString::fromStdString(*file.contentType)) : QVariant(),
        .category = QString::fromUtf8(category.data(), static_cast<qsizetype>(category.size())),
        .isScreenshot = file.isScreenshot,
        .modifiedAt = file.modifiedAt,
    };
}

} // namespace ambrel
