#pragma once

#include "platform/render/Rect.h"

namespace scribble {

class PencilDrawingArea;

// Hears finished selections of a page canvas, and when the canvas leaves its window.
class PencilDrawingAreaDelegate {
  public:
    virtual ~PencilDrawingAreaDelegate() = default;
    // A selection was drawn: `rect` is in the canvas's content coordinates (standardized).
    virtual void PencilDrawingAreaDidSelect(PencilDrawingArea& canvas, const gfx::Rect& rect) = 0;
    // The canvas left its window: a selection shown on it ends.
    virtual void PencilDrawingAreaDidLeaveWindow(PencilDrawingArea& /*canvas*/) {}
};

}  // namespace scribble
