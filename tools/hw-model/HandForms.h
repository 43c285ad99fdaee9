#pragma once

// The forms people write that the single-line fonts lack, built from lines and elliptic arcs
// with random proportions: "1" with and without flag and foot (the foot drawn on or apart), "4"
// open and closed in one or two strokes (open in one, up the stem and down again), "5" with the
// bar first or last or all in one stroke, crossed "7", "8" in two loops or in one stroke (an S and
// back up, either way round), "9" with a straight or curved stem in one or two strokes, round and
// narrow "0" (overlapping, closed or open at the top), brackets of several curvatures, operators
// in either stroke order and direction.
//   auto strokes = HandForms::Draw("4", rng, &width);   // empty when the symbol has no form
// Font units as the Hershey glyphs: y up, the baseline at 0, a digit 21 high.

#include <string>
#include <utility>
#include <vector>

#include "tools/hw-model/Rng.h"

namespace hwmodel {

class HandForms {
  public:
    using Strokes = std::vector<std::vector<std::pair<double, double>>>;

    static bool Has(const std::string& symbol);
    static Strokes Draw(const std::string& symbol, Rng& rng, double* width);
};

}  // namespace hwmodel
