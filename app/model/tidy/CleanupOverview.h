#pragma once
// What the clean-up overview shows: the savings line under its title, which content comes below
// (the indexing notice, the first-analysis notice, "All tidy" or the tiles) and the tiles
// themselves, one per clean-up card and one for the identical files.

#include "app/model/TidyState.h"
#include "app/model/tidy/TidyFile.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

enum class CleanupOverviewContent {
    indexing, // the index is not ready
    looking, // no clean-up report yet
    allTidy, // no cards, no identical groups and no search running
    tiles,
};

// First match: the index is not ready; no clean-up report; nothing to show and no duplicate
// search running; else the tiles. Look-alike photos never count.
CleanupOverviewContent cleanupOverviewContent(bool indexReady, const TidyState& tidy);

// "Looking…" before the first report, "Your folders look tidy" below one byte, else "You could
// free up <size>".
QString savingsText(std::optional<std::int64_t> reclaimableBytes);

// One tile of the overview. A tile without bytes shows a spinner in their place, one without a
// count hides its count line. QML reads `modelData.kind`, `modelData.countText`, ...
struct TidyTileContent {
    Q_GADGET
    // A card's raw kind ("screenshots") or "duplicates".
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QString tint MEMBER tint CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
    Q_PROPERTY(bool hasBytes READ hasBytes CONSTANT)
    Q_PROPERTY(QString bytesText READ bytesText CONSTANT)
    Q_PROPERTY(QString countText READ countText CONSTANT)
    // The files as TidyFile values, made when read.
    Q_PROPERTY(QList<ambrel::TidyFile> files READ filesForView CONSTANT)

public:
    // The card whose review list a click opens; none for the duplicates tile, which opens the
    // duplicates screen.
    std::optional<CleanupCard::Kind> card;
    QString title;
    QString symbol;
    QString tint;
    QString detail;
    std::optional<std::int64_t> bytes;
    std::optional<std::int64_t> count;
    std::vector<FileRecord> files; // at most four, for their thumbnails

    // "12 files", or empty without a count.
    QString countText() const;
    // The file-style size, or empty without bytes.
    QString bytesText() const;
    QString kind() const;
    bool hasBytes() const { return bytes.has_value(); }
    QList<TidyFile> filesForView() const;

    std::string key() const { return kind().toStdString(); }
    bool operator==(const TidyTileContent&) const = default;
};

// The tiles: one per card in report order, then the duplicates tile when the duplicate report
// has identical groups (their extra copies with each suggested keep), or, failing that, while a
// search runs ("Comparing files…", no size, no count).
std::vector<TidyTileContent> cleanupTiles(const TidyState& tidy);

} // namespace ambrel
