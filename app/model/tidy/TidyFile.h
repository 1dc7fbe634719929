#pragma once
// TidyFile: a file as the tidy screens' QML reads it, by the names of FileListModel's roles —
// `modelData.name`, `modelData.sizeText`, ... and what its thumbnail is made from. The content
// type and the pixel sizes read as undefined when the index does not know them.

#include "app/model/text/ThumbnailFacts.h"
#include "core/FileRecord.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <string>

namespace ambrel {

struct TidyFile : ThumbnailFacts {
    Q_GADGET
    Q_PROPERTY(QString path MEMBER path CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(qint64 size MEMBER size CONSTANT)
    Q_PROPERTY(QVariant pixelWidth MEMBER pixelWidth CONSTANT)
    Q_PROPERTY(QVariant pixelHeight MEMBER pixelHeight CONSTANT)
    // The folder, abbreviated ("~/Pictures"), and the size as text.
    Q_PROPERTY(QString folder MEMBER folder CONSTANT)
    Q_PROPERTY(QString sizeText MEMBER sizeText CONSTANT)

public:
    QString path;
    QString name;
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
