#pragma once

#include "platform/ink/Drawing.h"
#include "platform/render/Point.h"

namespace ink {

// Erases the touched parts of strokes (never whole strokes by themselves): a disc moved along
// the eraser's path removes every part of a stroke's centre line within its radius plus the
// stroke's half width there. A stroke cut in the middle becomes two.
class EraserTool {
  public:
    static constexpr double kDiameter = 6.0;  // drawing units: three default pen widths
    static constexpr double kMinPiece = 0.1;  // shorter remains of a stroke are dropped

    // Erases along the segment from `from` to `to` (consecutive samples of a drag, so a fast
    // move skips nothing). Returns whether anything changed.
    bool EraseAlong(Drawing& drawing, gfx::Point from, gfx::Point to) const;

    friend bool operator==(const EraserTool&, const EraserTool&) = default;
};

}  // namespace ink
