/*
 * Builds the query language's fixed tables as function-local statics, each constructed on its
 * first call and returned by const reference, so every caller shares one read-only copy. Word
 * lists in bracket notation become QueryPattern values through QueryPattern::parse. A multi-word
 * phrase is written either as consecutive bracket groups in one notation or as two parsed parts
 * joined with followedBy. The kind, date, source and device tables pair each pattern list with the
 * filter or value it yields, and keep their rows in vector order. extensionWord holds the only
 * logic beyond the tables: it maps a folded word to a known extension, trying the whole word first
 * and then stripping inflection endings.
 */
#include "search/QueryVocabulary.h"

#include <initializer_list>

namespace ambrel {

namespace {

// Parses each notation in the given order, so a row's patterns keep the order they are written in.
// An empty list gives an empty vector.
std::vector<QueryPattern> patterns(std::initializer_list<std::string_view> notations)
{
    std::vector<QueryPattern> result;
    for (std::string_view notation : notations)
        result.push_back(QueryPattern::parse(notation));
    return result;
}

// Polish determiners of "this" and of "last" before a week, month or year word.
constexpr std::string_view thisPolish = "[tym / ten / tego / biezacy / biezacego / biezacym]";
// Shared by the Polish "last" rows for week, month and year, so each accepts every listed form of
// the four determiners before its noun.
constexpr std::string_view lastPolish
    = "[zeszly / zeszlego / zeszlym / ostatni / ostatniego / ostatnim / poprzedni / "
      "poprzedniego / poprzednim / ubiegly / ubieglego / ubieglym]";

// Parses the determiner and the noun separately and chains them, determiner first. For example,
// thisPolish with "[rok / roku]" covers both "biezacy rok" and "tym roku".
QueryPattern polish(std::string_view determiner, std::string_view noun)
{
    return QueryPattern::parse(determiner).followedBy(QueryPattern::parse(noun));
}

} // namespace

// Lookups are exact string matches, so each entry must already be in folded vocabulary form to
// match a token. The capture verbs are here so that a word such as "taken" is dropped when no
// other rule claims it.
const std::unordered_set<std::string>& queryStopWords()
{
    static const std::unordered_set<std::string> words {// English
        "a", "an", "the", "my", "me", "mine", "all", "any", "some", "from", "in", "on", "at", "of",
        "for", "with", "without", "and", "or", "to", "by", "show", "find", "get", "give", "list",
        "search", "look", "files", "file", "folder", "folders", "that", "which", "are", "is", "was",
        "were", "i", "it", "its", "this", "these", "those", "one", "ones", "stuff", "things",
        "item", "items", "about", "containing", "contains", "named", "called", "where", "whose",
        "like", "within", "text", "type", "kind", "than",
        // Polish
        "z", "ze", "w", "we", "na", "o", "od", "do", "oraz", "lub", "albo", "moje", "moj", "moja",
        "moich", "mi", "mnie", "mam", "wszystkie", "wszystko", "jakies", "pokaz", "znajdz",
        "szukaj", "wyszukaj", "daj", "pliki", "plik", "plikow", "pliku", "foldery", "ktore",
        "ktory", "ktora", "sa", "jest", "byl", "byly", "ten", "ta", "te", "tych", "tego", "tym",
        "dla", "po", "przy", "zawierajace", "zawiera", "zawierajacy", "nazwie", "nazwa", "gdzie",
        "jak", "tekstem", "tekscie", "typ", "rodzaj", "niz",
        // capture verbs of both languages
        "shot", "taken", "zrobione", "zrobionych", "zrobil", "nagrane", "nagranych"};
    return words;
}

// Rows stand in the matching order the header names. A row may hold several patterns: screenshot
// has single words plus the two-word phrases "screen shot" and "zrzut ekranu".
const std::vector<KindPhrase>& kindPhrases()
{
    static const std::vector<KindPhrase> rows {
        {FileKind::category(FileCategory::images),
            patterns({"[image / images / img / imgs / photo / photos / photograph / photographs / "
                      "picture / pictures / pic / pics / zdjec* / foto / fotos / fotki / fotka / "
                      "fotek / fotografi* / obraz / obrazy / obrazow / obrazek / obrazki / "
                      "obrazkow / grafika / grafiki / grafik]"})},
        {FileKind::category(FileCategory::videos),
            patterns({"[video / videos / movie / movies / clip / clips / film / filmy / filmow / "
                      "filmik / filmiki / filmikow / wideo / klip / klipy / klipow]"})},
        {FileKind::category(FileCategory::music),
            patterns({"[music / song / songs / audio / muzyka / muzyki / muzyke / muzyczne / "
                      "piosenka / piosenki / piosenek / utwor / utwory / utworow]"})},
        {FileKind::category(FileCategory::documents),
            patterns({"[document / documents / doc / docs / dokument / dokumenty / dokumentow / "
                      "dokumentu]"})},
        {FileKind::category(FileCategory::archives),
            patterns({"[archive / archives / compressed / archiwum / archiwa / archiwow / "
                      "spakowane]"})},
        {FileKind::category(FileCategory::apps),
            patterns({"[app / apps / application / applications / aplikacja / aplikacje / "
                      "aplikacji / apka / apki / apek / program / programy / programow]"})},
        {FileKind::screenshot(),
            patterns({"[screenshot / screenshots / screenshoty / screenshotow / screenshota / "
                      "screen / screens / screeny / screenow / screena / skrin / skriny / "
                      "screengrab / screengrabs]",
                "[screen] [shot / shots]", "[zrzut / zrzuty / zrzutow / zrzutu] [ekranu]"})},
        {FileKind::installer(),
            patterns({"[installer / installers / instalator / instalatory / instalatorow / "
                      "instalka / instalki / instalek]"})},
        {FileKind::word(), patterns({"[word / worda / wordy / wordow]"})},
        {FileKind::spreadsheet(),
            patterns({"[spreadsheet / spreadsheets / excel / excela / excele / excelow / arkusz / "
                      "arkusze / arkuszy / sheet / sheets]"})},
        {FileKind::presentation(),
            patterns({"[presentation / presentations / slides / deck / decks / keynote / keynotes "
                      "/ powerpoint / powerpointy / prezentacja / prezentacje / prezentacji]"})},
    };
    return rows;
}

// One period may appear in several rows, one English and one built with polish(). English "past"
// is split across rows: with week or month it gives the last period, but "[last / previous]
// [year]" leaves "past" out, so "past year" reaches pastYear instead.
const std::vector<RelativeDatePhrase>& relativeDatePhrases()
{
    static const std::vector<RelativeDatePhrase> rows {
        {QueryPattern::parse("[today / dzis / dzisiaj / dzisiej*]"), RelativePeriod::today},
        {QueryPattern::parse("[yesterday / wczoraj*]"), RelativePeriod::yesterday},
        {QueryPattern::parse("[this] [week]"), RelativePeriod::thisWeek},
        {polish(thisPolish, "[tydzien / tygodnia / tygodniu]"), RelativePeriod::thisWeek},
        {QueryPattern::parse("[last / past / previous] [week]"), RelativePeriod::lastWeek},
        {polish(lastPolish, "[tydzien / tygodnia / tygodniu]"), RelativePeriod::lastWeek},
        {QueryPattern::parse("[this] [month]"), RelativePeriod::thisMonth},
        {polish(thisPolish, "[miesiac / miesiaca / miesiacu]"), RelativePeriod::thisMonth},
        {QueryPattern::parse("[last / past / previous] [month]"), RelativePeriod::lastMonth},
        {polish(lastPolish, "[miesiac / miesiaca / miesiacu]"), RelativePeriod::lastMonth},
        {QueryPattern::parse("[this] [year]"), RelativePeriod::thisYear},
        {polish(thisPolish, "[rok / roku]"), RelativePeriod::thisYear},
        // "past year" is the last twelve months (below), not the previous calendar year.
        {QueryPattern::parse("[last / previous] [year]"), RelativePeriod::lastYear},
        {polish(lastPolish, "[rok / roku]"), RelativePeriod::lastYear},
        {QueryPattern::parse("[past] [year]"), RelativePeriod::pastYear},
        {QueryPattern::parse("[recent / recently / latest / newest / new / nowe / nowy / nowa / "
                             "nowych / najnowsze / najnowszych / ostatnie / ostatnich / swieze]"),
            RelativePeriod::recent},
        {QueryPattern::parse("[old / stare / stary / stara / starych / starego]"),
            RelativePeriod::old},
    };
    return rows;
}

// An immediately invoked lambda numbers the groups by position: every word in the group at index i
// maps to i + 1, so "marca" at index 2 gives 3. emplace keeps the first mapping, so a word listed
// in two groups would keep the earlier month.
const std::unordered_map<std::string, int>& monthNumbers()
{
    static const std::unordered_map<std::string, int> numbers = [] {
        const std::vector<std::vector<std::string>> months {
            {"january", "styczen", "stycznia", "styczniu"},
            {"february", "feb", "luty", "lutego", "lutym"},
            {"march", "mar", "marzec", "marca", "marcu"},
            {"april", "apr", "kwiecien", "kwietnia", "kwietniu"},
            {"may", "maj", "maja", "maju"},
            {"june", "jun", "czerwiec", "czerwca", "czerwcu"},
            {"july", "jul", "lipiec", "lipca", "lipcu"},
            {"august", "aug", "sierpien", "sierpnia", "sierpniu"},
            {"september", "sep", "sept", "wrzesien", "wrzesnia", "wrzesniu"},
            {"october", "oct", "pazdziernik", "pazdziernika", "pazdzierniku"},
            {"november", "nov", "listopad", "listopada", "listopadzie"},
            {"december", "dec", "grudzien", "grudnia", "grudniu"},
        };
        std::unordered_map<std::string, int> map;
        for (size_t index = 0; index < months.size(); ++index) {
            for (const std::string& word : months[index])
                map.emplace(word, static_cast<int>(index) + 1);
        }
        return map;
    }();
    return numbers;
}

// Mixes single words with two-word phrases. "od" sits here and "do" in atMostPhrases, so "od 5"
// makes 5 a lower bound and "do 5" an upper bound.
const std::vector<QueryPattern>& atLeastPhrases()
{
    static const std::vector<QueryPattern> phrases = patterns({
        "[over / above / min / minimum / powyzej / ponad / od / > / >=]",
        "[bigger / larger / greater / more / wieksz* / wiecej] [than / niz]",
        "[at] [least]",
        "[co] [najmniej]",
    });
    return phrases;
}

// Mirrors atLeastPhrases. The Polish upper bound is the single word "najwyzej" rather than a
// two-word phrase.
const std::vector<QueryPattern>& atMostPhrases()
{
    static const std::vector<QueryPattern> phrases = patterns({
        "[under / below / max / maximum / maks / ponizej / najwyzej / do / < / <=]",
        "[smaller / less / mniejsz* / mniej] [than / niz]",
        "[at] [most]",
    });
    return phrases;
}

// "from", "z" and "ze" are also stop words, which the stop-word list drops only when no rule takes
// them.
const std::vector<std::string>& sourceFromWords()
{
    static const std::vector<std::string> words {"from", "via", "z", "ze"};
    return words;
}

// Each row pairs a filter with standalone phrases and phrases valid only after a from-word; either
// list may be empty. Short or ambiguous forms such as "[x]", "[fb]" and "[drive*]" sit in the
// second list, so they count only after a word like "from". The last row maps download words to
// any download source rather than to one known id.
const std::vector<SourcePhrase>& sourcePhrases()
{
    // Used only while the static table is initialised on the first call.
    const auto known = [](std::string_view id) { return SourceFilter::known(std::string(id)); };
    static const std::vector<SourcePhrase> rows {
        {known("gmail"), patterns({"[gmail*]"}), {}},
        {known("google-drive"), patterns({"[google] [drive*]", "[gdrive*]", "[dysk*] [google]"}),
            patterns({"[drive*]"})},
        {known("chatgpt"), patterns({"[chatgpt*]", "[chat] [gpt*]", "[openai*]"}),
            patterns({"[gpt*]"})},
        {known("claude"), patterns({"[claude*]"}), {}},
        {known("gemini"), {}, patterns({"[gemini*]"})},
        {known("slack"), patterns({"[slack*]"}), {}},
        {known("whatsapp"), patterns({"[whatsapp* / whatsap*]"}), {}},
        {known("telegram"), patterns({"[telegram*]"}), {}},
        {known("discord"), patterns({"[discord*]"}), {}},
        {known("x"), patterns({"[twitter* / twiter*]"}), patterns({"[x]"})},
        {known("facebook"), patterns({"[facebook* / messenger*]"}), patterns({"[fb]"})},
        {known("instagram"), patterns({"[instagram*]"}), patterns({"[insta / ig]"})},
        {known("linkedin"), patterns({"[linkedin*]"}), {}},
        {known("youtube"), patterns({"[youtube*]"}), patterns({"[yt]"})},
        {known("github"), patterns({"[github*]"}), {}},
        {known("canva"), patterns({"[canva / canvy / canvie / canve]"}), {}},
        {known("figma"), patterns({"[figma / figmy / figmie]"}), {}},
        {known("notion"), patterns({"[notion*]"}), {}},
        {known("dropbox"), patterns({"[dropbox*]"}), {}},
        {known("onedrive"), patterns({"[onedrive*]", "[one] [drive*]"}),
            patterns({"[sharepoint*]"})},
        {known("outlook"), patterns({"[outlook*]"}), {}},
        {known("icloud"), {}, patterns({"[icloud*]"})},
        {known("wetransfer"), patterns({"[wetransfer*]"}), patterns({"[we] [transfer*]"})},
        {known("extensions"), {}, patterns({"[extension / extensions / rozszerzen*]"})},
        {SourceFilter::anyDownload(), patterns({"[download* / pobran* / sciagniet* / sciagn*]"}),
            patterns({"[internet* / web / sieci / neta]"})},
    };
    return rows;
}

// Same layout as sourcePhrases, but with no from-word split: every device phrase counts on its
// own. The last row maps generic camera words to any camera rather than to a named device.
const std::vector<DevicePhrase>& devicePhrases()
{
    const auto named = [](std::string_view name) { return DeviceFilter::named(std::string(name)); };
    static const std::vector<DevicePhrase> rows {
        {named("iPhone"), patterns({"[iphone*]"})},
        {named("iPad"), patterns({"[ipad*]"})},
        {named("Canon"), patterns({"[canon*]"})},
        {named("Nikon"), patterns({"[nikon*]"})},
        {named("Sony"), patterns({"[sony*]"})},
        {named("Fujifilm"), patterns({"[fuji*]"})},
        {named("GoPro"), patterns({"[gopro*]"})},
        {named("DJI"),
            patterns({"[dji]", "[drone / drones / dron / drona / dronem / drony / dronow]"})},
        {named("Samsung"), patterns({"[samsung* / galaxy]"})},
        {named("Pixel"), patterns({"[google] [pixel*]"})},
        {DeviceFilter::anyCamera(),
            patterns({"[camera / cameras / aparat / aparatu / aparatem / aparatow]"})},
    };
    return rows;
}

// A longer ending is tried before a shorter one it ends with, so "ami" comes before "i".
const std::vector<std::string>& extensionSuffixes()
{
    static const std::vector<std::string> suffixes {"ami", "ach", "ow", "s", "y", "i", "a", "e"};
    return suffixes;
}

// Returns the first hit: the whole folded word, then each suffix in extensionSuffixes order whose
// removal leaves a known stem. For "pdfow": the whole word is not known, "ami" and "ach" do not
// match, and "ow" leaves "pdf", which is returned.
std::optional<std::string> extensionWord(std::string_view folded)
{
    const auto& known = FileKind::knownExtensions();
    if (known.contains(std::string(folded)))
        return std::string(folded);
    for (const std::string& suffix : extensionSuffixes()) {
        if (!folded.ends_with(suffix))
            continue;
        // Known extensions are ASCII, so a stem's byte count is its length whenever it can
        // be one of them.
        const std::string stem(folded.substr(0, folded.size() - suffix.size()));
        // The size check keeps a one-character remainder, such as "m" from "ms", out of the
        // lookup.
        if (stem.size() > 1 && known.contains(stem))
            return stem;
    }
    return std::nullopt;
}

} // namespace ambrel
