/*
 * Makes random lines of calculator-like text and counts how often each run of three tokens occurs
 * in them. Trigrams asks Line for one line after another, has the generator cut it into symbols
 * and counts the tokens in threes. Line chooses between an expression, two numbers run together,
 * listed words and the generator's own random words; expressions come from Sum and Term, which
 * call each other for brackets. One Rng, seeded at the start of Trigrams, is passed through all of
 * these, so adding, removing or reordering a draw changes the lines that follow it.
 */
#include "tools/hw-model/TextCorpus.h"

namespace hwmodel {
namespace {

// Common words of both languages, capitalised as written.
const std::vector<std::string>& Words() {
    // Line picks by index, so an entry listed twice, such as "a", "für" or "Anna", comes up twice
    // as often as the others.
    static const std::vector<std::string> words = {
        "the",    "and",      "for",     "with",     "total",   "sum",      "tax",    "net",
        "gross",  "price",    "cost",    "rate",     "rent",    "food",     "fuel",   "bill",
        "pay",    "paid",     "due",     "each",     "per",     "day",      "days",   "week",
        "month",  "year",     "hours",   "hour",     "time",    "note",     "notes",  "list",
        "shop",   "shopping", "milk",    "bread",    "eggs",    "rest",     "left",   "plus",
        "minus",  "times",    "half",    "share",    "split",   "tip",      "cash",   "card",
        "bank",   "loan",     "fee",     "fees",     "savings", "budget",   "income", "salary",
        "March",  "April",    "May",     "June",     "July",    "Monday",   "Friday", "Tom",
        "Anna",   "Max",      "John",    "call",     "buy",     "get",      "new",    "old",
        "car",    "house",    "room",    "area",     "width",   "length",   "height", "volume",
        "speed",  "distance", "km",      "kg",       "cm",      "mm",       "min",    "max",
        "avg",    "mean",     "value",   "result",   "answer",  "check",    "is",     "it",
        "in",     "on",       "of",      "to",       "a",       "an",       "at",     "by",
        "or",     "not",      "this",    "that",     "from",    "all",      "one",    "two",
        "three",  "four",     "five",    "ten",      "hundred", "thousand", "x",      "y",
        "z",      "n",        "f",       "g",        "a",       "b",        "c",      "die",
        "der",    "das",      "und",     "mit",      "für",     "von",      "zu",     "im",
        "am",     "pro",      "Summe",   "Gesamt",   "Preis",   "Kosten",   "Miete",  "Steuer",
        "Netto",  "Brutto",   "Rest",    "Rate",     "Zins",    "Zinsen",   "Monat",  "Jahr",
        "Tag",    "Tage",     "Woche",   "Stunde",   "Stunden", "Zeit",     "Liste",  "Einkauf",
        "Milch",  "Brot",     "Eier",    "Butter",   "Käse",    "Äpfel",    "Öl",     "Strom",
        "Gas",    "Wasser",   "Auto",    "Haus",     "Zimmer",  "Fläche",   "Breite", "Länge",
        "Höhe",   "Größe",    "Gewicht", "Ergebnis", "Wert",    "Anteil",   "Hälfte", "Trinkgeld",
        "Gehalt", "Konto",    "Bank",    "Kredit",   "Gebühr",  "Übertrag", "Montag", "Freitag",
        "März",   "Mai",      "Juni",    "Juli",     "Anna",    "Jörg",     "Müller", "Schön",
        "groß",   "klein",    "über",    "für",      "Straße",  "Fuß",      "heiß",   "weiß",
        "ist",    "nicht",    "alle",    "ein",      "eine",    "zwei",     "drei",   "vier",
        "fünf",   "zehn",     "hundert", "tausend",  "mal",     "durch",    "gleich", "Uhr",
        "Euro",   "Cent",     "Stück",   "je",       "bis",     "ab",
    };
    return words;
}

std::string Number(Rng& rng) {
    std::string n;
    // One number in five may have up to 7 digits, the rest up to 4. Leading zeros are kept, so
    // "007" can occur.
    int digits = 1 + static_cast<int>(rng.Below(rng.Chance(0.2) ? 7 : 4));
    for (int i = 0; i < digits; ++i) n += static_cast<char>('0' + rng.Below(10));
    if (rng.Chance(0.2)) {
        n += rng.Chance(0.7) ? "." : ",";
        int places = 1 + static_cast<int>(rng.Below(3));
        for (int i = 0; i < places; ++i) n += static_cast<char>('0' + rng.Below(10));
    }
    if (rng.Chance(0.04)) n += "%";
    return n;
}

// Declared ahead because Sum and Term call each other.
std::string Term(Rng& rng, int depth);

// Repeats in the table are weights: of 12 entries "*" and "^" have one each, the other five signs
// two each.
std::string Operator(Rng& rng) {
    static const char* kOps[] = {"+", "-", "×", "÷", "/", "*", "^", "+", "-", "×", "÷", "/"};
    return kOps[rng.Below(sizeof kOps / sizeof *kOps)];
}

std::string Sum(Rng& rng, int depth) {
    std::string e = Term(rng, depth);
    // The outermost level has 1 to 4 terms; inside brackets there are 2 or 3, so a bracket never
    // holds a lone term.
    int more = static_cast<int>(rng.Below(depth ? 2 : 4)) + (depth ? 1 : 0);
    for (int i = 0; i < more; ++i) {
        // The term before its operator, as the committed model was made.
        std::string term = Term(rng, depth);
        e += Operator(rng) + term;
    }
    return e;
}

std::string Term(Rng& rng, int depth) {
    // One draw is held against rising limits: 22% brackets, 3% negative, 2% root, 1% π, the rest
    // plain numbers. At depth 2 brackets are off, which ends the recursion, and r = 0.10 falls
    // through to the negative case.
    double r = rng.Uniform();
    if (depth < 2 && r < 0.22) return "(" + Sum(rng, depth + 1) + ")";
    if (r < 0.25) return "-" + Number(rng);
    if (r < 0.27) return "√" + Number(rng);
    if (r < 0.28) return "π";
    return Number(rng);
}

}  // namespace

std::string TextCorpus::Line(const InkGenerator& generator, Rng& rng) {
    double kind = rng.Uniform();
    if (kind < 0.55) {
        std::string e = Sum(rng, 0);
        // The result is drawn, not worked out, so "2+2=731" is possible.
        if (rng.Chance(0.35)) e += "=" + (rng.Chance(0.9) ? Number(rng) : std::string("?"));
        return e;
    }
    if (kind < 0.65) {  // a row of digits
        // A statement of its own fixes the order of the draws, which a single + expression leaves
        // to the compiler. Drawing 12 and then 345 gives "34512".
        std::string second = Number(rng);
        return Number(rng) + second;
    }
    if (kind < 0.93) {
        const auto& words = Words();
        std::string t;
        int n = 1 + static_cast<int>(rng.Below(4));
        for (int i = 0; i < n; ++i) {
            if (i) t += ' ';
            t += words[rng.Below(words.size())];
            if (rng.Chance(0.1)) t += rng.Chance(0.5) ? ":" : ",";
        }
        if (rng.Chance(0.3)) t += " " + Number(rng);  // "milk 2.49"
        return t;
    }
    return generator.RandomWords(rng, {});  // anything the model knows, so nothing is out of reach
}

std::map<std::vector<std::string>, std::uint64_t> TextCorpus::Trigrams(
    const InkGenerator& generator, std::uint64_t seed, std::size_t lines) {
    std::map<std::vector<std::string>, std::uint64_t> counts;
    Rng rng(seed);
    for (std::size_t i = 0; i < lines; ++i) {
        std::vector<bool> spaces;
        auto symbols = generator.Symbols(Line(generator, rng), &spaces);
        // Two start marks give the first symbol a full context. "a b" becomes <s> <s> a <sp> b
        // </s>, which counts as four trigrams.
        std::vector<std::string> tokens{"<s>", "<s>"};
        for (std::size_t k = 0; k < symbols.size(); ++k) {
            // Both lists are indexed by k, so Symbols has to supply a flag for each symbol; a set
            // flag puts the space before that symbol.
            if (spaces[k]) tokens.push_back("<sp>");
            tokens.push_back(symbols[k]);
        }
        tokens.push_back("</s>");
        for (std::size_t k = 2; k < tokens.size(); ++k)
            ++counts[{tokens[k - 2], tokens[k - 1], tokens[k]}];
    }
    return counts;
}

}  // namespace hwmodel
