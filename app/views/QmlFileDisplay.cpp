/*
 * Formats a file's fields for QML. Each method builds a temporary FileRecord holding only the
 * values passed in, calls the model's formatter on it, and returns the result as Qt text. Nullable
 * fields arrive as QVariants. text() turns undefined or null into nullopt, so the formatters see a
 * field as absent rather than as an empty string.
 */
#include "app/views/QmlFileDisplay.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/FileDisplay.h"
#include "app/model/text/OneLineName.h"
#include "app/model/text/ThumbnailKey.h"
#include "search/ByteSize.h"

#include <QFile>

namespace ambrel {

namespace {

std::optional<std::string> text(const QVariant& value)
{
    // An undefined or null value is absent, which is not the same as an empty string.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString().toStdString();
}

FileCategory categoryOf(const QString& raw)
{
    // An unknown or empty raw category falls back to other instead of failing.
    return FileCategory::fromRawValue(raw.toStdString()).value_or(FileCategory::other);
}

} // namespace

QString QmlFileDisplay::sizeText(qint64 size, const QString& category) const
{
    FileRecord file;
    file.size = size;
    file.category = categoryOf(category);
    return ambrel::sizeText(file);
}

QString QmlFileDisplay::dateText(double modifiedAt, const QVariant& addedAt) const
{
    FileRecord file;
    file.modifiedAt = modifiedAt;
    // addedAt stays unset when QML passes null or undefined.
    if (addedAt.isValid() && !addedAt.isNull())
        file.addedAt = addedAt.toDouble();
    return ambrel::dateText(file);
}

QString QmlFileDisplay::kindText(
    bool isScreenshot, const QVariant& contentType, const QString& fileExtension) const
{
    FileRecord file;
    file.isScreenshot = isScreenshot;
    file.contentType = text(contentType);
    file.fileExtension = fileExtension.toStdString();
    return ambrel::kindText(file);
}

QString QmlFileDisplay::sourceText(const QVariant& source, const QVariant& sourceHost) const
{
    FileRecord file;
    file.source = text(source);
    file.sourceHost = text(sourceHost);
    // No source text gives an empty string.
    return ambrel::sourceText(file).value_or(QString());
}

QString QmlFileDisplay::sourceSymbol(const QVariant& source, const QVariant& deviceMake,
    const QVariant& deviceModel, bool isScreenshot, const QString& category,
    const QString& name) const
{
    FileRecord file;
    file.source = text(source);
    file.deviceMake = text(deviceMake);
    file.deviceModel = text(deviceModel);
    file.isScreenshot = isScreenshot;
    file.category = categoryOf(category);
    file.name = name.toStdString();
    return ambrel::sourceSymbol(file).value_or(QString());
}

QString QmlFileDisplay::oneLine(const QString& name) const
{
    return oneLineName(name);
}

QString QmlFileDisplay::folderPath(const QString& path) const
{
    FileRecord file;
    // encodeName stores the path as the local 8-bit file-name bytes rather than as UTF-8.
    file.path = QFile::encodeName(path).toStdString();
    return abbreviatedFolderPath(file);
}

QStringList QmlFileDisplay::iconNames(const QVariant& contentType) const
{
    FileRecord file;
    file.contentType = text(contentType);
    return ambrel::iconNames(file);
}

bool QmlFileDisplay::fillsByDefault(const QString& category, bool isScreenshot) const
{
    // The category text is read the same way as in sizeText, with unknown values counting as
    // other.
    return ThumbnailKey::fillsByDefault(categoryOf(category), isScreenshot);
}

QString QmlFileDisplay::countText(qint64 count) const
{
    return countNumberText(count);
}

QString QmlFileDisplay::byteText(qint64 bytes) const
{
    // ByteSize::format returns a std::string, which is converted for QML.
    return QString::fromStdString(ByteSize::format(bytes));
}

} // namespace ambrel
