#pragma once

// Ink for measuring a model, made apart from the training strokes: every character is drawn
// through hand-placed control points (Catmull–Rom splines), in several forms, with this hand's
// own wobble (the control points move), slant, size and pen speed, with a pen or with a mouse.
// Nothing here is shared with InkGenerator, so a model is never measured on the shapes (or the
// mouse) it was trained on.
//   Rng rng(seed);
//   SplineHand hand(rng, SplineHand::kMouse);  // one writer: forms, slant, size, speed
//   hw::Ink ink = hand.Write("3×(4+5)", rng);

#include <map>
#include <string>
#include <vector>

#include "platform/handwriting/Ink.h"
#include "tools/hw-model/Rng.h"

namespace hwmodel {

class SplineHand {
  public:
    // A pen's points follow the curve closely, slow at a stroke's ends and fast between. A
    // mouse's position is read at its event rate wherever the hand has moved it by then: evenly
    // timed, on whole pixels, the curve followed with a lag and a drift, and the button's press
    // and release often jerk a stroke's ends into small hooks.
    enum Device { kPen, kMouse };

    explicit SplineHand(Rng& rng, Device device = kPen);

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
    // One stroke's points, the stroke already placed on the page.
    void PenPoints(const Stroke& s, hw::InkStroke& out, std::int64_t& t, Rng& rng) const;
    void MousePoints(const Stroke& s, hw::InkStroke& out, std::int64_t& t, Rng& rng) const;

    std::map<std::string, std::size_t> form_;  // the form this writer uses, per character
    double slant_, size_, aspect_, spacing_, speed_, wobble_, drift_;
    Device device_;
    // The mouse: milliseconds between events, the hand's top speed (points per ms), how closely
    // the pointer follows the hand (of the way left, per event), how far the hand strays from the
    // path (points) and how much of that it keeps from one event to the next, and how often a
    // stroke's start and end are jerked.
    double interval_ = 8, mouseSpeed_ = 0, follow_ = 1, wander_ = 0, keep_ = 0, pressHook_ = 0,
           releaseHook_ = 0;
};

}  // namespace hwmodel
