/*
 * Builds rows of synthetic handwriting whose text is known, keeps them as JSON, and measures a
 * recognizer against them. Make draws the texts and lets a SplineHand write each one, while Load
 * rebuilds the same kind of rows from a saved file, so Run works on either. Run reads each row's
 * ink, compares whole rows and then aligned characters, and adds both to tallies in a Score.
 * Report turns those tallies into text and computes nothing but rates. The draws in Make share one
 * Rng, so their order is part of what a seed means.
 */
#include "tools/hw-model/IndependentSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/Utf8.h"
#include "platform/handwriting/Recognizer.h"
#include "tools/hw-model/SplineHand.h"

namespace hwmodel {
namespace {

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        // A character that does not decode counts as one byte, so the loop moves on and no input
        // bytes are lost.
        std::size_t n = std::max<std::size_t>(core::Utf8::DecodeAt(text, at, cp), 1);
        out.push_back(text.substr(at, n));
        at += n;
    }
    return out;
}

// For each truth character, what the reading has in its place (an alignment of least edits):
// the same character, another, or nothing.
std::vector<std::string> Aligned(const std::vector<std::string>& truth,
                                 const std::vector<std::string>& read) {
    std::size_t n = truth.size(), m = read.size();
    // d[i][j] is the least number of edits between the first i truth characters and the first j
    // read ones.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (truth[i - 1] == read[j - 1] ? 0 : 1)});
    std::vector<std::string> in(n);
    // Walking back from the far corner recovers one cheapest path. For truth "45" and reading "4",
    // the step at i=2, j=1 is a gap, so in[1] stays empty, then "4" pairs with "4". The walk stops
    // once the truth is used up, so extra characters at the front of the reading are dropped.
    for (std::size_t i = n, j = m; i > 0;) {
        // The diagonal is tried first, so where costs tie a character is paired with a wrong one
        // rather than called missing.
        if (j > 0 && d[i][j] == d[i - 1][j - 1] + (truth[i - 1] == read[j - 1] ? 0 : 1)) {
            in[i - 1] = read[j - 1];
            --i, --j;
        } else if (j > 0 && d[i][j] == d[i][j - 1] + 1) {
            --j;
        } else {
            --i;
        }
    }
    return in;
}

// Gives 1 to maxDigits digits, and leading zeros can occur. The length is drawn before the digits.
std::string Number(Rng& rng, int maxDigits) {
    std::string n;
    int digits = 1 + static_cast<int>(rng.Below(static_cast<std::uint64_t>(maxDigits)));
    for (int i = 0; i < digits; ++i) n += static_cast<char>('0' + rng.Below(10));
    return n;
}

std::string Operator(Rng& rng) {
    // Plus, minus and times stand twice in the list, so each comes up twice as often as ÷ or /.
    static const char* kOps[] = {"+", "-", "×", "÷", "/", "+", "-", "×"};
    return kOps[rng.Below(8)];
}

std::string Expression(Rng& rng) {
    std::string e;
    int terms = 2 + static_cast<int>(rng.Below(2));
    for (int i = 0; i < terms; ++i) {
        if (i) e += Operator(rng);
        if (rng.Chance(0.35)) {
            // Separate declarators run from left to right, which fixes the order of the draws.
            // Calls inside one concatenation could run in another order and give another text for
            // the same seed.
            std::string second = Number(rng, 2), op = Operator(rng), first = Number(rng, 2);
            e += "(" + first + op + second + ")";
        } else {
            e += Number(rng, 3);
        }
    }
    // The number after "=" is drawn, not worked out, so the equation is usually false. Only its
    // look matters here.
    if (rng.Chance(0.3)) e += "=" + Number(rng, 3);
    return e;
}

// Every text has at least one decimal point: either a lone decimal, or an operation whose left
// side is one. The right side is drawn first and the left side last.
std::string Decimal(Rng& rng) {
    auto d = [&] {
        std::string fraction = Number(rng, 2);
        return Number(rng, 2) + "." + fraction;
    };
    if (rng.Chance(0.3)) return d();
    std::string second = rng.Chance(0.5) ? d() : Number(rng, 2);
    std::string op = Operator(rng);
    return d() + op + second;
}

std::string Words(Rng& rng) {
    static const char* kWords[] = {"sum",  "tax",   "total", "net",   "rate", "and",
                                   "the",  "for",   "rest",  "Summe", "und",  "für",
                                   "Rest", "Netto", "Rate",  "die",   "mit",  "alle"};
    // The 18 must follow the length of kWords, here and in the line below.
    std::string w = kWords[rng.Below(18)];
    if (rng.Chance(0.5)) w += std::string(" ") + kWords[rng.Below(18)];
    return w;
}

}  // namespace

bool IndependentSet::IsCalculatorSymbol(const std::string& s) {
    static const char* kSet[] = {"+", "-", "×", "÷", "/", "=", "(", ")", "."};
    if (hw::Alphabet::IsDigit(s)) return true;
    return std::find(std::begin(kSet), std::end(kSet), s) != std::end(kSet);
}

// Yields 15 fixed texts, 160 digit rows, 110 expressions, 40 decimals and 30 word rows: 355 texts,
// so 710 rows over the two devices. Adding, removing or moving a draw changes everything drawn
// after it.
IndependentSet IndependentSet::Make(std::uint64_t seed) {
    Rng rng(seed);
    std::vector<std::pair<std::string, std::string>> texts;  // kind, text
    for (const char* text : {"3×(4+5)", "9/3", "8×7", "45+67", "0123456789"})
        for (int k = 0; k < 3; ++k) texts.emplace_back("expression", text);
    for (int i = 0; i < 160; ++i) {
        std::string text = "0123456789";
        // Every tenth row keeps all ten digits in order, 16 rows in all. The others have 2 to 13
        // digits, 1 to 10 from the first Number and 1 to 3 from the tail.
        if (i % 10) {
            std::string tail = Number(rng, 3);
            text = Number(rng, 10) + tail;
        }
        texts.emplace_back("digits", text);
    }
    for (int i = 0; i < 110; ++i) texts.emplace_back("expression", Expression(rng));
    for (int i = 0; i < 40; ++i) texts.emplace_back("decimal", Decimal(rng));
    for (int i = 0; i < 30; ++i) texts.emplace_back("words", Words(rng));
    // Each text by a pen's hand and by a mouse's, each hand its own.
    IndependentSet set;
    // All pen rows come first and the mouse rows follow in the same text order, so rows r and r +
    // 355 share a text.
    for (auto device : {SplineHand::kPen, SplineHand::kMouse})
        for (const auto& [kind, text] : texts) {
            SplineHand hand(rng, device);
            // The braces fill Row by position. Kind and text are both strings, so swapping those
            // fields in the struct would still compile.
            set.rows.push_back(
                {kind, text, hand.Write(text, rng), device == SplineHand::kPen ? "pen" : "mouse"});
        }
    return set;
}

bool IndependentSet::Save(const std::filesystem::path& file) const {
    // Coordinates in tenths of a point; the time stamps follow from the order.
    std::ostringstream out;
    out << "{\"rows\": [\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        nlohmann::json strokes = nlohmann::json::array();
        for (const auto& s : rows[r].ink.strokes) {
            // Points are stored flat as x, y, x, y. An x of 12.34 is saved as 123 and comes back
            // as 12.3.
            nlohmann::json pts = nlohmann::json::array();
            for (const auto& p : s.points) {
                pts.push_back(std::lround(p.x * 10));
                pts.push_back(std::lround(p.y * 10));
            }
            strokes.push_back(pts);
        }
        nlohmann::json row = {{"kind", rows[r].kind},
                              {"text", rows[r].text},
                              {"device", rows[r].device},
                              {"strokes", strokes}};
        out << core::Json::Dump(row) << (r + 1 < rows.size() ? ",\n" : "\n");
    }
    out << "]}\n";
    std::ofstream f(file, std::ios::binary);
    f << out.str();
    return static_cast<bool>(f);
}

std::optional<IndependentSet> IndependentSet::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto doc = core::Json::Parse(text.str());
    // The object test must come first, because indexing a JSON array by a string key throws and
    // this line stands outside the try.
    if (!doc || !doc->is_object() || !(*doc)["rows"].is_array()) return std::nullopt;
    IndependentSet set;
    try {
        for (const auto& r : (*doc)["rows"]) {
            // A missing kind, text or strokes key throws and ends the load, but a row without a
            // device counts as pen.
            Row row{r.at("kind").get<std::string>(),
                    r.at("text").get<std::string>(),
                    {},
                    r.value("device", std::string("pen"))};
            // Time restarts with each row. A first stroke of three points gets 0, 8 and 16, and
            // the next stroke starts at 24 + 150 = 174.
            std::int64_t t = 0;
            for (const auto& s : r.at("strokes")) {
                hw::InkStroke stroke;
                // Takes whole pairs only: five numbers give two points and the last is ignored.
                for (std::size_t k = 0; k + 1 < s.size(); k += 2) {
                    stroke.points.push_back(
                        {s[k].get<float>() / 10, s[k + 1].get<float>() / 10, t});
                    t += 8;
                }
                t += 150;
                row.ink.strokes.push_back(std::move(stroke));
            }
            set.rows.push_back(std::move(row));
        }
    } catch (const nlohmann::json::exception&) {
        // One bad row rejects the whole file, so a score never rests on part of the set.
        return std::nullopt;
    }
    return set;
}

IndependentSet::Score IndependentSet::Run(const hw::LoadedModel& model) const {
    Score score;
    for (const auto& row : rows) {
        auto outcome = hw::Recognizer::RecognizeNow(model, row.ink);
        // No result becomes an empty reading, which still goes through the tallies below and
        // counts against the model. A result must hold at least one candidate.
        std::string read = outcome.result ? outcome.result->candidates[0].text : std::string();
        bool exact = read == row.text;
        auto add = [](Tally& t, bool right) {
            ++t.total;
            t.right += right;
        };
        DeviceScore& device = score.perDevice[row.device];
        add(score.perKind[row.kind], exact);
        add(score.allRows, exact);
        add(device.allRows, exact);
        // Digit rows and decimals count as expression rows too. Characters in word rows still
        // reach perSymbol below.
        if (row.kind != "words") {
            add(score.expressionRows, exact);
            add(device.expressionRows, exact);
        }
        // This row is already in the tally, so the difference includes it and the twelfth miss of
        // a kind is the last one kept. Both devices share that limit.
        if (!exact && score.perKind[row.kind].total - score.perKind[row.kind].right <=
                          12)  // a few of each kind
            score.misread.emplace_back(row.text, read);
        auto truth = Split(row.text);
        auto in = Aligned(truth, Split(read));
        for (std::size_t i = 0; i < truth.size(); ++i) {
            // Spaces are left out of the character figures, though a wrong space still makes the
            // row inexact above.
            if (truth[i] == " ") continue;
            bool right = in[i] == truth[i];
            add(score.perSymbol[truth[i]], right);
            if (IsCalculatorSymbol(truth[i])) {
                add(score.calculator, right);
                add(device.calculator, right);
            }
            if (hw::Alphabet::IsDigit(truth[i])) {
                // Counted whether read rightly or not, as this is the divisor for the confusion
                // rates. A digit that is missing or read as a letter adds no confusion.
                ++device.digits[truth[i]];
                if (!right && hw::Alphabet::IsDigit(in[i]))
                    ++device.digitConfusions[{truth[i], in[i]}];
            }
        }
    }
    return score;
}

std::vector<std::pair<std::pair<std::string, std::string>, double>>
IndependentSet::DeviceScore::ConfusionsAbove(double share) const {
    std::vector<std::pair<std::pair<std::string, std::string>, double>> out;
    for (const auto& [pair, n] : digitConfusions) {
        auto written = digits.find(pair.first);
        double rate = written == digits.end() ? 1 : double(n) / double(written->second);
        // The limit is strict: at a share of 0.01, 2 of 200 is left out and 3 of 200 is kept.
        if (rate > share) out.emplace_back(pair, rate);
    }
    // Equal rates keep the map's order of pairs, so the same score prints the same list.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

std::string IndependentSet::Score::Report() const {
    std::ostringstream out;
    char buf[256];
    out << "independent set, per character (read in its row):\n";
    for (const auto& [s, t] : perSymbol) {
        // The width counts bytes, so a two-byte sign such as × gets one column less padding than
        // "+".
        std::snprintf(buf, sizeof buf, "  %-4s %5zu  %5.1f%%\n", s.c_str(), t.total,
                      100 * t.Rate());
        out << buf;
    }
    out << "independent set, rows read exactly:\n";
    for (const auto& [kind, t] : perKind) {
        std::snprintf(buf, sizeof buf, "  %-10s %4zu  %5.1f%%\n", kind.c_str(), t.total,
                      100 * t.Rate());
        out << buf;
    }
    for (const auto& [name, d] : perDevice) {
        std::snprintf(buf, sizeof buf,
                      "%s: rows but words read exactly %.1f%% (of %zu), all rows %.1f%% (of %zu); "
                      "digits, operators, brackets, . and = %.2f%% (of %zu)\n",
                      name.c_str(), 100 * d.expressionRows.Rate(), d.expressionRows.total,
                      100 * d.allRows.Rate(), d.allRows.total, 100 * d.calculator.Rate(),
                      d.calculator.total);
        out << buf;
        out << "  digits read as another over 1%:";
        // The pairs come from this device's own digitConfusions, so the lookup of their counts
        // below finds each one.
        auto pairs = d.ConfusionsAbove(0.01);
        if (pairs.empty()) out << " none";
        for (const auto& [pair, rate] : pairs) {
            std::snprintf(buf, sizeof buf, " %s→%s %.1f%% (%zu of %zu)", pair.first.c_str(),
                          pair.second.c_str(), 100 * rate, d.digitConfusions.at(pair),
                          d.digits.at(pair.first));
            out << buf;
        }
        out << "\n";
    }
    out << "misread rows (truth → read):\n";
    for (const auto& [truth, read] : misread) out << "  " << truth << " → " << read << "\n";
    // The bars are only printed. Nothing here compares the rates with them.
    std::snprintf(buf, sizeof buf,
                  "independent: digits, operators, brackets, . and =: %.1f%% (bar 97%%)\n"
                  "independent: expression rows exactly: %.1f%% (bar 85%%); all rows %.1f%%\n",
                  100 * calculator.Rate(), 100 * expressionRows.Rate(), 100 * allRows.Rate());
    out << buf;
    return out.str();
}

}  // namespace hwmodel
