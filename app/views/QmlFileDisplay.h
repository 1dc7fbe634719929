#pragma once

// The FileDisplay QML singleton: a file's texts, symbol and icon names from the roles a list
// delegate has (FileListModel: size, category, modifiedAt, addedAt, contentType, ...), by the
// display helpers of the model (FileDisplay.h). Absent roles arrive as undefined and count as
// absent. Bindings re-evaluate when the roles they pass change.
//
//   Text { text: FileDisplay.sizeText(model.size, model.category) + " · "
//                + FileDisplay.dateText(model.modifiedAt, model.addedAt) }
//   SymbolIcon { symbol: FileDisplay.sourceSymbol(model.source, model.deviceMake,
//                model.deviceModel, model.isScreenshot, model.category, model.name) }

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace ambrel {

class QmlFileDisplay : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE QString sizeText(qint64 size, const QString& category) const;
    Q_INVOKABLE QString dateText(double modifiedAt, const QVariant& addedAt) const;
    Q_INVOKABLE QString kindText(
        bool isScreenshot, const QVariant& contentType, const QString& fileExtension) const;
    // Empty when the file has no source.
    Q_INVOKABLE QString sourceText(const QVariant& source, const QVariant& sourceHost) const;
    // Empty when the file has no symbol.
    Q_INVOKABLE QString sourceSymbol(const QVariant& source, const QVariant& deviceMake,
        const QVariant& deviceModel, bool isScreenshot, const QString& category,
        const QString& name) const;
    // "~/Downloads"; the path as the list model's path role gives it.
    Q_INVOKABLE QString folderPath(const QString& path) const;
    // The name for one line of text, line breaks drawn as "⏎" (oneLineName).
    Q_INVOKABLE QString oneLine(const QString& name) const;
    Q_INVOKABLE QStringList iconNames(const QVariant& contentType) const;
    // Whether a thumbnail of this file fills its frame when the caller does not say.
    Q_INVOKABLE bool fillsByDefault(const QString& category, bool isScreenshot) const;
    // A count with the locale's digit grouping ("1,234"), a byte total ("1.2 MB").
    Q_INVOKABLE QString countText(qint64 count) const;
    Q_INVOKABLE QString byteText(qint64 bytes) const;
};

} // namespace ambrel
