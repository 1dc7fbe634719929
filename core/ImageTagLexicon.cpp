/*
 * Turns the image classifier's labels into search text and shown names. A static table, built once
 * on first use, maps each label to its search words. searchText walks the labels in order, writing
 * each label with underscores turned into spaces and then its table words; one set is shared
 * across all labels, so each word is written once. displayName gives three labels fixed names;
 * every other label has its underscores turned into spaces and its first character upper-cased
 * through upperCasedFirst.
 */
#include "core/ImageTagLexicon.h"

#include "core/TextCase.h"

#include <algorithm>
#include <set>

namespace ambrel {

namespace {

// Replaces every underscore, not just the first, so "christmas_tree" gives "christmas tree"; both
// the search text and the shown name start from this form.
std::string withSpaces(std::string_view label)
{
    std::string text(label);
    std::ranges::replace(text, '_', ' ');
    return text;
}

} // namespace

// The function-local static is built on the first call and shared by every later one; the
// transparent std::less<> lets find take a key that is not a std::string.
const std::map<std::string, std::vector<std::string>, std::less<>>& ImageTagLexicon::table()
{
    // A word may serve two labels where their meanings overlap (a kitten is a cat, a baby a
    // child); no other word repeats.
    static const std::map<std::string, std::vector<std::string>, std::less<>> words {
        {"animal", {"zwierzę", "zwierzęta", "zwierząt"}},
        {"dog", {"pies", "psy", "psa", "psem", "psów", "piesek", "pieski", "psiak", "puppy"}},
        {"cat", {"kot", "koty", "kota", "kotem", "kotów", "kotek", "kotki", "kitten"}},
        {"kitten", {"kotek", "kotki", "kociak"}},
        {"bird", {"ptak", "ptaki", "ptaków"}},
        {"horse", {"koń", "konie"}},
        {"fish", {"ryba", "ryby", "ryb"}},
        {"insect", {"owad", "owady"}},
        {"butterfly", {"motyl", "motyle"}},
        {"cow", {"krowa", "krowy"}},
        {"sheep", {"owca", "owce"}},
        {"beach", {"plaża", "plaży", "plaże"}},
        {"sky", {"niebo", "nieba", "niebie"}},
        {"mountain", {"góra", "góry", "gór"}},
        {"snow", {"śnieg", "śniegu"}},
        {"tree", {"drzewo", "drzewa", "drzew"}},
        {"forest", {"las", "lasu", "lesie"}},
        {"plant", {"roślina", "rośliny", "roślin"}},
        {"flower", {"kwiat", "kwiaty", "kwiatów"}},
        {"garden", {"ogród", "ogrodu", "ogrodzie"}},
        {"park", {"parku"}},
        {"water", {"woda", "wody", "wodzie"}},
        {"lake", {"jezioro", "jeziora", "jeziorze"}},
        {"ocean", {"oceanu", "morze", "sea"}},
        {"river", {"rzeka", "rzeki", "rzece"}},
        {"waterfall", {"wodospad", "wodospady", "wodospadu"}},
        {"island", {"wyspa", "wyspy", "wyspie"}},
        {"desert", {"pustynia", "pustyni", "pustynie"}},
        {"sunset_sunrise",
            {"zachód", "zachodu", "wschód", "wschodu", "słońca", "sunset", "sunrise"}},
        {"night_sky", {"noc", "nocą", "nocne"}},
        {"rainbow", {"tęcza", "tęczy", "tęczę"}},
        {"moon", {"księżyc", "księżyca", "księżycem"}},
        {"cloudy", {"pochmurno", "chmury", "clouds"}},
        {"food", {"jedzenie", "jedzenia", "posiłek"}},
        {"fruit", {"owoc", "owoce", "owoców"}},
        {"dessert", {"deser", "desery", "deseru"}},
        {"cake", {"ciasto", "ciasta", "tort"}},
        {"pizza", {"pizzy"}},
        {"bread", {"chleb", "chleba", "pieczywo"}},
        {"salad", {"sałatka", "sałatki", "sałatkę"}},
        {"drink", {"napój", "napoje", "napoju"}},
        {"coffee", {"kawa", "kawy", "kawę"}},
        {"wine", {"wino", "wina", "winem"}},
        {"beer", {"piwo", "piwa", "piwem"}},
        {"cocktail", {"koktajl", "koktajle", "drinki"}},
        {"car", {"samochód", "samochodu", "samochody", "auto", "auta"}},
        {"automobile", {"samochód", "auto"}},
        {"vehicle", {"pojazd", "pojazdy", "pojazdu"}},
        {"bicycle", {"rower", "rowery", "bike"}},
        {"boat", {"łódź", "łodzie", "łódka"}},
        {"airplane", {"samolot", "samoloty", "plane"}},
        {"train", {"pociąg", "pociągi", "pociągu"}},
        {"building", {"budynek", "budynki", "budynku"}},
        {"cityscape", {"miasto", "panorama", "city"}},
        {"street", {"ulica", "ulicy", "ulice"}},
        {"road", {"droga", "drogi", "drodze"}},
        {"bridge", {"most", "mosty", "mostu"}},
        {"castle", {"zamek", "zamki", "zamku"}},
        {"tower", {"wieża", "wieże", "wieży"}},
        {"skyscraper", {"wieżowiec", "wieżowce", "drapacz"}},
        {"people", {"ludzie", "osoby", "ludźmi"}},
        {"adult", {"dorosły", "dorośli", "dorosłych"}},
        {"child", {"dziecko", "dzieci", "dziecka", "kid", "kids"}},
        {"baby", {"niemowlę", "bobas", "dziecko"}},
        {"crowd", {"tłum", "tłumu", "tłumem"}},
        {"wedding", {"ślub", "wesele", "ślubu"}},
        {"concert", {"koncert", "koncerty", "koncertu"}},
        {"sport", {"sporty"}},
        {"soccer", {"piłka", "football", "mecz"}},
        {"basketball", {"koszykówka"}},
        {"christmas_tree", {"choinka", "choinki", "święta", "christmas"}},
        {"fireworks", {"fajerwerki", "fajerwerków", "ognie"}},
        {"kitchen", {"kuchnia", "kuchni", "kuchnię"}},
        {"bedroom", {"sypialnia", "sypialni", "łóżko"}},
        {"interior_room", {"pokój", "pokoju", "wnętrze", "wnętrza", "room"}},
        {"furniture", {"meble", "mebli"}},
        {"sofa", {"kanapa"}},
        {"table", {"stół", "stołu", "stoły"}},
        {"chair", {"krzesło", "krzesła", "krzeseł"}},
        {"bottle", {"butelka", "butelki", "butelkę"}},
        {"computer", {"komputer", "komputery", "komputera"}},
        {"laptop", {"laptopy"}},
        {"phone", {"telefon", "telefony", "smartfon"}},
        {"television", {"telewizor", "telewizja", "tv"}},
        {"camera", {"aparat"}},
        {"headphones", {"słuchawki"}},
        {"watch", {"zegarek"}},
        {"clock", {"zegar"}},
        {"shoes", {"buty", "obuwie"}},
        {"clothing", {"ubrania", "odzież", "clothes"}},
        {"jewelry", {"biżuteria"}},
        {"hat", {"kapelusz", "czapka", "czapki"}},
        {"bag", {"torba", "torebka", "plecak"}},
        {"toy", {"zabawka", "zabawki", "zabawek"}},
        {"gift", {"prezent", "prezenty", "upominek"}},
        {"balloon", {"balon", "balony"}},
        {"candle", {"świeca", "świeczka", "świece"}},
        {"flag", {"flaga", "flagi", "flagę"}},
        {"guitar", {"gitara", "gitary", "gitarze"}},
        {"piano", {"pianino", "fortepian", "pianina"}},
        {"art", {"sztuka"}},
        {"painting", {"obraz", "obrazy", "malarstwo"}},
        {"statue", {"posąg", "pomnik", "rzeźba"}},
        {"document", {"dokument", "dokumenty", "dokumentu"}},
        {"receipt", {"paragon", "paragony", "paragonu", "rachunek", "rachunki"}},
        {"handwriting", {"pismo", "odręczne", "notatka", "notatki", "notes"}},
        {"whiteboard", {"tablica", "tablicy", "tablice"}},
        {"sign", {"znak", "znaki", "szyld"}},
        {"ticket", {"bilet", "bilety", "biletu"}},
        {"money", {"pieniądze", "pieniędzy", "gotówka"}},
        {"chart", {"wykres", "wykresy", "wykresu"}},
        {"diagram", {"schemat"}},
        {"map", {"mapa", "mapy", "mapę"}},
        {"book", {"książka", "książki", "książek"}},
        {"newspaper", {"gazeta", "gazety", "gazecie"}},
        {"magazine", {"czasopismo", "magazyn", "czasopisma"}},
    };
    return words;
}

// Example: labels {"cat", "kitten"} give "cat kot koty kota kotem kotów kotek kotki kitten
// kociak". The label "kitten" and its words "kotek" and "kotki" are already taken from cat's list,
// so only "kociak" is added. Empty input gives an empty string, and a repeated label adds nothing
// the second time.
std::string ImageTagLexicon::searchText(std::span<const std::string> labels)
{
    std::string text;
    // Every candidate already written; it is shared by all labels, so a word listed under two
    // labels appears once, at its first place.
    std::set<std::string, std::less<>> taken;
    const auto take = [&](std::string_view candidate) {
        // emplace reports false for a candidate already in the set, which is then dropped. The
        // comparison is over the whole candidate, so a spaced multi-word label such as "sunset
        // sunrise" is one entry, distinct from "sunset".
        if (!taken.emplace(candidate).second)
            return;
        // The set already holds the new candidate here, so a size above one means something was
        // written before it and needs a separating space; the first candidate gets none.
        if (taken.size() > 1)
            text += ' ';
        text += candidate;
    };
    for (const std::string& label : labels) {
        // The label itself goes in first, so it precedes its own search words in the text.
        take(withSpaces(label));
        const auto& entries = table();
        // Looked up by the raw label with underscores, as the table keys are written; a label
        // missing from the table contributes only its spaced form.
        if (const auto found = entries.find(label); found != entries.end()) {
            for (const std::string& word : found->second)
                take(word);
        }
    }
    return text;
}

// Three labels get fixed names ("sunset_sunrise" shows as "Sunset", not "Sunset sunrise"); every
// other label follows the general rule, e.g. "christmas_tree" becomes "Christmas tree".
std::string ImageTagLexicon::displayName(std::string_view label)
{
    if (label == "sunset_sunrise")
        return "Sunset";
    if (label == "interior_room")
        return "Room";
    if (label == "night_sky")
        return "Night sky";
    // Only the first character is mapped and the rest keep their case, so "skyscraper" gives
    // "Skyscraper".
    return upperCasedFirst(withSpaces(label));
}

} // namespace ambrel
