#pragma once
// A search text the user kept in the sidebar. Showing it parses the text anew, so it always
// lists what matches at that moment. The list is stored as JSON: an array of objects with
// "id", "name" and "text", in the order of saving.

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace ambrel {

struct SavedSearch {
    std::string id; // a UUID as upper-case text, made once when the search is saved
    std::string name; // shown in the sidebar
    std::string text; // the trimmed search text

    // A new saved search of a text, named by it, with a new random id.
    static SavedSearch make(const std::string& text);

    friend bool operator==(const SavedSearch&, const SavedSearch&) = default;
};

// The stored form of a list.
QByteArray encodeSavedSearches(const std::vector<SavedSearch>& searches);

// The list of a stored form; none when it is not a JSON array of objects each holding a UUID
// "id" and text "name" and "text", so one bad entry rejects the whole list. Ids come back as
// upper-case text.
std::optional<std::vector<SavedSearch>> decodeSavedSearches(const QByteArray& json);

} // namespace ambrel

template<> struct std::hash<ambrel::SavedSearch> {
    std::size_t operator()(const ambrel::SavedSearch& search) const noexcept;
};
