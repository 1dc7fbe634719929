// The small operations the screens and commands call directly: saved searches, the selected
// records, facet removal, reveal, card size, the preview toggle and copying the text of files.

#include "app/model/AppModel.h"

#include "app/model/AppSettings.h"
#include "app/model/text/DisplayText.h"
#include "index/extraction/ExtractClient.h"
#include "search/QueryChip.h"
#include "search/QueryFacet.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace ambrel {

namespace {

const QString savedSearchesKey = QStringLiteral("savedSearches");

constexpr double cardSizeStep = 28;
constexpr double smallestCardSize = 96;
constexpr double largestCardSize = 280;

// The records the model holds for a path, in the order the actions look: the list, then the
// home shelves.
std::vector<const std::vector<FileRecord>*> listAndShelves(
    const std::vector<FileRecord>& files, const HomeShelves& home)
{
    return {&files, &home.recents, &home.downloads, &home.screenshots};
}

// Trimmed of spaces and tabs at both ends; line breaks stay.
std::string trimmedOfBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Trimmed of white space and line breaks at both ends.
std::string trimmedOfWhiteSpace(const std::string& text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

// The texts of the paths in order: the stored text, else the text read from the file now (in
// the extraction helper, so a hostile file cannot take the application down). A path without
// text, without a record, or whose reads fail gives nothing.
std::vector<std::string> gatherTexts(IndexStore& store, const std::vector<std::string>& paths)
{
    std::unordered_map<std::string, std::string> stored;
    try {
        stored = store.contentText(paths);
    } catch (...) {
        stored.clear();
    }
    std::optional<ExtractClient> helper;
    std::vector<std::string> texts;
    for (const std::string& path : paths) {
        if (const auto found = stored.find(path); found != stored.end()) {
            texts.push_back(found->second);
            continue;
        }
        std::optional<FileRecord> record;
        try {
            record = store.record(path);
        } catch (...) {
            record.reset();
        }
        if (!record || record->isCloudOnly)
            continue;
        if (!helper)
            helper.emplace(ExtractClient::Options {});
        const auto answer = helper->content(ExtractionTarget::of(*record));
        if (answer.value && answer.value->text && !answer.value->text->empty())
            texts.push_back(*answer.value->text);
    }
    return texts;
}

} // namespace

// --- Saved searches ---

std::vector<SavedSearch> AppModel::loadSavedSearches(const AppSettings& settings)
{
    const QVariant stored = settings.value(savedSearchesKey);
    QByteArray json;
    if (stored.typeId() == QMetaType::QByteArray)
        json = stored.toByteArray();
    else if (stored.typeId() == QMetaType::QString)
        json = stored.toString().toUtf8();
    else
        return {};
    return decodeSavedSearches(json).value_or(std::vector<SavedSearch> {});
}

void AppModel::persistSavedSearches(const std::vector<SavedSearch>& searches)
{
    environment_.settings->setValue(savedSearchesKey, encodeSavedSearches(searches));
}

void AppModel::saveCurrentSearch()
{
    const std::string text = trimmedOfWhiteSpace(searchText_);
    if (text.empty())
        return;
    ChangeScope scope(*this);
    const auto existing = std::find_if(savedSearches_.begin(), savedSearches_.end(),
        [&](const SavedSearch& search) { return search.text == text; });
    const SavedSearch search
        = existing != savedSearches_.end() ? *existing : SavedSearch::make(text);
    if (std::find(savedSearches_.begin(), savedSearches_.end(), search) == savedSearches_.end()) {
        auto searches = savedSearches_;
        searches.push_back(search);
        setSavedSearches(searches);
        persistSavedSearches(searches);
    }
    setDestination(Destination::saved(search));
}

void AppModel::deleteSavedSearch(const SavedSearch& given)
{
    // A copy: the caller may hand in an entry of the list this replaces.
    const SavedSearch search = given;
    ChangeScope scope(*this);
    auto searches = savedSearches_;
    std::erase_if(searches, [&](const SavedSearch& saved) { return saved.id == search.id; });
    setSavedSearches(searches);
    persistSavedSearches(searches);
    if (destination_ && *destination_ == Destination::saved(search))
        setDestination(Destination::home());
}

void AppModel::deleteSavedSearchById(const QString& id)
{
    const std::string wanted = id.toStdString();
    for (const SavedSearch& search : savedSearches_) {
        if (search.id == wanted) {
            deleteSavedSearch(search);
            return;
        }
    }
}

// --- Selected records ---

std::vector<std::string> AppModel::fileURLs() const
{
    std::vector<std::string> urls;
    urls.reserve(files_.size());
    for (const FileRecord& record : files_)
        urls.push_back(record.url());
    return urls;
}

std::optional<FileRecord> AppModel::selectedFile() const
{
    if (selection_.size() != 1)
        return std::nullopt;
    const std::string& path = *selection_.begin();
    for (const auto* list : listAndShelves(files_, home_)) {
        const auto found = std::find_if(list->begin(), list->end(),
            [&](const FileRecord& record) { return record.path == path; });
        if (found != list->end())
            return *found;
    }
    return std::nullopt;
}

std::vector<FileRecord> AppModel::selectedFiles() const
{
    std::vector<FileRecord> records;
    std::unordered_set<std::string> taken;
    for (const auto* list : listAndShelves(files_, home_)) {
        for (const FileRecord& record : *list) {
            if (selection_.contains(record.path) && taken.insert(record.path).second)
                records.push_back(record);
        }
    }
    return records;
}

// --- Search facets and reveal ---

void AppModel::removeFacet(const QueryFacet& facet)
{
    ChangeScope scope(*this);
    SearchQuery query = query_;
    query.removing(facet);
    setQuery(std::move(query));
    reload();
}

void AppModel::removeChip(int index)
{
    const auto chips = query_.chips();
    if (index >= 0 && static_cast<std::size_t>(index) < chips.size())
        removeFacet(chips[static_cast<std::size_t>(index)].facet);
}

void AppModel::revealFile(const FileRecord& file)
{
    ChangeScope scope(*this);
    setPendingSelection(file.path);
    // Clearing the field schedules a search that clears the selection; the path stays
    // pending until the load after that search has selected it again.
    setSearchText("");
    Destination target = file.source           ? Destination::source(SourceFilter::anyDownload())
        : file.category == FileCategory::other ? Destination::recents()
                                               : Destination::category(file.category);
    if (destination_.value_or(Destination::home()) == target)
        reload();
    else
        setDestination(std::move(target));
}

void AppModel::revealFileInSearch(const FileRecord& file, const std::string& text)
{
    if (trimmedOfBlanks(text).empty()) {
        revealFile(file);
        return;
    }
    ChangeScope scope(*this);
    setPendingSelection(file.path);
    if (searchText_ == text)
        reload();
    else
        setSearchText(text);
}

// --- Card size and preview ---

void AppModel::adjustCardSize(int steps)
{
    const double size = cardSize_ + cardSizeStep * steps;
    ChangeScope scope(*this);
    setCardSize(std::min(std::max(size, smallestCardSize), largestCardSize));
}

void AppModel::togglePreview()
{
    ChangeScope scope(*this);
    if (previewURL_) {
        setPreviewURL(std::nullopt);
        return;
    }
    FileRecord shown;
    if (!selection_.empty())
        shown.path = *selection_.begin();
    else if (!files_.empty())
        shown.path = files_.front().path;
    else
        return;
    setPreviewURL(shown.url());
}

// --- Copying text ---

void AppModel::copyRecognizedText(const std::set<std::string>& paths)
{
    if (paths.empty())
        return;
    std::vector<std::string> ordered;
    std::unordered_set<std::string> taken;
    for (const auto* list : listAndShelves(files_, home_)) {
        for (const FileRecord& record : *list) {
            if (paths.contains(record.path) && taken.insert(record.path).second)
                ordered.push_back(record.path);
        }
    }
    // A std::set iterates in ascending byte order.
    for (const std::string& path : paths) {
        if (!taken.contains(path))
            ordered.push_back(path);
    }

    const std::uint64_t request = ++copyTextGeneration_;
    runInBackground([store = store_, ordered] { return gatherTexts(*store, ordered); },
        [this, request](std::vector<std::string> texts) {
            // A newer request's outcome is the one the user waits for; this one would only
            // overwrite it if it landed later.
            if (request != copyTextGeneration_)
                return;
            if (texts.empty()) {
                environment_.beep();
                showToast(localized("No text found").toStdString(), "doc.on.clipboard");
                return;
            }
            std::string joined;
            for (const std::string& text : texts) {
                if (!joined.empty())
                    joined += "\n\n";
                joined += text;
            }
            environment_.copyText(joined);
            showToast(localizedWithText("Copied text from %@",
                          fileCountText(static_cast<std::int64_t>(texts.size())))
                          .toStdString(),
                "doc.on.clipboard");
        });
}

void AppModel::copyRecognizedTextOf(const QStringList& paths)
{
    std::set<std::string> set;
    for (const QString& path : paths)
        set.insert(path.toStdString());
    copyRecognizedText(set);
}

} // namespace ambrel
