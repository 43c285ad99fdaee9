#pragma once

// What text a line of handwriting is likely to hold: a character trigram model with absolute
// discounting, made by the model's training tool from calculator expressions and words
// (resources/handwriting/<id>.ngram), one line per trigram:
//   <count> TAB <symbol> <symbol> <symbol>      "<s>" the line's start, "</s>" its end, "<sp>" a
//   space auto model = hw::CharacterModel::Parse(text, alphabet); float lp =
//   model->LogProbability(model->Start(), model->Start(), model->Id("4"));
// Symbols are numbered as in the alphabet; Start, Space and End follow them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/handwriting/Alphabet.h"

namespace hw {

class CharacterModel {
  public:
    static std::optional<CharacterModel> Parse(std::string_view text, const Alphabet& alphabet);
    // The file's text from counts (the training tool).
    static std::string Write(const std::map<std::vector<std::string>, std::uint64_t>& trigrams);

    int Id(const std::string& symbol) const;  // -1 when not in the alphabet
    int Start() const { return size_; }
    int Space() const { return size_ + 1; }
    int End() const { return size_ + 2; }
    // Natural log of P(c | a b).
    float LogProbability(int a, int b, int c) const;

  private:
    struct Context {
        std::uint64_t total = 0;
        std::uint32_t types = 0;
        std::unordered_map<int, std::uint64_t> next;
    };
    static std::uint64_t Key(int a, int b) {
        return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b);
    }
    float Bigram(int b, int c) const;

    int size_ = 0;
    std::unordered_map<std::string, int> ids_;
    std::unordered_map<std::uint64_t, Context> trigram_;  // by (a, b)
    std::unordered_map<int, Context> bigram_;             // by b
    Context unigram_;
};

}  // namespace hw
