// Building the model of the process: the launch overrides and opening the index.

#include "app/model/AppModel.h"

#include "app/model/AppSettings.h"
#include "app/model/IndexSetAside.h"
#include "core/KnownSource.h"
#include "index/sql/DatabaseError.h"
#include "index/store/IndexRefused.h"

#include <QDateTime>
#include <QDir>

namespace ambrel {

namespace {

// Builds the message for an index that cannot be opened or made; with an empty path, as the first
// check in openIndexStore passes it, the text reads "at : …".
std::string failure(const std::string& path, const std::string& error)
{
    return "Ambrel cannot create its index at " + path + ": " + error;
}

// Why a file this version must not write was left alone, in the user's words.
std::string refusal(const std::string& path, const IndexRefused& refused)
{
    // Each reason ends without a full stop, because the closing sentence below adds one and says
    // the file was not changed.
    std::string why;
    switch (refused.reason()) {
    case IndexRefused::Reason::newer:
        why = "it was made by a newer version of Ambrel. Start that version instead";
        break;
    case IndexRefused::Reason::foreign:
        why = "the file is not an index (it is another program's database)";
        break;
    case IndexRefused::Reason::unwritable:
        why = "the index file cannot be written: " + refused.detail()
            + ". Ambrel keeps its index up to date, so it must be able to write it";
        break;
    }
    return "Ambrel cannot open its index at " + path + ": " + why + ". The file was left as it is.";
}

// `value` read with `read` when the key holds a text.
template<typename T, typename Read>
std::optional<T> recognised(const AppSettings& settings, const char* key, Read read)
{
    // Only a key that holds a text reaches `read`, and `read` gives nothing for a text it does not
    // recognise, so an absent key and an unknown value look the same to the caller.
    const auto text = settings.string(QString::fromLatin1(key));
    return text ? read(*text) : std::nullopt;
}

std::optional<Destination> launchDestination(const std::string& value)
{
    // The values are tried in this order and the first match wins, so a name the earlier checks
    // accept never reaches the category, clean-up card or source lookups.
    if (value == "downloads")
        return Destination::downloads();
    if (value == "largeFiles")
        return Destination::largeFiles();
    if (auto category = FileCategory::fromRawValue(value))
        return Destination::category(*category);
    if (value == "cleanup")
        return Destination::cleanup();
    if (value == "duplicates")
        return Destination::duplicates();
    if (auto kind = CleanupCard::kindFromRawValue(value))
        return Destination::cleanupCard(*kind);
    // A source id is accepted if KnownSource knows it, or if it is the web source's id.
    if (KnownSource::source(value) != nullptr || value == KnownSource::webSourceID)
        return Destination::source(SourceFilter::known(value));
    return std::nullopt;
}

IndexConfiguration launchConfiguration(const AppSettings& settings)
{
    // Without the setting the index covers the home folder; a setting that is present but empty
    // gives no roots at all, not the default.
    const auto roots = settings.string(QStringLiteral("AmbrelRoots"));
    if (!roots)
        return IndexConfiguration::defaultFor(QDir::homePath().toStdString());
    std::vector<std::string> paths;
    std::size_t start = 0;
    // Splits on colons and drops empty pieces. For "a::b": piece 0..1 gives "a", piece 2..2 is
    // skipped, piece 3..4 gives "b", then start 5 passes the size 4 and the loop stops.
    while (start <= roots->size()) {
        // `find` returns npos after the last colon; clamping it to the size makes the last piece
        // run to the end of the text.
        const std::size_t end = std::min(roots->find(':', start), roots->size());
        if (end > start)
            paths.push_back(roots->substr(start, end - start));
        start = end + 1;
    }
    return IndexConfiguration(std::move(paths), IndexConfiguration::defaultExcludedFolderNames());
}

} // namespace

// Throws IndexOpenError for every failure. Only a corrupt file that is a SQLite database falls
// through the catches below; it is set aside and opened once more.
std::shared_ptr<IndexStore> AppModel::openIndexStore(
    const std::string& path, IndexStore::Options options, std::string* setAside)
{
    // SQLite takes an empty name for a private database that vanishes on close: an index that
    // would silently forget everything.
    if (path.empty())
        throw IndexOpenError(failure(path, "the database setting names no file"));
    try {
        return std::make_shared<IndexStore>(path, options);
    } catch (const IndexRefused& refused) {
        throw IndexOpenError(refusal(path, refused));
    } catch (const DatabaseError& error) {
        // Busy is tested first, so a locked index is reported as in use and is never set aside as
        // damaged.
        if (error.kind() == DatabaseError::Kind::Busy) {
            throw IndexOpenError("Ambrel cannot open its index at " + path
                + " because another program is using it. Quit that program (or the other copy "
                  "of Ambrel) and start Ambrel again. ("
                + error.what() + ")");
        }
        // Only a damaged database of our own is set aside; a file of any other kind (a document
        // the database setting named by mistake) is never touched.
        if (error.kind() != DatabaseError::Kind::Corrupt || !IndexSetAside::isSQLiteFile(path)) {
            // Here the file is corrupt but is not a SQLite file, so it is reported and left where
            // it is.
            if (error.kind() == DatabaseError::Kind::Corrupt) {
                throw IndexOpenError(
                    "Ambrel cannot open its index at " + path + ": the file is not an index");
            }
            throw IndexOpenError(failure(path, error.what()));
        }
    } catch (const std::exception& error) {
        throw IndexOpenError(failure(path, error.what()));
    }
    // The file is renamed using a local time stamp of the form yyyyMMdd-HHmmss; `aside` is the
    // name it now has.
    const std::string aside = IndexSetAside::setAside(path,
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString());
    try {
        // The second attempt is not retried: any failure now becomes a plain failure message.
        auto store = std::make_shared<IndexStore>(path, options);
        // `setAside` may be null. It is written only on this path, so after any other open the
        // caller's string keeps its old value.
        if (setAside) {
            *setAside = "Ambrel's index at " + path + " was damaged. It was set aside as " + aside
                + ", and Ambrel is making a new index.";
        }
        return store;
    } catch (const std::exception& error) {
        throw IndexOpenError(failure(path, error.what()));
    }
}

// Returns nullptr after reporting through environment.fatal when the index cannot be opened;
// callers must check for this.
std::unique_ptr<AppModel> AppModel::makeDefault(AppEnvironment environment)
{
    const AppSettings& settings = *environment.settings;
    IndexConfiguration configuration = launchConfiguration(settings);
    // A present but empty AmbrelDatabase setting reaches the empty-path check in openIndexStore
    // and is fatal.
    const std::string database
        = settings.string(QStringLiteral("AmbrelDatabase")).value_or(IndexStore::defaultURL());
    const bool showsOnboarding = !settings.boolean(QStringLiteral("AmbrelSkipOnboarding"))
        && !settings.boolean(QStringLiteral("didFinishOnboarding"));

    std::shared_ptr<IndexStore> store;
    std::string notice;
    try {
        // This thread goes on to show the window: indexes that a first scan cut short left
        // waiting are built by the indexer at the end of its scan, which resumes that one,
        // and which quitting stops.
        IndexStore::Options options;
        options.leaveDeferredIndexesToScan = true;
        store = openIndexStore(database, options, &notice);
    } catch (const IndexOpenError& error) {
        environment.fatal(error.what());
        return nullptr;
    }

    auto model = std::make_unique<AppModel>(
        std::move(store), std::move(configuration), showsOnboarding, std::move(environment));
    AppModel& m = *model;
    m.indexNotice_ = std::move(notice);
    const AppSettings& launch = *m.environment_.settings;
    // All launch overrides are applied inside one change scope, so the reloads they ask for become
    // a single load that starts with every override in place.
    ChangeScope scope(m);
    if (auto text = launch.string(QStringLiteral("AmbrelSearch")))
        m.setSearchText(*text);
    if (launch.string(QStringLiteral("AmbrelLayout")) == "list")
        m.setLayout(Layout::list);
    m.setShowsInspector(launch.boolean(QStringLiteral("AmbrelInspector")));
    // The path is selected when a load that lists it lands.
    m.setPendingSelection(launch.string(QStringLiteral("AmbrelSelect")));
    if (auto destination = recognised<Destination>(launch, "AmbrelDestination", launchDestination))
        m.setDestination(std::move(destination));
    // Set after AmbrelDestination, so a recognised collection wins when both are given.
    if (auto collection = recognised<ShelfCollection>(launch, "AmbrelCollection",
            [](const std::string& raw) { return ShelfCollection::fromRawValue(raw); }))
        m.setDestination(Destination::collection(*collection));
    ListFilter filter;
    // An absent or unrecognised filter leaves that range empty, which clears that filter.
    filter.date = recognised<ListFilter::DateRange>(launch, "AmbrelDateFilter",
        [](const std::string& raw) { return ListFilter::dateRange(raw); });
    filter.size = recognised<ListFilter::SizeRange>(launch, "AmbrelSizeFilter",
        [](const std::string& raw) { return ListFilter::sizeRange(raw); });
    m.setListFilter(filter);
    // If AmbrelSearch was given, the debounced search that runs later may still switch newest to
    // relevance, or relevance to newest.
    if (auto sort = recognised<FileSort>(launch, "AmbrelSort",
            [](const std::string& raw) { return FileSort::fromRawValue(raw); }))
        m.setSort(*sort);
    return model;
}

} // namespace ambrel
