/*
 * Implements the text toolkit on ICU: each function turns its UTF-8 input into a UTF-16
 * UnicodeString, works on that, and encodes the result back, and that round trip is where invalid
 * bytes become U+FFFD. Folding chains width mapping, locale-free case folding, NFD decomposition
 * with non-spacing marks dropped, and NFC recomposition. The grapheme functions share one cluster
 * walker built on a per-thread clone of a root-locale character break iterator, or on single code
 * points when none could be made. Number parsing uses strtod_l with a cached "C" locale, so the
 * process locale never changes the decimal point.
 */
#include "search/Text.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace ambrel::text {

namespace {

icu::UnicodeString fromUtf8(std::string_view text)
{
    // The length is cast to int32_t, the size type ICU takes, and fromUTF8 substitutes U+FFFD for
    // each ill-formed sequence.
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

const icu::Normalizer2& nfd()
{
    UErrorCode status = U_ZERO_ERROR;
    return *icu::Normalizer2::getNFDInstance(status);
}

const icu::Normalizer2& nfc()
{
    UErrorCode status = U_ZERO_ERROR;
    return *icu::Normalizer2::getNFCInstance(status);
}

icu::UnicodeString normalized(const icu::Normalizer2& form, const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = form.normalize(text, status);
    // When normalization fails the input comes back unchanged, so callers always get a string,
    // only possibly unnormalized.
    return U_SUCCESS(status) ? out : text;
}

// Full-width and half-width forms become their ordinary forms; nothing else changes.
icu::UnicodeString widthFolded(const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    icu::UnicodeString out;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        // char32At reads a whole surrogate pair, and U16_LENGTH advances by one or two code units
        // to match.
        i += U16_LENGTH(c);
        const auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        icu::UnicodeString mapping;
        // Only wide and narrow compatibility decompositions are applied, and other NFKD mappings
        // such as ligatures are left alone: full-width "ｍ" has type wide and maps to "m".
        if ((type == U_DT_WIDE || type == U_DT_NARROW) && nfkd->getDecomposition(c, mapping))
            out.append(mapping);
        else
            out.append(c);
    }
    return out;
}

// Case folded, diacritics removed (canonical decomposition without its non-spacing marks),
// recomposed so that canonically equivalent texts give equal results.
icu::UnicodeString caseAndDiacriticsFolded(const icu::UnicodeString& text)
{
    icu::UnicodeString folded(text);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    // Decomposing after folding splits each accented letter into a base and combining marks ("é"
    // becomes "e" plus U+0301), which the loop below then drops.
    const icu::UnicodeString decomposed = normalized(nfd(), folded);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        // Only general category Mn is dropped, so spacing and enclosing marks stay, as do letters
        // that have no canonical decomposition.
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
    }
    return normalized(nfc(), bare);
}

// The character-break iterator is costly to make, so each thread clones one prototype once.
icu::BreakIterator* characterBreaks()
{
    // Built once by the static initializer; if ICU cannot create it the prototype is null, every
    // clone is null too, and forEachCluster falls back to code points.
    static const std::unique_ptr<icu::BreakIterator> prototype = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::BreakIterator>(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    }();
    // Each thread needs its own clone because a break iterator holds the state of the text it is
    // walking.
    thread_local const std::unique_ptr<icu::BreakIterator> local(
        prototype ? prototype->clone() : nullptr);
    return local.get();
}

// Calls visit(start, end) for every extended grapheme cluster of text.
template<typename Visit> void forEachCluster(const icu::UnicodeString& text, Visit visit)
{
    icu::BreakIterator* breaks = characterBreaks();
    if (breaks == nullptr) {
        // Without ICU's break data every code point stands alone.
        for (int32_t i = 0; i < text.length();) {
            const int32_t next = text.moveIndex32(i, 1);
            visit(i, next);
            i = next;
        }
        return;
    }
    // setText keeps a reference to text, so text must stay alive until the reset after the loop.
    breaks->setText(text);
    int32_t start = breaks->first();
    // Each boundary after the first closes one cluster [start, end), and for an empty text next()
    // gives DONE at once, so visit is never called.
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next()) {
        visit(start, end);
        start = end;
    }
    // The iterator keeps a reference to its text; leave it on one that outlives the call.
    static const icu::UnicodeString nothing;
    breaks->setText(nothing);
}

locale_t cLocale()
{
    // Created once and never released; strtod_l reads "." as the decimal point with it, whatever
    // the process locale is.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

} // namespace

std::string sanitized(std::string_view text)
{
    // The UTF-8 to UTF-16 to UTF-8 round trip alone is what replaces the invalid sequences.
    return toUtf8(fromUtf8(text));
}

std::string lowercased(std::string_view text)
{
    icu::UnicodeString s = fromUtf8(text);
    s.toLower(icu::Locale::getRoot());
    return toUtf8(s);
}

std::string foldedForVocabulary(std::string_view text)
{
    // Width folding runs first, so full-width letters then get case and diacritics folded like
    // ordinary ones.
    icu::UnicodeString folded = caseAndDiacriticsFolded(widthFolded(fromUtf8(text)));
    // "ł" has no canonical decomposition, so removing marks leaves it, and this replacement is
    // what makes it match "l".
    folded.findAndReplace(icu::UnicodeString(char16_t(0x0142)), icu::UnicodeString(u'l'));
    return toUtf8(folded);
}

std::string foldedForComparison(std::string_view text)
{
    return toUtf8(caseAndDiacriticsFolded(fromUtf8(text)));
}

std::string canonicalForm(std::string_view text)
{
    return toUtf8(normalized(nfc(), fromUtf8(text)));
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    // Byte-equal texts are equivalent without paying for the ICU conversions.
    if (a == b)
        return true;
    // Each canonical equivalence class has one NFD form, so equal NFD strings mean equivalent
    // texts.
    return normalized(nfd(), fromUtf8(a)) == normalized(nfd(), fromUtf8(b));
}

bool isLetter(char32_t codePoint)
{
    return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_ALPHABETIC);
}

bool isNumberCharacter(char32_t codePoint)
{
    return u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

char32_t firstCodePoint(std::string_view text)
{
    if (text.empty())
        return 0;
    // Four bytes hold any code point; a cut sequence reads as U+FFFD like any bad byte.
    const icu::UnicodeString s = fromUtf8(text.substr(0, 4));
    return static_cast<char32_t>(s.char32At(0));
}

std::vector<Grapheme> graphemes(std::string_view text)
{
    const icu::UnicodeString s = fromUtf8(text);
    std::vector<Grapheme> out;
    forEachCluster(s, [&](int32_t start, int32_t end) {
        Grapheme g;
        s.tempSubStringBetween(start, end).toUTF8String(g.text);
        // first is the cluster's leading code point: for "e" followed by a combining accent it is
        // "e".
        g.first = static_cast<char32_t>(s.char32At(start));
        out.push_back(std::move(g));
    });
    return out;
}

std::size_t graphemeCount(std::string_view text)
{
    std::size_t count = 0;
    forEachCluster(fromUtf8(text), [&](int32_t, int32_t) { ++count; });
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count)
{
    const icu::UnicodeString s = fromUtf8(text);
    std::size_t seen = 0;
    int32_t cut = 0;
    // The walker cannot stop early, so it visits every cluster and only stops moving cut after
    // count of them; a count of 0 gives the empty text.
    forEachCluster(s, [&](int32_t, int32_t end) {
        if (seen < count) {
            ++seen;
            cut = end;
        }
    });
    return toUtf8(s.tempSubString(0, cut));
}

std::string replacingAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    // An empty from stops the loop before its first step, so the text comes back unchanged instead
    // of the search looping forever.
    for (std::size_t at = text.find(from); !from.empty() && at != std::string_view::npos;
         at = text.find(from, done)) {
        out.append(text.substr(done, at - done));
        out.append(to);
        done = at + from.size();
    }
    out.append(text.substr(done));
    return out;
}

std::optional<double> numberLiteral(std::string_view text)
{
    // An embedded NUL would end the C string early and let strtod accept only a prefix, so such
    // text is refused.
    if (text.empty() || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    const unsigned char first = static_cast<unsigned char>(text.front());
    // strtod skips leading white space by itself; refusing the C-locale space characters here
    // keeps " 1" from parsing.
    if (first == ' ' || (first >= '\t' && first <= '\r'))
        return std::nullopt;
    // strtod needs a NUL-terminated string, which a string_view does not guarantee.
    const std::string terminated(text);
    char* end = nullptr;
    const double value = strtod_l(terminated.c_str(), &end, cLocale());
    // Any unconsumed rest rejects the text, including the case where nothing parsed and end stays
    // at the start: "3d" stops after "3".
    if (end != terminated.c_str() + terminated.size())
        return std::nullopt;
    return value;
}

} // namespace ambrel::text
