/*
 * Converts a FileRecord into the values a thumbnail reads; an unknown content type becomes an
 * invalid QVariant.
 */
#include "app/model/library/FileSample.h"

namespace ambrel {

FileSample FileSample::of(const FileRecord& file)
{
    return {QString::fromStdString(file.url()),
        file.contentType ? QVariant(QString::fromStdString(*file.contentType)) : QVariant(),
        QString::fromUtf8(file.category.rawValue()), file.isScreenshot, file.modifiedAt};
}

} // namespace ambrel
