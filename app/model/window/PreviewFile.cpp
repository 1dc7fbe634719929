#include "app/model/window/PreviewFile.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/FileDisplay.h"

namespace ambrel {

PreviewFile PreviewFile::of(const std::string& url, const FileRecord& file)
{
    const std::string_view category = file.category.rawValue();
    return {
        .url = QString::fromStdString(url),
        .path = QString::fromStdString(file.path),
        .name = QString::fromStdString(file.name),
        .kind = previewKind(file),
        .detail = localizedWithTexts("%@ \u00B7 %@", {kindText(file), sizeText(file)}),
        .contentType
        = file.contentType ? QVariant(QString::fromStdString(*file.contentType)) : QVariant(),
        .category = QString::fromUtf8(category.data(), static_cast<qsizetype>(category.size())),
        .isScreenshot = file.isScreenshot,
        .modifiedAt = file.modifiedAt,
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
    return {};
}

} // namespace ambrel
