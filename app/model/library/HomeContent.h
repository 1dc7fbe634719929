#pragma once
// HomeContent: what the home screen shows of the model — the library's totals line, one tile
// per browsable category, the clean-up banner with its chips, and the three shelves with the
// destinations of their "Show All" links. The shelves' files are the model's home lists.

#include "app/model/Destination.h"
#include "app/model/library/ScreenTile.h"
#include "core/LibraryStats.h"
#include "index/tidy/CleanupCard.h"
#include "index/tidy/CleanupReport.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace ambrel {

// "1,204 files · 3.4 GB in your folders": the browsable categories only; files of `other`
// count nowhere on the home screen.
QString libraryTotalsText(const LibraryStats& stats);

// One tile per browsable category, in their order, each with its count (a plain number) and
// size, a zero bucket for a category without files; a click shows the category.
std::vector<ScreenTile> categoryTiles(const LibraryStats& stats);

// QML reads `modelData.title`, `modelData.bytesText`, ...
struct CleanupChip {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QString tint MEMBER tint CONSTANT)
    Q_PROPERTY(QString bytesText MEMBER bytesText CONSTANT)

public:
    CleanupCard::Kind kind = CleanupCard::Kind::installers;
    QString title;
    QString symbol;
    QString tint;
    QString bytesText;
    Destination destination; // the card's review list

    std::string key() const { return std::string(CleanupCard::rawValue(kind)); }
    bool operator==(const CleanupChip&) const = default;
};

// QML reads `content.title`, `content.savingsText` and `content.reviewTitle`; the chips reach it
// as a list of their own.
struct CleanupBannerContent {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString savingsText MEMBER savingsText CONSTANT)
    Q_PROPERTY(QString reviewTitle MEMBER reviewTitle CONSTANT)

public:
    QString title; // "Clean Up"
    QString savingsText; // "You could free up 1.2 GB": every card counts
    QString reviewTitle; // "Review"
    Destination reviewDestination; // the clean-up overview
    std::vector<CleanupChip> chips;

    bool operator==(const CleanupBannerContent&) const = default;
};

// The most chips the banner shows.
constexpr std::size_t cleanupChipLimit = 4;

// None without a report or when its cards free nothing. The chips are the four largest cards,
// largest first; cards of equal size keep the report's order.
std::optional<CleanupBannerContent> cleanupBanner(const std::optional<CleanupReport>& report);

// QML reads `modelData.title`.
struct HomeShelf {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)

public:
    QString title;
    Destination destination; // where "Show All" leads

    bool operator==(const HomeShelf&) const = default;
};

// "Recent", "Recently Downloaded" and "Screenshots", in that order, with the model's recents,
// downloads and screenshots lists.
std::vector<HomeShelf> homeShelves();

} // namespace ambrel
