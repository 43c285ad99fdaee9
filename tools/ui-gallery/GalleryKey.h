#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ShapeLayer.h"

// A keypad-style key: a rounded face raised by a dark and a light outer shadow, sunk by a dark and
// a light inner shadow while pressed.
class GalleryKey : public ui::Button {
  public:
    GalleryKey();
    void LayoutSubviews() override;
    void SetHighlighted(bool highlighted) override;
    void ApplyColors();

  private:
    std::shared_ptr<ui::Layer> outerLight_, outerDark_, innerLight_, innerDark_;
    std::shared_ptr<ui::ShapeLayer> face_;
};
