#pragma once

// The text the context model learns from: calculator expressions (numbers, decimals, brackets,
// results) and English and German words, as character trigram counts:
//   auto counts = TextCorpus::Trigrams(generator, seed, 40000);
//   std::string file = hw::CharacterModel::Write(counts);

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/hw-model/InkGenerator.h"

namespace hwmodel {

class TextCorpus {
  public:
    static std::string Line(const InkGenerator& generator, Rng& rng);
    static std::map<std::vector<std::string>, std::uint64_t> Trigrams(const InkGenerator& generator,
                                                                      std::uint64_t seed,
                                                                      std::size_t lines);
};

}  // namespace hwmodel
