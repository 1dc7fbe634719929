#pragma once
// FileSample: one of a collection folder's sample files as its thumbnail reads it —
// `modelData.url`, `modelData.contentType`, ... The content type reads as undefined when the
// index does not know it.

#include "core/FileRecord.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace ambrel {

struct FileSample {
    Q_GADGET
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(QVariant contentType MEMBER contentType CONSTANT)
    Q_PROPERTY(QString category MEMBER category CONSTANT)
    Q_PROPERTY(bool isScreenshot MEMBER isScreenshot CONSTANT)
    Q_PROPERTY(double modifiedAt MEMBER modifiedAt CONSTANT)

public:
    QString url;
    QVariant contentType;
    QString category;
    bool isScreenshot = false;
    double modifiedAt = 0;

    static FileSample of(const FileRecord& file);

    bool operator==(const FileSample&) const = default;
};

} // namespace ambrel
