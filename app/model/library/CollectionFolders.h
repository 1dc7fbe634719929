#pragma once
// CollectionFolders: what a category's collection folders show — per collection its title,
// file count, size, tint, tooltip, accessible name, up to three sample files and the "+N"
// badge of the files beyond them — and the collection destination a click opens.

#include "app/model/CollectionSummary.h"
#include "app/model/Destination.h"
#include "app/model/text/ThumbnailFacts.h"
#include "core/FileRecord.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel {

// QML reads `modelData.title`, `modelData.samples`, ...
struct CollectionFolder {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString countText MEMBER countText CONSTANT)
    Q_PROPERTY(QString sizeText MEMBER sizeText CONSTANT)
    Q_PROPERTY(QString tint MEMBER tint CONSTANT)
    Q_PROPERTY(QString help MEMBER help CONSTANT)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName CONSTANT)
    Q_PROPERTY(QString moreText MEMBER moreText CONSTANT)
    // The samples as ThumbnailFacts values, made when read.
    Q_PROPERTY(QList<ambrel::ThumbnailFacts> samples READ samplesForView CONSTANT)

public:
    ShelfCollection collection;
    QString title;
    QString countText; // "12 files"
    QString sizeText; // "3.4 MB"
    QString tint;
    QString help; // "Show the files in Downloaded"
    QString accessibleName; // "Downloaded, 12 files, 3.4 MB"
    std::vector<FileRecord> samples;
    QString moreText; // "+9" for the files beyond the samples, at most "+99"; empty for none
    Destination destination;

    QList<ThumbnailFacts> samplesForView() const;
    std::string key() const { return std::string(collection.rawValue()); }
    bool operator==(const CollectionFolder&) const = default;
};

CollectionFolder collectionFolder(const CollectionSummary& summary);
std::vector<CollectionFolder> collectionFolders(const std::vector<CollectionSummary>& summaries);

// The badge after the sample thumbnails: "+" and the count, at most 99; empty for none.
QString moreFilesBadge(std::int64_t more);

} // namespace ambrel
