#pragma once

// The rows a model is measured on and never trained on: digit rows, expressions with brackets
// and operators, decimals and short English and German words, each written by its own
// SplineHand, every text once with a pen and once with a mouse. Kept as a file
// (tests/tools/hw-model/independent-set.json), so the measure stays fixed while the training
// changes:
//   auto set = IndependentSet::Make(seed);  set.Save(file);
//   auto set = IndependentSet::Load(file);  auto score = set.Score(model);  score.Report();

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/handwriting/Ink.h"
#include "platform/handwriting/LoadedModel.h"

namespace hwmodel {

struct IndependentSet {
    struct Row {
        std::string kind;  // "digits", "expression", "decimal", "words"
        std::string text;
        hw::Ink ink;
        std::string device = "pen";  // or "mouse"
    };
    struct Tally {
        std::size_t total = 0, right = 0;
        double Rate() const { return total ? double(right) / double(total) : 0; }
    };
    // One device's rows.
    struct DeviceScore {
        Tally calculator, expressionRows, allRows;
        std::map<std::string, std::size_t> digits;  // how often each digit is written
        // A written digit read in its place as another digit: how often, per pair.
        std::map<std::pair<std::string, std::string>, std::size_t> digitConfusions;
        // The pairs read so more often than `share` of the written digit, the most first.
        std::vector<std::pair<std::pair<std::string, std::string>, double>> ConfusionsAbove(
            double share) const;
    };
    struct Score {
        std::map<std::string, Tally> perSymbol;  // each written character, read in its row
        std::map<std::string, Tally> perKind;    // whole rows read exactly
        Tally calculator;                        // digits, operators, brackets, "." and "="
        Tally expressionRows;                    // every row but words, exactly
        Tally allRows;
        std::map<std::string, DeviceScore> perDevice;
        std::vector<std::pair<std::string, std::string>> misread;  // truth, read
        std::string Report() const;
    };

    std::vector<Row> rows;

    static IndependentSet Make(std::uint64_t seed);
    static std::optional<IndependentSet> Load(const std::filesystem::path& file);
    bool Save(const std::filesystem::path& file) const;
    Score Run(const hw::LoadedModel& model) const;

    // Whether a symbol counts towards the calculator's figure.
    static bool IsCalculatorSymbol(const std::string& symbol);
};

}  // namespace hwmodel
