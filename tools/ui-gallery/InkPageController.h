#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace ink {
class CanvasView;
}

// The ink page: a canvas filling the window at 350 drawing units across, showing a generated
// page of 2,000 handwriting-like strokes. In a window: draw with the mouse, E erases, P draws
// again, the wheel scrolls.
class InkPageController : public ui::ViewController {
  public:
    void LoadView() override;
    void ViewDidLayoutSubviews() override;

  private:
    std::shared_ptr<ink::CanvasView> canvas_;
};
