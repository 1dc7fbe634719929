#pragma once
// PreviewFile: the file of the preview window as QML reads it — `url`, `path`, `name`, `kind`
// ("picture", "text" or "icon"), `detail` ("<kind> · <size>") and what its picture is made
// from: `contentType` (undefined when the index does not know it), `category`, `isScreenshot`
// and `modifiedAt`. The empty value, whose `url` is empty, stands for no preview.

#include "app/model/text/ThumbnailFacts.h"
#include "app/model/window/PreviewContent.h"
#include "core/FileRecord.h"

#include <QObject>
#include <QString>

#include <string>

namespace ambrel {

struct PreviewFile : ThumbnailFacts {
    Q_GADGET
    Q_PROPERTY(QString path MEMBER path CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString kind READ kindName CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)

public:
    QString path;
    QString name;
    PreviewKind kind = PreviewKind::icon;
    QString detail;

    // The preview of `file`, shown for `url`.
    static PreviewFile of(const std::string& url, const FileRecord& file);

    QString kindName() const;
    bool operator==(const PreviewFile&) const = default;
};

} // namespace ambrel
