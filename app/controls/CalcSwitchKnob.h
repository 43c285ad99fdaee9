#pragma once

#include <memory>
#include <string>

#include "app/controls/Themable.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace controls {

// The round knob of the angle-mode switch: a shadowed face with a small rounded square in its
// centre. Square by its own constraint; the switch sizes and places it.
class CalcSwitchKnob : public ui::View, public Themable {
  public:
    std::shared_ptr<ui::ShapeLayer> shape;     // the face and its shadow
    std::shared_ptr<ui::ShapeLayer> incircle;  // the centre mark

    virtual void Setup();
    virtual void MakeLayers();
    virtual void UpdatePaths();

    void LayoutSubviews() override;
    void ApplyThemeSelf(const std::string& theme) override;

  protected:
    void DidMake() override;
};

}  // namespace controls
