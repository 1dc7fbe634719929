#pragma once
// Extra word forms for the full-text index, beside a file's name and text: the joined form of
// a hyphenated word ("e-mail-notes" → "emailnotes") and the plain-"l" form of a word with "ł"
// ("łódź" → "lódź"). The index's own word rules split at "-" and keep "ł", so without these
// forms such files are not found by the joined word or by a word typed with a plain "l".

#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

struct SearchKeywords {
    SearchKeywords() = delete;

    // The keyword text of some texts (a name, an extracted text): forms separated by single
    // spaces, each emitted once per call, cut to 4,000 characters; empty when no word holds a
    // "-" or a "ł". Never fails; one pass over each text.
    static std::string keywords(const std::vector<std::string>& texts);

    // The words of a lower-cased text: runs of letters, number characters and "-"; every other
    // character (space, "_", ".", en dash, symbols) separates them.
    static std::vector<std::string> words(std::string_view text);
};

} // namespace ambrel
