#pragma once
// ThumbnailFacts: what a file's thumbnail is made from, as QML reads it — `url`, `contentType`
// (undefined when the index does not know it), `category`, `isScreenshot` and `modifiedAt`.
// The values that show a file with its thumbnail derive from it, so that each reads these names
// and they are converted in one place.

#include "core/FileRecord.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <string>

namespace ambrel {

struct ThumbnailFacts {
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

    static ThumbnailFacts of(const FileRecord& file);
    // The facts of `file`, shown for `url` (a preview's own address).
    static ThumbnailFacts of(const std::string& url, const FileRecord& file);

    bool operator==(const ThumbnailFacts&) const = default;
};

} // namespace ambrel
