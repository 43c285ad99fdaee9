/*
 * Reads trigram counts and turns them into smoothed log probabilities. Parse numbers the symbols
 * by their place in the alphabet and sums each line into three tables: by the two preceding
 * symbols, by the one preceding symbol, and without context. LogProbability starts from Bigram's
 * estimate and refines it with the longest context, so an unseen combination still gets a small
 * probability from the shorter ones.
 */
#include "platform/handwriting/CharacterModel.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace hw {
namespace {

// Taken off every seen count; the mass this frees goes to the next shorter context.
constexpr double kDiscount = 0.75;

void Add(std::unordered_map<int, std::uint64_t>& next, std::uint32_t& types, int c,
         std::uint64_t n) {
    // fresh is true only on the first insertion of c, so types counts the distinct successors, not
    // the occurrences.
    auto [it, fresh] = next.emplace(c, 0);
    it->second += n;
    types += fresh;
}

}  // namespace

std::optional<CharacterModel> CharacterModel::Parse(std::string_view text,
                                                    const Alphabet& alphabet) {
    CharacterModel m;
    m.size_ = static_cast<int>(alphabet.Symbols().size());
    for (int i = 0; i < m.size_; ++i)
        m.ids_[alphabet.Symbols()[static_cast<std::size_t>(i)].text] = i;
    // The markers go in after the alphabet, so a symbol spelled like one of them would lose its
    // own id.
    m.ids_["<s>"] = m.Start();
    m.ids_["<sp>"] = m.Space();
    m.ids_["</s>"] = m.End();
    std::size_t lines = 0;
    while (!text.empty()) {
        auto eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        if (tab == std::string_view::npos) return std::nullopt;
        std::uint64_t count = 0;
        auto [end, ec] = std::from_chars(line.data(), line.data() + tab, count);
        // The number must fill everything before the tab: "12x", an empty field, an overflowing
        // count and zero all reject the whole file.
        if (ec != std::errc() || end != line.data() + tab || count == 0) return std::nullopt;
        std::istringstream in{std::string(line.substr(tab + 1))};
        std::string s[3];
        int id[3];
        for (int k = 0; k < 3; ++k) {
            if (!(in >> s[k])) return std::nullopt;
            auto it = m.ids_.find(s[k]);
            if (it == m.ids_.end()) return std::nullopt;
            id[k] = it->second;
        }
        auto& tri = m.trigram_[Key(id[0], id[1])];
        tri.total += count;
        Add(tri.next, tri.types, id[2], count);
        // The shorter contexts are summed from the same lines: a count of 5 for "a b c" adds 5 to
        // c after (a, b), after b, and overall.
        auto& bi = m.bigram_[id[1]];
        bi.total += count;
        Add(bi.next, bi.types, id[2], count);
        m.unigram_.total += count;
        Add(m.unigram_.next, m.unigram_.types, id[2], count);
        ++lines;
    }
    if (lines == 0) return std::nullopt;
    return m;
}

std::string CharacterModel::Write(
    const std::map<std::vector<std::string>, std::uint64_t>& trigrams) {
    std::ostringstream out;
    out << "# character trigrams: count, tab, three symbols (<s> start, </s> end, <sp> space)\n";
    for (const auto& [gram, n] : trigrams)
        out << n << '\t' << gram[0] << ' ' << gram[1] << ' ' << gram[2] << '\n';
    return out.str();
}

int CharacterModel::Id(const std::string& symbol) const {
    auto it = ids_.find(symbol);
    return it == ids_.end() ? -1 : it->second;
}

float CharacterModel::Bigram(int b, int c) const {
    // Unigram, interpolated with the uniform over every symbol and the end.
    double uniform = 1.0 / (size_ + 2);
    double p = uniform;
    if (unigram_.total) {
        auto it = unigram_.next.find(c);
        double seen = it == unigram_.next.end() ? 0 : std::max(0.0, double(it->second) - kDiscount);
        p = seen / double(unigram_.total) +
            kDiscount * unigram_.types / double(unigram_.total) * uniform;
    }
    auto ctx = bigram_.find(b);
    if (ctx == bigram_.end()) return static_cast<float>(p);
    auto it = ctx->second.next.find(c);
    double seen = it == ctx->second.next.end() ? 0 : std::max(0.0, double(it->second) - kDiscount);
    double total = double(ctx->second.total);
    // With successors counted 3 and 1, total is 4 and types 2: the first gets 2.25/4 = 0.5625 plus
    // 0.375 times p, and that 0.375 is exactly what the two discounts freed.
    return static_cast<float>(seen / total + kDiscount * ctx->second.types / total * p);
}

float CharacterModel::LogProbability(int a, int b, int c) const {
    double p = Bigram(b, c);
    auto ctx = trigram_.find(Key(a, b));
    if (ctx != trigram_.end()) {
        auto it = ctx->second.next.find(c);
        double seen =
            it == ctx->second.next.end() ? 0 : std::max(0.0, double(it->second) - kDiscount);
        double total = double(ctx->second.total);
        p = seen / total + kDiscount * ctx->second.types / total * p;
    }
    // The floor keeps the logarithm finite when p is tiny or zero.
    return static_cast<float>(std::log(std::max(p, 1e-12)));
}

}  // namespace hw
