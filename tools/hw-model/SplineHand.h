#pragma once

// Ink for measuring a model, made apart from the training strokes: every character is drawn
// through hand-placed control points (Catmull–Rom splines), in several forms, with this hand's
// own wobble (the control points move), slant, size and pen speed. Nothing here is shared with
// InkGenerator, so a model is never measured on the shapes it was trained on.
//   Rng rng(seed);
//   SplineHand hand(rng);                  // one writer: forms, slant, size, speed
//   hw::Ink ink = hand.Write("3×(4+5)", rng);

#include <map>
#include <string>
#include <vector>

#include "platform/handwriting/Ink.h"
#include "tools/hw-model/Rng.h"

namespace hwmodel {

class SplineHand {
  public:
    explicit SplineHand(Rng& rng);

    // One line of text (UTF-8; spaces between words). Characters without a drawing are skipped.
    hw::Ink Write(const std::string& text, Rng& rng) const;
    // The characters this hand can draw.
    static std::vector<std::string> Characters();

  private:
    struct Point {
        double x, y;
    };
    using Stroke = std::vector<Point>;

    std::vector<Stroke> Character(const std::string& symbol, Rng& rng, double* width) const;

    std::map<std::string, std::size_t> form_;  // the form this writer uses, per character
    double slant_, size_, aspect_, spacing_, speed_, wobble_, drift_;
};

}  // namespace hwmodel
