// The clean-up rules over the index.
#include "index/tidy/CleanupAnalyzer.h"

#include "core/FileKind.h"
#include "core/FileSort.h"
#include "index/tidy/BundleIdentifier.h"
#include "index/store/FileRecordRow.h"
#include "index/store/IndexStore.h"
#include "index/store/SearchSQL.h"
#include "search/SearchQuery.h"

namespace ambrel::CleanupAnalyzer {
namespace {

constexpr double oneDay = 86'400;

// Builds one statement from the query, sort and row limit, and runs it in a pool read. Records
// come back in the statement's order. A failing read throws out of here, which is how analyze
// throws the first store error.
std::vector<FileRecord> fetch(IndexStore& store, const SearchQuery& query, FileSort sort, int limit)
{
    const SearchStatement statement = searchSQL(query, sort, limit);
    return store.pool().read([&](DatabaseConnection& db) {
        return fetchFileRecords(db, statement.sql, statement.arguments);
    });
}

// Matches a single kind. Every other query field keeps its default, so rules add their own date or
// size bounds afterwards.
SearchQuery kindQuery(FileKind kind)
{
    SearchQuery query;
    query.kinds = {std::move(kind)};
    return query;
}

// Effective dates strictly before `end`.
DateFilter before(double end)
{
    DateFilter filter;
    filter.end = end;
    filter.label = "";
    filter.meaning = DateFilter::Custom {};
    return filter;
}

} // namespace

std::vector<FileRecord> downloadsCandidates(
    const std::string& folder, double cutoff, IndexStore& store)
{
    // A trailing slash is dropped so that "/d/" and "/d" give the same range.
    std::string prefix = folder;
    if (prefix.ends_with('/'))
        prefix.pop_back();
    const std::string sql = "SELECT " + searchColumns
        + " FROM file\nWHERE path >= ? AND path < ? AND COALESCE(addedAt, modifiedAt) < ?\nORDER "
          "BY size DESC";
    // The half-open range [prefix+"/", prefix+"0") holds exactly the paths below prefix+"/", since
    // '0' is the byte after '/'. For "/h/Downloads" it takes "/h/Downloads/a/b.zip" but not
    // "/h/Downloads2/x" ('2' > '0') nor "/h/Downloads.bak" ('.' < '/').
    const SqlArguments arguments {prefix + "/", prefix + "0", cutoff};
    return store.pool().read(
        [&](DatabaseConnection& db) { return fetchFileRecords(db, sql, arguments); });
}

CleanupReport analyze(IndexStore& store, const std::optional<std::string>& downloadsFolder,
    const Rules& rules, const Environment& environment)
{
    const double now = environment.now;
    std::unordered_set<std::string> seen;
    std::vector<CleanupCard> cards;

    // Fetched once, newest first, capped at 5000. The list serves both the installers rule's name
    // match (so the newest matching application is named) and the apps rule.
    const auto applications
        = fetch(store, kindQuery(FileKind::category(FileCategory::apps)), FileSort::newest, 5000);
    const auto installers = fetch(store, kindQuery(FileKind::installer()), FileSort::largest, 5000);

    std::vector<CleanupItem> items;
    for (const FileRecord& installer : installers) {
        // An installer of an installed application is proposed whatever its age. The age test
        // applies only when no application matches.
        if (auto app = installedAppName(installer, applications)) {
            items.push_back({installer, CleanupItem::Reason::installed(std::move(*app))});
            continue;
        }
        const double date = installer.effectiveDate();
        // A strict comparison, so an installer exactly installerAge seconds old is not proposed.
        if (now - date > rules.installerAge)
            items.push_back({installer, CleanupItem::Reason::downloaded(date)});
    }
    // Cards are appended in rule order and `seen` claims paths as it goes, so a file matched by a
    // later rule stays in the earlier card.
    appendCard(CleanupCard::Kind::installers, items, seen, cards);

    SearchQuery screenshots = kindQuery(FileKind::screenshot());
    // The cutoff is pushed into the query, so only screenshots older than now minus screenshotAge
    // come back, oldest first, at most 10000.
    screenshots.date = before(now - rules.screenshotAge);
    items.clear();
    for (const FileRecord& screenshot : fetch(store, screenshots, FileSort::oldest, 10000))
        items.push_back({screenshot, CleanupItem::Reason::taken(screenshot.effectiveDate())});
    appendCard(CleanupCard::Kind::screenshots, items, seen, cards);

    SearchQuery videos = kindQuery(FileKind::category(FileCategory::videos));
    videos.date = before(now - rules.videoAge);
    // The size bound is a minimum, as Rules states, unlike the strict age bounds.
    videos.minSize = rules.videoSize;
    items.clear();
    for (const FileRecord& video : fetch(store, videos, FileSort::largest, 5000))
        items.push_back({video, CleanupItem::Reason::recorded(video.effectiveDate())});
    appendCard(CleanupCard::Kind::videos, items, seen, cards);

    if (downloadsFolder) {
        items.clear();
        for (const FileRecord& download :
            downloadsCandidates(*downloadsFolder, now - rules.downloadAge, store)) {
            // Cloud-only downloads are never proposed.
            if (download.isCloudOnly)
                continue;
            // Uses the same added-else-modified date as the query's COALESCE, so the reason shows
            // the date the cutoff was tested on.
            const double arrived = download.addedAt.value_or(download.modifiedAt);
            const auto used = environment.lastUsed(download.path);
            // A never-opened download is always proposed. An opened one is proposed only when its
            // last use fell within a day of arriving and is itself older than downloadAge.
            // Example: arrived day 0, opened at hour 5, now day 100: 5h < 24h and 100 > 90 days,
            // so it is proposed; had it been opened on day 30 it would not be.
            if (!used)
                items.push_back({download, CleanupItem::Reason::neverOpened(arrived)});
            else if (*used < arrived + oneDay && now - *used > rules.downloadAge)
                items.push_back({download, CleanupItem::Reason::lastOpened(*used)});
        }
        appendCard(CleanupCard::Kind::downloads, items, seen, cards);
    }

    items.clear();
    for (const FileRecord& application : applications) {
        // Applications without an identifier, those under "com.apple.", and this application
        // itself are never proposed.
        const auto identifier = environment.bundleIdentifier(application.path);
        if (!identifier || identifier->starts_with("com.apple.")
            || *identifier == BundleIdentifier::own)
            continue;
        // Install date: added, else created, else modified.
        const double installed
            = application.addedAt.value_or(application.createdAt.value_or(application.modifiedAt));
        // Written as a negation, so an application installed exactly appUnusedFor seconds ago is
        // skipped.
        if (!(now - installed > rules.appUnusedFor))
            continue;
        const auto used = environment.lastUsed(application.path);
        if (!used)
            items.push_back({application, CleanupItem::Reason::neverOpenedApp()});
        else if (now - *used > rules.appUnusedFor)
            items.push_back({application, CleanupItem::Reason::lastOpened(*used)});
    }
    appendCard(CleanupCard::Kind::apps, items, seen, cards);

    // The cards are already in kind order, non-empty and disjoint by path, as CleanupReport
    // requires.
    return CleanupReport {std::move(cards)};
}

} // namespace ambrel::CleanupAnalyzer
