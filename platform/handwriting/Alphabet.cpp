/*
 * Reads a model's symbol list line by line into symbols with their sources and into look-alike
 * groups, and answers questions about single symbols. Parse gives nothing for a malformed group or
 * a list without symbols.
 */
#include "platform/handwriting/Alphabet.h"

#include <sstream>

namespace hw {

std::optional<Alphabet> Alphabet::Parse(std::string_view text) {
    Alphabet a;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        if (w[0] == "group") {
            // A group needs at least two symbols besides the keyword.
            if (w.size() < 3) return std::nullopt;
            a.groups_.emplace_back(w.begin() + 1, w.end());
        } else {
            // A symbol's index here is its position among the symbol lines, which CharacterModel
            // uses as its id; sources may be empty.
            a.symbols_.push_back({w[0], {w.begin() + 1, w.end()}});
        }
    }
    if (a.symbols_.empty()) return std::nullopt;
    return a;
}

int Alphabet::GroupOf(std::string_view symbol) const {
    for (std::size_t g = 0; g < groups_.size(); ++g)
        for (const auto& s : groups_[g])
            if (s == symbol) return static_cast<int>(g);
    return -1;
}

bool Alphabet::IsDigit(std::string_view s) {
    return s.size() == 1 && s[0] >= '0' && s[0] <= '9';
}

bool Alphabet::IsLetter(std::string_view s) {
    if (s.size() == 1) return (s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z');
    return s == "ä" || s == "ö" || s == "ü" || s == "Ä" || s == "Ö" || s == "Ü" || s == "ß";
}

}  // namespace hw
