#pragma once

#include <optional>
#include <vector>

#include "platform/ink/Stroke.h"
#include "platform/render/Rect.h"

namespace ink {

// A drawing: its strokes in drawing order. A plain value; copies are independent.
class Drawing {
  public:
    Drawing() = default;
    explicit Drawing(std::vector<Stroke> strokes) : strokes_(std::move(strokes)) {}

    const std::vector<Stroke>& Strokes() const { return strokes_; }
    std::vector<Stroke>& MutableStrokes() { return strokes_; }
    bool IsEmpty() const { return strokes_.empty(); }
    void Append(Stroke stroke) { strokes_.push_back(std::move(stroke)); }

    // The visible ink of every stroke; none for a drawing without strokes.
    std::optional<gfx::Rect> Bounds() const;
    // The strokes, unchanged and in drawing order, of which at least one stored point lies in
    // `rect` (minimum edges in, maximum edges out). Points only: a stroke that crosses the
    // rectangle between two of its points is not one of them.
    std::vector<Stroke> StrokesWithPointIn(const gfx::Rect& rect) const;

    friend bool operator==(const Drawing&, const Drawing&) = default;

  private:
    std::vector<Stroke> strokes_;
};

}  // namespace ink
