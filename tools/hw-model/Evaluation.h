#pragma once

// How well a model reads held-out ink: per symbol (look-alike groups counted as one, and strict),
// the bars' sets, confusions, and the character error rate on whole expression lines.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/handwriting/LoadedModel.h"
#include "tools/hw-model/InkGenerator.h"

namespace hwmodel {

struct Evaluation {
    struct Tally {
        std::size_t total = 0, grouped = 0, strict = 0;
        double Grouped() const { return total ? double(grouped) / double(total) : 0; }
        double Strict() const { return total ? double(strict) / double(total) : 0; }
    };
    std::map<std::string, Tally> perSymbol;
    Tally overall, digitsAndOperators, leftOutStyle;
    std::map<std::pair<std::string, std::string>, std::size_t> confusions;
    double expressionCer = 0;
    std::size_t expressionLines = 0;
    std::vector<std::pair<std::string, std::string>> misreadLines;  // the first few: truth, read
    // Expression lines of random writers (hand forms, the shelf's fonts): exactly read, and the
    // character error rate.
    Tally writerLines;
    double writerCer = 0;

    static Evaluation Run(const hw::LoadedModel& model, const InkGenerator& generator,
                          std::uint64_t seed, std::size_t perSymbol, std::size_t lines);
    // The worst symbol (grouped).
    std::pair<std::string, double> Worst() const;
    std::string Report() const;

    static constexpr double kJitter = 1.25;
};

}  // namespace hwmodel
