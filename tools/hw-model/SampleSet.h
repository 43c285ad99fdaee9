#pragma once

// Labelled characters cut from generated lines by the recognizer's own segmentation:
//   auto set = SampleSet::Collect(generator, seed, 300, InkGenerator::TrainingStyles(), 1.0);
// A line the segmentation cuts wrongly is left out and counted.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/handwriting/LoadedModel.h"
#include "tools/hw-model/InkGenerator.h"

namespace hwmodel {

struct SampleSet {
    struct Sample {
        std::string symbol;
        hw::LoadedModel::Strokes strokes;  // normalised as the recognizer does
    };
    std::vector<Sample> samples;
    std::size_t lines = 0;
    std::size_t miscutLines = 0;

    // Until every symbol has `perSymbol` samples (digits and the calculator's signs
    // `perCalculatorSymbol`, when more), or a generous line limit is reached. A `writers` share of
    // the lines is written by random writers (InkGenerator::RandomWriter), the rest in `styles`.
    static SampleSet Collect(const InkGenerator& generator, std::uint64_t seed,
                             std::size_t perSymbol, const std::vector<InkGenerator::Style>& styles,
                             double jitter, double writers = 0,
                             std::size_t perCalculatorSymbol = 0);
    std::map<std::string, std::size_t> Counts() const;
};

}  // namespace hwmodel
