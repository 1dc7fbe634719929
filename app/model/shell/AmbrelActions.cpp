/*
 * Implements the actions' localized texts, their input checks and the two actions that read a
 * store. findFiles checks the limit and then the text, then parses the text with a parser whose
 * clock is fixed to the caller's `now`. An empty parsed query returns nothing, and any other query
 * becomes a relevance-ordered store search. latestDownload asks the configuration for the
 * Downloads folder and the store for its one most recent arrival there, and throws
 * Failure(noDownloads) when either is missing. Failure keeps its kind so errorName can map it to a
 * bus error.
 */
#include "app/model/shell/AmbrelActions.h"

#include "app/model/text/DisplayText.h"
#include "core/FileSort.h"
#include "index/store/IndexStore.h"
#include "search/Calendar.h"
#include "search/QueryParser.h"

namespace ambrel::AmbrelActions {

Failure::Failure(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString())
    , kind_(kind)
{
}

QString findFilesTitle()
{
    return localized("Find Files");
}

QString latestDownloadTitle()
{
    return localized("Get Latest Download");
}

QString searchTitle()
{
    return localized("Search in Ambrel");
}

QString queryPrompt()
{
    return localized("What are you looking for?");
}

QString findSummary(const QString& query)
{
    return localizedWithText("Find %@", query);
}

QString searchSummary(const QString& query)
{
    return localizedWithText("Search Ambrel for %@", query);
}

QString noDownloadsMessage()
{
    return localized("Nothing has arrived in Downloads yet.");
}

QString invalidLimitMessage()
{
    return localized("The limit must be a number from 1 to 200.");
}

QString textTooLongMessage()
{
    return localizedWithText(
        "The search text is longer than %@ characters.", QString::number(maximumTextLength));
}

// Each of the three kinds has its own bus error; the return after the switch gives failedError
// only for a value outside those enumerators.
const char* Failure::errorName() const
{
    switch (kind_) {
    case Kind::noDownloads:
        return noDownloadsError;
    case Kind::invalidLimit:
        return invalidLimitError;
    case Kind::textTooLong:
        return textTooLongError;
    }
    return failedError;
}

namespace {

// The characters (code points) of a text.
qsizetype characterCount(QStringView text)
{
    // A surrogate pair is one character in two UTF-16 units; a lone surrogate counts as one.
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // For example, "a😀" is three UTF-16 units but two characters.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

} // namespace

// A text has at most as many characters as UTF-16 units. So 5,000 units holding 2,500 emoji are
// counted and pass, while 4,096 units or fewer are never counted.
void checkText(const QString& text)
{
    // A character takes at most two UTF-16 units: a text this short needs no counting.
    if (text.size() > maximumTextLength && characterCount(text) > maximumTextLength)
        throw Failure(Failure::Kind::textTooLong, textTooLongMessage());
}

// Longer texts are decoded and judged by the QString overload: 6,000 bytes of three-byte
// characters are 2,000 characters and pass.
void checkText(const std::string& text)
{
    // Every character takes at least one byte: a text this short needs no decoding.
    if (text.size() > std::size_t(maximumTextLength))
        checkText(QString::fromStdString(text));
}

void checkLimit(long long limit)
{
    if (limit < minimumLimit || limit > maximumLimit)
        throw Failure(Failure::Kind::invalidLimit, invalidLimitMessage());
}

std::vector<FileRecord> findFiles(
    const IndexStore& store, const std::string& text, long long limit, double now)
{
    // The limit is checked first, so a call with both a bad limit and a too long text reports
    // invalidLimit.
    checkLimit(limit);
    checkText(text);
    // Relative dates in the text resolve against the given `now`, not the clock at parse time.
    const QueryParser parser(Calendar::current(), [now] { return now; });
    const SearchQuery query = parser.parse(text);
    if (query.isEmpty())
        return {};
    // checkLimit has bounded the limit to 1...200, so the conversion to int keeps its value.
    return store.search(query, FileSort::relevance, int(limit));
}

FileRecord latestDownload(const IndexStore& store, const IndexConfiguration& configuration)
{
    const auto folder = configuration.downloadsFolder();
    if (!folder)
        throw Failure(Failure::Kind::noDownloads, noDownloadsMessage());
    // Asking for one record gives at most the newest; an empty result means nothing is indexed
    // below the folder.
    auto records = store.recentArrivals(*folder, 1);
    if (records.empty())
        throw Failure(Failure::Kind::noDownloads, noDownloadsMessage());
    return std::move(records.front());
}

} // namespace ambrel::AmbrelActions
