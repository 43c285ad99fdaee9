/*
 * Builds a labelled character set by writing random lines, cutting them with the segmenter, and
 * keeping characters only from lines whose cut agrees with the known text in line count, character
 * count and spaces. One Rng drives style, text and ink, so changing the order of its draws changes
 * the set for a given seed. Symbols still short of their quota steer the next line of words, and
 * the loop ends when none is short or the line limit is reached.
 */
#include "tools/hw-model/SampleSet.h"

#include "platform/handwriting/Segmenter.h"

namespace hwmodel {

SampleSet SampleSet::Collect(const InkGenerator& generator, std::uint64_t seed,
                             std::size_t perSymbol, const std::vector<InkGenerator::Style>& styles,
                             double jitter, double writers, std::size_t perCalculatorSymbol) {
    SampleSet set;
    Rng rng(seed);
    std::map<std::string, std::size_t> counts, wanted;
    const auto& alphabet = generator.GetAlphabet();
    auto calculator = [](const std::string& s) { return !hw::Alphabet::IsLetter(s); };
    for (const auto& s : alphabet.Symbols()) {
        // A letter that looks like a digit or sign (l, I, O, x) as often as it, so neither
        // outweighs the other.
        bool more = calculator(s.text);
        if (int g = alphabet.GroupOf(s.text); g >= 0)
            for (const auto& other : alphabet.Groups()[static_cast<std::size_t>(g)])
                more = more || calculator(other);
        counts[s.text] = 0;
        // With quotas of 300 and 900, a letter grouped with a digit gets 900 and other letters
        // 300.
        wanted[s.text] = more ? std::max(perSymbol, perCalculatorSymbol) : perSymbol;
    }
    std::size_t maxLines = std::max(perSymbol, perCalculatorSymbol) *
                           counts.size();  // a bound, far above what is needed
    while (set.lines < maxLines) {
        std::vector<std::string> favoured;
        for (const auto& [symbol, n] : counts)
            if (n < wanted[symbol]) favoured.push_back(symbol);
        if (favoured.empty()) break;
        // Every style writes expressions too: a third of the lines, in turn.
        bool byWriter = writers > 0 && rng.Chance(writers);
        const auto style =
            byWriter ? generator.RandomWriter(rng) : styles[set.lines % styles.size()];
        bool expression = (set.lines / styles.size()) % 3 == 0;
        std::string text =
            expression ? generator.RandomExpression(rng) : generator.RandomWords(rng, favoured);
        auto line = generator.LineFromText(text, style, jitter, rng);
        // Counted before the cut is checked, so miscut lines use up the limit too.
        ++set.lines;
        hw::Ink clean;
        if (hw::Segmenter::Clean(line.ink, clean)) {
            ++set.miscutLines;
            continue;
        }
        hw::Segmenter::Densify(clean);  // as the recognizer does: a mouse's points are sparse
        auto lines = hw::Segmenter::Segment(clean);
        bool ok = lines.size() == 1 && lines[0].characters.size() == line.symbols.size();
        for (std::size_t i = 0; ok && i < line.symbols.size(); ++i)
            ok = lines[0].characters[i].spaceBefore == line.spaceBefore[i];
        if (!ok) {
            ++set.miscutLines;
            continue;
        }
        for (std::size_t i = 0; i < line.symbols.size(); ++i) {
            auto& n = counts[line.symbols[i]];
            // Full symbols still turn up in later lines; their extra samples are dropped here.
            if (n >= wanted[line.symbols[i]]) continue;
            ++n;
            set.samples.push_back({line.symbols[i], hw::Segmenter::Normalized(
                                                        clean, lines[0], lines[0].characters[i])});
        }
    }
    return set;
}

std::map<std::string, std::size_t> SampleSet::Counts() const {
    std::map<std::string, std::size_t> counts;
    for (const auto& s : samples) ++counts[s.symbol];
    return counts;
}

}  // namespace hwmodel
