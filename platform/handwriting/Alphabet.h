#pragma once

// A model's symbol list (resources/handwriting/<id>.alphabet), one line each:
//   <symbol> <source> [<source> ...]      e.g.  "a rowmans:a scripts:a", "ä compose:a+dots"
//   group <symbol> <symbol> ...           look-alikes (0 O o), counted as one in evaluation
//   # comment
// The sources say where the training tool takes the symbol's strokes from.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class Alphabet {
  public:
    struct Symbol {
        std::string text;
        std::vector<std::string> sources;
    };

    static std::optional<Alphabet> Parse(std::string_view text);

    const std::vector<Symbol>& Symbols() const { return symbols_; }
    const std::vector<std::vector<std::string>>& Groups() const { return groups_; }
    // The look-alike group of a symbol, or -1.
    int GroupOf(std::string_view symbol) const;
    static bool IsDigit(std::string_view symbol);
    static bool IsLetter(std::string_view symbol);

  private:
    std::vector<Symbol> symbols_;
    std::vector<std::vector<std::string>> groups_;
};

}  // namespace hw
