/*
 * Measures a handwriting model on generated ink and formats the result as text. Run first
 * classifies single symbols, in the training styles and then in the left-out style, and after that
 * recognizes whole expression lines and compares them with their true text by edit distance. It
 * fills one Evaluation, from which Worst and Report read without changing it. The four parts use
 * seed, seed + 1, seed + 2 and seed + 3, so that they do not share one random stream. The bars
 * appear in the report as text; nothing here compares a score with them.
 */
#include "tools/hw-model/Evaluation.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/handwriting/Recognizer.h"
#include "tools/hw-model/SampleSet.h"

namespace hwmodel {
namespace {

bool IsBarSymbol(const std::string& s) {
    static const char* kSet[] = {"+", "-", "×", "÷", "*", "/", "=", "(", ")", ".", ",", "%"};
    if (hw::Alphabet::IsDigit(s)) return true;
    for (const char* k : kSet)
        if (s == k) return true;
    return false;
}

// Splits UTF-8 by lead byte, so that an error in "×" (two bytes) counts as one wrong character and
// not two. It does not validate: a stray continuation byte becomes a piece of its own, and substr
// shortens a sequence cut off at the end.
std::vector<std::string> CodePoints(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Levenshtein distance in two rows: prev holds the distances from the first i - 1 elements of a to
// every prefix of b. Reading "1+2" as "1×2" costs 1, and an empty a costs b.size().
std::size_t EditDistance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
            cur[j] = std::min(
                {prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        // The finished row moves to prev, which is why the result is read from prev and not from
        // cur.
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

}  // namespace

Evaluation Evaluation::Run(const hw::LoadedModel& model, const InkGenerator& generator,
                           std::uint64_t seed, std::size_t perSymbol, std::size_t lines) {
    Evaluation e;
    const auto& alphabet = model.GetAlphabet();
    // With main false a sample counts towards leftOutStyle alone, which keeps that style out of
    // the barred figures and the confusions.
    auto score = [&](const SampleSet& set, bool main) {
        for (const auto& s : set.samples) {
            auto best = model.Classify(s.strokes, 1);
            std::string got = best.empty() ? std::string() : best[0].first;
            bool strict = got == s.symbol;
            int g = alphabet.GroupOf(s.symbol);
            // A negative group must not match another negative one, hence the test on g before the
            // comparison.
            bool grouped = strict || (g >= 0 && alphabet.GroupOf(got) == g);
            auto add = [&](Tally& t) {
                ++t.total;
                t.strict += strict;
                t.grouped += grouped;
            };
            if (!main) {
                add(e.leftOutStyle);
                continue;
            }
            add(e.overall);
            add(e.perSymbol[s.symbol]);
            if (IsBarSymbol(s.symbol)) add(e.digitsAndOperators);
            // Mix-ups within a look-alike group lower the strict score but are not listed as
            // confusions.
            if (!grouped) ++e.confusions[{s.symbol, got}];
        }
    };
    score(SampleSet::Collect(generator, seed, perSymbol, InkGenerator::TrainingStyles(), kJitter),
          true);
    // A third of the samples, but at least 5: perSymbol 30 gives 10, perSymbol 9 gives 5.
    score(SampleSet::Collect(generator, seed + 1, std::max<std::size_t>(perSymbol / 3, 5),
                             {InkGenerator::LeftOutStyle()}, kJitter),
          false);

    // Whole expression lines, strict, with the context rule at work.
    Rng rng(seed + 2);
    std::size_t errors = 0, chars = 0;
    auto styles = InkGenerator::TrainingStyles();
    for (std::size_t i = 0; i < lines; ++i) {
        auto line = generator.LineFromText(generator.RandomExpression(rng),
                                           styles[i % styles.size()], kJitter, rng);
        auto outcome = hw::Recognizer::RecognizeNow(model, line.ink);
        // No result counts as an empty reading, so every character of the truth becomes an error.
        std::string got = outcome.result ? outcome.result->candidates[0].text : std::string();
        auto truth = CodePoints(line.Text());
        std::size_t wrong = EditDistance(CodePoints(got), truth);
        if (wrong && e.misreadLines.size() < 12) e.misreadLines.emplace_back(line.Text(), got);
        errors += wrong;
        chars += truth.size();
    }
    e.expressionLines = lines;
    // Errors are pooled over the lines, so long lines weigh more: 3 errors in 120 characters give
    // 0.025. Extra characters count too, so the rate can exceed 1.
    e.expressionCer = chars ? double(errors) / double(chars) : 0;
    errors = chars = 0;
    Rng writers(seed + 3);
    for (std::size_t i = 0; i < lines; ++i) {
        auto style = generator.RandomWriter(writers);
        auto line =
            generator.LineFromText(generator.RandomExpression(writers), style, 1.0, writers);
        auto outcome = hw::Recognizer::RecognizeNow(model, line.ink);
        std::string got = outcome.result ? outcome.result->candidates[0].text : std::string();
        auto truth = CodePoints(line.Text());
        std::size_t wrong = EditDistance(CodePoints(got), truth);
        // One count per line here, not per symbol; grouped stays 0, so Strict() is the figure to
        // use.
        ++e.writerLines.total;
        e.writerLines.strict += wrong == 0;
        errors += wrong;
        chars += truth.size();
    }
    e.writerCer = chars ? double(errors) / double(chars) : 0;
    return e;
}

// Starting at 1.0 with <= lets a symbol with a perfect score still supply a name. On a tie the
// last in map order wins, and without symbols the name stays empty.
std::pair<std::string, double> Evaluation::Worst() const {
    std::pair<std::string, double> worst{"", 1.0};
    for (const auto& [s, t] : perSymbol)
        if (t.Grouped() <= worst.second) worst = {s, t.Grouped()};
    return worst;
}

std::string Evaluation::Report() const {
    std::ostringstream out;
    char buf[1024];
    out << "symbol   samples  top-1 (groups as one)  strict\n";
    for (const auto& [s, t] : perSymbol) {
        std::snprintf(buf, sizeof buf, "%-8s %7zu  %20.1f%%  %5.1f%%\n", s.c_str(), t.total,
                      100 * t.Grouped(), 100 * t.Strict());
        out << buf;
    }
    std::vector<std::pair<std::size_t, std::pair<std::string, std::string>>> conf;
    // The count goes first in the pair, so sorting through reverse iterators puts the largest
    // count on top.
    for (const auto& [k, n] : confusions) conf.emplace_back(n, k);
    std::sort(conf.rbegin(), conf.rend());
    out << "most frequent confusions (truth → read):\n";
    for (std::size_t i = 0; i < conf.size() && i < 15; ++i)
        out << "  " << conf[i].second.first << " → " << conf[i].second.second << ": "
            << conf[i].first << "\n";
    out << "misread expression lines (truth → read):\n";
    for (const auto& [truth, got] : misreadLines) out << "  " << truth << " → " << got << "\n";
    auto worst = Worst();
    std::snprintf(
        buf, sizeof buf,
        "digits and + - × ÷ * / = ( ) . , %%: %.1f%% (bar 97%%)\n"
        "whole alphabet: %.1f%% groups as one (bar 95%%), %.1f%% strict\n"
        "worst symbol: %s %.1f%% (bar 85%%)\n"
        "expression lines: %zu, character error rate %.2f%% (bar 3%%)\n"
        "left-out style (%s): %.1f%% groups as one, %.1f%% strict (no bar)\n"
        "random writers' expression lines: %.1f%% exactly, character error rate %.2f%% (no bar)\n",
        100 * digitsAndOperators.Grouped(), 100 * overall.Grouped(), 100 * overall.Strict(),
        worst.first.c_str(), 100 * worst.second, expressionLines, 100 * expressionCer,
        InkGenerator::LeftOutStyle().name.c_str(), 100 * leftOutStyle.Grouped(),
        100 * leftOutStyle.Strict(), 100 * writerLines.Strict(), 100 * writerCer);
    out << buf;
    return out.str();
}

}  // namespace hwmodel
