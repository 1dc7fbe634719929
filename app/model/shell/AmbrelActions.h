#pragma once

// AmbrelActions: the three actions other programs run — "Find Files", "Get Latest Download" and
// "Search in Ambrel" — as the command line (`ambrel find|latest-download|search`) and the
// session bus service offer them. The two that read the index are plain functions over a store,
// safe on any thread; a running application answers them from its own store, a lone command
// from the default index opened read-only.
//
// Find Files parses the text with the query language; a text that parses to the empty query
// (nothing, spaces, only stop words) gives no files and no query is run. Otherwise the store's
// search in relevance order, at most `limit` files, 1 to 200 (20 unless given). The limit is
// checked on every entry: the store would take a negative one as no limit at all.
//
// The text of Find Files and Search in Ambrel is at most 4,096 characters (Unicode code points:
// an emoji is one character, though it takes two UTF-16 units): more is refused, not cut. Any
// program of the session can send a text, and a megabyte of it in the main window's search field
// held the window for most of a minute.
//
// Get Latest Download takes the Downloads folder of an index configuration and the newest file
// indexed anywhere below it; without such a folder or file it fails with "Nothing has arrived in
// Downloads yet."

#include "core/FileRecord.h"
#include "index/indexer/IndexConfiguration.h"

#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ambrel {

class IndexStore;

namespace AmbrelActions {

// The session bus service of a running application (the name SingleInstance holds) and the
// object that answers the actions: Find(s text, i limit) → aay paths, LatestDownload() → ay
// path, Search(s text). Failures come back as these errors with the user's message.
inline constexpr const char* busService = "app.ambrel.Ambrel";
inline constexpr const char* busPath = "/app/ambrel/Actions";
inline constexpr const char* busInterface = "app.ambrel.Actions";
inline constexpr const char* noDownloadsError = "app.ambrel.Actions.Error.NoDownloads";
inline constexpr const char* invalidLimitError = "app.ambrel.Actions.Error.InvalidLimit";
inline constexpr const char* textTooLongError = "app.ambrel.Actions.Error.TextTooLong";
inline constexpr const char* failedError = "app.ambrel.Actions.Error.Failed";

inline constexpr int defaultLimit = 20;
inline constexpr int minimumLimit = 1;
inline constexpr int maximumLimit = 200;
inline constexpr int maximumTextLength = 4096;

// An action that cannot give its result, with the message for the user.
class Failure : public std::runtime_error {
public:
    enum class Kind { noDownloads, invalidLimit, textTooLong };
    // The session bus error that carries this failure.
    const char* errorName() const;
    Failure(Kind kind, const QString& message);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

QString findFilesTitle(); // "Find Files"
QString latestDownloadTitle(); // "Get Latest Download"
QString searchTitle(); // "Search in Ambrel"
QString queryPrompt(); // "What are you looking for?"
QString findSummary(const QString& query); // "Find <query>"
QString searchSummary(const QString& query); // "Search Ambrel for <query>"
QString noDownloadsMessage(); // "Nothing has arrived in Downloads yet."
QString invalidLimitMessage(); // "The limit must be a number from 1 to 200."
QString textTooLongMessage(); // "The search text is longer than 4096 characters."

// Throws Failure(invalidLimit) outside 1...200.
void checkLimit(long long limit);
// Throws Failure(textTooLong) for a text of more than maximumTextLength characters.
void checkText(const QString& text);
void checkText(const std::string& text); // UTF-8

// The files matching `text`, best first. Throws Failure for a bad limit or text and the store's
// errors.
std::vector<FileRecord> findFiles(
    const IndexStore& store, const std::string& text, long long limit, double now);

// The newest file below the configuration's Downloads folder. Throws Failure(noDownloads) and
// the store's errors.
FileRecord latestDownload(const IndexStore& store, const IndexConfiguration& configuration);

} // namespace AmbrelActions
} // namespace ambrel
