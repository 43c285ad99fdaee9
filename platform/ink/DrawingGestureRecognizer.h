#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ink {

class CanvasView;

// Lays ink (or erases) with one touch of a drawing type on its canvas: it begins at touch down,
// so ink follows from the first sample. It leaves the view's own touch handlers every touch, and
// drops its stroke when a second finger lands or the canvas's scroll pan begins. Disabled, it
// lays nothing.
class DrawingGestureRecognizer : public ui::GestureRecognizer {
  public:
    DrawingGestureRecognizer();
    bool IsContinuous() const override { return true; }

    void TouchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void TouchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void TouchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void TouchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
    void Reset() override;
    // Drops the stroke in progress (the scroll pan began).
    void Drop();

  private:
    CanvasView* Canvas() const;
    std::shared_ptr<ui::Touch> touch_;
};

}  // namespace ink
