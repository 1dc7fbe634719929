#pragma once
// InspectorFile: the one file the inspector shows, as QML reads it — `path`, `url`, `name`, the
// title line ("PDF document · 1.2 MB"), what its thumbnail is made from (`contentType`,
// undefined when the index does not know it, `category`, `isScreenshot`, `modifiedAt`, and
// `fillsThumbnail`: false for videos, else undefined so that the thumbnail follows the file),
// the abbreviated `folder`, and for a download `hasDownload`, its `source` and its web
// `address` (an AddressLink whose `url` is empty when there is none). The empty value stands
// for no file.

#include "app/model/text/ThumbnailFacts.h"
#include "app/model/window/InspectorContent.h"
#include "core/FileRecord.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace ambrel {

struct InspectorFile : ThumbnailFacts {
    Q_GADGET
    Q_PROPERTY(QString path MEMBER path CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString titleLine MEMBER titleLine CONSTANT)
    Q_PROPERTY(QVariant fillsThumbnail MEMBER fillsThumbnail CONSTANT)
    Q_PROPERTY(QString folder MEMBER folder CONSTANT)
    Q_PROPERTY(bool hasDownload MEMBER hasDownload CONSTANT)
    Q_PROPERTY(QString source MEMBER source CONSTANT)
    Q_PROPERTY(ambrel::AddressLink address MEMBER address CONSTANT)

public:
    QString path;
    QString name;
    QString titleLine;
    QVariant fillsThumbnail;
    QString folder;
    bool hasDownload = false;
    QString source;
    AddressLink address;

    static InspectorFile of(const FileRecord& file);

    bool operator==(const InspectorFile&) const = default;
};

} // namespace ambrel
