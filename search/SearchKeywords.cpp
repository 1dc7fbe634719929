/*
 * Produces extra index words from texts. Each text is lower-cased and split into words, and only
 * words holding "-" or "ł" are processed. A hyphenated word contributes its parts joined with no
 * separator, and every part with "ł" contributes a copy with plain "l". FormList drops forms
 * shorter than two graphemes and forms repeated by canonical form, and joins the rest with spaces.
 * It stops once the grapheme count passes the limit and cuts the result to exactly that many
 * graphemes.
 */
#include "search/SearchKeywords.h"

#include <unordered_set>

#include "search/Text.h"

namespace ambrel {

namespace {

constexpr std::size_t maximumLength = 4000; // user-perceived characters

const std::string lStroke = "\u0142";

bool belongsToWord(const text::Grapheme& c)
{
    return c.isLetter() || c.isNumberCharacter() || c.text == "-";
}

// Collects distinct forms and their joined text until it is longer than the limit; forms
// after that point could never survive the cut.
class FormList {
public:
    bool full() const { return length_ > maximumLength; }

    void offer(const std::string& form)
    {
        const std::size_t count = text::graphemeCount(form);
        // The seen set grows only for forms that are long enough and arrive before the list is
        // full.
        if (count < 2 || full() || !seen_.insert(text::canonicalForm(form)).second)
            return;
        if (!joined_.empty()) {
            joined_ += ' ';
            ++length_;
        }
        joined_ += form;
        length_ += count;
    }

    std::string result() const
    {
        return full() ? text::graphemePrefix(joined_, maximumLength) : joined_;
    }

private:
    std::unordered_set<std::string> seen_;
    std::string joined_;
    std::size_t length_ = 0;
};

std::vector<std::string> hyphenParts(const std::string& word)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Empty pieces from leading, trailing or doubled hyphens are skipped, so "-a--b-" gives "a"
    // and "b". The <= bound lets the piece after the last hyphen be taken.
    while (from <= word.size()) {
        std::size_t to = word.find('-', from);
        if (to == std::string::npos)
            to = word.size();
        if (to > from)
            parts.push_back(word.substr(from, to - from));
        from = to + 1;
    }
    return parts;
}

} // namespace

std::vector<std::string> SearchKeywords::words(std::string_view text)
{
    std::vector<std::string> out;
    std::string current;
    for (const text::Grapheme& c : text::graphemes(text)) {
        if (belongsToWord(c)) {
            current += c.text;
        } else if (!current.empty()) {
            out.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

std::string SearchKeywords::keywords(const std::vector<std::string>& texts)
{
    FormList forms;
    for (const std::string& input : texts) {
        for (const std::string& word : words(text::lowercased(input))) {
            if (forms.full())
                return forms.result();
            const bool hyphenated = word.find('-') != std::string::npos;
            if (!hyphenated && word.find(lStroke) == std::string::npos)
                continue;
            const std::vector<std::string> parts = hyphenParts(word);
            // A word such as "-ał" leaves a single part, so no joined form is offered, only its
            // "l" copy.
            if (parts.size() >= 2) {
                std::string compound;
                for (const std::string& part : parts)
                    compound += part;
                forms.offer(compound);
            }
            for (const std::string& part : parts) {
                if (part.find(lStroke) != std::string::npos)
                    forms.offer(text::replacingAll(part, lStroke, "l"));
            }
        }
    }
    return forms.result();
}

} // namespace ambrel
