#pragma once

#include "platform/render/Rect.h"

namespace scribble {

class PencilDrawingArea;

// Hears finished selections of a page canvas.
class PencilDrawingAreaDelegate {
  public:
    virtual ~PencilDrawingAreaDelegate() = default;
    // A selection was drawn: `rect` is in the canvas's content coordinates (standardized).
    virtual void PencilDrawingAreaDidSelect(PencilDrawingArea& canvas, const gfx::Rect& rect) = 0;
};

}  // namespace scribble
