#pragma once

namespace ink {

class CanvasView;

class CanvasViewDelegate {
  public:
    virtual ~CanvasViewDelegate() = default;
    // A stroke was committed, an erasing touch erased something, or the drawing was set.
    virtual void CanvasViewDrawingDidChange(CanvasView& /*canvas*/) {}
};

}  // namespace ink
