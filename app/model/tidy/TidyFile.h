#pragma once
// TidyFile: a file as the tidy screens' QML reads it, by the names of FileListModel's roles —
// `modelData.name`, `modelData.sizeText`, ... The content type and the pixel sizes read as
// undefined when the index does not know them.

#include "core/FileRecord.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <string>

namespace ambrel {

struct TidyFile {
    Q_GADGET
    Q_PROPERTY(QString path MEMBER path CONSTANT)
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QVariant contentType MEMBER contentType CONSTANT)
    Q_PROPERTY(QString category MEMBER category CONSTANT)
    Q_PROPERTY(bool isScreenshot MEMBER isScreenshot CONSTANT)
    Q_PROPERTY(double modifiedAt MEMBER modifiedAt CONSTANT)
    Q_PROPERTY(qint64 size MEMBER size CONSTANT)
    Q_PROPERTY(QVariant pixelWidth MEMBER pixelWidth CONSTANT)
    Q_PROPERTY(QVariant pixelHeight MEMBER pixelHeight CONSTANT)
    // The folder, abbreviated ("~/Pictures"), and the size as text.
    Q_PROPERTY(QString folder MEMBER folder CONSTANT)
    Q_PROPERTY(QString sizeText MEMBER sizeText CONSTANT)

public:
    QString path;
    QString url;
    QString name;
    QVariant contentType;
    QString category;
    bool isScreenshot = false;
    double modifiedAt = 0;
    qint64 size = 0;
    QVariant pixelWidth;
    QVariant pixelHeight;
    QString folder;
    QString sizeText;

    static TidyFile of(const FileRecord& file);

    std::string key() const { return path.toStdString(); }
    bool operator==(const TidyFile&) const = default;
};

} // namespace ambrel
