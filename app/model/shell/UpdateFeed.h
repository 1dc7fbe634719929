#pragma once

// UpdateFeed: where the release feed comes from and what it announces. The feed is an RSS
// document with one <item> per release; besides RSS's own <title> and <link>, an item names its
// <version> (dotted numbers, "1.4.2") and, for a pre-release, its <channel> ("beta"); an item
// without a channel is a stable release. Nothing is downloaded or installed from it: a newer
// version is announced with its link, which the user opens in the browser.
//
// The feed URL is the AmbrelUpdateFeedURL setting (a launch argument or the stored settings)
// when it is not empty, else the feed built into this build, else there is none and updates are
// off. Only https feeds are read (and local files, which tests and packagers use); a release's
// link must be an http or https page, so a feed cannot make the application open anything else.
//
// Pure functions; callable from any thread.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <set>
#include <vector>

namespace ambrel {

class AppSettings;

struct UpdateRelease {
    QString version;
    QString channel; // empty for a stable release
    QString title;
    QUrl link;

    bool operator==(const UpdateRelease&) const = default;
};

struct UpdateFeed {
    std::vector<UpdateRelease> releases; // in document order
    QString error; // why the document could not be read; empty when it could

    // Reads the feed's items. Items without a version of dotted numbers or without an http(s)
    // link are left out; a document that is not well-formed XML, or not an RSS feed, gives an
    // error and no releases.
    static UpdateFeed parse(const QByteArray& document);
};

inline constexpr const char* updateFeedURLKey = "AmbrelUpdateFeedURL";
inline constexpr const char* includeBetaUpdatesKey = "includeBetaUpdates";

// The feed URL text: the setting when not empty, else `builtIn` when not empty, else none.
std::optional<QString> updateFeedURL(const AppSettings& settings, const QString& builtIn);

// {"beta"} when the includeBetaUpdates setting is true, else the empty set. Stable releases are
// always allowed.
std::set<QString> allowedUpdateChannels(const AppSettings& settings);

// Whether the application reads a feed at this address: https, or a local file.
bool isReadableFeedURL(const QUrl& url);

// Compares two versions of dotted numbers component by component, a missing component counting
// as 0 ("1.2" == "1.2.0" < "1.10"). Negative, zero or positive.
int compareVersions(const QString& a, const QString& b);
// Dotted non-negative numbers, at most 6 components: "1", "1.4.2".
bool isVersionText(const QString& text);

// The newest release of a stable or allowed channel; the first of equal versions wins.
std::optional<UpdateRelease> newestRelease(
    const std::vector<UpdateRelease>& releases, const std::set<QString>& allowedChannels);

// The newest allowed release when it is newer than `currentVersion`, else none.
std::optional<UpdateRelease> availableUpdate(const std::vector<UpdateRelease>& releases,
    const std::set<QString>& allowedChannels, const QString& currentVersion);

} // namespace ambrel
